/*
 * Turns rows into the bytes of a checked store file and back, without touching the disk or keeping
 * state between calls. Encode writes through Writer. Decode and Salvage both read rows through
 * Reader and ReadRow, but Decode gives up at the first fault, while Salvage searches byte by byte
 * for records that still check. Rows find their table by the CRC of its TableEntry, so a change to
 * how that entry is built cuts existing rows off from their tables.
 */
#include "engine/prefs/checked_file.h"

#include <utility>

namespace engine::store::checked {
namespace {

// Decode compares this whole line, so a changed text makes it refuse existing files; Salvage does
// not look at it.
constexpr std::string_view kMagic = "plinkstone rows 1\n";
constexpr char kCopies[2] = {'1', '2'};

class Writer {
  public:
    void U8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void U32(std::uint32_t v) {
        // Low byte first: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I64(std::int64_t v) {
        // Shifting the unsigned form avoids sign extension; -1 becomes eight FF bytes, and
        // Reader::Get casts them back.
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Text(std::string_view s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_ += s;
    }
    void Put(const Value& v) {
        U8(static_cast<std::uint8_t>(v.type));
        // A null is its type byte alone. Floats, like texts and blobs, are written as sized bytes,
        // so they come back exactly as given.
        if (v.type == kInteger) {
            I64(v.integer);
        } else if (v.type != kNull) {
            Text(v.bytes);
        }
    }
    void Raw(std::string_view s) { out_ += s; }
    /// Closes a record: the CRC of everything since `start`.
    void Check(std::size_t start) { U32(Crc32(std::string_view(out_).substr(start))); }
    std::size_t size() const { return out_.size(); }
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

/// Reads within the bytes only; the first read past the end, or of an unknown value type,
/// fails every later one.
class Reader {
  public:
    Reader(std::string_view bytes, std::size_t at) : bytes_(bytes), pos_(at) {}
    bool ok() const { return ok_; }
    bool cut() const { return cut_; }
    std::size_t pos() const { return pos_; }

    std::string_view Bytes(std::size_t n) {
        // Comparing with what is left, not adding to pos_, keeps a damaged size such as 0xFFFFFFFF
        // from overflowing. The subtraction cannot wrap as long as the reader starts within the
        // bytes.
        if (!ok_ || n > bytes_.size() - pos_) {
            cut_ = ok_;
            ok_ = false;
            return {};
        }
        const std::string_view s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    std::uint64_t Number(int size) {
        const std::string_view s = Bytes(static_cast<std::size_t>(size));
        std::uint64_t v = 0;
        // Goes from the last byte to the first, undoing Writer's order: 04 03 02 01 gives
        // 0x01020304. A failed read gives 0.
        for (std::size_t i = s.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(s[i]);
        return v;
    }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
    std::string_view Text() { return Bytes(U32()); }
    Value Get() {
        Value v;
        v.type = static_cast<int>(Number(1));
        if (v.type == kInteger) {
            v.integer = static_cast<std::int64_t>(Number(8));
        } else if (v.type == kFloat || v.type == kText || v.type == kBlob) {
            v.bytes = std::string(Text());
        } else if (v.type != kNull) {
            // The length of an unknown type cannot be known, so nothing after it could be read in
            // step.
            ok_ = false;
        }
        return v;
    }
    std::string_view Since(std::size_t start) const { return bytes_.substr(start, pos_ - start); }
    /// True when the CRC that follows matches the bytes from `start` to here.
    bool Checks(std::size_t start) {
        // Computed before U32 moves pos_, or the range would take in the stored checksum itself.
        const std::uint32_t crc = Crc32(Since(start));
        // ok_ is tested after the read: a checksum that could not be read comes back as 0 and must
        // not pass as a match.
        return U32() == crc && ok_;
    }

  private:
    std::string_view bytes_;
    std::size_t pos_;
    bool ok_ = true;
    bool cut_ = false;
};

// Needs rows that have at least a key; ReadRow puts one in even when its read fails.
bool HasKey(const std::vector<Row>& rows, const Value& key) {
    for (const Row& row : rows) {
        if (row[0] == key) return true;
    }
    return false;
}

// Returns ids.size() when no table matches, so callers must test for that before indexing.
std::size_t TableOf(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
    std::size_t t = 0;
    while (t < ids.size() && ids[t] != id) ++t;
    return t;
}

// These letters are part of the bytes behind a table's id: changing one makes rows already saved
// match no table.
char KindCode(Kind kind) {
    switch (kind) {
        case Kind::Int32:
            return 'i';
        case Kind::Int64:
            return 'l';
        case Kind::Text:
            break;
    }
    return 't';
}

/// A table's entry in the tables record: its name and its columns' names and kinds.
std::string TableEntry(const Table& table) {
    Writer w;
    w.Text(table.name);
    w.U32(static_cast<std::uint32_t>(table.columns.size()));
    for (const Column& c : table.columns) {
        w.Text(c.name);
        w.U8(static_cast<std::uint8_t>(KindCode(c.kind)));
    }
    return w.Take();
}

// In schema order, so a position in this list is also the table's position in schema.tables.
std::vector<std::uint32_t> TableIds(const Schema& schema) {
    std::vector<std::uint32_t> ids;
    for (const Table& t : schema.tables) ids.push_back(Crc32(TableEntry(t)));
    return ids;
}

// Tag("row", '2') is "row2". CopyAt compares exactly four bytes, so `what` must have three
// letters.
std::string Tag(const char* what, char copy) {
    return std::string(what) + copy;
}

/// Which copy the record at `at` belongs to, if it starts with "<what>1" or "<what>2".
int CopyAt(std::string_view bytes, std::size_t at, const char* what) {
    // The size is tested first because bytes.size() - 4 would wrap around for shorter input.
    if (bytes.size() < 4 || at > bytes.size() - 4) return -1;
    for (int c = 0; c < 2; ++c) {
        if (bytes.substr(at, 4) == Tag(what, kCopies[c])) return c;
    }
    return -1;
}

struct FileTable {
    std::string name;
    std::string entry;  // its bytes, as TableEntry writes them
};

/// The tables record where `r` stands; false when it is cut or fails its check.
bool ReadTables(Reader& r, std::vector<FileTable>& out) {
    const std::size_t start = r.pos();
    // Steps over the tag, which the caller has matched but the checksum still covers.
    r.Bytes(4);
    const std::uint32_t count = r.U32();
    // The count is not yet checked here; a damaged, huge one ends with the first read that fails.
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::size_t entryStart = r.pos();
        FileTable t;
        t.name = std::string(r.Text());
        const std::uint32_t columns = r.U32();
        for (std::uint32_t c = 0; c < columns && r.ok(); ++c) {
            r.Text();
            r.Bytes(1);
        }
        t.entry = std::string(r.Since(entryStart));
        out.push_back(std::move(t));
    }
    return r.Checks(start);
}

struct RowRecord {
    std::uint32_t table = 0;
    Row row;             // the key alone unless whole
    bool keyOk = false;  // the table and the key check
    bool whole = false;  // every byte checks
};

/// The row record where `r` stands (its tag already matched).
RowRecord ReadRow(Reader& r) {
    RowRecord out;
    const std::size_t start = r.pos();
    r.Bytes(4);
    out.table = r.U32();
    out.row.push_back(r.Get());
    // This also moves past the key's checksum, so the final check from the same start covers that
    // checksum too.
    out.keyOk = r.Checks(start);
    if (!out.keyOk) return out;
    const std::uint32_t count = r.U32();
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) out.row.push_back(r.Get());
    out.whole = r.Checks(start);
    return out;
}

std::string Where(const Reader& r, std::size_t start) {
    return (r.cut() ? "it is cut short in the record at byte " : "the record at byte ") +
           std::to_string(start) + (r.cut() ? "" : " fails its check");
}

/// The file's tables against the schema's: each one of ours, with our columns.
std::string CheckTables(const std::vector<FileTable>& found, const Schema& schema) {
    // Walks the file's list, not the schema's, so a table the file lacks raises no problem.
    for (const FileTable& f : found) {
        const Table* table = nullptr;
        for (const Table& t : schema.tables) table = f.name == t.name ? &t : table;
        if (table == nullptr) return "unexpected table " + f.name;
        if (f.entry != TableEntry(*table)) return "unexpected columns in table " + f.name;
    }
    return {};
}

}  // namespace

// Inverting on entry and exit lets a result be passed back in: Crc32(b, Crc32(a)) equals the CRC
// of a followed by b.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
    // Bit by bit: the files are a few kilobytes, and a table would cost the page a kilobyte.
    crc = ~crc;
    for (unsigned char b : bytes) {
        crc ^= b;
        // The subtraction gives all ones when the low bit is set and zero otherwise, which applies
        // the polynomial without a branch.
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Encode(const Schema& schema, const std::vector<std::vector<Row>>& rows) {
    const std::vector<std::uint32_t> ids = TableIds(schema);
    Writer w;
    w.Raw(kMagic);
    for (char copy : kCopies) {
        std::size_t start = w.size();
        w.Raw(Tag("tab", copy));
        w.U32(static_cast<std::uint32_t>(schema.tables.size()));
        for (const Table& t : schema.tables) w.Raw(TableEntry(t));
        w.Check(start);
        // `rows` may have fewer lists than the schema has tables; with none, the file holds just
        // the magic and two lists of tables.
        for (std::size_t t = 0; t < rows.size() && t < ids.size(); ++t) {
            for (const Row& row : rows[t]) {
                // Without a key there is nothing to file the row under.
                if (row.empty()) continue;
                start = w.size();
                w.Raw(Tag("row", copy));
                w.U32(ids[t]);
                w.Put(row[0]);
                w.Check(start);
                // The key is not counted: a row of a key and two values writes 2.
                w.U32(static_cast<std::uint32_t>(row.size() - 1));
                for (std::size_t i = 1; i < row.size(); ++i) w.Put(row[i]);
                w.Check(start);
            }
        }
    }
    return w.Take();
}

Decoded Decode(std::string_view bytes, const Schema& schema) {
    Decoded out;
    out.rows.resize(schema.tables.size());
    if (bytes.empty()) {
        // PageFormat::TryOpen relies on this: after creating a file it decodes its still empty
        // buffer and gets one empty list per table.
        out.sound = true;
        return out;
    }
    auto fail = [&](std::string problem) {
        out.problem = std::move(problem);
        // Drops rows already accepted, so a failed result never carries part of a file.
        out.rows.assign(schema.tables.size(), {});
        return out;
    };
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return fail("its first line is not this format's");

    std::vector<FileTable> tables[2];
    std::vector<RowRecord> rows[2];
    Reader r(bytes, kMagic.size());
    for (int c = 0; c < 2; ++c) {
        const std::size_t start = r.pos();
        if (CopyAt(bytes, start, "tab") != c) {
            if (start == bytes.size())
                return fail("it is cut short at byte " + std::to_string(start));
            return fail("no list of tables at byte " + std::to_string(start));
        }
        if (!ReadTables(r, tables[c])) return fail(Where(r, start));
        // Ends at the first bytes that are not this copy's row tag. A damaged tag therefore shows
        // up as a missing second list of tables or, in the second copy, as unexpected bytes at the
        // end.
        while (CopyAt(bytes, r.pos(), "row") == c) {
            const std::size_t rowStart = r.pos();
            RowRecord row = ReadRow(r);
            if (!row.whole) return fail(Where(r, rowStart));
            rows[c].push_back(std::move(row));
        }
    }
    if (r.pos() != bytes.size()) return fail("unexpected bytes at byte " + std::to_string(r.pos()));

    // Looking at the first copy is enough, since the second must equal it below.
    const std::string foreign = CheckTables(tables[0], schema);
    if (!foreign.empty()) return fail(foreign);
    // Equal sizes come first, so the loops can index both copies; the rows must also stand in the
    // same order.
    bool agree = tables[0].size() == tables[1].size() && rows[0].size() == rows[1].size();
    for (std::size_t i = 0; agree && i < tables[0].size(); ++i)
        agree = tables[0][i].entry == tables[1][i].entry;
    for (std::size_t i = 0; agree && i < rows[0].size(); ++i)
        agree = rows[0][i].table == rows[1][i].table && rows[0][i].row == rows[1][i].row;
    if (!agree) return fail("its two copies disagree");

    const std::vector<std::uint32_t> ids = TableIds(schema);
    for (RowRecord& row : rows[0]) {
        const std::size_t t = TableOf(ids, row.table);
        if (t == ids.size()) return fail("a row of no table in its list");
        const Table& table = schema.tables[t];
        if (HasKey(out.rows[t], row.row[0]))
            return fail(KeyName(row.row[0]) + " is in " + table.name + " twice");
        if (!RowFits(table, row.row))
            return fail("the value of " + KeyName(row.row[0]) + " in " + table.name +
                        " is of the wrong kind");
        out.rows[t].push_back(std::move(row.row));
    }
    out.sound = true;
    return out;
}

std::vector<SalvagedTable> Salvage(std::string_view bytes, const Schema& schema) {
    // Every key seen, table by table, with the distinct rows that check for it.
    struct Seen {
        Value key;
        std::vector<Row> rows;
    };
    const std::vector<std::uint32_t> ids = TableIds(schema);
    std::vector<std::vector<Seen>> seen(schema.tables.size());
    // Every record that checks, wherever it lies: a damaged size or a lost tag must not hide
    // the records after it.
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (CopyAt(bytes, at, "row") < 0) {
            ++at;
            continue;
        }
        // A new reader for this record, because one that has failed stays failed.
        Reader r(bytes, at);
        RowRecord record = ReadRow(r);
        const std::size_t t = TableOf(ids, record.table);
        // A key that checks is noted even when its values do not, so that the row can be reported
        // if no copy turns out whole.
        if (record.keyOk && t < ids.size()) {
            Seen* key = nullptr;
            // The pointer is good only until the next emplace_back, which may move the list.
            for (Seen& s : seen[t]) key = s.key == record.row[0] ? &s : key;
            if (key == nullptr) key = &seen[t].emplace_back(Seen{record.row[0], {}});
            // The second copy of an undamaged row equals the first and is not added again; a
            // differing one is, and marks a conflict.
            bool known = false;
            for (const Row& row : key->rows) known = known || row == record.row;
            if (record.whole && !known) key->rows.push_back(std::move(record.row));
        }
        // A whole record is skipped, so tag-like bytes inside its values are not taken for
        // records. After a broken one the sizes mean nothing, so the search moves on by one byte.
        at = record.whole ? r.pos() : at + 1;
    }

    std::vector<SalvagedTable> out(schema.tables.size());
    for (std::size_t t = 0; t < seen.size(); ++t) {
        for (Seen& key : seen[t]) {
            // No rows means that only the key checked, and two or more that the copies disagree.
            // With one copy's value damaged, the other still leaves exactly one row, which is
            // kept.
            if (key.rows.size() == 1 && RowFits(schema.tables[t], key.rows[0])) {
                out[t].rows.push_back(std::move(key.rows[0]));
            } else {
                out[t].badKeys.push_back(KeyName(key.key));
            }
        }
    }
    return out;
}

}  // namespace engine::store::checked
