#include "engine/prefs/store_rows.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace engine::store {

static_assert(kInteger == SQLITE_INTEGER && kFloat == SQLITE_FLOAT && kText == SQLITE_TEXT &&
              kBlob == SQLITE_BLOB && kNull == SQLITE_NULL);

namespace {

/// One prepared statement, finalised on every path.
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) {
        ok_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

/// Reads rows until the first error; a damaged page stops a scan, so each copy is read from
/// both ends.
bool Scan(sqlite3* db, const std::string& sql, int columns, Copy& copy) {
    Statement select(db, sql);
    if (sqlite3_column_count(select.get()) != columns) return false;
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        copy.Add(ReadRow(select.get(), columns));
    }
    return rc == SQLITE_DONE;
}

/// By position: a damaged column name in the schema must not hide the rows.
std::string OrderBy(const Table& table, bool descending) {
    std::string order;
    for (std::size_t i = 1; i <= table.columns.size(); ++i) {
        if (!order.empty()) order += ", ";
        order += std::to_string(i);
        if (descending) order += " DESC";
    }
    return order;
}

std::vector<Copy> ReadCopies(sqlite3* db, const Table& table) {
    // Every column in declared order, whatever the schema now calls them.
    const std::string select = std::string("SELECT * FROM ") + table.name;
    const int n = static_cast<int>(table.columns.size());
    std::vector<Copy> copies(3);
    copies[0].complete = Scan(db, select + " NOT INDEXED ORDER BY rowid", n, copies[0]);
    Scan(db, select + " NOT INDEXED ORDER BY rowid DESC", n, copies[0]);
    for (int i = 0; i < 2; ++i) {
        const std::string from = select + " INDEXED BY " + CopyIndexName(table, i) + " ORDER BY ";
        Copy& copy = copies[static_cast<std::size_t>(i) + 1];
        copy.complete = Scan(db, from + OrderBy(table, false), n, copy);
        Scan(db, from + OrderBy(table, true), n, copy);
    }
    return copies;
}

/// The path as the path part of a file: URI.
std::string UriPath(const std::string& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20 || c >= 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

/// The file's bytes up to the end of its last page, a cut last page filled with `filler`,
/// as a read-only database in memory; null when the file ends on a page boundary.
sqlite3* OpenFilled(const std::string& bytes, unsigned char filler) {
    if (bytes.size() < 100) return nullptr;
    std::size_t page =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    if (page == 1) page = 65536;
    if (page < 512 || (page & (page - 1)) != 0) page = 4096;
    if (bytes.size() % page == 0) return nullptr;
    const std::size_t whole = (bytes.size() / page + 1) * page;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(whole));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    std::memset(copy + bytes.size(), filler, whole - bytes.size());
    copy[18] = copy[19] = 1;  // an in-memory copy cannot keep a write-ahead log
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        sqlite3_deserialize(
            db, "main", copy, static_cast<sqlite3_int64>(whole), static_cast<sqlite3_int64>(whole),
            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        sqlite3_close(db);  // the copy goes with it (or was freed by the failed call)
        return nullptr;
    }
    return db;
}

/// Rows both readings give alike: a row whose bytes reach into the cut reads differently
/// under two fillers, one that lies wholly before the cut reads the same.
std::vector<Copy> Agreeing(const std::vector<Copy>& a, const std::vector<Copy>& b) {
    std::vector<Copy> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        out[i].complete = a[i].complete && b[i].complete;
        for (const auto& [id, rows] : a[i].byKey) {
            auto other = b[i].byKey.find(id);
            if (other == b[i].byKey.end()) continue;
            for (const Row& row : rows) {
                bool same = false;
                for (const Row& r : other->second) same = same || r == row;
                if (same) out[i].byKey[id].push_back(row);
            }
        }
    }
    return out;
}

/// A cut file names b-trees past its end, which makes the whole schema unreadable; this
/// lets the tables that are still there be read (a read-only connection writes nothing).
void ReadLeniently(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
}

}  // namespace

std::string ColumnList(const Table& table) {
    std::string list;
    for (const Column& c : table.columns) {
        if (!list.empty()) list += ", ";
        list += c.name;
    }
    return list;
}

std::string CreateCopyIndexSql(const Table& table, int copy) {
    return "CREATE INDEX IF NOT EXISTS " + CopyIndexName(table, copy) + " ON " + table.name + " (" +
           ColumnList(table) + ")";
}

Row ReadRow(sqlite3_stmt* stmt, int n) {
    Row row(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Value& v = row[static_cast<std::size_t>(i)];
        v.type = sqlite3_column_type(stmt, i);
        if (v.type == SQLITE_INTEGER) {
            v.integer = sqlite3_column_int64(stmt, i);
        } else if (v.type == SQLITE_FLOAT) {
            v.bytes = std::to_string(sqlite3_column_double(stmt, i));
        } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
            const void* data = v.type == SQLITE_TEXT
                                   ? static_cast<const void*>(sqlite3_column_text(stmt, i))
                                   : sqlite3_column_blob(stmt, i);
            const int size = sqlite3_column_bytes(stmt, i);
            if (data != nullptr)
                v.bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        }
    }
    return row;
}

void BindValue(sqlite3_stmt* stmt, int slot, const Value& v) {
    if (v.type == SQLITE_INTEGER) {
        sqlite3_bind_int64(stmt, slot, v.integer);
    } else {
        sqlite3_bind_text(stmt, slot, v.bytes.data(), static_cast<int>(v.bytes.size()),
                          SQLITE_TRANSIENT);
    }
}

void BindRow(sqlite3_stmt* stmt, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) BindValue(stmt, static_cast<int>(i) + 1, row[i]);
}

std::vector<SalvagedTable> SalvageRows(const std::string& path, const Schema& schema,
                                       bool ignoreLocks) {
    std::vector<SalvagedTable> out(schema.tables.size());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Cut inside a page: the rest of that page reads as zeros, and rows reaching into it look
    // whole but are not. Two fillers tell them apart.
    sqlite3* zeros = OpenFilled(bytes, 0x00);
    sqlite3* ones = zeros != nullptr ? OpenFilled(bytes, 0xff) : nullptr;
    if (zeros != nullptr && ones != nullptr) {
        ReadLeniently(zeros);
        ReadLeniently(ones);
        for (std::size_t i = 0; i < schema.tables.size(); ++i) {
            const Table& t = schema.tables[i];
            Vote(t, Agreeing(ReadCopies(zeros, t), ReadCopies(ones, t)), out[i]);
        }
    }
    sqlite3_close(zeros);
    sqlite3_close(ones);
    if (zeros != nullptr) return out;

    sqlite3* db = nullptr;
    // Immutable: read the bytes as they are, past another process's lock (what it last committed).
    const std::string name = ignoreLocks ? "file:" + UriPath(path) + "?immutable=1" : path;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        ReadLeniently(db);
        for (std::size_t i = 0; i < schema.tables.size(); ++i)
            Vote(schema.tables[i], ReadCopies(db, schema.tables[i]), out[i]);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace engine::store
