#include "new_files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class NewFilesTest : public ScratchFolder {
protected:
    const std::vector<NewFile> files_{{"a.txt", "first\n"}, {"b.txt", "second\n"}, {"c.txt", std::string(5000, 'c')}};
};

TEST_F(NewFilesTest, PlacesEveryFileWithItsBytes)
{
    std::string failed;
    ASSERT_EQ(placeNewFiles(folder_, files_, failed), 0);
    EXPECT_EQ(listing(), "a.txt\nb.txt\nc.txt\n");
    for (const NewFile& file : files_)
        EXPECT_EQ(get(file.name), file.bytes) << file.name;
}

// A name that is taken, first or last, leaves the folder as it was: the names placed before it
// are removed again and the file that was there is untouched.
TEST_F(NewFilesTest, ATakenNameLeavesNothingBehind)
{
    for (const char* taken : {"a.txt", "c.txt"}) {
        SCOPED_TRACE(taken);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        put(taken, "mine");
        std::string failed;
        EXPECT_EQ(placeNewFiles(folder_, files_, failed), EEXIST);
        EXPECT_EQ(failed, taken);
        EXPECT_EQ(listing(), std::string(taken) + "\n");
        EXPECT_EQ(get(taken), "mine");
    }
}

// A process killed by a file size limit in the middle of writing leaves no name, not even an
// empty file, so that doing it again succeeds.
TEST_F(NewFilesTest, AProcessKilledWhileWritingLeavesNoName)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1000, 1000};  // room for the first two files, not the third
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string failed;
        placeNewFiles(folder_, files_, failed);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().front(), '.') << "a name was left: " << entry.path();

    std::string failed;
    ASSERT_EQ(placeNewFiles(folder_, files_, failed), 0) << failed;
    EXPECT_EQ(get("c.txt"), files_[2].bytes);
}

TEST_F(NewFilesTest, AFailedWriteIsReportedAndUndone)
{
    // The size limit with its signal ignored: the write fails with EFBIG instead.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string failed;
        const int error = placeNewFiles(folder_, files_, failed);
        ::_exit(error == EFBIG && failed == "c.txt" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(listing(), "");
}

}  // namespace
