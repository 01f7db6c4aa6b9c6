// The engine-free reader of SQLite store files against files SQLite itself wrote with the
// stores' tables and copy indexes: it must give exactly the rows SQLite gives, and damage may
// only ever cost rows, never give a wrong one.
#include "engine/prefs/sqlite_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/store_rows.h"
#include "tests/engine/prefs/store_schemas.h"
#include "tests/engine/prefs/temp_dir.h"
#include "tests/support/root_page.h"

namespace engine::store {
// Failures show values, not bytes (this file's own: other tests print values their way).
static void PrintTo(const Value& v, std::ostream* os) {
    if (v.type == kInteger) {
        *os << v.integer;
    } else {
        *os << v.type << ':' << '"' << v.bytes.substr(0, 40)
            << (v.bytes.size() > 40 ? "...\"" : "\"");
    }
}
}  // namespace engine::store

namespace {

using engine::store::IntegerValue;
using engine::store::Kind;
using engine::store::ReadSqliteFile;
using engine::store::Row;
using engine::store::Schema;
using engine::store::SqliteContents;
using engine::store::TextValue;
using storetest::kPrefs;
using storetest::kServices;

// Every table's rows by key, as a message names them.
using Rows = std::vector<std::map<std::string, Row>>;

// Integers of every width a record stores: 0 and 1 in the header alone, then 1 to 8 bytes.
const std::vector<std::int64_t> kWidths = {0,
                                           1,
                                           -1,
                                           127,
                                           -300,
                                           70000,
                                           -8388609,
                                           2147483647,
                                           -2147483647 - 1,
                                           1LL << 40,
                                           -(1LL << 47) - 5,
                                           (1LL << 62) + 3};

struct FileCase {
    const char* name;
    const Schema* schema;
    int pageSize;
    int reserved;         // free bytes kept at the end of every page
    int rows;             // rows per table
    int longText;         // length of every 50th row's text: past a page, it overflows
    int deleted;          // rows removed again, leaving free pages
    bool expectInterior;  // the first table's b-tree has grown interior pages
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class SqliteReaderTest : public TempDirTest {
  protected:
    std::string path() const { return PathOf("store.sqlite"); }

    static void Exec(sqlite3* db, const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
    }

    /// A store file as the page's SQLite build writes it: rollback journal, the tables, both
    /// copy indexes of each and the owner's own indexes.
    void Write(const FileCase& c, const std::function<Row(std::size_t, int)>& row) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        int reserved = c.reserved;
        if (reserved > 0) {
            ASSERT_EQ(sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved),
                      SQLITE_OK);
        }
        Exec(db, "PRAGMA page_size = " + std::to_string(c.pageSize));
        Exec(db, "PRAGMA journal_mode = DELETE");
        std::string create;
        for (const auto& t : c.schema->tables)
            create += std::string(t.create) + ";" + engine::store::CreateCopyIndexSql(t, 0) + ";" +
                      engine::store::CreateCopyIndexSql(t, 1) + ";";
        for (const char* index : c.schema->indexes) create += std::string(index) + ";";
        Exec(db, create);
        Exec(db, "BEGIN");
        for (std::size_t t = 0; t < c.schema->tables.size(); ++t) {
            const auto& table = c.schema->tables[t];
            std::string slots;
            for (std::size_t i = 1; i <= table.columns.size(); ++i)
                slots += (i > 1 ? ", ?" : "?") + std::to_string(i);
            sqlite3_stmt* insert = nullptr;
            ASSERT_EQ(
                sqlite3_prepare_v2(db,
                                   ("INSERT INTO " + std::string(table.name) + " (" +
                                    engine::store::ColumnList(table) + ") VALUES (" + slots + ")")
                                       .c_str(),
                                   -1, &insert, nullptr),
                SQLITE_OK);
            const int count = table.name == std::string("player") ? std::min(c.rows, 1) : c.rows;
            for (int i = 0; i < count; ++i) {
                sqlite3_reset(insert);
                engine::store::BindRow(insert, row(t, i));
                ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << table.name << " row " << i;
            }
            sqlite3_finalize(insert);
        }
        Exec(db, "COMMIT");
        for (const auto& t : c.schema->tables) {
            if (c.deleted > 0)
                Exec(db, "DELETE FROM " + std::string(t.name) +
                             " WHERE rowid IN (SELECT rowid FROM " + t.name + " LIMIT " +
                             std::to_string(c.deleted) + ")");
        }
        sqlite3_close(db);
    }

    /// What SQLite itself reads from the file.
    Rows SqliteRows(const Schema& schema) {
        Rows out(schema.tables.size());
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        for (std::size_t t = 0; t < schema.tables.size(); ++t) {
            const auto& table = schema.tables[t];
            sqlite3_stmt* select = nullptr;
            EXPECT_EQ(
                sqlite3_prepare_v2(
                    db,
                    ("SELECT " + engine::store::ColumnList(table) + " FROM " + table.name).c_str(),
                    -1, &select, nullptr),
                SQLITE_OK);
            while (sqlite3_step(select) == SQLITE_ROW) {
                Row row = engine::store::ReadRow(select, static_cast<int>(table.columns.size()));
                out[t][engine::store::KeyName(row[0])] = row;
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(db);
        return out;
    }

    static Rows ByKey(const SqliteContents& contents) {
        Rows out;
        for (const auto& table : contents.tables) {
            out.emplace_back();
            for (const Row& row : table.rows) {
                const std::string key = engine::store::KeyName(row[0]);
                EXPECT_EQ(out.back().count(key), 0u) << "a key read twice: " << key;
                out.back()[key] = row;
            }
        }
        return out;
    }

    /// Damage may drop or name rows, never change one or make one up.
    static void ExpectNoWrongRow(const SqliteContents& got, const Rows& truth,
                                 const std::string& what) {
        const Rows rows = ByKey(got);
        for (std::size_t t = 0; t < truth.size(); ++t) {
            for (const auto& [key, row] : rows[t]) {
                auto it = truth[t].find(key);
                ASSERT_NE(it, truth[t].end()) << what << ": made up " << key;
                ASSERT_EQ(row, it->second) << what << ": wrong value for " << key;
            }
        }
        if (got.whole) {
            ASSERT_EQ(rows, truth) << what << ": whole, yet rows were lost";
        }
    }

    static int PageType(const std::string& bytes, int pageSize, int page) {
        return static_cast<unsigned char>(bytes[(page - 1) * pageSize + (page == 1 ? 100 : 0)]);
    }

    /// The pages of the file's own table of tables: every copy of a table is found there.
    std::vector<int> SchemaPages() {
        std::vector<int> pages;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = 'sqlite_schema'",
                                     -1, &stmt, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) pages.push_back(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return pages;
    }

    int RootPage(const std::string& name) { return atest::RootPage(path(), name); }
};

/// Row i of table t: keys and texts of many lengths (every 50th of the first 500 long),
/// integers of every width.
std::function<Row(std::size_t, int)> RowsFor(const FileCase& c) {
    return [c](std::size_t t, int i) {
        const std::string text = c.longText > 0 && i % 50 == 7 && i < 500
                                     ? std::string(static_cast<std::size_t>(c.longText),
                                                   static_cast<char>('a' + i % 26)) +
                                           std::to_string(i)
                                     : "text-" + std::to_string(i);
        const std::int64_t wide = kWidths[static_cast<std::size_t>(i) % kWidths.size()] + i / 12;
        if (c.schema == &kPrefs) {
            const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(wide));
            return Row{TextValue(i % 2 == 1 ? text : "KEY_" + std::to_string(i)),
                       IntegerValue(value)};
        }
        switch (t) {
            case 0:
                return Row{IntegerValue(1), TextValue(text), TextValue("2026-05-01 09:30")};
            case 1:
                return Row{TextValue("achievement_" + std::to_string(i) + text),
                           TextValue("2026-05-01 09:" + std::to_string(i % 60))};
            default:
                return Row{IntegerValue(i + 1), TextValue(i % 3 == 0 ? "best" : "weekly"),
                           IntegerValue(wide), TextValue(text), TextValue("2026-05-02")};
        }
    };
}

const FileCase kCases[] = {
    {"Empty", &kPrefs, 4096, 0, 0, 0, 0, false},
    {"OneRow", &kPrefs, 4096, 0, 1, 0, 0, false},
    {"ServicesOneRowEach", &kServices, 4096, 0, 1, 0, 0, false},
    {"ThousandsOfRowsGrowInteriorPages", &kPrefs, 4096, 0, 5000, 0, 0, true},
    {"ServicesThousandsOfRows", &kServices, 4096, 0, 3000, 0, 0, true},
    {"LongTextsOverflow", &kServices, 4096, 0, 300, 9000, 0, true},
    {"LongKeysOverflowTheCopyIndexes", &kPrefs, 4096, 0, 300, 5000, 0, true},
    {"DeletedRowsLeaveAFreelist", &kPrefs, 4096, 0, 3000, 700, 2500, true},
    {"SmallestPages", &kServices, 512, 0, 400, 1500, 0, true},
    {"LargestPages", &kPrefs, 65536, 0, 6000, 70000, 0, true},
    {"ReservedBytesPerPage", &kServices, 4096, 40, 2000, 6000, 0, true},
    {"ReservedBytesOnSmallestPages", &kPrefs, 512, 32, 800, 900, 0, true},
};

/// One file of a table of cases.
class SqliteFileTest : public SqliteReaderTest, public ::testing::WithParamInterface<FileCase> {};
class SqliteReaderCaseTest : public SqliteFileTest {};

TEST_P(SqliteReaderCaseTest, GivesExactlyTheRowsSqliteGives) {
    const FileCase& c = GetParam();
    Write(c, RowsFor(c));
    const std::string bytes = ReadFile(path());
    // The file is what the case says it is.
    ASSERT_EQ(static_cast<unsigned char>(bytes[20]), c.reserved);
    ASSERT_EQ(bytes.size() % static_cast<std::size_t>(c.pageSize), 0u);
    const int root = RootPage(c.schema->tables.back().name);
    EXPECT_EQ(PageType(bytes, c.pageSize, root) == 5, c.expectInterior);
    const std::uint32_t freePages = (static_cast<unsigned char>(bytes[36]) << 24) |
                                    (static_cast<unsigned char>(bytes[37]) << 16) |
                                    (static_cast<unsigned char>(bytes[38]) << 8) |
                                    static_cast<unsigned char>(bytes[39]);
    EXPECT_EQ(freePages > 0, c.deleted > 0);

    const Rows truth = SqliteRows(*c.schema);
    const SqliteContents got = ReadSqliteFile(bytes, *c.schema);
    EXPECT_TRUE(got.whole);
    for (const auto& table : got.tables) EXPECT_TRUE(table.badKeys.empty());
    EXPECT_EQ(ByKey(got), truth);
    std::size_t total = 0;
    for (const auto& table : truth) total += table.size();
    EXPECT_EQ(total == 0, c.rows == c.deleted);
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteReaderCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file the real preference store wrote (natively in write-ahead log mode, its log emptied
// when it closed) reads as the store reads it.
TEST_F(SqliteReaderTest, ReadsWhatThePreferenceStoreWrote) {
    {
        auto store = engine::PreferenceStore::Open(path());
        store->SetInt("COINS", 517);
        store->SetInt("BEST_SCORE", 42);
        store->SetInt("KeptMatch.Turn", 9);
        store->SetInt("KeptMatch.Check", -123456789);
        store->Flush();
    }
    const std::string bytes = ReadFile(path());
    ASSERT_EQ(bytes[18], 2) << "the header should say write-ahead log";
    const SqliteContents got = ReadSqliteFile(bytes, kPrefs);
    EXPECT_TRUE(got.whole);
    EXPECT_EQ(ByKey(got), SqliteRows(kPrefs));
    ASSERT_EQ(got.tables.size(), 1u);
    EXPECT_EQ(got.tables[0].rows.size(), 4u);
}

TEST_F(SqliteReaderTest, WhatIsNotAStoreFileGivesNoRows) {
    Write(kCases[1], RowsFor(kCases[1]));
    const std::string sound = ReadFile(path());
    std::string utf16 = sound;
    utf16[59] = 2;
    std::string wrongPageSize = sound;
    wrongPageSize[16] = 0x30;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"nothing at all", "x"},
                 {"another kind of file", std::string(4096, 'z')},
                 {"the header only", sound.substr(0, 100)},
                 {"UTF-16 text", utf16},
                 {"a page size that is not a power of two", wrongPageSize}};
    for (const auto& c : cases) {
        const SqliteContents got = ReadSqliteFile(c.bytes, kPrefs);
        EXPECT_FALSE(got.whole) << c.what;
        ASSERT_EQ(got.tables.size(), 1u);
        EXPECT_TRUE(got.tables[0].rows.empty()) << c.what;
    }
    // A file never written to holds no rows and is not damage.
    EXPECT_TRUE(ReadSqliteFile("", kPrefs).whole);
    // Another store's file: none of its tables is ours.
    const SqliteContents foreign = ReadSqliteFile(sound, kServices);
    for (const auto& table : foreign.tables) EXPECT_TRUE(table.rows.empty());
}

// Every byte of a small file flipped in turn. A byte of any copy's page is outvoted by the
// other two copies, so every row comes back; the header and the table of tables may cost rows.
class EveryByteFlippedTest : public SqliteFileTest {};

TEST_P(EveryByteFlippedTest, NeverGivesAWrongRow) {
    const FileCase& c = GetParam();
    Write(c, RowsFor(c));
    const std::string sound = ReadFile(path());
    const Rows truth = SqliteRows(*c.schema);
    const std::vector<int> shared = SchemaPages();
    ASSERT_FALSE(shared.empty());
    for (std::size_t at = 0; at < sound.size(); ++at) {
        const int page = static_cast<int>(at / 512) + 1;
        for (unsigned char flip : {0xff, 0x01, 0x80}) {
            std::string bytes = sound;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            const std::string what = "byte " + std::to_string(at) + " ^ " + std::to_string(flip);
            const SqliteContents got = ReadSqliteFile(bytes, *c.schema);
            ExpectNoWrongRow(got, truth, what);
            if (std::find(shared.begin(), shared.end(), page) == shared.end()) {
                ASSERT_EQ(ByKey(got), truth) << what << ": a row was lost";
                for (const auto& table : got.tables) ASSERT_TRUE(table.badKeys.empty()) << what;
            }
        }
    }
}

// Small pages, so even these few rows spread over many pages and overflow; one keeps free
// bytes at the end of every page.
const FileCase kSmallFiles[] = {{"Preferences", &kPrefs, 512, 32, 12, 600, 0, false},
                                {"GameServices", &kServices, 512, 0, 8, 700, 0, false}};
INSTANTIATE_TEST_SUITE_P(SmallFiles, EveryByteFlippedTest, ::testing::ValuesIn(kSmallFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A large file with interior and overflow pages, damaged at random places and cut short.
TEST_F(SqliteReaderTest, RandomDamageToALargeFileNeverGivesAWrongRow) {
    const FileCase c{"large", &kServices, 1024, 0, 1500, 3000, 0, true};
    Write(c, RowsFor(c));
    const std::string sound = ReadFile(path());
    const Rows truth = SqliteRows(*c.schema);
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> anywhere(0, sound.size() - 1);
    for (int trial = 0; trial < 150; ++trial) {
        std::string bytes = sound;
        const int flips = 1 + trial % 8;
        for (int i = 0; i < flips; ++i) {
            const std::size_t at = anywhere(random);
            bytes[at] = static_cast<char>(bytes[at] ^ (1 + random() % 255));
        }
        ExpectNoWrongRow(ReadSqliteFile(bytes, *c.schema), truth, "trial " + std::to_string(trial));
    }
    for (int trial = 0; trial < 40; ++trial) {
        const std::size_t cut = anywhere(random);
        ExpectNoWrongRow(ReadSqliteFile(sound.substr(0, cut), *c.schema), truth,
                         "cut at " + std::to_string(cut));
    }
}

// Pages that lead back to themselves end the walk of that copy, and the other copies still
// give every row.
TEST_F(SqliteReaderTest, PagesLeadingBackToThemselvesEndTheWalk) {
    const FileCase c{"cycles", &kPrefs, 1024, 0, 2000, 4000, 0, true};
    Write(c, RowsFor(c));
    const std::string sound = ReadFile(path());
    const Rows truth = SqliteRows(kPrefs);
    const auto setPointer = [](std::string& bytes, std::size_t at, std::uint32_t page) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(page >> (24 - 8 * i));
    };

    // The table's root is interior: every child of it becomes the root itself, which a walk
    // without a guard would follow without end.
    const int root = RootPage("prefs");
    ASSERT_EQ(PageType(sound, 1024, root), 5);
    std::string interiorCycle = sound;
    const std::size_t rootAt = static_cast<std::size_t>(root - 1) * 1024;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(sound[i]); };
    const std::size_t children = (byteAt(rootAt + 3) << 8) | byteAt(rootAt + 4);
    ASSERT_GT(children, 1u);
    setPointer(interiorCycle, rootAt + 8, static_cast<std::uint32_t>(root));
    for (std::size_t i = 0; i < children; ++i) {
        const std::size_t cell =
            (byteAt(rootAt + 12 + 2 * i) << 8) | byteAt(rootAt + 12 + 2 * i + 1);
        setPointer(interiorCycle, rootAt + cell, static_cast<std::uint32_t>(root));
    }

    // An overflow page of a long key (row 7: 'a' + 7), not the last of its chain, points to
    // itself.
    const std::string longKey(64, 'h');
    std::size_t overflowPage = 0;
    for (std::size_t p = 1; (p + 1) * 1024 <= sound.size() && overflowPage == 0; ++p)
        if (sound.compare(p * 1024 + 4, 64, longKey) == 0 &&
            sound.compare(p * 1024, 4, "\0\0\0\0", 4) != 0)
            overflowPage = p;
    ASSERT_NE(overflowPage, 0u);
    std::string overflowCycle = sound;
    setPointer(overflowCycle, overflowPage * 1024, static_cast<std::uint32_t>(overflowPage + 1));

    for (const auto& [what, bytes] :
         {std::pair<const char*, const std::string&>{"interior", interiorCycle},
          {"overflow", overflowCycle}}) {
        const SqliteContents got = ReadSqliteFile(bytes, kPrefs);
        EXPECT_FALSE(got.whole) << what;
        EXPECT_EQ(ByKey(got), truth) << what;
    }
}

}  // namespace
