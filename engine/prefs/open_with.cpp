// The one damage policy every kind of store file shares (engine/prefs/file_format.h).
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/prefs/file_format.h"

namespace engine::store {
namespace {

constexpr int kTries = 4;

/// A name next to `path` that no earlier set-aside file has: "<path>.damaged-<unix time>",
/// then "-2", "-3", ... within the same second. A name whose companion is left over from an
/// earlier set-aside is taken too.
std::string FreeAsideName(const FileFormat& format, const std::string& path) {
    const std::string stem =
        path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    const std::vector<std::string> companions = format.Companions();
    const auto taken = [&](const std::string& name) {
        std::error_code ec;
        if (std::filesystem::exists(name, ec)) return true;
        for (const std::string& companion : companions) {
            if (std::filesystem::exists(name + companion, ec)) return true;
        }
        return false;
    };
    std::string name = stem;
    for (int n = 2; taken(name); ++n) name = stem + '-' + std::to_string(n);
    return name;
}

/// Renames the file and its companions out of the way. Returns the new name, or "" with
/// `error` set.
std::string MoveAside(const FileFormat& format, const std::string& path, std::error_code& error) {
    const std::string aside = FreeAsideName(format, path);
    std::filesystem::rename(path, aside, error);
    if (error) return {};
    // A leftover journal belongs to the damaged file; replaying it into a new one would be wrong.
    for (const std::string& companion : format.Companions()) {
        std::error_code ignored;
        if (std::filesystem::exists(path + companion, ignored))
            std::filesystem::rename(path + companion, aside + companion, ignored);
    }
    return aside;
}

std::size_t RowCount(const std::vector<SalvagedTable>& tables) {
    std::size_t n = 0;
    for (const SalvagedTable& t : tables) n += t.rows.size();
    return n;
}

/// The run's rows, one list per table of the schema, whether a store holds them or not.
Opened WithRows(std::unique_ptr<RowStore> store, const Schema& schema,
                std::vector<SalvagedTable> tables) {
    Opened opened;
    opened.store = std::move(store);
    opened.rows.resize(schema.tables.size());
    for (std::size_t t = 0; t < tables.size() && t < opened.rows.size(); ++t)
        opened.rows[t] = std::move(tables[t].rows);
    return opened;
}

}  // namespace

void ReportBadKeys(const Schema& schema, const std::vector<SalvagedTable>& tables) {
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const std::string& key : tables[i].badKeys)
            std::fprintf(stderr,
                         "%s: %s in %s could not be read back; it starts from its default\n",
                         schema.label, key.c_str(), schema.tables[i].name);
    }
}

std::vector<Change> Puts(const std::vector<SalvagedTable>& tables) {
    std::vector<Change> changes;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const Row& row : tables[t].rows) changes.push_back(Change{t, row, false});
    }
    return changes;
}

Opened OpenWith(const FileFormat& format, const std::string& path, const Schema& schema) {
    Attempt a;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) {
#ifndef __EMSCRIPTEN__
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
#endif
        }
        a = format.TryOpen(path, schema);
        if (a.verdict != Verdict::Busy) break;
    }
    if (a.verdict == Verdict::Ok) {
        Opened opened{std::move(a.store), std::move(a.rows)};
        opened.rows.resize(schema.tables.size());
        return opened;
    }

    // Whatever can be read still serves this run, healthy file or damaged.
    std::vector<SalvagedTable> rows = format.Salvage(path, schema, a.verdict == Verdict::Busy);
    if (a.verdict == Verdict::Busy) {
        std::fprintf(stderr,
                     "%s: cannot use \"%s\" now (%s); keeping %s in memory only until the next "
                     "start, the file is left as it is\n",
                     schema.label, path.c_str(), a.reason.c_str(), schema.what);
        return WithRows(nullptr, schema, std::move(rows));
    }

    std::error_code error;
    const std::string aside = MoveAside(format, path, error);
    if (aside.empty()) {
        std::fprintf(stderr,
                     "%s: \"%s\" is damaged (%s) and could not be moved aside (%s); keeping %s in "
                     "memory only\n",
                     schema.label, path.c_str(), a.reason.c_str(), error.message().c_str(),
                     schema.what);
        ReportBadKeys(schema, rows);
        return WithRows(nullptr, schema, std::move(rows));
    }
    Attempt fresh = format.TryOpen(path, schema);
    if (fresh.verdict != Verdict::Ok || !fresh.store->Commit(Puts(rows))) {
        std::fprintf(stderr,
                     "%s: \"%s\" is damaged (%s); kept it as \"%s\", but cannot start a fresh file "
                     "(%s); keeping %s in memory only\n",
                     schema.label, path.c_str(), a.reason.c_str(), aside.c_str(),
                     fresh.store ? fresh.store->LastError().c_str() : fresh.reason.c_str(),
                     schema.what);
        ReportBadKeys(schema, rows);
        return WithRows(nullptr, schema, std::move(rows));
    }
    std::fprintf(stderr,
                 "%s: \"%s\" is damaged (%s); kept it as \"%s\" and carried its %zu readable rows "
                 "into a fresh file\n",
                 schema.label, path.c_str(), a.reason.c_str(), aside.c_str(), RowCount(rows));
    ReportBadKeys(schema, rows);
    return WithRows(std::move(fresh.store), schema, std::move(rows));
}

}  // namespace engine::store
