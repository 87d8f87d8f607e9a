// Faults around a real `mirelta --batch` run: missing, unreadable and misplaced inputs, an
// unwritable folder, a full disk, a run ended by a signal, hostile diaries, inputs that are
// not plain files, a publish that fails half-way and runs at the same time. After each run
// the exit status is 0 or 1 (130/143 when ended), never a crash; a failure names its file; the
// old pages are byte for byte as they were unless the run succeeded; no temporary file is
// left; nothing outside the working folder changed.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <thread>

#include "page_lines.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kMonthPage = "202612_1.html";
const std::vector<std::string> kInputNames(page::kInputFiles.begin(), page::kInputFiles.end());

struct Options {
    bool unprivileged = false;  // run as "nobody" when the tests run as root
    rlim_t fileSizeLimit = 0;   // bytes; 0 for none
    rlim_t openFileLimit = 0;   // file descriptors; 0 for no limit
    rlim_t processLimit = 0;    // processes and threads of the user; 0 for no limit
    std::chrono::milliseconds endAfter{-1};
    int endSignal = SIGTERM;
    const char* sourceDateEpoch = nullptr;  // SOURCE_DATE_EPOCH for this run only
    std::vector<std::string> arguments;     // after "mirelta"; none: --batch -C on the folder
    fs::path startIn;                       // the current folder of the run; none: this one
    const char* configHome = nullptr;       // XDG_CONFIG_HOME for this run only
    fs::path mountedOver;                   // a file made a mount point (that no rename replaces)
                                            // in a mount namespace of the run's own
    fs::path closeAfterStart;               // a folder made unsearchable once the run stands in `startIn`
};

// Makes `file` a mount point of itself in a new mount namespace (in a user namespace of its own
// when not root), so that nothing can be renamed over it; false when the system does not allow it.
bool pinInNewMountNamespace(const fs::path& file)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    if (uid != 0) {
        const auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            ::close(fd);
            return done;
        };
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string err;
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every file below `top` with its bytes (folders as "<folder>"), to see what a run changed.
// The names whose contents differ between two snapshots (the contents would be too long to show).
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    std::string names;
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            names += " added:" + name;
        else if (before.at(name) != bytes)
            names += " changed:" + name;
    for (const auto& [name, bytes] : before)
        if (!after.count(name))
            names += " removed:" + name;
    return names;
}

std::map<std::string, std::string> snapshot(const fs::path& top)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        const std::string name = fs::relative(entry.path(), top).string();
        std::error_code error;
        if (entry.is_directory(error))
            files[name] = "<folder>";
        else if (!entry.is_regular_file(error))
            files[name] = "<not a file>";  // reading a FIFO would wait for a writer
        else if (::access(entry.path().c_str(), R_OK) == 0)
            files[name] = readAll(entry.path());
        else
            files[name] = "<unreadable>";
    }
    return files;
}

// The program, where an unprivileged user can run it: the build folder may lie below folders
// that only root can enter, so a copy is made in a folder of its own.
class UnprivilegedCopy {
public:
    UnprivilegedCopy()
    {
        std::string name = (fs::temp_directory_path() / "mirelta_fault_bin.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            return;
        folder_ = name;
        fs::copy_file(MIRELTA_BINARY, folder_ / "mirelta");
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(folder_ / "mirelta", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
    }
    ~UnprivilegedCopy()
    {
        std::error_code error;
        if (!folder_.empty())
            fs::remove_all(folder_, error);
    }
    std::string path() const { return (folder_ / "mirelta").string(); }

private:
    fs::path folder_;
};

// Starts `mirelta --batch` on `folder`, its output in `logs`; the child's process id, or -1.
pid_t startMirelta(const fs::path& folder, const fs::path& logs, const Options& options)
{
    const bool dropPrivileges = options.unprivileged && ::geteuid() == 0;
    static const UnprivilegedCopy unprivilegedCopy;
    const std::string binary = dropPrivileges ? unprivilegedCopy.path() : std::string(MIRELTA_BINARY);
    // Emptied before the child starts: a test that waits for a line must not find the last run's.
    for (const char* name : {"out", "err"})
        std::ofstream(logs / name, std::ios::trunc);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close_range(3, ~0U, 0);  // only what a run opens counts against a descriptor limit
        // SIGXFSZ keeps its default here: the program itself must turn a write past the limit
        // into a failure with a message.
        if (options.fileSizeLimit > 0) {
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!options.startIn.empty() && ::chdir(options.startIn.c_str()) != 0)
            ::_exit(122);
        if (!options.closeAfterStart.empty() && ::chmod(options.closeAfterStart.c_str(), 0) != 0)
            ::_exit(124);
        if (!options.mountedOver.empty() && !pinInNewMountNamespace(options.mountedOver))
            ::_exit(123);
        if (dropPrivileges && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(120);
        if (options.openFileLimit > 0) {
            const rlimit limit{options.openFileLimit, options.openFileLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (options.processLimit > 0) {
            const rlimit limit{options.processLimit, options.processLimit};
            ::setrlimit(RLIMIT_NPROC, &limit);
            // The leak check of a sanitizer build needs a thread of its own at exit.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        }
        if (options.sourceDateEpoch != nullptr)
            ::setenv("SOURCE_DATE_EPOCH", options.sourceDateEpoch, 1);
        if (options.configHome != nullptr)
            ::setenv("XDG_CONFIG_HOME", options.configHome, 1);
        // The program's messages in English, whatever the locale the tests run in.
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "C.UTF-8", 1);
        std::vector<std::string> words{"mirelta"};
        if (options.arguments.empty())
            words.insert(words.end(), {"--batch", "-C", folder.string()});
        words.insert(words.end(), options.arguments.begin(), options.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(121);
    }
    return child;
}

// Waits for the run `child` started with its output in `logs`.
Outcome finishMirelta(pid_t child, const fs::path& logs)
{
    int raw = 0;
    ::waitpid(child, &raw, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.err = readAll(logs / "err");
    return outcome;
}

Outcome runMirelta(const fs::path& folder, const fs::path& logs, const Options& options)
{
    const pid_t child = startMirelta(folder, logs, options);
    if (child < 0)
        return {};  // status -1: no run
    if (options.endAfter.count() >= 0) {
        std::this_thread::sleep_for(options.endAfter);
        ::kill(child, options.endSignal);
    }
    return finishMirelta(child, logs);
}

class Fault : public ScratchFolder {
protected:
    Fault()
    {
        // Reachable by the unprivileged user whatever the umask.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(work_);
        fs::create_directories(logs_);
        fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        for (const auto& entry : fs::directory_iterator(MIRELTA_EXAMPLES))
            fs::copy_file(entry.path(), work_ / entry.path().filename());
        write(kMonthPage, "old month page\r\n");
        write("index.html", "old index\r\n");
    }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(work_ / name, std::ios::binary) << bytes;
    }

    // Lets the unprivileged user write the working folder and read its files.
    void handOverToUnprivilegedUser() const
    {
        if (::geteuid() != 0)
            return;
        for (const auto& entry : fs::recursive_directory_iterator(work_))
            [[maybe_unused]] int ignored = ::chown(entry.path().c_str(), 65534, 65534);
        [[maybe_unused]] int ignored = ::chown(work_.c_str(), 65534, 65534);
    }

    // Puts a 12 MB diary in place and times a whole run over it (0 when the run fails), so that
    // a run can be ended at chosen points of it.
    std::chrono::milliseconds timeLargeRun()
    {
        std::string diary;
        for (int day = 1; day <= 31; ++day) {
            diary += "<date>\r\n202612" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "x\r\n";
            for (int i = 0; i < 6000; ++i)
                diary += "<par>\r\nSome text of the day, long enough to take a while to write.\r\n";
        }
        write("mirelta.txt", diary);
        const auto start = std::chrono::steady_clock::now();
        if (runMirelta(work_, logs_, {}).status != 0)
            return std::chrono::milliseconds(0);
        return std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - start));
    }

    // Runs mirelta and checks what must hold whatever happened. `allowed`: the exit statuses
    // this case may end with; `named`: what a failure's message must name.
    Outcome check(const Options& options, std::initializer_list<int> allowed, const std::string& named = {})
    {
        const auto before = snapshot(folder_);
        const Outcome outcome = runMirelta(work_, logs_, options);
        auto after = snapshot(folder_);
        const std::string stderrText = outcome.err;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), outcome.status), allowed.end())
            << "exit status " << outcome.status << "\n"
            << stderrText;
        if (outcome.status == 1 && !named.empty()) {
            EXPECT_NE(stderrText.find(named), std::string::npos) << stderrText;
        }
        if (outcome.status == 0) {
            EXPECT_NE(after["work/" + kMonthPage], "old month page\r\n");
            EXPECT_NE(after["work/index.html"], "old index\r\n");
            after["work/" + kMonthPage] = before.at("work/" + kMonthPage);
            after["work/index.html"] = before.at("work/index.html");
        }
        after["logs/out"] = before.count("logs/out") ? before.at("logs/out") : "";
        after["logs/err"] = before.count("logs/err") ? before.at("logs/err") : "";
        auto expected = before;
        expected["logs/out"] = after["logs/out"];
        expected["logs/err"] = after["logs/err"];
        EXPECT_EQ(differences(expected, after), "")
            << "the run changed files it must not (status " << outcome.status << ")";
        return outcome;
    }

    fs::path work_ = folder_ / "work";
    fs::path logs_ = folder_ / "logs";
};

TEST_F(Fault, SampleRunSucceeds)
{
    check({}, {0});
}

TEST_F(Fault, MissingInputs)
{
    for (const std::string& input : kInputNames) {
        SCOPED_TRACE(input);
        const std::string bytes = readAll(work_ / input);
        fs::remove(work_ / input);
        check({}, {1}, input);
        write(input, bytes);
    }
}

TEST_F(Fault, InputsThatAreFolders)
{
    for (const std::string& input : kInputNames) {
        SCOPED_TRACE(input);
        const std::string bytes = readAll(work_ / input);
        fs::remove(work_ / input);
        fs::create_directory(work_ / input);
        check({}, {1}, input);
        fs::remove(work_ / input);
        write(input, bytes);
    }
}

TEST_F(Fault, InputsThatAreFifos)
{
    // Opening a FIFO for reading waits for a writer: the run must refuse it instead.
    for (const std::string& input : kInputNames) {
        SCOPED_TRACE(input);
        const std::string bytes = readAll(work_ / input);
        fs::remove(work_ / input);
        ASSERT_EQ(::mkfifo((work_ / input).c_str(), 0644), 0);
        const Outcome outcome = check({}, {1}, input);
        EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
        fs::remove(work_ / input);
        write(input, bytes);
    }
}

TEST_F(Fault, UnreadableInputs)
{
    handOverToUnprivilegedUser();
    for (const std::string& input : kInputNames) {
        SCOPED_TRACE(input);
        fs::permissions(work_ / input, fs::perms::none);
        check({.unprivileged = true}, {1}, input);
        fs::permissions(work_ / input, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read);
    }
}

TEST_F(Fault, FolderNotWritable)
{
    if (::geteuid() != 0)
        fs::permissions(work_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    check({.unprivileged = true}, {1}, kMonthPage);
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(Fault, PageThatCannotBeReplacedKeepsTheOther)
{
    // The index page cannot be replaced, the month page can: the month page must stay as it was.
    {
        SCOPED_TRACE("index.html a mount point of the run's own");
        const Outcome outcome = check({.mountedOver = work_ / "index.html"}, {1}, "index.html");
        ASSERT_NE(outcome.status, 123) << "no mount namespace for the run";
    }
    if (::geteuid() == 0) {
        // In a folder of another user with the sticky bit, the unprivileged user may replace its
        // own month page but not the index page of that user.
        SCOPED_TRACE("index.html of another user in a sticky folder");
        handOverToUnprivilegedUser();
        ASSERT_EQ(::chown(work_.c_str(), 0, 0), 0);
        ASSERT_EQ(::chown((work_ / "index.html").c_str(), 0, 0), 0);
        fs::permissions(work_, fs::perms::sticky_bit | fs::perms::all);
        check({.unprivileged = true}, {1}, "index.html");
        fs::permissions(work_, fs::perms::sticky_bit | fs::perms::others_write, fs::perm_options::remove);
    }
}

TEST_F(Fault, StaleHiddenFilesOfEndedRunsAreRemoved)
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = "." + kMonthPage + "." + std::to_string(gone) + ".0badf00d.0.tmp";
    const std::string staleOld = ".index.html." + std::to_string(gone) + ".0badf00d.1.old";
    const std::string live = "." + kMonthPage + "." + std::to_string(::getpid()) + ".0badf00d.2.tmp";
    for (const std::string& name : {stale, staleOld, live})
        write(name, "left behind");
    EXPECT_EQ(runMirelta(work_, logs_, {}).status, 0);
    EXPECT_FALSE(fs::exists(work_ / stale));
    EXPECT_FALSE(fs::exists(work_ / staleOld));
    EXPECT_TRUE(fs::exists(work_ / live));  // its run may still be going
}

TEST_F(Fault, RunsAtTheSameTimeNeverMixPages)
{
    // Two runs with different times: both pages of the folder always carry the same one.
    const char* const epochs[] = {"1796000000", "1796100000"};
    const std::string times[] = {"2026/11/30 00:53:20", "2026/12/01 04:40:00"};  // TZ=UTC
    const fs::path otherLogs = folder_ / "logs2";
    fs::create_directories(otherLogs);
    auto timeOf = [&](const std::string& page) {
        const std::string text = readAll(work_ / page);
        const std::size_t at = text.rfind("</B>:");
        return at == std::string::npos ? std::string("none") : text.substr(at + 5, 19);
    };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const pid_t first = startMirelta(work_, logs_, {.sourceDateEpoch = epochs[round % 2]});
        const pid_t second = startMirelta(work_, otherLogs, {.sourceDateEpoch = epochs[1 - round % 2]});
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        EXPECT_EQ(finishMirelta(first, logs_).status, 0);
        EXPECT_EQ(finishMirelta(second, otherLogs).status, 0);
        const std::string monthTime = timeOf(kMonthPage);
        EXPECT_TRUE(monthTime == times[0] || monthTime == times[1]) << monthTime;
        ASSERT_EQ(timeOf("index.html"), monthTime);
    }
}

TEST_F(Fault, DiskFullDuringTheMonthPage)
{
    std::string diary = readAll(work_ / "mirelta.txt");
    for (int i = 0; i < 20000; ++i)
        diary += "<par>\r\nA line of the diary that fills the disk.\r\n";
    write("mirelta.txt", diary);
    check({.fileSizeLimit = 200'000}, {1}, kMonthPage);
}

TEST_F(Fault, DiskFullDuringTheIndexPage)
{
    std::string months;
    for (int i = 0; i < 20000; ++i)
        months += "<li>a long month list</li>\r\n";
    write("tuki.txt", months);
    check({.fileSizeLimit = 200'000}, {1}, "index.html");
}

TEST_F(Fault, FileSizeLimitInEveryMode)
{
    // Past `ulimit -f` every mode that writes fails with a message, exit 1, and changes nothing;
    // it is never ended by SIGXFSZ (exit 153, no word).
    std::string diary = readAll(work_ / "mirelta.txt");
    for (int i = 0; i < 20000; ++i)
        diary += "<par>\r\nA line of the diary that fills the disk.\r\n";
    write("mirelta.txt", diary);
    const fs::path config = folder_ / "config";
    fs::create_directories(config / "mirelta");
    const std::string work = work_.string();
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        rlim_t limit;
    } rows[] = {
        {"--batch", {}, 200'000},
        {"--rebuild-all", {"--rebuild-all", work}, 200'000},
        {"--new-month", {"--new-month", work}, 200'000},
        {"--init", {"--init", (folder_ / "new").string()}, 20},
        {"--allow", {"--allow", work}, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.arguments.size() > 0 && row.arguments[0] == "--allow")
            write("mirelta.toml", "publish = \"true\"\n");
        const Outcome outcome = check({.fileSizeLimit = row.limit,
                                       .sourceDateEpoch = "1798891200",
                                       .arguments = row.arguments,
                                       .configHome = config.c_str()},
                                      {1});
        EXPECT_NE(outcome.err.find("mirelta: "), std::string::npos) << outcome.err;
    }
}

TEST_F(Fault, SourceDateEpochThatCannotBeUsed)
{
    // Not a number of seconds, or one no date can be made of: the clock's time, said on stderr.
    for (const char* epoch :
         {"-1", "1e9", " 1799150400", "1799150400 ", "０", "99999999999999999999", "253402300800"}) {
        SCOPED_TRACE(epoch);
        const Outcome outcome = check({.sourceDateEpoch = epoch}, {0});
        EXPECT_NE(outcome.err.find(std::string("SOURCE_DATE_EPOCH=") + epoch + " is"), std::string::npos)
            << outcome.err;
        write(kMonthPage, "old month page\r\n");
        write("index.html", "old index\r\n");
    }
}

TEST_F(Fault, InputsThatLinkOutOfTheFolder)
{
    // An input of a shared folder that is a link to a file of the user's would put that file
    // into the pages: refused, naming it. A link within the folder is the folder's own file.
    const fs::path outside = folder_ / "outside";
    fs::create_directories(outside);
    fs::create_directories(work_ / "kept");
    for (const std::string& input : kInputNames) {
        SCOPED_TRACE(input);
        fs::rename(work_ / input, outside / input);
        for (const fs::path& target : {outside / input, fs::path("../outside") / input}) {
            SCOPED_TRACE(target.string());
            fs::create_symlink(target, work_ / input);
            const Outcome outcome = check({}, {1}, input);
            EXPECT_NE(outcome.err.find("a link that leads out of the folder"), std::string::npos) << outcome.err;
            fs::remove(work_ / input);
        }
        fs::rename(outside / input, work_ / "kept" / input);
        fs::create_symlink(fs::path("kept") / input, work_ / input);
        check({}, {0});
        fs::remove(work_ / input);
        fs::rename(work_ / "kept" / input, work_ / input);
        write(kMonthPage, "old month page\r\n");
        write("index.html", "old index\r\n");
    }
}

TEST_F(Fault, KeptDiaryThatIsAPage)
{
    // A kept month diary is an input the run only reads: a page that would replace it, through a
    // second name or a link, fails the run and the diary stays.
    fs::create_directories(work_ / "archive");
    const fs::path kept = work_ / "archive" / "202612.txt";
    struct Row {
        const char* what;
        std::function<void()> make;
        std::string page;
    } rows[] = {
        {"a second name of index.html", [&] { fs::create_hard_link(work_ / "index.html", kept); }, "index.html"},
        {"a link to the month page", [&] { fs::create_symlink("../" + kMonthPage, kept); }, kMonthPage},
        {"a link to index.html", [&] { fs::create_symlink(work_ / "index.html", kept); }, "index.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        const Outcome outcome = check({}, {1}, row.page);
        EXPECT_NE(outcome.err.find("the same file as an input, which is only read"), std::string::npos) << outcome.err;
        fs::remove(kept);
    }
}

TEST_F(Fault, FolderBelowAFolderThatCannotBeSearched)
{
    // Started in a folder whose parent the user may not search (mode 0700 of another user):
    // every mode works through the folder as given, never through its whole path.
    const fs::path parent = folder_ / "closed";
    const fs::path inner = parent / "w";
    fs::create_directories(parent);
    fs::rename(work_, inner);
    work_ = inner;
    handOverToUnprivilegedUser();  // as root: the runs are nobody's, the parent stays root's
    fs::permissions(parent, fs::perms::owner_all);
    const fs::path config = folder_ / "config";
    fs::create_directories(config);
    fs::permissions(config, fs::perms::all);
    const std::string closeParent = parent.string();
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
    } rows[] = {
        {"--batch", {"--batch"}}, {"--batch -C .", {"--batch", "-C", "."}}, {"--check", {"--check"}},
        {"--allow", {"--allow"}}, {"--rebuild-all", {"--rebuild-all"}},     {"--new-month", {"--new-month"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Not root: the run closes the parent itself once it stands in the folder.
        const Outcome outcome = runMirelta(work_, logs_,
                                           {.unprivileged = true,
                                            .sourceDateEpoch = "1798891200",
                                            .arguments = row.arguments,
                                            .startIn = work_,
                                            .configHome = config.c_str(),
                                            .closeAfterStart = ::geteuid() == 0 ? fs::path() : parent});
        fs::permissions(parent, fs::perms::owner_all);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    EXPECT_NE(readAll(work_ / "index.html"), "old index\r\n");
    EXPECT_TRUE(fs::exists(work_ / "archive" / "202612.txt"));
}

// With a site in mirelta.toml the feed is the third page: when it cannot be written, no page is.
TEST_F(Fault, FeedThatCannotBeWritten)
{
    write("mirelta.toml", "[site]\nurl = \"https://example.org/\"\n");
    write("atom.xml", "old feed\r\n");
    {
        SCOPED_TRACE("a folder where the feed goes");
        fs::remove(work_ / "atom.xml");
        fs::create_directory(work_ / "atom.xml");
        check({}, {1}, "atom.xml");
        fs::remove(work_ / "atom.xml");
        write("atom.xml", "old feed\r\n");
    }
    {
        SCOPED_TRACE("disk full during the feed");
        // An ampersand grows fivefold in the feed: the pages fit under the limit, the feed does not.
        write("mirelta.txt", readAll(work_ / "mirelta.txt") + "<par>\r\n" + std::string(60'000, '&') + "\r\n");
        check({.fileSizeLimit = 200'000}, {1}, "atom.xml");
    }
}

// Waits up to 20 s for `text` in the file `path`; whether it came.
bool waitForText(const fs::path& path, const std::string& text)
{
    for (int i = 0; i < 200; ++i) {
        if (readAll(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST_F(Fault, EndedWhileHeldAtAnEventPoint)
{
    // Each run is held where it waits for the folder, which the test holds: the signal finds it
    // at an event point whatever the machine, and every mode ends there as a batch run does.
    const std::string january = "1798891200";  // 2027-01-02: the December diary's month is over
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        int signal;
    } rows[] = {
        {"--batch, SIGTERM", {}, SIGTERM},
        {"--rebuild-all, SIGINT", {"--rebuild-all", work_.string()}, SIGINT},
        {"--new-month, SIGTERM", {"--new-month", work_.string()}, SIGTERM},
        {"--new-month, SIGHUP", {"--new-month", work_.string()}, SIGHUP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto before = snapshot(folder_);
        const int held = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const pid_t child =
            startMirelta(work_, logs_, {.sourceDateEpoch = january.c_str(), .arguments = row.arguments});
        ASSERT_GT(child, 0);
        const bool waiting = waitForText(logs_ / "out", "waiting for it to end");
        ::kill(child, row.signal);
        // A run that does not end where it waits is let go after a while, to finish as it will.
        const auto running = [child] {
            siginfo_t info{};
            return ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        };
        for (int i = 0; i < 100 && running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
        const Outcome outcome = finishMirelta(child, logs_);
        EXPECT_TRUE(waiting) << readAll(logs_ / "out");
        EXPECT_EQ(outcome.status, 128 + row.signal) << outcome.err;
        // Said in the locale's language.
        EXPECT_TRUE(outcome.err.find("中断しました") != std::string::npos ||
                    outcome.err.find("mirelta: ended;") != std::string::npos)
            << outcome.err;
        auto after = snapshot(folder_);
        after["logs/out"] = before.count("logs/out") ? before.at("logs/out") : "";
        after["logs/err"] = before.count("logs/err") ? before.at("logs/err") : "";
        auto expected = before;
        expected["logs/out"] = after["logs/out"];
        expected["logs/err"] = after["logs/err"];
        EXPECT_EQ(differences(expected, after), "");
    }
}

TEST_F(Fault, EndedAtManyPoints)
{
    // Ended at points spread over a whole run: it ends (the old pages kept) or it finished. That
    // an early point does end the run is held fast in EndedWhileHeldAtAnEventPoint.
    const auto whole = timeLargeRun();
    ASSERT_GT(whole.count(), 0);
    write(kMonthPage, "old month page\r\n");
    write("index.html", "old index\r\n");
    for (int step = 0; step <= 10; ++step) {
        const auto after = whole * step / 10;
        SCOPED_TRACE(after.count());
        const int signal = step % 2 ? SIGINT : SIGTERM;
        const Outcome outcome = check({.endAfter = after, .endSignal = signal}, {0, 128 + signal});
        if (outcome.status == 0) {
            write(kMonthPage, "old month page\r\n");
            write("index.html", "old index\r\n");
        }
    }
}

TEST_F(Fault, KilledAtManyPoints)
{
    // A killed process cleans nothing up: a page must never have had a name until it replaced
    // the old one. Each page is then either the old one or the whole new one (a kill between
    // the two renames, a matter of microseconds, leaves a new month page with the old index),
    // and the only other trace allowed is an old page under a hidden name of the killed
    // process, which the next run removes.
    ::setenv("SOURCE_DATE_EPOCH", "1796000000", 1);  // every run writes the same pages
    const auto whole = timeLargeRun();
    ASSERT_GT(whole.count(), 0);
    const std::map<std::string, std::string> newPages = {{kMonthPage, readAll(work_ / kMonthPage)},
                                                         {"index.html", readAll(work_ / "index.html")}};
    const std::map<std::string, std::string> oldPages = {{kMonthPage, "old month page\r\n"},
                                                         {"index.html", "old index\r\n"}};
    for (int step = 0; step <= 10; ++step) {
        SCOPED_TRACE(step);
        for (const auto& [name, bytes] : oldPages)
            write(name, bytes);
        const auto before = snapshot(work_);
        const pid_t child = startMirelta(work_, logs_, {});
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(whole * step / 10);
        ::kill(child, SIGKILL);
        const Outcome outcome = finishMirelta(child, logs_);
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 128 + SIGKILL) << outcome.status;
        auto after = snapshot(work_);
        for (const auto& [name, bytes] : oldPages) {
            EXPECT_TRUE(after[name] == bytes || after[name] == newPages.at(name)) << name << " is neither old nor new";
            after[name] = before.at(name);
            const std::string hiddenOld = "." + name + "." + std::to_string(child) + ".";
            for (auto entry = after.begin(); entry != after.end();)
                if (entry->first.starts_with(hiddenOld) && entry->first.ends_with(".old") && entry->second == bytes)
                    entry = after.erase(entry);
                else
                    ++entry;
        }
        EXPECT_EQ(differences(before, after), "");
    }
    EXPECT_EQ(runMirelta(work_, logs_, {}).status, 0);
    for (const auto& [name, bytes] : snapshot(work_))
        EXPECT_FALSE(name.starts_with(".")) << name << " left after the next run";
    ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST_F(Fault, ReaderOfTheMessagesGoesAway)
{
    // Standard output closed at once: the run still writes both pages.
    const int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(const_cast<int*>(pipeEnds)), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::execl(MIRELTA_BINARY, "mirelta", "--batch", "-C", work_.c_str(), static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_NE(readAll(work_ / "index.html"), "old index\r\n");
}

TEST_F(Fault, ScarceResources)
{
    // A diary large enough for the reading and writing threads. Without threads the run goes
    // on without them; without file descriptors it fails naming the file it could not open.
    ASSERT_GT(timeLargeRun().count(), 0);
    write(kMonthPage, "old month page\r\n");
    write("index.html", "old index\r\n");
    handOverToUnprivilegedUser();
    struct Row {
        const char* what;
        Options options;
        std::initializer_list<int> allowed;
    } rows[] = {
        {"one process, no thread", {.unprivileged = true, .processLimit = 1}, {0}},
        {"4 descriptors", {.openFileLimit = 4}, {1}},
        {"5 descriptors", {.openFileLimit = 5}, {1}},
        {"6 descriptors", {.openFileLimit = 6}, {0, 1}},
        {"7 descriptors", {.openFileLimit = 7}, {0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.options.unprivileged && ::geteuid() != 0)
            continue;  // the process limit does not hold for root; the tests' user may have many
        const Outcome outcome = check(row.options, row.allowed);
        if (outcome.status == 1) {
            EXPECT_NE(outcome.err.find("(Too many open files)"), std::string::npos) << outcome.err;
            EXPECT_TRUE(outcome.err.find(": mirelta.txt") != std::string::npos ||
                        outcome.err.find(".txt (") != std::string::npos ||
                        outcome.err.find(".toml (") != std::string::npos ||
                        outcome.err.find(".html (") != std::string::npos)
                << outcome.err;
        }
        write(kMonthPage, "old month page\r\n");
        write("index.html", "old index\r\n");
    }
}

TEST_F(Fault, HostileDiaries)
{
    struct Row {
        const char* what;
        std::string diary;
        std::initializer_list<int> allowed;
        std::string named;
    } rows[] = {
        {"only markers", "<date>\r\n<par>\r\n<date>\r\n<date>\r\n<par>\r\n", {0, 1}, "mirelta.txt"},
        {"NUL in content", std::string("<date>\r\n20261203x\r\n<par>\r\na\0b\r\n", 30), {0}, ""},
        {"NUL in the date",
         std::string("<date>\r\n2026\0"
                     "12x\r\n",
                     17),
         {1},
         ""},
        {"NUL after a lead byte in the date",
         std::string("<date>\r\n20\x8C\0"
                     "12x\r\n",
                     17),
         {1},
         ""},
        {"date ../../x", "<date>\r\n../../x\r\n", {1}, ""},
        {"date a/b", "<date>\r\na/b\r\n", {1}, ""},
        {"date a\\b", "<date>\r\na\\b\r\n", {1}, ""},
        {"date /etc/x", "<date>\r\n/etc/x\r\n", {1}, ""},
        {"date marker last", "<date>\r\n20261203x\r\n<date>\r\n", {1}, "mirelta.txt"},
        {"date marker and date on one line", "<date>,20261203x\r\n", {0}, ""},
        {"paragraph before a date", "intro\r\n20261203x\r\n<par>\r\n", {1}, "mirelta.txt"},
        {"empty", "", {1}, "mirelta.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("mirelta.txt", row.diary);
        check({}, row.allowed, row.named);
        fs::remove(work_ / kMonthPage);
        write(kMonthPage, "old month page\r\n");
        write("index.html", "old index\r\n");
        for (const auto& entry : fs::directory_iterator(work_))
            if (entry.path().filename() != kMonthPage && entry.path().extension() == ".html" &&
                entry.path().filename() != "index.html" && entry.path().filename() != "202611_1.html")
                fs::remove(entry.path());
    }
}

TEST_F(Fault, PreviousMonthsPage)
{
    // The sample's last day is the 3rd, so the index reaches into November's page.
    write("202611_1.html", "<h4><a name=\"2026-11-29\">cut short</a>\r\ntext\r\n");
    check({}, {1}, "202611_1.html");
    fs::remove(work_ / "202611_1.html");
    check({}, {0});
}

}  // namespace
