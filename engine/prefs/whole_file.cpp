/*
 * Copies a file into a string through a small stack buffer, looping until read reports the end or
 * fails.
 */
#include "engine/prefs/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine::store {

int ReadWholeFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[4096];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // EINTR only loops to read again; any other error is saved here, before close can
            // overwrite errno.
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

}  // namespace engine::store
