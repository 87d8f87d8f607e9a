/*
 * Watches one folder with inotify and tells whether any pending event names a file a run reads.
 * The descriptor is non-blocking, so a caller can wait on it and then let inputChanged drain
 * whatever is queued. Events on the folder itself mark it gone, after which nothing more arrives.
 */
#include "folder_watch.h"

#include "folder_settings.h"
#include "page_lines.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

// Creation, writes, attribute changes, removal and both halves of a rename, so a save by rename is
// seen under the diary's own name.
constexpr std::uint32_t kChanges =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

}  // namespace

FolderWatch::FolderWatch(const std::filesystem::path& folder)
{
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0)
        throw std::system_error(errno, std::generic_category(), "inotify");
    // IN_ONLYDIR makes a path that is not a folder fail here too.
    if (::inotify_add_watch(descriptor_, folder.c_str(), kChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        const int error = errno;
        ::close(descriptor_);
        throw std::system_error(error, std::generic_category(), "inotify_add_watch");
    }
}

FolderWatch::~FolderWatch()
{
    ::close(descriptor_);
}

bool FolderWatch::isInput(std::string_view name)
{
    for (std::string_view input : page::kInputFiles)
        if (name == input)
            return true;
    return name == kSettingsFileName;
}

bool FolderWatch::inputChanged()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(descriptor_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // Zero, or an error such as EAGAIN on the empty non-blocking queue, ends the draining with
        // what was found so far.
        if (length <= 0)
            return changed;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            // Copied out rather than cast, so later offsets are never read unaligned.
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            // An overflowed queue lost events, so it counts as a change; events on the folder
            // itself carry no name (len 0).
            if ((event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && isInput(std::string_view(name))))
                changed = true;
            if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0)
                gone_ = true;
            // len includes the name's padding, so the offset lands on the next event.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}
