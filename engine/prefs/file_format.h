#pragma once
// One kind of store file (an SQLite file natively, the page's own checked file in the
// browser) and the one way every kind is opened: checked in full, a damaged file set aside
// under a name that never replaces an earlier one with every row that can still be read
// carried into a fresh file, a file that cannot be used now retried and then left as it is
// while the run keeps its rows in memory. Problems are reported on stderr, one line each.
#include <string>
#include <vector>

#include "engine/prefs/row_store.h"

namespace engine::store {

// Damaged: the file fails its check; it is set aside and salvaged.
// Busy: the file may be fine but cannot be used now (locked, a failed read, read-only); it is
// left alone.
enum class Verdict { Ok, Damaged, Busy };

struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;                  // why not Ok, for messages
    std::unique_ptr<RowStore> store;     // set when Ok
    std::vector<std::vector<Row>> rows;  // when Ok: every row, table by table
};

class FileFormat {
  public:
    virtual ~FileFormat() = default;
    /// Opens or creates the file at `path` and checks it in full.
    virtual Attempt TryOpen(const std::string& path, const Schema& schema) const = 0;
    /// What the file still holds, read without changing it; `ignoreLocks` reads a file
    /// another process holds locked.
    virtual std::vector<SalvagedTable> Salvage(const std::string& path, const Schema& schema,
                                               bool ignoreLocks) const = 0;
    /// Files beside `path` that belong to it ("-wal", ...): set aside with it.
    virtual std::vector<std::string> Companions() const = 0;
};

/// One line on stderr for each row left out of `tables` (their badKeys): it starts from its
/// default.
void ReportBadKeys(const Schema& schema, const std::vector<SalvagedTable>& tables);
/// Every row of `tables` as a change that puts it, table by table.
std::vector<Change> Puts(const std::vector<SalvagedTable>& tables);

/// Opens the store at `path` in `format` (see above). `rows` is every row this run starts
/// with, even when the store is null.
Opened OpenWith(const FileFormat& format, const std::string& path, const Schema& schema);

}  // namespace engine::store
