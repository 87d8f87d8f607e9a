#pragma once
// Keeps other mirelta runs out of a folder: an exclusive flock on an open descriptor of the
// folder, from construction to destruction. No lock file is made. Where the file system
// refuses locks, the run goes on without one. Another run holding the lock is waited for, or
// (in the mode that does not wait) a FileError (FolderInUse) at once. A run that locks two
// folders waits for them only in one order (device, then inode), so runs never wait on each
// other forever.

#include <filesystem>
#include <functional>
#include <string>

#include "system_calls.h"

class FolderLock {
public:
    enum class Mode { Wait, NoWait };

    // Locks `folder`; `name` is how messages name it. In Wait mode, `onWait` is called once
    // when another run holds the lock, and `whileWaiting` again and again while it waits (it
    // may throw to give up, as the run's event point does when the run is ended). Throws
    // FileError when the folder cannot be opened or (NoWait) another run holds it.
    FolderLock(const std::filesystem::path& folder, std::string name, Mode mode,
               const std::function<void()>& onWait = {}, const std::function<void()>& whileWaiting = {});
    // Locks `folder` too while `held` is held. When `folder` comes before `held`'s folder in
    // the lock order and another run holds it, `held` is let go, `folder` waited for, then
    // `held` taken again (waiting with its own calls). The same folder as `held` takes no
    // second lock. Throws as above; when `held` cannot be taken again, both are let go.
    FolderLock(FolderLock& held, const std::filesystem::path& folder, std::string name, Mode mode,
               const std::function<void()>& onWait = {}, const std::function<void()>& whileWaiting = {});
    ~FolderLock() = default;  // closing the descriptor releases the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False where the file system would not lock the folder (the run went on without).
    bool held() const { return held_; }

private:
    void openFolder();
    void take(Mode mode);
    void settle(int error);

    std::filesystem::path folder_;
    std::string name_;
    std::function<void()> onWait_;
    std::function<void()> whileWaiting_;
    UniqueFd fd_;
    bool held_ = false;
};
