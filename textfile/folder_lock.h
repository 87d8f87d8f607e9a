#pragma once
// Keeps other mirelta runs out of a folder: an exclusive flock on an open descriptor of the
// folder, from construction to destruction. No lock file is made. Where the file system
// refuses locks, the run goes on without one. Another run holding the lock is waited for, or
// (in the mode that does not wait) a FileError (FolderInUse) at once.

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
    ~FolderLock() = default;  // closing the descriptor releases the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False where the file system would not lock the folder (the run went on without).
    bool held() const { return held_; }

private:
    UniqueFd fd_;
    bool held_ = false;
};
