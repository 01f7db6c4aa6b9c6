#include "engine/prefs/folder_lock.h"

#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#endif

namespace engine::store {

FolderLock::Result FolderLock::Take(const std::string& folder, std::unique_ptr<FolderLock>& lock) {
    lock.reset();
#ifdef __EMSCRIPTEN__
    (void)folder;
    lock.reset(new FolderLock(-1));
    return Result::Taken;
#else
    const std::string path = folder + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Result::Unavailable;
    // flock, not fcntl: its lock belongs to this open file, so even a second open in the
    // same process is refused, and it goes with the process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::HeldElsewhere : Result::Unavailable;
    }
    lock.reset(new FolderLock(fd));
    return Result::Taken;
#endif
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace engine::store
