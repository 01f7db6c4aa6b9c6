// Damaged, busy and unusable store files: what is set aside, what is carried over, what is
// left alone. Every fixture is made here from a genuine store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/prefs/checked_file.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"
#include "tests/support/faulty_vfs.h"
#include "tests/support/root_page.h"
#include "tests/support/store_formats.h"

using engine::PreferenceStore;

namespace {

// None of the values is -1, the default the tests pass to GetInt, so a key that was lost cannot
// pass for one that came back. ACutInsideTheLastPage counts on exactly four entries: adding one
// here means changing its 3 and 4.
const std::map<std::string, int> kSaved = {
    {"COINS", 517}, {"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}, {"SelecetdIndex", 3}};

// Shared fixture for making a store file, harming its bytes and looking at what Open leaves in the
// folder. The helpers all work on the one path(), inside the dir_ that TempDirTest provides.
class DamagedFileTest : public TempDirTest {
  protected:
    std::string path() const { return PathOf("prefs.db"); }

    /// The kind of file the case runs on: SQLite unless a case runs on every kind.
    virtual const engine::store::FileFormat& format() const {
        // Static, because callers get a reference and it has to stay valid after this function
        // returns.
        static const engine::store::SqliteFormat sqlite;
        return sqlite;
    }
    // Goes through the virtual format(), so the same helpers and tests open whichever kind of file
    // the derived fixture chooses.
    std::unique_ptr<PreferenceStore> Open(const std::string& p) const {
        return PreferenceStore::Open(p, format());
    }
    std::unique_ptr<PreferenceStore> Open() const { return Open(path()); }

    // Writes through SQLite directly, past PreferenceStore, to make tables and values the store
    // itself would not write. sqlite3_open creates the file when it is absent, so this also works
    // straight after Reset. A failed ASSERT here leaves this helper only, not the test that called
    // it.
    void RunSql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // The error is still null after a successful exec, and sqlite3_free accepts null.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The store is destroyed on return, after the flush, so a case that then cuts or flips bytes
    // is not working under a store object still open on the file.
    void WriteSavedStore() {
        auto store = Open();
        for (const auto& [key, value] : kSaved) store->SetInt(key, value);
        store->Flush();
    }

    /// A genuine store spanning many pages, so cutting it leaves a file that claims more pages than
    /// it has.
    void WriteLargeStore() {
        // The 2000 keys are 33 to 36 characters long, 70,890 bytes of key text in all, which is
        // more than seventeen pages of 4096 bytes.
        auto store = Open();
        for (int i = 0; i < 2000; ++i)
            store->SetInt("a-rather-long-key-to-fill-pages-" + std::to_string(i), i);
        store->Flush();
    }

    /// The first page of the b-tree named `name` (a table or an index).
    int RootPage(const std::string& name) { return atest::RootPage(path(), name); }

    // The mask is not zero, so the byte is sure to change whatever it held; a second flip at the
    // same offset would restore it. The bound check keeps a wrong offset from writing past the end
    // of the string.
    void FlipByte(std::size_t offset) {
        std::string bytes = ReadFile(path());
        ASSERT_LT(offset, bytes.size());
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5a);
        WriteFile(path(), bytes);
    }

    /// Every file in the folder named prefs.db.damaged-...
    std::vector<std::filesystem::path> SetAsideFiles() const {
        // The folder is listed in no particular order, so a caller that expects several files has
        // to sort what it compares. Names that IsCompanion recognises for this format are left
        // out, so that the size of the result counts set-aside stores alone.
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.damaged-", 0) == 0 && !IsCompanion(format(), name))
                found.push_back(entry.path());
        }
        return found;
    }

    // Tests that loop over cases call this first in each round; otherwise files set aside by an
    // earlier case would be counted in the next.
    void Reset() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }
};

// Cases that hold on every kind of store file.
class AnyFormatDamageTest : public DamagedFileTest, public testing::WithParamInterface<FormatCase> {
  protected:
    const engine::store::FileFormat& format() const override { return *GetParam().format; }

    /// A page file of `schema` whose first copy holds `first` and whose second holds `second`.
    void WritePageFile(const engine::store::Schema& schema,
                       const std::map<std::string, long long>& first,
                       const std::map<std::string, long long>& second) {
        // Both copies are encoded whole and then joined at the "tab2" mark where the second copy
        // starts: the head comes from one file, the tail from the other. With equal maps the
        // result is simply the encoded file; with COINS 517 in one and 518 in the other, the two
        // copies contradict each other. No key may contain "tab2", or the split would fall in the
        // wrong place.
        const std::string a = engine::store::checked::Encode(schema, {PrefRows(first)});
        const std::string b = engine::store::checked::Encode(schema, {PrefRows(second)});
        WriteFile(path(), a.substr(0, a.find("tab2")) + b.substr(b.find("tab2")));
    }
    // Values are long long so that a row can carry a number too large for its Int32 column, which
    // SetInt could not be given. Each row lists the key first and the value second, the column
    // order of the schemas built by Prefs.
    static std::vector<engine::store::Row> PrefRows(const std::map<std::string, long long>& rows) {
        std::vector<engine::store::Row> out;
        for (const auto& [key, value] : rows)
            out.push_back({engine::store::TextValue(key), engine::store::IntegerValue(value)});
        return out;
    }
};

// Runs each TEST_P of this fixture once per entry of AllFormats(), with FormatName supplying the
// test's name suffix.
INSTANTIATE_TEST_SUITE_P(Formats, AnyFormatDamageTest, testing::ValuesIn(AllFormats()), FormatName);

// One way of harming a file and what must survive it. The damage function starts in an empty
// folder and has to leave a file at path(), since the test reads that file before opening it.
struct DamageCase {
    const char* name;
    std::function<void()> damage;
    std::map<std::string, int> carried;  // what the fresh file must hold
    std::vector<std::string> named;      // keys a message must name as lost
    const char* only = nullptr;          // the one kind of file the case is made for
};

// Each case goes through the same steps: make the damaged file, open it, check the messages and
// the carried values, compare the set-aside file byte for byte, then write to the fresh file and
// open it again.
TEST_P(AnyFormatDamageTest, DamageIsSetAsideAndEveryReadableValueCarriedIntoAFreshFile) {
    const std::string table =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
    // Written as SQL so that a further row can hold a value of another type. SQLite's INTEGER
    // column converts only what it can without loss, so 'lots' stays text, 1.5 stays real and
    // x'0102' stays a blob.
    const std::string saved =
        table + "INSERT INTO prefs VALUES ('BEST_SCORE', 42), ('Ball_Unlocked3', 1);";
    const std::map<std::string, int> kept = {{"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}};
    // The same rows in the page's own file.
    using engine::store::Kind;
    // Varies just the table's name and the kind of its value column, so a case can differ from
    // prefs with Int32 values in one respect at a time.
    const auto Prefs = [](Kind value, const char* name) {
        return engine::store::Schema{
            "prefs", "", {{name, "", {{"key", Kind::Text}, {"value", value}}}}, {}};
    };
    // The number 1LL << 40 is 1099511627776, the same value the SQL case inserts as a literal. In
    // both kinds of file COINS is the row that must be given up while the other two are kept.
    const std::map<std::string, long long>
        keptRows = {{"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}},
        hugeCoins = {{"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}, {"COINS", 1LL << 40}},
        withCoins = {{"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}, {"COINS", 517}},
        otherCoins = {{"BEST_SCORE", 42}, {"Ball_Unlocked3", 1}, {"COINS", 518}};
    const DamageCase cases[] = {
        {"garbage bytes", [this] { WriteFile(path(), std::string(5000, '\x5a')); }, {}, {}},
        {"text file", [this] { WriteFile(path(), "COINS=10\nBEST_SCORE=3\n"); }, {}, {}},
        {"other tables",
         [this] { RunSql("CREATE TABLE scores (name TEXT, points INTEGER)"); },
         {},
         {},
         "Sqlite"},
        {"wrong columns",
         [this] { RunSql("CREATE TABLE prefs (name TEXT, amount REAL)"); },
         {},
         {},
         "Sqlite"},
        {"extra table", [&] { RunSql(saved + "CREATE TABLE other (x)"); }, kept, {}, "Sqlite"},
        {"text value",
         [&] { RunSql(saved + "INSERT INTO prefs VALUES ('COINS', 'lots')"); },
         kept,
         {"COINS"},
         "Sqlite"},
        {"real value",
         [&] { RunSql(saved + "INSERT INTO prefs VALUES ('COINS', 1.5)"); },
         kept,
         {"COINS"},
         "Sqlite"},
        {"blob value",
         [&] { RunSql(saved + "INSERT INTO prefs VALUES ('COINS', x'0102')"); },
         kept,
         {"COINS"},
         "Sqlite"},
        {"value beyond 32 bits",
         [&] { RunSql(saved + "INSERT INTO prefs VALUES ('COINS', 1099511627776)"); },
         kept,
         {"COINS"},
         "Sqlite"},
        {"last byte cut",
         [this] {
             // The cut reaches just the last byte of the file, and rows are stored more than once,
             // so all four values are expected back and no key may be reported lost.
             WriteSavedStore();
             std::filesystem::resize_file(path(), std::filesystem::file_size(path()) - 1);
         },
         kSaved,
         {}},
        {"last 8 bytes cut",
         [this] {
             WriteSavedStore();
             std::filesystem::resize_file(path(), std::filesystem::file_size(path()) - 8);
         },
         kSaved,
         {}},
        {"header asks for read-only use",
         [this] {
             WriteSavedStore();
             // Byte 18 of an SQLite header is the write version, normally 1 or 2. Flipped it
             // becomes 0x5b or 0x58, both above 2, and SQLite then allows reading but no writing.
             // The rows can still be read, which is why everything is expected back.
             FlipByte(18);
         },
         kSaved,
         {},
         "Sqlite"},
        {"header names an unknown schema format",
         [this] {
             WriteSavedStore();
             // Byte 47 is the low byte of the header's schema format number, where SQLite knows 1
             // to 4. A 4 becomes 0x5e, or 94, and SQLite refuses the schema, so nothing is
             // expected to be carried over.
             FlipByte(47);
         },
         {},
         {},
         "Sqlite"},
        {"truncated inside the header",
         [this] {
             WriteLargeStore();
             // An SQLite header takes 100 bytes, so 60 leave it incomplete and no page of rows
             // remains.
             std::filesystem::resize_file(path(), 60);
         },
         {},
         {},
         "Sqlite"},
        {"a file of another schema",
         [&] { WritePageFile(Prefs(Kind::Int32, "scores"), keptRows, keptRows); },
         {},
         {},
         "Page"},
        {"a column of another kind",
         [&] { WritePageFile(Prefs(Kind::Int64, "prefs"), keptRows, keptRows); },
         {},
         {},
         "Page"},
        {"value beyond 32 bits",
         [&] { WritePageFile(Prefs(Kind::Int32, "prefs"), hugeCoins, hugeCoins); },
         kept,
         {"COINS"},
         "Page"},
        {"copies that disagree",
         [&] { WritePageFile(Prefs(Kind::Int32, "prefs"), withCoins, otherCoins); },
         kept,
         {"COINS"},
         "Page"},
    };
    for (const DamageCase& c : cases) {
        // Both sides are compared as strings, by content; comparing the two char pointers would
        // test addresses. A null only lets the case run on every kind of file.
        if (c.only != nullptr && c.only != std::string(GetParam().name)) continue;
        SCOPED_TRACE(c.name);
        Reset();
        c.damage();
        // Taken before Open, which replaces the file at this path; afterwards these bytes are
        // found only in the set-aside copy.
        const std::string damagedBytes = ReadFile(path());
        const auto before = std::time(nullptr);

        testing::internal::CaptureStderr();
        auto store = Open();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
        // For the text value case this means two lines, one for the file and one for COINS. A case
        // with no lost key allows a single line, so an extra message fails it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1 + static_cast<long>(c.named.size()))
            << "one line for the file and one per lost key:\n"
            << err;
        for (const std::string& key : c.named)
            EXPECT_NE(err.find('"' + key + "\" in prefs"), std::string::npos) << err;
        EXPECT_TRUE(store->IsPersistent());
        for (const auto& [key, value] : c.carried) EXPECT_EQ(store->GetInt(key, -1), value) << key;
        for (const std::string& key : c.named) EXPECT_FALSE(store->HasKey(key));

        auto aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // What follows the prefix starts with the time in seconds. stoll reads the leading digits
        // and ignores anything after them, so a further ending on the name would not upset the
        // check.
        const std::string suffix =
            aside[0].filename().string().substr(std::string("prefs.db.damaged-").size());
        const long long stamp = std::stoll(suffix);
        EXPECT_GE(stamp, static_cast<long long>(before));
        EXPECT_LE(stamp, static_cast<long long>(std::time(nullptr)));
        EXPECT_EQ(ReadFile(aside[0].string()), damagedBytes)
            << "the damaged file must be kept as it was";

        // The fresh file holds the carried values and works like any other.
        store->SetInt("COINS", 7);
        store->Flush();
        // The first store has to be gone before the path is opened again, so that the values below
        // are read from the file and not from a store still in use.
        store.reset();
        testing::internal::CaptureStderr();
        auto reopened = Open();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(reopened->GetInt("COINS", 0), 7);
        for (const auto& [key, value] : c.carried) {
            // COINS was overwritten with 7 above, so in the cases that carried 517 the old number
            // no longer applies.
            if (key != "COINS") {
                EXPECT_EQ(reopened->GetInt(key, -1), value) << key;
            }
        }
    }
}

// A full check reads every index; a flipped byte in any one copy of a row is caught, and the
// other copies outvote it.
TEST_F(DamagedFileTest, AFlippedByteInAnyCopyOfARowIsCaughtAndOutvoted) {
    // The table, its automatic key index and the two copies each hold the rows, and each is harmed
    // in turn while the other three stay whole.
    for (const char* tree : {"prefs", "sqlite_autoindex_prefs_1", "prefs_copy_a", "prefs_copy_b"}) {
        for (std::size_t back : {2u, 5u, 9u}) {
            SCOPED_TRACE(std::string(tree) + ", byte " + std::to_string(back) +
                         " from the page's end");
            Reset();
            WriteSavedStore();
            const int page = RootPage(tree);
            ASSERT_GT(page, 0);
            // SQLite numbers pages from 1, so page times 4096 is the offset just past that page.
            // For page 3 and back 2 the flipped byte is 12286, the last but one. SQLite fills a
            // page with cells from its end, so these offsets fall inside row data and not in free
            // space.
            FlipByte(static_cast<std::size_t>(page) * 4096 - back);

            testing::internal::CaptureStderr();
            auto store = Open();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
            EXPECT_EQ(SetAsideFiles().size(), 1u);
            for (const auto& [key, value] : kSaved) EXPECT_EQ(store->GetInt(key, -1), value) << key;
        }
    }
}

// Cut inside the table's page with every spare copy gone: the rows whose bytes lie before
// the cut come back, and a row reaching into the cut never comes back with a wrong value.
TEST_F(DamagedFileTest, ACutInsideTheLastPageKeepsItsWholeRowsAndNoHalfOnes) {
    for (std::size_t lost : {1u, 20u, 79u, 200u}) {
        SCOPED_TRACE(std::to_string(lost) + " bytes of the table's page cut");
        Reset();
        WriteSavedStore();
        const int table = RootPage("prefs");
        // Everything after the table's page goes too. If the table were on page 2 and lost were
        // 20, the file would end at 8192 - 20 = 8172 bytes.
        std::filesystem::resize_file(path(), static_cast<std::size_t>(table) * 4096 - lost);
        testing::internal::CaptureStderr();
        auto store = Open();
        testing::internal::GetCapturedStderr();
        int kept = 0;
        for (const auto& [key, value] : kSaved) {
            // A missing key is acceptable here, a wrong value is not: rows may be lost to the cut,
            // but whatever is present must equal what was saved.
            if (!store->HasKey(key)) continue;
            ++kept;
            EXPECT_EQ(store->GetInt(key, -1), value) << key;
        }
        // The first row saved lies at the page's very end: one byte cut damages it alone.
        if (lost == 1) {
            EXPECT_EQ(kept, 3);
        }
        // For the larger cuts the exact number is left open, but at least one of the four rows
        // must be missing.
        EXPECT_LT(kept, 4);
    }
}

TEST_P(AnyFormatDamageTest, ASecondSetAsideInTheSameSecondKeepsTheFirst) {
    std::vector<std::string> damaged;
    for (int i = 0; i < 3; ++i) {
        // Each round has its own letter, so the final comparison shows that no set-aside file was
        // overwritten by a later one, even where their time stamps are equal.
        damaged.push_back(std::string(4096, static_cast<char>('a' + i)));
        WriteFile(path(), damaged.back());
        testing::internal::CaptureStderr();
        Open();
        testing::internal::GetCapturedStderr();
        // Clears away what is left at the path, so the next round's damaged bytes go into a newly
        // made file.
        std::filesystem::remove(path());
    }
    auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> kept;
    for (const auto& p : aside) kept.push_back(ReadFile(p.string()));
    // Directory order is arbitrary; sorting puts the contents in the order a, b, c, in which
    // damaged was filled.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, damaged);
}

TEST_P(AnyFormatDamageTest, EmptyFileIsANewStoreNotDamage) {
    // A file of no bytes has nothing worth keeping, so it is to be used in place, with no message
    // and nothing set aside.
    WriteFile(path(), "");
    testing::internal::CaptureStderr();
    auto store = Open();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_P(AnyFormatDamageTest, UnwritableFolderKeepsValuesInMemory) {
    // Running as root ignores permission bits, so make the "folder" something that cannot hold
    // files.
    WriteFile(PathOf("not-a-folder"), "x");
    // Two different obstacles: a parent that is an ordinary file, and parent folders that do not
    // exist. The second also requires that Open does not create the missing folders.
    const std::string paths[] = {PathOf("not-a-folder") + "/prefs.db",
                                 PathOf("missing/deeper/prefs.db")};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        testing::internal::CaptureStderr();
        auto store = Open(p);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("memory only"), std::string::npos) << err;
        EXPECT_FALSE(store->IsPersistent());

        store->SetInt("COINS", 4);
        testing::internal::CaptureStderr();
        store->Flush();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "memory-only flushes are silent";
        EXPECT_EQ(store->GetInt("COINS", 0), 4);
        // For a path below an ordinary file, exists answers false instead of throwing, so one
        // check serves both paths.
        EXPECT_FALSE(std::filesystem::exists(p));
    }
}

// A healthy file that cannot be used right now is never set aside: a fault that passes is
// retried away; one that stays leaves the run in memory with the file as it was.
class BusyFileTest : public DamagedFileTest {
  protected:
    // Needed in case a test leaves OpenWith early through an exception: the faults must not reach
    // the folder's cleanup or the next test. Usually OpenWith has already uninstalled, so
    // Uninstall has to tolerate being called again.
    void TearDown() override {
        faultvfs::Uninstall();
        DamagedFileTest::TearDown();
    }

    /// Opens the saved store with `fault` in place; checks nothing was moved or changed.
    std::unique_ptr<PreferenceStore> OpenWith(const std::function<void()>& fault,
                                              std::string& err) {
        const std::string bytes = ReadFile(path());
        faultvfs::Install();
        fault();
        testing::internal::CaptureStderr();
        auto store = Open();
        err = testing::internal::GetCapturedStderr();
        faultvfs::Uninstall();
        // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that
        // returns a value. The messages come back through err so that the caller can check them
        // further.
        EXPECT_TRUE(SetAsideFiles().empty()) << err;
        EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
        return store;
    }
};

TEST_F(BusyFileTest, APassingFaultAtOpenIsRetriedAndTheFileUsed) {
    // The counts are small on purpose: one or two operations fail and the next succeeds, so an
    // open that tries again gets through.
    const std::pair<const char*, std::function<void()>> faults[] = {
        {"a failed read", [] { faultvfs::plan().failReads = 1; }},
        {"two failed reads", [] { faultvfs::plan().failReads = 2; }},
        {"a refused lock", [] { faultvfs::plan().failLocks = 1; }},
        {"a failed open", [] { faultvfs::plan().failOpens = 1; }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        Reset();
        WriteSavedStore();
        std::string err;
        auto store = OpenWith(fault, err);
        // A fault that was overcome must leave no message, as nothing was lost.
        EXPECT_EQ(err, "");
        EXPECT_TRUE(store->IsPersistent());
        for (const auto& [key, value] : kSaved) EXPECT_EQ(store->GetInt(key, -1), value) << key;
    }
}

TEST_F(BusyFileTest, ALastingFaultRunsInMemoryAndLeavesTheFileAsItWas) {
    // A million failures is meant to outlast any retrying. The last case needs no fault count: a
    // folder occupies the name SQLite uses for its rollback journal, so no journal file can be
    // opened there.
    const std::pair<const char*, std::function<void()>> faults[] = {
        {"every read fails", [] { faultvfs::plan().failReads = 1000000; }},
        {"every lock is refused", [] { faultvfs::plan().failLocks = 1000000; }},
        {"every open fails", [] { faultvfs::plan().failOpens = 1000000; }},
        {"the journal's name is a folder",
         [this] { std::filesystem::create_directory(path() + "-journal"); }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        Reset();
        // An old-style file with a rollback journal, as a crash of an earlier version leaves it.
        RunSql(
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO prefs VALUES ('COINS', 517)");
        // Read before the fault is put in place, to compare after the flush: neither the failed
        // open nor the later SetInt may have reached the file.
        const std::string bytes = ReadFile(path());
        std::string err;
        auto store = OpenWith(fault, err);
        EXPECT_NE(err.find("memory only"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(store->IsPersistent());
        store->SetInt("COINS", 1);
        store->Flush();
        EXPECT_EQ(ReadFile(path()), bytes);
        // Removes the folder that blocked the journal so that the next open can succeed; in the
        // other cases there may be nothing by that name, which remove_all accepts.
        std::filesystem::remove_all(path() + "-journal");
        // The 1 set above lived in memory and is gone with that run; the saved 517 is what counts.
        EXPECT_EQ(Open()->GetInt("COINS", 0), 517) << "the next start has the progress back";
    }
}

// Another process holding the file: while it holds it, this run keeps its values in memory
// without touching the file; once it lets go, the next start finds everything.
TEST_F(BusyFileTest, AFileLockedByAnotherProcessIsLeftAlone) {
    WriteSavedStore();
    // Two pipes keep the processes in step: the child reports on ready once it has tried for the
    // lock, then waits on release until the parent has finished its checks.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own connection after the fork, since an SQLite connection must not
        // be carried over into a forked process.
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        // The update sets COINS to itself and is never committed, so the saved values stay the
        // same however the transaction ends.
        const int rc = sqlite3_exec(db,
                                    "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                    "UPDATE prefs SET value = value WHERE key = 'COINS'",
                                    nullptr, nullptr, nullptr);
        char c = rc == SQLITE_OK ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);  // dies holding the lock, as a crash would
    }
    char c = 0;
    // Blocks until the child has answered, so the store below is not opened before the lock is
    // taken. Anything but 'y' means the lock was not obtained and the test would prove nothing.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    testing::internal::CaptureStderr();
    auto store = Open();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("memory only"), std::string::npos) << err;
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(SetAsideFiles().empty());
    // Running in memory does not mean starting empty: the saved values must be there although the
    // other process still holds its lock.
    for (const auto& [key, value] : kSaved)
        EXPECT_EQ(store->GetInt(key, -1), value) << "read past the lock: " << key;

    (void)!write(release[1], &c, 1);
    int status = 0;
    // The lock ends with the child, so the parent waits for its exit before opening again;
    // otherwise the second open could still meet the lock.
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

    testing::internal::CaptureStderr();
    auto next = Open();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(next->IsPersistent());
    for (const auto& [key, value] : kSaved) EXPECT_EQ(next->GetInt(key, -1), value) << key;
}

}  // namespace
