#pragma once
// One game per data folder: a lock on a file in the folder, held for the whole run. The
// system lets go of it when the process ends, however it ends, so a copy that crashed never
// blocks the next start. (The browser has one page per storage and takes no lock.)
#include <memory>
#include <string>

namespace engine::store {

class FolderLock {
  public:
    static constexpr const char* kFileName = "game.lock";

    enum class Result { Taken, HeldElsewhere, Unavailable };

    /// Takes the lock of `folder` (ending with '/'). HeldElsewhere: another live process has
    /// it. Unavailable: the lock file cannot be made (a read-only folder); `lock` stays null.
    static Result Take(const std::string& folder, std::unique_ptr<FolderLock>& lock);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine::store
