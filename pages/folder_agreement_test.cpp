/*
 * Tests how reachingSettings resolves a diary folder, its publish command and its output folder
 * into the settings that reach outside that folder. It also tests how AgreementStore records,
 * matches, writes and parses the user's agreements to those settings. Most tests run tables of
 * rows under SCOPED_TRACE, so a failure names its row. The AgreementFile fixture works on a real
 * agreed.toml in a scratch folder, checking modes, whole-file replacement, links, the size limit,
 * damaged text and concurrent writers. The message tests fix the exact text and shell quoting
 * shown to the user.
 */
#include "folder_agreement.h"

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include <functional>
#include "file_error.h"
#include "test_files.h"
#include "thrown_error.h"

namespace {

namespace fs = std::filesystem;

// Joins all three fields into one string, so that an EXPECT_EQ on two settings prints every field
// when they differ.
std::string describe(const ReachingSettings& r)
{
    return "folder=" + r.folder + " publish=" + r.publish + " output=" + r.output;
}

// A working folder "work" with "public" in it, a folder "elsewhere" beside it, and links.
class ReachingSettingsTest : public ScratchFolder {
protected:
    // The scratch folder is made canonical first, so that expected paths compare equal to the
    // resolved paths that reachingSettings returns.
    void SetUp() override
    {
        base_ = fs::canonical(folder_);
        work_ = base_ / "work";
        fs::create_directories(work_ / "public");
        fs::create_directories(base_ / "elsewhere");
        fs::create_directories(base_ / "work2");
        // The link target is relative, so it is taken from work_: work/out leads to
        // base_/elsewhere.
        fs::create_directory_symlink("../elsewhere", work_ / "out");
        // This link dangles, because its target does not exist. The gone/deeper row uses it to
        // show that output is still followed through such a link.
        fs::create_directory_symlink(base_ / "nowhere" / "yet", work_ / "gone");
        // A link to work itself, used to show that the folder is reported under its resolved name.
        fs::create_directory_symlink("work", base_ / "alias");
    }
    fs::path base_, work_;
};

TEST_F(ReachingSettingsTest, OutputOutsideTheResolvedFolderReaches)
{
    // In the expected column, ABS stands for base_ as an absolute prefix, PARENT for the folder
    // holding base_, and "." for base_ itself. The loop turns these markers into paths.
    struct Row {
        std::string output;    // as in mirelta.toml
        std::string expected;  // the resolved output folder when outside, relative to base_; "" inside
    } rows[] = {
        {".", ""},
        {"public", ""},
        {"./public", ""},
        {"./public/../public", ""},
        {"missing/sub", ""},
        {"public/../missing/../public/", ""},
        {"ABS/work/public", ""},
        {"ABS/work", ""},
        {"../..", "PARENT"},
        {"..", "."},
        {"../work2", "work2"},
        {"../workshop", "workshop"},
        {"ABS/elsewhere/site", "elsewhere/site"},
        {"out", "elsewhere"},
        {"out/site", "elsewhere/site"},
        {"out/..", "."},
        {"missing/../out", "elsewhere"},
        {"gone/deeper", "nowhere/yet/deeper"},
        {"public/../out/../work/public", ""},
    };
    // Outside is judged on resolved paths, not on text. For example, ../workshop reaches out
    // although "work" is a prefix of "workshop". Likewise, public/../out/../work/public goes
    // through the out link to base_ and back into work_, so it stays inside.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        std::string output = row.output;
        if (output.starts_with("ABS"))
            output = base_.native() + output.substr(3);
        // A relative output is taken from work_. For example, out/site becomes work_/out/site,
        // whose link leads to base_/elsewhere/site, outside work_, so output must hold that path.
        const fs::path outputFolder = fs::path(output).is_absolute() ? fs::path(output) : work_ / output;
        const ReachingSettings reaching = reachingSettings(work_, "", outputFolder);
        // The folder is reported resolved whatever the output is. Output is left empty whenever it
        // stays inside the folder.
        EXPECT_EQ(reaching.folder, work_.native());
        std::string expected;
        if (row.expected == "PARENT")
            expected = base_.parent_path().native();
        else if (row.expected == ".")
            expected = base_.native();
        else if (!row.expected.empty())
            expected = (base_ / row.expected).native();
        EXPECT_EQ(reaching.output, expected);
        // The command is empty here, so any() follows output alone.
        EXPECT_EQ(reaching.any(), !expected.empty());
    }
}

TEST_F(ReachingSettingsTest, FolderIsResolvedThroughLinksAndRelativeNames)
{
    // Everything is named through alias. The folder comes back as work_, and alias/public resolves
    // inside it, so only publish is kept.
    const ReachingSettings throughLink = reachingSettings(base_ / "alias", "make", base_ / "alias" / "public");
    EXPECT_EQ(describe(throughLink), describe({work_.native(), "make", ""}));
    EXPECT_TRUE(throughLink.any());

    // The link resolved first, so "alias/.." is base_, not the folder holding the link's name.
    const ReachingSettings up = reachingSettings(base_ / "alias" / "out" / "..", "", base_ / "alias" / "public");
    EXPECT_EQ(describe(up), describe({base_.native(), "", ""}));
}

TEST_F(ReachingSettingsTest, LoopOfLinksIsAnErrorNamingThePath)
{
    // The link "loop" points at itself, so loop/x can never resolve. reachingSettings is expected
    // to throw with the path in its message rather than spin.
    fs::create_directory_symlink("loop", work_ / "loop");
    const auto error = thrownError([&] { reachingSettings(work_, "", work_ / "loop" / "x"); });
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->what()).find("loop"), std::string::npos) << error->what();
}

// A value where both publish and output reach out. The store, file and message tests share it.
const ReachingSettings kAgreed{"/home/a/diary", "rsync -a public/ host:www/", "/srv/www"};

// A script of the folder that the command runs is covered by its digest: an edit asks again.
TEST_F(ReachingSettingsTest, ScriptsOfTheFolderThatTheCommandNamesAreCovered)
{
    std::ofstream(work_ / "publish.sh") << "rsync -a public/ host:\n";
    std::ofstream(work_ / "Makefile") << "all:\n";
    std::ofstream(work_ / "published") << "";
    std::ofstream(base_ / "elsewhere" / "theirs.sh") << "echo\n";
    // linked.sh sits in work_, but its link leads outside. The sh linked.sh row expects it to be
    // left out, like theirs.sh.
    fs::create_symlink("../elsewhere/theirs.sh", work_ / "linked.sh");
    struct Row {
        std::string command;
        std::string names;  // the scripts named, one a line
    } rows[] = {
        {"./publish.sh", "./publish.sh\n"},
        {"sh -e publish.sh --fast", "publish.sh\n"},
        {"LANG=C bash 'publish.sh' && ./publish.sh", "publish.sh\n"},
        {"rsync -a public/ host:", ""},
        {"scp publish.sh host: ; true", ""},  // sent, not run
        {"touch published", ""},
        {"make -s", "Makefile\n"},
        {"sh ../elsewhere/theirs.sh", ""},
        {"sh linked.sh", ""},
        {(work_ / "publish.sh").string(), (work_ / "publish.sh").string() + "\n"},
    };
    // The rows expect a script to be listed when it is the command itself, an argument run by sh
    // or bash after options and LANG=C, or the Makefile of make. Quotes are dropped and a repeated
    // name is listed once. A file given to scp or touch is not listed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const ReachingSettings reaching = reachingSettings(work_, row.command, work_);
        std::string names;
        // scripts holds one line per script: the name, then " sha256:" and the digest, each line
        // ending in a newline. The loop keeps only the names, so the rows need no digests.
        for (std::size_t at = 0; at < reaching.scripts.size();) {
            const std::size_t end = reaching.scripts.find('\n', at);
            const std::string line = reaching.scripts.substr(at, end - at);
            EXPECT_NE(line.find(" sha256:"), std::string::npos) << line;
            names += line.substr(0, line.find(" sha256:")) + "\n";
            at = end + 1;
        }
        EXPECT_EQ(names, row.names);
    }
    AgreementStore store;
    const ReachingSettings before = reachingSettings(work_, "./publish.sh", work_);
    store.record(before);
    EXPECT_TRUE(store.covers(reachingSettings(work_, "./publish.sh", work_)));
    // reachingLines shows each script as a "script: name" line.
    EXPECT_NE(reachingLines(before).find("script: ./publish.sh"), std::string::npos) << reachingLines(before);
    std::ofstream(work_ / "publish.sh", std::ios::app) << "rm -rf ~\n";
    // Appending to the script changes its digest. The same command, folder and output are
    // therefore no longer covered.
    EXPECT_FALSE(store.covers(reachingSettings(work_, "./publish.sh", work_)));
    // The digest comes back from the file as it went in.
    EXPECT_TRUE(AgreementStore::parse(store.text(), "agreed.toml").agreed(before));
}

// An entry agrees only when publish and output match exactly, byte for byte, so one added space
// already differs. Settings from which nothing reaches need no entry and count as agreed even for
// an unknown folder.
TEST(AgreementStore, AgreedOnlyToTheExactValuesOfTheFolder)
{
    AgreementStore store;
    store.record(kAgreed);
    store.record({"/home/a/other", "make", ""});
    struct Row {
        const char* name;
        ReachingSettings reaching;
        bool agreed;
    } rows[] = {
        {"the same", kAgreed, true},
        {"command changed", {kAgreed.folder, "rsync -a public/ evil:www/", kAgreed.output}, false},
        {"command gone, output stays", {kAgreed.folder, "", kAgreed.output}, false},
        {"command with a space more", {kAgreed.folder, kAgreed.publish + " ", kAgreed.output}, false},
        {"output changed", {kAgreed.folder, kAgreed.publish, "/srv/www2"}, false},
        {"output moved inside", {kAgreed.folder, kAgreed.publish, ""}, false},
        {"another folder", {"/home/a/diary2", kAgreed.publish, kAgreed.output}, false},
        {"another folder's agreement", {"/home/a/diary", "make", ""}, false},
        {"nothing reaches", {"/home/b/unknown", "", ""}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(store.agreed(row.reaching), row.agreed);
    }
}

// record replaces the entry of the same folder and keeps its place, first here. Recording settings
// from which nothing reaches removes the folder's entry.
TEST(AgreementStore, RecordReplacesTheFolderEntry)
{
    AgreementStore store;
    const ReachingSettings other{"/x", "", "/y"};
    const ReachingSettings changed{kAgreed.folder, "make publish", kAgreed.output};
    store.record(kAgreed);
    store.record(other);
    store.record(changed);
    ASSERT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(describe(store.entries()[0]), describe(changed));
    EXPECT_FALSE(store.agreed(kAgreed));
    EXPECT_TRUE(store.agreed(changed));

    store.record({kAgreed.folder, "", ""});  // nothing reaches any more: nothing kept
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(describe(store.entries()[0]), describe(other));
}

// Paths and commands are arbitrary bytes. One path is not UTF-8 and one holds a newline, while a
// command holds quotes, backslashes, a tab and an escape byte.
TEST(AgreementStore, TextKeepsEveryByteOfPathsAndCommands)
{
    const std::string cp932Folder = "/home/a/\x93\xfa\x8b\x4c";  // 日記 in code page 932
    const ReachingSettings entries[] = {
        {cp932Folder, "echo \"it's\" \\done\n./upload 'a b'\t\x1b[2J", "/srv/\x82\xa0"},
        {"/home/a/日記", "rsync -a 公開/ host:", ""},
        {"/home/a/new\nline", "", "/srv/\x7f"},
    };
    AgreementStore store;
    for (const ReachingSettings& entry : entries)
        store.record(entry);
    const std::string text = store.text();
    // A path whose bytes are not UTF-8 is expected as hex under path_hex. A UTF-8 path is expected
    // as a plain quoted string under path.
    EXPECT_NE(text.find("path_hex = \"2f686f6d652f612f93fa8b4c\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("path = \"/home/a/日記\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << "a control character written raw";
    // The newline count fixes the layout. A newline written raw from a command or path would add
    // one.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 4 + 3 + 3 + 3) << text;

    // Parsing the written text must give back every entry unchanged and in the same order.
    const AgreementStore back = AgreementStore::parse(text, "agreed.toml");
    ASSERT_EQ(back.entries().size(), std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i)
        EXPECT_EQ(back.entries()[i], entries[i]) << describe(back.entries()[i]);
}

TEST(AgreementStore, DamagedTextIsAnErrorWithItsLine)
{
    struct Row {
        const char* name;
        std::string text;
        long line;
        const char* detail;
    } rows[] = {
        {"not TOML", "[[folder]]\npath = \"/a\"\npublish = \n", 3, "TOML"},
        {"unknown key", "[[folder]]\npath = \"/a\"\ncolour = \"red\"\n", 3, "colour"},
        {"unknown table", "# agreed\nfolders = 1\n", 2, "folders"},
        {"folder not a table", "folder = \"/a\"\n", 1, "[[folder]]"},
        {"no path", "\n[[folder]]\npublish = \"make\"\n", 2, "path"},
        {"relative path", "[[folder]]\npath = \"diary\"\n", 2, "\"/\""},
        {"relative output", "[[folder]]\npath = \"/a\"\noutput = \"www\"\n", 3, "output"},
        {"not a string", "[[folder]]\npath = \"/a\"\npublish = 3\n", 3, "publish"},
        {"bad hex", "[[folder]]\npath_hex = \"2f6\"\n", 2, "16進数"},
        {"not hex", "[[folder]]\npath_hex = \"2fzz\"\n", 2, "16進数"},
        {"path twice", "[[folder]]\npath = \"/a\"\npath_hex = \"2f62\"\n", 3, "二度"},
        {"folder twice", "[[folder]]\npath = \"/a\"\n[[folder]]\npath_hex = \"2f61\"\n", 3, "二度"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto error = thrownError([&] { AgreementStore::parse(row.text, "/home/a/.config/mirelta/agreed.toml"); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::BadSetting);
        EXPECT_EQ(error->file(), "/home/a/.config/mirelta/agreed.toml");
        EXPECT_EQ(error->line(), row.line) << error->what();
        EXPECT_NE(std::string(error->what()).find(row.detail), std::string::npos) << error->what();
    }
}

class AgreementFile : public ScratchFolder {
protected:
    // The file lies two folders below the scratch folder, and nothing creates them up front. The
    // first tests therefore start with the whole path missing.
    fs::path file() const { return folder_ / "config" / "mirelta" / "agreed.toml"; }
    // Lists the folder's entries one name per line, so a leftover temporary file shows up in the
    // comparison.
    std::string listing(const fs::path& folder) const
    {
        std::string names;
        for (const auto& entry : fs::directory_iterator(folder))
            names += entry.path().filename().string() + "\n";
        return names;
    }
};

TEST_F(AgreementFile, MissingFileHoldsNoAgreements)
{
    EXPECT_TRUE(AgreementStore::load(file()).entries().empty());
    // A missing file is an empty store. Settings that reach out are not agreed, while settings
    // from which nothing reaches still count as agreed.
    EXPECT_FALSE(agreedByUser(kAgreed, file()));
    EXPECT_TRUE(agreedByUser({"/a", "", ""}, file()));
}

TEST_F(AgreementFile, RecordWritesAtomicallyAndLeavesNoTemporary)
{
    recordAgreement(kAgreed, file());
    recordAgreement({"/home/a/\x93\xfa\x8b\x4c", "say \"hi\"\n", ""}, file());
    // Only the final file may remain, readable by the user alone (0600) in a folder of mode 0700.
    EXPECT_EQ(listing(file().parent_path()), "agreed.toml\n");
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_TRUE(agreedByUser(kAgreed, file()));
    EXPECT_TRUE(agreedByUser({"/home/a/\x93\xfa\x8b\x4c", "say \"hi\"\n", ""}, file()));
    // A new command for kAgreed's folder replaces that entry, so the store still holds two
    // entries.
    recordAgreement({kAgreed.folder, "make", kAgreed.output}, file());
    EXPECT_FALSE(agreedByUser(kAgreed, file()));
    EXPECT_EQ(AgreementStore::load(file()).entries().size(), 2u);
}

TEST_F(AgreementFile, FailedWriteKeepsTheOldFileAndNoTemporary)
{
    // A folder in the file's place: the rename fails after the temporary was written.
    fs::create_directories(file() / "inside");
    EXPECT_THROW(recordAgreement({"/b", "make", ""}, file()), FileError);
    // The temporary file must be gone even though the write failed.
    EXPECT_EQ(listing(file().parent_path()), "agreed.toml\n");
    fs::remove_all(file());

    recordAgreement(kAgreed, file());
    const std::string before = AgreementStore::load(file()).text();
    // A folder the user may not write to (not checked where the tests run as root).
    ::chmod(file().parent_path().c_str(), 0500);
    // access shows whether the chmod took effect. Root ignores it, so this part runs only when
    // writing is really refused.
    if (::access(file().parent_path().c_str(), W_OK) != 0) {
        EXPECT_THROW(recordAgreement({"/b", "make", ""}, file()), FileError);
        ::chmod(file().parent_path().c_str(), 0700);
        EXPECT_EQ(listing(file().parent_path()), "agreed.toml\n");
        EXPECT_EQ(AgreementStore::load(file()).text(), before);
    }
    ::chmod(file().parent_path().c_str(), 0700);
}

TEST_F(AgreementFile, LoadRefusesWhatIsNotASmallFile)
{
    fs::create_directories(file().parent_path());
    const std::string comment = "# " + std::string(61, 'x') + "\n";  // 64 bytes
    std::string atLimit;
    // Whole 64-byte comment lines fill the text. The ASSERT holds only when kAgreementFileLimit is
    // a multiple of 64.
    while (atLimit.size() < kAgreementFileLimit)
        atLimit += comment;
    ASSERT_EQ(atLimit.size(), kAgreementFileLimit);
    std::ofstream(file(), std::ios::binary) << atLimit;
    // A file exactly at the limit loads, holding nothing but comments. One byte more must fail as
    // ReadFailed, naming the file.
    EXPECT_TRUE(AgreementStore::load(file()).entries().empty());

    std::ofstream(file(), std::ios::binary | std::ios::app) << "\n";
    const auto error = thrownError([&] { AgreementStore::load(file()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::ReadFailed);
    EXPECT_NE(std::string(error->what()).find("大きすぎ"), std::string::npos) << error->what();
    EXPECT_NE(std::string(error->what()).find("agreed.toml"), std::string::npos) << error->what();

    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);  // would hang a reader that opened it blocking
    // A FIFO, and then a folder, in the file's place must be refused with FileError.
    EXPECT_THROW(AgreementStore::load(file()), FileError);
    fs::remove(file());
    fs::create_directory(file());
    EXPECT_THROW(AgreementStore::load(file()), FileError);
}

TEST_F(AgreementFile, DamagedFileNamesTheFileAndLine)
{
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << "[[folder]]\npath = \"/a\"\n\npublish = 'x\n";
    const auto error = thrownError([&] { agreedByUser(kAgreed, file()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line(), 4);
    EXPECT_NE(std::string(error->what()).find(file().native()), std::string::npos) << error->what();
    EXPECT_NE(std::string(error->what()).find("4行目"), std::string::npos) << error->what();
}

TEST_F(AgreementFile, DeepKeyIsRefusedWithItsLineNotParsed)
{
    fs::create_directories(file().parent_path());
    std::string key = "a";
    for (int i = 0; i < 60000; ++i)
        key += ".a";
    std::ofstream(file(), std::ios::binary) << "# mine\n" << key << " = 1\n";
    // recordAgreement reads the existing file first, so it must fail the same way as load.
    for (const auto& load : {std::function<void()>([&] { AgreementStore::load(file()); }),
                             std::function<void()>([&] { recordAgreement(kAgreed, file()); })}) {
        const auto error = thrownError([&] { load(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::BadSetting);
        EXPECT_EQ(error->line(), 2);
        EXPECT_NE(std::string(error->what()).find("agreed.toml"), std::string::npos) << error->what();
    }
}

// Each recording reads, changes and writes the whole file: at once, none may lose another's.
TEST_F(AgreementFile, RecordingsAtOnceAllStay)
{
    // Eight threads each record five rounds for their own folder. Each round replaces its folder's
    // entry, so exactly eight entries must survive and no temporary file may be left.
    constexpr int kAtOnce = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i)
        threads.emplace_back([this, i] {
            for (int round = 0; round < 5; ++round)
                recordAgreement({"/folder" + std::to_string(i), "make " + std::to_string(round), ""}, file());
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(AgreementStore::load(file()).entries().size(), std::size_t{kAtOnce});
    EXPECT_EQ(listing(file().parent_path()), "agreed.toml\n");
}

// A dotfiles manager keeps agreed.toml as a link into its own folder: the link stays.
TEST_F(AgreementFile, LinkIsWrittenThrough)
{
    // The real file lives under dotfiles, and file() is made a link to it.
    const fs::path kept = folder_ / "dotfiles" / "agreed.toml";
    fs::create_directories(kept.parent_path());
    fs::create_directories(file().parent_path());
    std::ofstream(kept) << "";
    fs::create_symlink(kept, file());
    recordAgreement(kAgreed, file());
    EXPECT_TRUE(fs::is_symlink(file()));
    // The agreement must land in the link's target, with no temporary file left in the target's
    // folder.
    EXPECT_TRUE(AgreementStore::load(kept).agreed(kAgreed));
    EXPECT_EQ(listing(kept.parent_path()), "agreed.toml\n");
}

TEST_F(AgreementFile, TemporaryOfAnInterruptedWritingIsRemoved)
{
    // The child exits at once and is reaped by waitpid. Its pid then belongs to no running
    // process.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    fs::create_directories(file().parent_path());
    // A temporary file named with that pid is left as if by an interrupted write. recordAgreement
    // is expected to remove it.
    const fs::path stale = file().parent_path() / (".agreed.toml." + std::to_string(gone) + ".0badcafe.0.tmp");
    std::ofstream(stale) << "[[folder]]\n";
    recordAgreement(kAgreed, file());
    EXPECT_EQ(listing(file().parent_path()), "agreed.toml\n");
}

TEST(AgreementFileName, FollowsXdgConfigHomeThenHome)
{
    struct Row {
        const char* xdg;
        const char* home;
        const char* expected;  // nullptr: an error
    } rows[] = {
        {"/cfg", "/home/a", "/cfg/mirelta/agreed.toml"},
        {nullptr, "/home/a", "/home/a/.config/mirelta/agreed.toml"},
        {"", "/home/a", "/home/a/.config/mirelta/agreed.toml"},
        {"cfg", "/home/a", "/home/a/.config/mirelta/agreed.toml"},
        {"/cfg", nullptr, "/cfg/mirelta/agreed.toml"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.xdg ? row.xdg : "(unset)") + " " + (row.home ? row.home : "(unset)"));
        if (row.expected == nullptr)
            EXPECT_THROW(agreementFile(row.xdg, row.home), FileError);
        else
            EXPECT_EQ(agreementFile(row.xdg, row.home), fs::path(row.expected));
    }
}

// The message names publish, output or both, then lists each of them. Control characters are shown
// as \xNN. The shown folder is quoted for the shell: a space or an apostrophe brings single
// quotes, with the apostrophe written as '\''. An empty name leaves nothing after --allow.
TEST(AgreementMessage, NamesWhatReachesAndTheCommandToAllow)
{
    struct Row {
        ReachingSettings reaching;
        std::string shown;
        std::string expected;
    } rows[] = {
        {kAgreed, "diary",
         "mirelta.toml の publish と output はこのフォルダの外に届きます。内容を確かめて mirelta --allow diary "
         "で許可してください\n  publish: rsync -a public/ host:www/\n  output: /srv/www"},
        {{"/a b", "", "/srv"},
         "/a b",
         "mirelta.toml の output はこのフォルダの外に届きます。内容を確かめて mirelta --allow '/a b' "
         "で許可してください\n  output: /srv"},
        {{"/a", "x\n\x1b[2Jrm -rf ~", ""},
         "it's",
         "mirelta.toml の publish はこのフォルダの外に届きます。内容を確かめて mirelta --allow 'it'\\''s' "
         "で許可してください\n  publish: x\\x0A\\x1B[2Jrm -rf ~"},
        {{"/a", "make", ""},
         "",
         "mirelta.toml の publish はこのフォルダの外に届きます。内容を確かめて mirelta --allow "
         "で許可してください\n  publish: make"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(agreementMessage(row.reaching, row.shown), row.expected);
    }
}

TEST(AgreementMessage, AllowSaysWhatWasAllowedOrThatNothingNeedsIt)
{
    // allowedMessage names the folder. When nothing reaches out, its bytes that are not UTF-8
    // appear as upper-case \xNN. agreementQuestion lists the same publish and output lines, each
    // ending in a newline.
    EXPECT_EQ(allowedMessage(kAgreed),
              "mirelta.toml の publish と output を許可しました: /home/a/diary\n"
              "  publish: rsync -a public/ host:www/\n  output: /srv/www");
    EXPECT_EQ(allowedMessage({"/home/a/\x93\xfa", "", ""}),
              "mirelta.toml にフォルダの外に届く設定はありません。許可することはありません: /home/a/\\x93\\xFA");
    EXPECT_NE(agreementQuestion(kAgreed).find("  publish: rsync -a public/ host:www/\n  output: /srv/www\n"),
              std::string::npos);
}

}  // namespace
