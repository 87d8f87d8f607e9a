#pragma once
// What the window remembers between starts, in ~/.config/mirelta/mirelta.conf (under
// XDG_CONFIG_HOME when set): the last folder that started well, and whether it rebuilds on save.
// A settings file that cannot be read or written is the same as an empty one.

#include "folder_path.h"

#include <filesystem>
#include <optional>

std::optional<std::filesystem::path> rememberedFolder();
void rememberFolder(const ResolvedFolder& folder);  // its absolute path, as bytes

bool rememberedRebuildOnSave();
void rememberRebuildOnSave(bool on);
