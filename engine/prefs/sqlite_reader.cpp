#include "engine/prefs/sqlite_reader.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine/prefs/row_copies.h"

namespace engine::store {
namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr int kMaxDepth = 32;  // far deeper than any b-tree of a file this size
enum PageType : unsigned char {
    kIndexInterior = 2,
    kTableInterior = 5,
    kIndexLeaf = 10,
    kTableLeaf = 13
};

std::uint32_t Big(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

/// A varint of `bytes` at `pos` (1 to 9 bytes, big-end first); false when it runs off the end.
bool ReadVarint(std::string_view bytes, std::size_t& pos, std::uint64_t& out) {
    out = 0;
    for (int i = 0; i < 9; ++i) {
        if (pos >= bytes.size()) return false;
        const auto b = static_cast<unsigned char>(bytes[pos++]);
        if (i == 8) {
            out = (out << 8) | b;
            return true;
        }
        out = (out << 7) | (b & 0x7f);
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

/// Bytes a value of this serial type takes in a record body; -1 for the reserved types.
std::int64_t SerialSize(std::uint64_t type) {
    static const int kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 10) return kFixed[type];
    if (type < 12) return -1;
    return static_cast<std::int64_t>((type - 12) / 2);
}

Value SerialValue(std::uint64_t type, const char* p, std::size_t size) {
    Value v;
    if (type == 0) return v;
    if (type == 8 || type == 9) return IntegerValue(type == 9 ? 1 : 0);
    if (type == 7) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(p[i]);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v.type = kFloat;
        v.bytes = std::to_string(d);  // as the SQLite store reads a real number
        return v;
    }
    if (type <= 6) {
        std::uint64_t u = 0;
        for (std::size_t i = 0; i < size; ++i) u = (u << 8) | static_cast<unsigned char>(p[i]);
        const unsigned shift = static_cast<unsigned>(64 - 8 * size);
        return IntegerValue(static_cast<std::int64_t>(u << shift) >> shift);
    }
    v.type = type % 2 == 0 ? kBlob : kText;
    v.bytes.assign(p, size);
    return v;
}

/// A record's values; false unless its header and body account for every byte exactly.
bool DecodeRecord(std::string_view payload, Row& out) {
    std::size_t pos = 0;
    std::uint64_t headerSize;
    if (!ReadVarint(payload, pos, headerSize) || headerSize < pos || headerSize > payload.size())
        return false;
    std::vector<std::uint64_t> types;
    std::uint64_t body = 0;
    while (pos < headerSize) {
        std::uint64_t type;
        if (!ReadVarint(payload.substr(0, headerSize), pos, type)) return false;
        const std::int64_t size = SerialSize(type);
        if (size < 0 || static_cast<std::uint64_t>(size) > payload.size()) return false;
        body += static_cast<std::uint64_t>(size);
        types.push_back(type);
    }
    if (body != payload.size() - headerSize) return false;
    out.clear();
    std::size_t at = headerSize;
    for (std::uint64_t type : types) {
        const auto size = static_cast<std::size_t>(SerialSize(type));
        out.push_back(SerialValue(type, payload.data() + at, size));
        at += size;
    }
    return true;
}

/// One walk over one b-tree: the pages it has visited, and how many payload bytes it has
/// gathered from overflow pages, so damage can neither loop nor make it read without end.
struct Walk {
    std::vector<bool> visited;
    std::size_t overflowBudget = 0;
    bool complete = true;
};

class File {
  public:
    /// False when the header is not one this reader knows.
    bool Load(std::string_view bytes) {
        bytes_ = bytes;
        const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
        if (bytes.size() < kHeaderSize || std::memcmp(h, "SQLite format 3", 16) != 0) return false;
        pageSize_ = Big(h + 16, 2) == 1 ? 65536 : Big(h + 16, 2);
        if (pageSize_ < 512 || pageSize_ > 65536 || (pageSize_ & (pageSize_ - 1)) != 0)
            return false;
        // 1: rollback journal, 2: write-ahead log; the log is not read, so a file in that
        // mode reads as far as its last checkpoint.
        if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2) return false;
        usable_ = pageSize_ - h[20];
        if (usable_ < 480 || h[21] != 64 || h[22] != 32 || h[23] != 32) return false;
        const std::uint32_t format = Big(h + 44, 4);
        if (format < 1 || format > 4 || Big(h + 56, 4) != 1) return false;  // UTF-8 only
        pages_ = bytes.size() / pageSize_;
        const std::uint32_t declared = Big(h + 28, 4);
        if (declared != 0 && Big(h + 24, 4) == Big(h + 92, 4) && declared < pages_)
            pages_ = declared;  // pages past the declared size are left over
        return true;
    }

    /// Every row of the b-tree at `root` goes to `visit(rowid, payload)` (rowid 0 in an
    /// index); false when some part of it could not be read.
    template <typename Visit>
    bool Each(std::uint32_t root, bool table, Visit visit) const {
        Walk walk;
        walk.visited.assign(pages_ + 1, false);
        walk.overflowBudget = bytes_.size();
        WalkPage(root, table, 0, walk, visit);
        return walk.complete;
    }

  private:
    std::string_view Page(std::uint32_t n) const {
        if (n < 1 || n > pages_) return {};
        return bytes_.substr(static_cast<std::size_t>(n - 1) * pageSize_, usable_);
    }

    /// Where a cell lies on its page and what it holds.
    struct Cell {
        std::uint32_t child = 0;             // interior pages: the page of the keys before this one
        std::uint64_t size = 0, rowid = 0;   // payload size, and a table row's rowid
        std::size_t payload = 0, local = 0;  // payload start and the bytes of it on this page
    };

    /// Payload bytes kept on the page itself; the rest goes to overflow pages.
    std::size_t LocalSize(std::uint64_t size, bool tableLeaf) const {
        const std::size_t u = usable_;
        const std::size_t most = tableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
        if (size <= most) return static_cast<std::size_t>(size);
        const std::size_t least = (u - 12) * 32 / 255 - 23;
        const std::size_t local = least + static_cast<std::size_t>((size - least) % (u - 4));
        return local <= most ? local : least;
    }

    bool ParseCell(std::string_view page, std::size_t pos, unsigned char type, Cell& cell) const {
        const auto* p = reinterpret_cast<const unsigned char*>(page.data());
        if (type == kTableInterior || type == kIndexInterior) {
            if (pos + 4 > page.size()) return false;
            cell.child = Big(p + pos, 4);
            pos += 4;
        }
        if (type != kTableInterior && !ReadVarint(page, pos, cell.size)) return false;
        if ((type == kTableInterior || type == kTableLeaf) && !ReadVarint(page, pos, cell.rowid))
            return false;
        cell.payload = pos;
        cell.local = type == kTableInterior ? 0 : LocalSize(cell.size, type == kTableLeaf);
        return pos + cell.local + (cell.local < cell.size ? 4 : 0) <= page.size();
    }

    /// The page's cells, each lying whole between the cell pointers and the page's end.
    bool ParsePage(std::string_view page, std::size_t at, unsigned char type,
                   std::vector<Cell>& cells) const {
        const auto* p = reinterpret_cast<const unsigned char*>(page.data());
        const bool interior = type == kTableInterior || type == kIndexInterior;
        const std::size_t count = Big(p + at + 3, 2);
        const std::size_t pointers = at + (interior ? 12 : 8);
        if (pointers + 2 * count > page.size()) return false;
        cells.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t pos = Big(p + pointers + 2 * i, 2);
            if (pos < pointers + 2 * count || !ParseCell(page, pos, type, cells[i])) return false;
        }
        return true;
    }

    template <typename Visit>
    void WalkPage(std::uint32_t n, bool table, int depth, Walk& walk, Visit& visit) const {
        const std::string_view page = Page(n);
        if (page.empty() || walk.visited[n] || depth > kMaxDepth) {
            walk.complete = false;
            return;
        }
        walk.visited[n] = true;
        const std::size_t at = n == 1 ? kHeaderSize : 0;
        const auto type = static_cast<unsigned char>(page[at]);
        std::vector<Cell> cells;
        if ((table ? type != kTableInterior && type != kTableLeaf
                   : type != kIndexInterior && type != kIndexLeaf) ||
            !ParsePage(page, at, type, cells)) {
            walk.complete = false;
            return;
        }
        const bool interior = type == kTableInterior || type == kIndexInterior;
        for (const Cell& cell : cells) {
            if (interior) WalkPage(cell.child, table, depth + 1, walk, visit);
            if (type == kTableInterior) continue;  // a table's interior cell holds only a key
            std::string payload;
            if (!ReadPayload(page, cell, walk, payload)) {
                walk.complete = false;
                continue;
            }
            visit(static_cast<std::int64_t>(cell.rowid), std::string_view(payload), walk);
        }
        if (interior)
            WalkPage(Big(reinterpret_cast<const unsigned char*>(page.data()) + at + 8, 4), table,
                     depth + 1, walk, visit);
    }

    /// A cell's payload, followed through its overflow pages.
    bool ReadPayload(std::string_view page, const Cell& cell, Walk& walk, std::string& out) const {
        out.assign(page.data() + cell.payload, cell.local);
        if (cell.local == cell.size) return true;
        if (cell.size > walk.overflowBudget) return false;
        const std::size_t room = usable_ - 4;  // payload bytes on one overflow page
        std::uint32_t next =
            Big(reinterpret_cast<const unsigned char*>(page.data()) + cell.payload + cell.local, 4);
        auto left = static_cast<std::size_t>(cell.size) - cell.local;
        walk.overflowBudget -= left;
        // A chain longer than the payload needs leads back into itself.
        for (std::size_t steps = left / room + 1; left > 0; --steps) {
            const std::string_view over = Page(next);
            if (steps == 0 || next < 2 || over.empty()) return false;
            const std::size_t take = left < room ? left : room;
            out.append(over.data() + 4, take);
            left -= take;
            next = Big(reinterpret_cast<const unsigned char*>(over.data()), 4);
        }
        return next == 0;
    }

    std::string_view bytes_;
    std::size_t pageSize_ = 0, usable_ = 0, pages_ = 0;
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// True when the table's first column is declared INTEGER PRIMARY KEY: SQLite keeps it as
/// the row's rowid and stores a null in its place.
bool KeyIsRowid(const Table& table) {
    const std::string create = Lower(table.create);
    const std::size_t open = create.find('(');
    if (open == std::string::npos) return false;
    std::string words;
    for (std::size_t i = open + 1; i < create.size() && create[i] != ','; ++i) {
        if (std::isspace(static_cast<unsigned char>(create[i]))) {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += create[i];
        }
    }
    const std::size_t name = words.find(' ');
    return name != std::string::npos && words.compare(name + 1, 19, "integer primary key") == 0;
}

struct Root {
    std::uint32_t page = 0;
    int seen = 0;  // more than one entry of a name: damage made one of them, trust neither
};

std::map<std::string, Root> ReadSchema(const File& file, bool& complete) {
    std::map<std::string, Root> roots;
    complete = file.Each(1, true, [&](std::int64_t, std::string_view payload, Walk& walk) {
        Row r;
        if (!DecodeRecord(payload, r) || r.size() != 5 || r[1].type != kText ||
            r[3].type != kInteger || r[3].integer < 1 || r[3].integer > UINT32_MAX) {
            walk.complete = false;
            return;
        }
        Root& root = roots[r[0].bytes + ' ' + r[1].bytes];
        root.page = static_cast<std::uint32_t>(r[3].integer);
        ++root.seen;
    });
    return roots;
}

/// One copy of the table: the table itself or one of its copy indexes.
Copy ReadCopy(const File& file, const std::map<std::string, Root>& roots, const Table& table,
              int which) {
    Copy copy;
    const bool isTable = which < 0;
    const std::string name =
        isTable ? "table " + std::string(table.name) : "index " + CopyIndexName(table, which);
    const auto root = roots.find(name);
    if (root == roots.end() || root->second.seen != 1) return copy;
    const std::size_t n = table.columns.size();
    const bool rowidKey = isTable && KeyIsRowid(table);
    copy.complete = file.Each(
        root->second.page, isTable, [&](std::int64_t rowid, std::string_view payload, Walk& walk) {
            Row row;
            // An index entry is the row's columns followed by its rowid.
            if (!DecodeRecord(payload, row) || row.size() != (isTable ? n : n + 1) ||
                (!isTable && row.back().type != kInteger)) {
                walk.complete = false;
                return;
            }
            row.resize(n);
            if (rowidKey) row[0] = IntegerValue(rowid);
            copy.Add(std::move(row));
        });
    return copy;
}

}  // namespace

SqliteContents ReadSqliteFile(std::string_view bytes, const Schema& schema) {
    SqliteContents out;
    out.tables.resize(schema.tables.size());
    out.whole = bytes.empty();  // a file never written to: no rows
    File file;
    if (bytes.empty() || !file.Load(bytes)) return out;
    bool schemaComplete = false;
    const std::map<std::string, Root> roots = ReadSchema(file, schemaComplete);
    out.whole = schemaComplete;
    for (std::size_t t = 0; t < schema.tables.size(); ++t) {
        const Table& table = schema.tables[t];
        std::vector<Copy> copies;
        for (int which = -1; which < 2; ++which)
            copies.push_back(ReadCopy(file, roots, table, which));
        // Unlike an engine's scan, this walk goes on past a damaged page, so a copy is
        // rarely read to its end after damage; a row then needs two copies behind it, or a
        // key made by the damage in one copy would pass.
        Vote(table, copies, out.tables[t], 2);
        for (const Copy& copy : copies)
            out.whole = out.whole && copy.complete && copy.byKey == copies[0].byKey;
        out.whole = out.whole && out.tables[t].badKeys.empty();
    }
    return out;
}

}  // namespace engine::store
