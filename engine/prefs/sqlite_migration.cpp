/*
 * Decides from which of the two files exist whether to carry rows over, then reads the old file,
 * commits its rows to the new one and renames the old one, in that order. The new file's presence
 * is what marks a migration as done, so each failure path must leave no new file behind or the old
 * rows would not be read again.
 */
#include "engine/prefs/sqlite_migration.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/prefs/sqlite_reader.h"
#include "engine/prefs/whole_file.h"

namespace engine::store {
namespace {

// Moves the rows out and leaves badKeys in place, so anything that needs the rows, such as the
// commit and the count, must come before it.
std::vector<std::vector<Row>> RowsOf(const Schema& schema, std::vector<SalvagedTable>& tables) {
    std::vector<std::vector<Row>> rows(schema.tables.size());
    for (std::size_t t = 0; t < rows.size() && t < tables.size(); ++t)
        rows[t] = std::move(tables[t].rows);
    return rows;
}

/// "<old>.migrated", or "-2", "-3", ... after it: an old file that turns up again (an older
/// page's copy) must not replace the save kept at the first migration.
std::string FreeKeptName(const std::string& oldPath) {
    const std::string stem = oldPath + ".migrated";
    std::error_code ec;
    std::string name = stem;
    // The first name tried is "<old>.migrated", and if that is taken, "<old>.migrated-2".
    for (int n = 2; std::filesystem::exists(name, ec); ++n) name = stem + '-' + std::to_string(n);
    return name;
}

}  // namespace

Opened OpenMigrating(const FileFormat& format, const std::string& path, const std::string& oldPath,
                     const Schema& schema) {
    std::error_code ec;
    const std::string kept = FreeKeptName(oldPath);
    const bool hasOld = std::filesystem::is_regular_file(oldPath, ec);
    if (!hasOld || std::filesystem::exists(path, ec)) {
        // Both there: a migration stopped between its commit and its rename.
        if (hasOld) std::filesystem::rename(oldPath, kept, ec);
        return OpenWith(format, path, schema);
    }

    std::string bytes;
    // Read before the new file is opened: failing after that could leave a file at path, and the
    // next start would set the old one aside unread.
    if (const int error = ReadWholeFile(oldPath, bytes); error != 0) {
        std::fprintf(stderr,
                     "%s: cannot read \"%s\" now (%s); keeping %s in memory only until the next "
                     "start, the file is left as it is\n",
                     schema.label, oldPath.c_str(), std::strerror(error), schema.what);
        return Opened{nullptr, std::vector<std::vector<Row>>(schema.tables.size())};
    }
    SqliteContents old = ReadSqliteFile(bytes, schema);
    std::size_t count = 0;
    for (const SalvagedTable& t : old.tables) count += t.rows.size();

    Opened opened = OpenWith(format, path, schema);
    // The commit is not tried on a null store; both cases go on with the old rows in memory.
    if (opened.store == nullptr || !opened.store->Commit(Puts(old.tables))) {
        // Nothing of it may look migrated: the next start reads the old file again.
        if (opened.store != nullptr) {
            std::fprintf(stderr,
                         "%s: cannot carry \"%s\" into \"%s\" (%s); keeping %s in memory only, "
                         "the old file is left as it is\n",
                         schema.label, oldPath.c_str(), path.c_str(),
                         opened.store->LastError().c_str(), schema.what);
            opened.store.reset();
            // If this file stayed, the next start would find both and rename the old one without
            // carrying its rows.
            std::filesystem::remove(path, ec);
        }
        opened.rows = RowsOf(schema, old.tables);
        return opened;
    }
    // Only after the commit, so a crash in between leaves both files and the next start just
    // finishes the rename.
    std::filesystem::rename(oldPath, kept, ec);
    if (old.whole) {
        std::fprintf(stderr, "%s: carried the %zu rows of \"%s\" into \"%s\"; kept it as \"%s\"\n",
                     schema.label, count, oldPath.c_str(), path.c_str(), kept.c_str());
    } else {
        std::fprintf(stderr,
                     "%s: \"%s\" is damaged; carried its %zu readable rows into \"%s\" and kept it "
                     "as \"%s\"\n",
                     schema.label, oldPath.c_str(), count, path.c_str(), kept.c_str());
    }
    ReportBadKeys(schema, old.tables);
    // Replaces what OpenWith read, since that was before the old rows were committed.
    opened.rows = RowsOf(schema, old.tables);
    return opened;
}

}  // namespace engine::store
