// The kept diaries' cached digests, seen through whole runs: a save takes the search and tag files
// from the cache and writes exactly what a run that reads every diary again writes; an entry that
// is stale, foreign, made by another release, damaged, too large or reached through a link is
// never used.

#include "month_digest_cache.h"

#include "rebuild_all.h"
#include "run_folder.h"
#include "tag_name.h"
#include "test_files.h"
#include "text_encoding.h"
#include "unprivileged_child.h"
#include "utf8.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

class DigestRun : public RunFolder {
protected:
    void SetUp() override
    {
        putTemplates();
        put("tuki.txt", "<!-- mirelta:tags -->\r\n");
        put("header_tag.txt", "<!-- mirelta:tag -->\r\n");
        put("footer_tag.txt", "\r\n");
        put("mirelta.toml", "marks = true\n[search]\non = true\n[tags]\non = true\n[pages]\nform = \"html5\"\n");
        fs::create_directories(folder_ / "archive");
        put("archive/202610.txt", sjLines(diaryLines({{"20261001木", "[秋]紅葉を見た。"}, {"20261002金", "雨。"}})));
        put("archive/202611.txt", sjLines(diaryLines({{"20261101日", "[秋][旅行]ｶﾀｶﾅの宿。"}})));
        putDiary({{"20261208火", "[冬]初雪"}});
        rebuild();
    }

    void rebuild()
    {
        RunOptions options;
        options.gate = &gate;
        rebuildAll(folder_, state, host, scratch, options);
    }
    // The search files, the tag pages and the index (which lists the tags), by name.
    std::map<std::string, std::string> searchAndTagFiles() const
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("search") || name.starts_with("tag-") || name == "index.html")
                files[name] = get(name);
        }
        return files;
    }
    // A save of a changed diary, its files checked against a rebuild's of the same folder that
    // reads every kept diary (the cache folder, when it is one, removed first).
    void saveMatchesRebuild()
    {
        putDiary({{"20261208火", "[冬]初雪"}, {"20261209水", "[冬]雪"}});
        run();
        const std::map<std::string, std::string> saved = searchAndTagFiles();
        if (fs::is_directory(fs::symlink_status(digestCacheFolder(folder_))))
            fs::remove_all(digestCacheFolder(folder_));
        rebuild();
        const std::map<std::string, std::string> rebuilt = searchAndTagFiles();
        std::vector<std::string> differing;
        for (const auto& [name, bytes] : rebuilt)
            if (!saved.contains(name) || saved.at(name) != bytes)
                differing.push_back(name);
        for (const auto& [name, bytes] : saved)
            if (!rebuilt.contains(name))
                differing.push_back(name);
        EXPECT_TRUE(differing.empty()) << "the save's files differ from the rebuild's: "
                                       << ::testing::PrintToString(differing);
    }
    fs::path entry(const std::string& month) const { return digestCacheFolder(folder_) / (month + ".digest"); }
    // Writes into `cache` a sound entry for October whose text is not the diary's (黄葉 where the
    // diary has 紅葉), under the diary's key or under that key made by `program`.
    void storeAlteredEntry(const fs::path& cache, const std::string& program = "") const
    {
        std::ifstream in(entry("202610"), std::ios::binary);
        std::string magic, key, sum;
        std::getline(in, magic);
        std::getline(in, key);
        std::getline(in, sum);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<MonthDigest> digest = decodeDigest(body);
        ASSERT_TRUE(digest);
        digest->days.front().paragraphs.back() = "[秋]黄葉を見た。";
        if (!program.empty()) {
            const std::size_t made = key.rfind(" mirelta ");
            ASSERT_NE(made, std::string::npos) << key;
            key = key.substr(0, made + 1) + program;
        }
        ASSERT_EQ(storeDigest(cache, {2026, 10}, {key, fs::file_size(folder_ / "archive/202610.txt")}, *digest), 0);
    }
};

TEST_F(DigestRun, SaveWritesWhatARebuildWrites)
{
    ASSERT_TRUE(fs::is_regular_file(entry("202610"))) << listing();
    ASSERT_TRUE(fs::is_regular_file(entry("202611")));
    saveMatchesRebuild();
    EXPECT_NE(get("search-days-202610.js").find("紅葉を見た"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder_ / tagFileName("旅行")));
}

// A save and a rebuild take a kept month from a sound entry made by this program (the diary is
// not read again): an entry whose text differs from its diary, under the right key, shows in
// both. An entry another release made is passed over, and so is one whose cache folder is gone.
TEST_F(DigestRun, SoundEntriesOfThisProgramAreTakenByEveryRun)
{
    storeAlteredEntry(digestCacheFolder(folder_));
    putDiary({{"20261208火", "[冬]初雪"}, {"20261209水", "[冬]雪"}});
    run();
    EXPECT_NE(get("search-days-202610.js").find("黄葉"), std::string::npos);
    rebuild();
    EXPECT_NE(get("search-days-202610.js").find("黄葉"), std::string::npos);

    storeAlteredEntry(digestCacheFolder(folder_), "mirelta 0.1");
    rebuild();
    EXPECT_EQ(get("search-days-202610.js").find("黄葉"), std::string::npos);
    EXPECT_NE(get("search-days-202610.js").find("紅葉"), std::string::npos);

    storeAlteredEntry(digestCacheFolder(folder_));
    fs::remove_all(digestCacheFolder(folder_));
    rebuild();
    EXPECT_EQ(get("search-days-202610.js").find("黄葉"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(entry("202610")));
}

// Each case spoils the cache (or the diary under it) after the first rebuild; the save that
// follows must still write what a rebuild writes.
TEST_F(DigestRun, StaleOrDamagedEntriesAreNeverUsed)
{
    const fs::path diary = folder_ / "archive/202610.txt";
    const auto replaceInFile = [](const fs::path& path, const std::string& from, const std::string& to) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << path;
        bytes.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"the diary edited to the same size, its time put back",
         [&] {
             const fs::file_time_type when = fs::last_write_time(diary);
             replaceInFile(diary, sj("紅葉"), sj("黄葉"));
             fs::last_write_time(diary, when);
         }},
        {"a byte of the entry's text changed", [&] { replaceInFile(entry("202610"), "紅葉", "黄葉"); }},
        {"the entry of another month in its place",
         [&] { fs::copy_file(entry("202611"), entry("202610"), fs::copy_options::overwrite_existing); }},
        {"the entry cut short", [&] { fs::resize_file(entry("202610"), fs::file_size(entry("202610")) / 2); }},
        {"the entry far larger than its diary", [&] { fs::resize_file(entry("202610"), 64 << 20); }},
        {"garbage", [&] { put("archive/.cache/202610.digest", "mirelta month digest 1\n\n\n9999999:"); }},
        {"a folder in the entry's place",
         [&] {
             fs::remove(entry("202610"));
             fs::create_directory(entry("202610"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("archive/202610.txt", sjLines(diaryLines({{"20261001木", "[秋]紅葉を見た。"}, {"20261002金", "雨。"}})));
        putDiary({{"20261208火", "[冬]初雪"}});
        fs::remove_all(digestCacheFolder(folder_));
        rebuild();
        c.spoil();
        saveMatchesRebuild();
    }
}

// A rebuild leaves an entry that holds what it would write (its time stays) and replaces one
// that does not.
TEST_F(DigestRun, RebuildReplacesOnlyEntriesThatDiffer)
{
    const fs::file_time_type old = fs::last_write_time(entry("202610")) - std::chrono::hours(24);
    const std::uintmax_t size = fs::file_size(entry("202611"));
    fs::last_write_time(entry("202610"), old);
    fs::resize_file(entry("202611"), size / 2);
    fs::last_write_time(entry("202611"), old);
    rebuild();
    EXPECT_EQ(fs::last_write_time(entry("202610")), old);
    EXPECT_NE(fs::last_write_time(entry("202611")), old);
    EXPECT_EQ(fs::file_size(entry("202611")), size);
}

// A cache folder that is a link is neither read nor written: the cache never leads out of the folder.
TEST_F(DigestRun, LinkedCacheFolderIsLeftAlone)
{
    const fs::path outside = folder_.parent_path() / (folder_.filename().string() + "-outside");
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::rename(digestCacheFolder(folder_), outside / "cache");
    fs::create_directory_symlink(outside / "cache", digestCacheFolder(folder_));
    for (const fs::directory_entry& file : fs::directory_iterator(outside / "cache"))
        fs::remove(file.path());
    saveMatchesRebuild();
    EXPECT_TRUE(fs::is_empty(outside / "cache"));
    fs::remove_all(outside);
}

// An entry that is a link is not followed, even to a sound entry under the right key.
TEST_F(DigestRun, LinkedEntryIsNotFollowed)
{
    const fs::path outside = folder_.parent_path() / (folder_.filename().string() + "-elsewhere");
    fs::remove_all(outside);
    fs::create_directories(outside);
    storeAlteredEntry(outside);
    fs::remove(entry("202610"));
    fs::create_symlink(outside / "202610.digest", entry("202610"));
    saveMatchesRebuild();
    EXPECT_EQ(get("search-days-202610.js").find("黄葉"), std::string::npos);
    fs::remove_all(outside);
}

// A cache that cannot be written (a file where its folder goes) costs only the reading: the
// run writes the same pages and says once, not for each month, that the cache was not written;
// with tags the tag pages read the kept diaries first, without them only the index does, on a
// thread of its own that says nothing until the run takes its files.
TEST_F(DigestRun, UnwritableCacheIsSaidOnceAndTheRunGoesOn)
{
    for (const bool tags : {true, false}) {
        SCOPED_TRACE(tags ? "tags on" : "tags off");
        put("mirelta.toml", std::string("marks = true\n[search]\non = true\n[tags]\non = ") +
                                (tags ? "true" : "false") + "\n[pages]\nform = \"html5\"\n");
        fs::remove_all(digestCacheFolder(folder_));
        put("archive/.cache", "not a folder\n");
        host.messages.clear();
        saveMatchesRebuild();
        const auto said = std::count_if(host.messages.begin(), host.messages.end(), [](const std::string& message) {
            return message.find("archive/.cache") != std::string::npos;
        });
        EXPECT_EQ(said, 2) << "once by the save, once by the rebuild: " << ::testing::PrintToString(host.messages);
        EXPECT_EQ(get("archive/.cache"), "not a folder\n");
    }
}

// A kept month that only the index reads in a save (no tags; its page stays as it is), with no
// cache entry and a diary that cannot be read: the save fails naming that diary, and no file of
// the folder is replaced, added or left behind.
TEST_F(DigestRun, KeptDiaryOnlyTheIndexReadsFailsTheSaveByItsName)
{
    put("mirelta.toml", "marks = true\n[search]\non = true\n[pages]\nform = \"html5\"\n");
    rebuild();
    fs::remove(entry("202610"));
    putDiary({{"20261208火", "[冬]初雪"}, {"20261209水", "[冬]雪"}});
    const std::string before = listing();
    const std::string files = ::testing::PrintToString(searchAndTagFiles());
    ASSERT_TRUE(handToUnprivileged(folder_));
    ASSERT_EQ(::chmod((folder_ / "archive/202610.txt").c_str(), 0), 0);
    const std::string outcome = inUnprivilegedChild([&] {
        std::string text = "no error";
        try {
            run();
        } catch (const FileError& error) {
            text = error.file();
        }
        const bool same = listing() == before && ::testing::PrintToString(searchAndTagFiles()) == files &&
                          !fs::exists(entry("202610"));
        return text + (same ? ", nothing changed" : ", changed:\n" + listing());
    });
    ASSERT_EQ(::chmod((folder_ / "archive/202610.txt").c_str(), 0644), 0);
    EXPECT_EQ(outcome, "archive/202610.txt, nothing changed");
}

// A UTF-8 diary read with the reader's proof of its bytes gives exactly the digest it gives
// without it, the lines with bad bytes made valid in both, whatever the chunks the proof
// covers.
class MonthDigestRead : public ScratchFolder {};

TEST_F(MonthDigestRead, ProvenBytesGiveTheDigestOfUncheckedOnes)
{
    std::string diary = "2026,10\r\n<date>\r\n20261001木\r\n<par>\r\n[秋]紅葉を見た。\r\n";
    for (int day = 2; day <= 28; ++day) {
        diary += "<date>\r\n202610" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "金\r\n<par>\r\n";
        diary += day % 3 == 0 ? "壊れた\xFF行\r\n" : "雨のち晴れ、\"引用,です\"。\r\n";
        diary += day % 5 == 0 ? std::string("\xE3\x81") + "\r\n" : "二行目の文、𠮷野家。\r\n";
    }
    put("202610.txt", diary);
    const auto digestWith = [&](bool verbatim, FieldReader::Rules::Bytes proof) {
        DiaryReading reading{folder_, {}, &utf8Encoding()};
        reading.rules.verbatimLines = verbatim;
        reading.rules.proveBytes = proof;
        return encodeDigest(readMonthDigest(reading, folder_ / "202610.txt", "archive/202610.txt"));
    };
    const std::size_t chunk = FieldReader::chunkSize();
    for (const std::size_t size : {std::size_t{64}, std::size_t{100}, chunk}) {
        FieldReader::setChunkSize(size);
        for (const bool verbatim : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (verbatim ? " verbatim" : " fields"));
            const std::string proven = digestWith(verbatim, FieldReader::Rules::Bytes::Utf8);
            EXPECT_EQ(proven, digestWith(verbatim, FieldReader::Rules::Bytes::Unchecked));
            EXPECT_TRUE(utf8::isValid(proven));
            EXPECT_NE(proven.find("紅葉を見た"), std::string::npos);
        }
    }
    FieldReader::setChunkSize(chunk);
}

}  // namespace
