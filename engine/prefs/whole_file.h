#pragma once
// A store file read whole with the system's own calls: no iostreams, which would add about
// 40 KB (compressed) to the page for this one read.
#include <string>

namespace engine::store {

/// Appends the file's bytes to `out`: 0, or the errno that stopped it (ENOENT: there is none;
/// what was read before an error stays in `out`).
int ReadWholeFile(const std::string& path, std::string& out);

}  // namespace engine::store
