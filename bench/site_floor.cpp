// The floor of rebuilding a whole site, in one process: read every kept diary (archive/*.txt)
// and mirelta.txt of FOLDER, then for each page in PAGES (the files a rebuild wrote there) write
// a file of the same size into SCRATCH, put it on disk (fsync), and read each back.
//   site_floor FOLDER PAGES SCRATCH
// Prints the bytes read and written. The bytes written are the last ones read, over again, so no
// time goes into making them.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunk = 256 * 1024;

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path)
{
    std::perror((what + " " + path.string()).c_str());
    std::exit(1);
}

// Reads the whole file through `buffer`; returns its size.
std::size_t readAll(const std::filesystem::path& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open", path);
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0)
            fail("read", path);
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return total;
}

void writeSynced(const std::filesystem::path& path, std::size_t size, const std::vector<char>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("open", path);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes.data(), std::min(size, bytes.size()));
        if (put <= 0)
            fail("write", path);
        size -= static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0)
        fail("fsync", path);
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: site_floor FOLDER PAGES SCRATCH\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path pages = argv[2];
    const std::filesystem::path scratch = argv[3];
    std::vector<char> buffer(kChunk);

    std::vector<std::filesystem::path> diaries{folder / "mirelta.txt"};
    for (const auto& entry : std::filesystem::directory_iterator(folder / "archive"))
        if (entry.path().extension() == ".txt")
            diaries.push_back(entry.path());
    std::size_t read = 0;
    for (const auto& diary : diaries)
        read += readAll(diary, buffer);

    std::vector<std::pair<std::filesystem::path, std::size_t>> written;
    for (const auto& entry : std::filesystem::directory_iterator(pages))
        if (entry.is_regular_file())
            written.emplace_back(scratch / entry.path().filename(), entry.file_size());
    std::size_t bytes = 0;
    for (const auto& [path, size] : written) {
        writeSynced(path, size, buffer);
        bytes += size;
    }
    for (const auto& [path, size] : written)
        readAll(path, buffer);
    std::printf("%zu diaries, %zu bytes read; %zu pages, %zu bytes written, synced and read back\n", diaries.size(),
                read, written.size(), bytes);
    return 0;
}
