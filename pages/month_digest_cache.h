#pragma once
// Digests of kept month diaries kept between runs, so that a run that does not change a kept
// diary need not read it again: archive/.cache/YYYYMM.digest. An entry holds the key it was made
// under (the diary's size, times and file number, the folder's encoding and reading rules, this
// format's version and the release of the program that wrote it) and a checksum of its body; an
// entry whose key differs, whose checksum fails, that is larger than its diary can give or that
// does not parse is not used (the diary is read instead). The cache folder and its entries are
// used only when they are plain folders and files (no symbolic link), so that the cache never
// leads out of the working folder.

#include "month_digest.h"
#include "template_marks.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The cache folder of a working folder.
std::filesystem::path digestCacheFolder(const std::filesystem::path& folder);

struct DigestKey {
    std::string text;              // one line
    std::uintmax_t diarySize = 0;  // bounds the entry
};

// The key an entry for the kept diary at `diary` must hold; nothing when the diary cannot be
// looked at (then nothing is cached for it).
std::optional<DigestKey> digestKey(const DiaryReading& reading, PageMonth month, const std::filesystem::path& diary);

// The digest of `month` cached under `key` in `cache`, when the entry is there and sound.
std::optional<MonthDigest> loadDigest(const std::filesystem::path& cache, PageMonth month, const DigestKey& key);

// Writes the entry of `month` (the cache folder made when missing, the entry replaced whole);
// the error (errno) when it cannot be written, 0 when it was.
int storeDigest(const std::filesystem::path& cache, PageMonth month, const DigestKey& key, const MonthDigest& digest);

// The body of an entry, and back (nothing when it does not parse or breaks a bound).
std::string encodeDigest(const MonthDigest& digest);
std::optional<MonthDigest> decodeDigest(std::string_view body);
