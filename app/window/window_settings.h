#pragma once
// What the window remembers between starts, in ~/.config/mirelta/mirelta.conf (under
// XDG_CONFIG_HOME when set): the last folders that started well, and whether it rebuilds on save.
// A settings file that cannot be read or written is the same as an empty one.

#include "folder_path.h"

#include <filesystem>
#include <optional>
#include <vector>

std::optional<std::filesystem::path> rememberedFolder();
// Remembers `folder` (its absolute path, as bytes) as the last one and first of the recent ones.
void rememberFolder(const ResolvedFolder& folder);
// The last kMaxRecentFolders folders remembered, the latest first, each once.
std::vector<std::filesystem::path> recentFolders();
inline constexpr int kMaxRecentFolders = 5;

bool rememberedRebuildOnSave();
void rememberRebuildOnSave(bool on);
