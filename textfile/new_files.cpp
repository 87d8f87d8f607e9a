#include "new_files.h"

#include <fcntl.h>

#include <cerrno>
#include <exception>

#include "system_calls.h"

namespace {

struct Staged {
    UniqueFd fd;
    std::filesystem::path named;  // empty for an unnamed file
};

// Removes the hidden temporaries always, and the names placed unless the set was completed.
class Undo {
public:
    ~Undo()
    {
        for (const Staged& file : staged)
            if (!file.named.empty())
                sys::removePath(file.named);
        if (!done)
            for (const std::filesystem::path& path : placed)
                sys::removePath(path);
    }
    std::vector<Staged> staged;
    std::vector<std::filesystem::path> placed;
    bool done = false;
};

}  // namespace

int placeNewFiles(const std::filesystem::path& folder, const std::vector<NewFile>& files, std::string& failed)
{
    Undo undo;
    const NewFile* current = nullptr;
    try {
        undo.staged.reserve(files.size());
        undo.placed.reserve(files.size());
        // Every file is written before any gets its name, so that a write cut short (no room, a
        // size limit) leaves only temporaries, and unnamed ones vanish with the process.
        for (const NewFile& file : files) {
            current = &file;
            Staged& staged = undo.staged.emplace_back();
            int error = sys::openTemporary(folder, "." + file.name, O_WRONLY, staged.fd, staged.named);
            if (error == 0)
                error = sys::writeFully(staged.fd.get(), file.bytes.data(), file.bytes.size());
            if (error == 0)
                error = sys::syncFile(staged.fd.get());
            if (error != 0) {
                failed = file.name;
                return error;
            }
        }
        // A link never replaces a name that exists, which a rename would.
        for (std::size_t i = 0; i < files.size(); ++i) {
            current = &files[i];
            const Staged& staged = undo.staged[i];
            std::filesystem::path to = folder / files[i].name;
            const int error =
                staged.named.empty() ? sys::linkUnnamed(staged.fd.get(), to) : sys::linkPath(staged.named, to);
            if (error != 0) {
                failed = files[i].name;
                return error;
            }
            undo.placed.push_back(std::move(to));
        }
        if (const int error = sys::syncFolder(folder)) {
            failed = folder.filename().string();
            return error;
        }
        undo.done = true;
        return 0;
    } catch (const std::exception&) {
        // Only memory can run out here; the names go as for any other failure.
        try {
            failed = current != nullptr ? current->name : std::string();
        } catch (...) {
        }
        return ENOMEM;
    }
}

int linkNewName(const std::filesystem::path& staged, const std::filesystem::path& to) noexcept
{
    if (const int error = sys::linkPath(staged, to))
        return error;
    return sys::syncFolder(to.parent_path());
}
