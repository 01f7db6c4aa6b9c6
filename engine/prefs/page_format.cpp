#include "engine/prefs/page_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/prefs/checked_file.h"
#include "engine/prefs/whole_file.h"

namespace engine::store {
namespace {

constexpr const char* kTemporary = ".tmp";

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// A rename lasts through a power cut only once its folder is synced too.
void SyncFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

/// `bytes` become the file at `path`, all at once: written beside it, synced, renamed over
/// it. On failure the old file is untouched and `error` says why.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temporary = path + kTemporary;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write \"" + temporary + "\": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int cause = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        error = "cannot write \"" + path + "\": " + std::strerror(cause);
        return false;
    }
    SyncFolder(path);
    return true;
}

/// The rows in memory; a commit writes them all, so it never reads the file back.
class PageRowStore final : public RowStore {
  public:
    PageRowStore(std::string path, Schema schema, std::vector<std::vector<Row>> rows)
        : path_(std::move(path)), schema_(std::move(schema)), rows_(std::move(rows)) {}

    bool Commit(const std::vector<Change>& changes) override {
        std::vector<std::vector<Row>> next = rows_;
        for (const Change& change : changes) {
            if (change.table >= next.size() || change.row.empty()) {
                lastError_ = "a change names no row of a known table";
                return false;
            }
            std::vector<Row>& table = next[change.table];
            std::size_t at = 0;
            while (at < table.size() && !(table[at][0] == change.row[0])) ++at;
            if (change.remove) {
                if (at < table.size()) table.erase(table.begin() + static_cast<std::ptrdiff_t>(at));
                continue;
            }
            if (!RowFits(schema_.tables[change.table], change.row)) {
                lastError_ = "the value of " + KeyName(change.row[0]) + " in " +
                             schema_.tables[change.table].name + " is of the wrong kind";
                return false;
            }
            if (at < table.size()) {
                table[at] = change.row;
            } else {
                table.push_back(change.row);
            }
        }
        if (!ReplaceFile(path_, checked::Encode(schema_, next), lastError_)) return false;
        rows_ = std::move(next);
        return true;
    }

    std::string LastError() const override { return lastError_; }

  private:
    std::string path_;
    Schema schema_;
    std::vector<std::vector<Row>> rows_;  // table by table in schema order
    std::string lastError_;
};

Attempt Failed(Verdict verdict, std::string reason) {
    Attempt a;
    a.verdict = verdict;
    a.reason = std::move(reason);
    return a;
}

}  // namespace

Attempt PageFormat::TryOpen(const std::string& path, const Schema& schema) const {
    std::string bytes;
    const int error = ReadWholeFile(path, bytes);
    if (error == ENOENT) {
        // Made at once, as an empty store: a folder that cannot hold it is known now.
        std::string why;
        if (!ReplaceFile(path, checked::Encode(schema, {}), why)) return Failed(Verdict::Busy, why);
    } else if (error != 0) {
        return Failed(Verdict::Busy, std::strerror(error));
    } else if (::access(path.c_str(), W_OK) != 0) {
        return Failed(Verdict::Busy, "the file is read-only");
    }
    checked::Decoded file = checked::Decode(bytes, schema);
    if (!file.sound) return Failed(Verdict::Damaged, file.problem);
    Attempt a;
    a.rows = file.rows;
    a.store = std::make_unique<PageRowStore>(path, schema, std::move(file.rows));
    return a;
}

std::vector<SalvagedTable> PageFormat::Salvage(const std::string& path, const Schema& schema,
                                               bool) const {
    // Nothing locks this kind of file: `ignoreLocks` changes nothing.
    std::string bytes;
    ReadWholeFile(path, bytes);
    return checked::Salvage(bytes, schema);
}

std::vector<std::string> PageFormat::Companions() const {
    // Left by a commit that never reached its rename: it belongs to the file beside it.
    return {kTemporary};
}

}  // namespace engine::store
