// Saves kept in SQLite files by an older build, carried into the page's own kind of file: once,
// whole, with a damaged copy outvoted, and never at the cost of the old file.
#include "engine/prefs/sqlite_migration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/page_format.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/store_file.h"
#include "tests/engine/prefs/store_schemas.h"
#include "tests/engine/prefs/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using engine::store::Change;
using engine::store::IntegerValue;
using engine::store::Opened;
using engine::store::Row;
using engine::store::TextValue;

// The count matters too: the first test looks for "the 4 rows" in the message. COINS is
// 0x5A5A5A5A, four equal bytes that the damage test can search for in the raw file, and the
// negative value shows that the sign survives the carry.
const std::vector<std::pair<std::string, int>> kSaved = {{"COINS", 1515870810},
                                                         {"BEST_SCORE", 42},
                                                         {"KeptMatch.Turn", 9},
                                                         {"KeptMatch.Check", -123456789}};

/// The page's kind of file, except that no commit ever succeeds.
class CommitsFail : public engine::store::FileFormat {
  public:
    // The real page format opens the file first, so the attempt's other results are genuine. Only
    // the store is swapped, and only when there is one, so a failed open still comes back with a
    // null store.
    engine::store::Attempt TryOpen(const std::string& path,
                                   const engine::store::Schema& schema) const override {
        engine::store::Attempt a = engine::store::PageFormat().TryOpen(path, schema);
        if (a.store) a.store = std::make_unique<Failing>();
        return a;
    }
    std::vector<engine::store::SalvagedTable> Salvage(const std::string& path,
                                                      const engine::store::Schema& schema,
                                                      bool ignoreLocks) const override {
        return engine::store::PageFormat().Salvage(path, schema, ignoreLocks);
    }
    std::vector<std::string> Companions() const override {
        return engine::store::PageFormat().Companions();
    }

  private:
    struct Failing : engine::store::RowStore {
        // The changes are dropped unwritten. The text from LastError is what the failed-carry test
        // expects to find on stderr.
        bool Commit(const std::vector<Change>&) override { return false; }
        std::string LastError() const override { return "the disk is full"; }
    };
};

// A test writes an old save at oldPath, runs Migrate as one start of the page, then checks the
// rows, the captured messages and which files are left in the temporary directory.
class SqliteMigrationTest : public TempDirTest {
  protected:
    std::string oldPath() const { return PathOf("prefs.sqlite"); }
    std::string newPath() const { return PathOf("prefs.save"); }

    /// The old save, as the SQLite store wrote it.
    void WriteOldSave() {
        // The store is local, so it is gone before a test reads the file's raw bytes or migrates
        // it.
        auto store = PreferenceStore::Open(oldPath(), engine::store::SqliteFormat());
        for (const auto& [key, value] : kSaved) store->SetInt(key, value);
        store->Flush();
    }

    // Stands for one start of the page. What the migration prints to stderr replaces the contents
    // of err, so each call's messages are checked on their own.
    Opened Migrate(std::string& err,
                   const engine::store::FileFormat& format = engine::store::PageFormat(),
                   const engine::store::Schema& schema = storetest::kPrefs) {
        testing::internal::CaptureStderr();
        Opened opened = engine::store::OpenMigrating(format, newPath(), oldPath(), schema);
        err = testing::internal::GetCapturedStderr();
        return opened;
    }

    // Row order is not part of what the tests promise, so both sides of a comparison are put in
    // key order first. Only the first column is compared, which is enough while keys within a
    // table are distinct.
    static std::vector<Row> Sorted(std::vector<Row> rows) {
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return engine::store::KeyName(a[0]) < engine::store::KeyName(b[0]);
        });
        return rows;
    }
    static std::vector<Row> SavedRows() {
        std::vector<Row> rows;
        for (const auto& [key, value] : kSaved)
            rows.push_back({TextValue(key), IntegerValue(value)});
        return Sorted(rows);
    }
};

TEST_F(SqliteMigrationTest, AnOldSaveIsCarriedIntoTheNewFileOnceAndKept) {
    WriteOldSave();
    // Read before migrating, because afterwards the file is no longer at this path.
    const std::string oldBytes = ReadFile(oldPath());
    std::string err;
    Opened opened = Migrate(err);
    ASSERT_NE(opened.store, nullptr);
    EXPECT_EQ(Sorted(opened.rows[0]), SavedRows());
    EXPECT_NE(err.find("carried the 4 rows of"), std::string::npos) << err;
    EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(oldPath()));
    EXPECT_EQ(ReadFile(oldPath() + ".migrated"), oldBytes) << "the old save is kept as it was";
    // Let go of the new file before the block below opens it again through PreferenceStore.
    opened.store.reset();

    // The new file holds them on its own, and its later changes are what the next start reads.
    {
        auto store = PreferenceStore::Open(newPath(), engine::store::PageFormat());
        for (const auto& [key, value] : kSaved) EXPECT_EQ(store->GetInt(key, 0), value) << key;
        // 600 differs from the 1515870810 in the old save, so the value read later tells which of
        // the two files it came from.
        store->SetInt("COINS", 600);
        store->Flush();
    }
    // An old file turning up again (an older page's copy) is set aside, never read, and
    // never over the save kept at the first migration.
    WriteFile(oldPath(), oldBytes + "again");
    // The first start meets the reappeared old file, the second finds none. Both must carry
    // nothing and read 600 from the new file.
    for (int start = 0; start < 2; ++start) {
        opened = Migrate(err);
        ASSERT_NE(opened.store, nullptr);
        EXPECT_EQ(err.find("carried"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(oldPath()));
        const auto coins = std::find_if(opened.rows[0].begin(), opened.rows[0].end(),
                                        [](const Row& r) { return r[0].bytes == "COINS"; });
        ASSERT_NE(coins, opened.rows[0].end());
        EXPECT_EQ((*coins)[1].integer, 600);
        opened.store.reset();
    }
    EXPECT_EQ(ReadFile(oldPath() + ".migrated"), oldBytes);
    EXPECT_EQ(ReadFile(oldPath() + ".migrated-2"), oldBytes + "again");
}

TEST_F(SqliteMigrationTest, TheGameServicesScoresAndAchievementsAreCarriedToo) {
    // The outer index is the table's position in the schema. The score 5700000000 does not fit in
    // 32 bits, so a carry that narrowed integers would fail here.
    const std::vector<std::vector<Row>> saved = {
        {{IntegerValue(1), TextValue("Player 4821"), TextValue("2026-05-01 09:30")}},
        {{TextValue("CgkI_amazing"), TextValue("2026-05-01 09:41")},
         {TextValue("CgkI_fantastic"), TextValue("2026-05-02 18:02")}},
        {{IntegerValue(1), TextValue("best"), IntegerValue(31), TextValue("Player 4821"),
          TextValue("2026-05-01 09:35")},
         {IntegerValue(2), TextValue("best"), IntegerValue(5700000000LL), TextValue("Player 4821"),
          TextValue("2026-05-01 09:50")}}};
    {
        // The inner scope closes the old store before the migration opens the same file.
        Opened old =
            engine::store::OpenWith(engine::store::SqliteFormat(), oldPath(), storetest::kServices);
        ASSERT_NE(old.store, nullptr);
        std::vector<Change> changes;
        for (std::size_t t = 0; t < saved.size(); ++t)
            for (const Row& row : saved[t]) changes.push_back(Change{t, row, false});
        ASSERT_TRUE(old.store->Commit(changes));
    }
    std::string err;
    Opened opened = Migrate(err, engine::store::PageFormat(), storetest::kServices);
    ASSERT_NE(opened.store, nullptr);
    opened.store.reset();
    // Opened without the old path, so these rows can only come from the new file, while
    // opened.rows holds what the migrating start handed over.
    Opened reopened =
        engine::store::OpenWith(engine::store::PageFormat(), newPath(), storetest::kServices);
    for (std::size_t t = 0; t < saved.size(); ++t) {
        EXPECT_EQ(Sorted(opened.rows[t]), Sorted(saved[t])) << t;
        EXPECT_EQ(Sorted(reopened.rows[t]), Sorted(saved[t])) << t;
    }
}

// The coins' value (0x5A5A5A5A) stands in the table and in each copy index, in that order.
TEST_F(SqliteMigrationTest, ADamagedOldSaveCarriesWhatItsCopiesAgreeOn) {
    const struct {
        const char* what;
        int damagedCopies;
        bool coinsCarried;
    } cases[] = {{"one copy damaged: outvoted", 1, true},
                 {"two copies damaged, each its own way: named", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run in one test and share its directory. Without clearing it, the second
        // would find the new file left by the first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteOldSave();
        std::string bytes = ReadFile(oldPath());
        std::size_t at = 0;
        for (int copy = 0; copy < c.damagedCopies; ++copy) {
            at = bytes.find("\x5a\x5a\x5a\x5a", at);
            ASSERT_NE(at, std::string::npos);
            // Only the last byte of a copy changes: the first becomes 0x5B, the second 0x58, and
            // the third stays 0x5A. With one copy damaged, two still agree; with two damaged, all
            // three differ and no value has a majority.
            bytes[at + 3] = static_cast<char>(0x5a ^ (copy + 1));
            // Steps past this copy so that the next search finds the following one.
            at += 4;
        }
        WriteFile(oldPath(), bytes);

        std::string err;
        Opened opened = Migrate(err);
        ASSERT_NE(opened.store, nullptr);
        EXPECT_NE(err.find("is damaged; carried its"), std::string::npos) << err;
        // The key must be named exactly when its row is lost, so a message about a row that was
        // outvoted and carried also fails.
        EXPECT_EQ(err.find("\"COINS\" in prefs could not be read back") != std::string::npos,
                  !c.coinsCarried)
            << err;
        // Losing COINS must not cost the other three rows.
        std::vector<Row> expected = SavedRows();
        if (!c.coinsCarried)
            expected.erase(std::find_if(expected.begin(), expected.end(),
                                        [](const Row& r) { return r[0].bytes == "COINS"; }));
        EXPECT_EQ(Sorted(opened.rows[0]), expected);
        EXPECT_TRUE(fs::exists(oldPath() + ".migrated"));
    }
}

TEST_F(SqliteMigrationTest, ACarryThatCannotBeWrittenLeavesTheOldSaveForTheNextStart) {
    WriteOldSave();
    const std::string oldBytes = ReadFile(oldPath());
    std::string err;
    Opened opened = Migrate(err, CommitsFail());
    EXPECT_EQ(opened.store, nullptr) << "nothing this run changes could reach a file";
    EXPECT_EQ(Sorted(opened.rows[0]), SavedRows()) << "the run still plays with the old save";
    EXPECT_NE(err.find("the disk is full"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(oldPath()), oldBytes);
    // A new file left behind could make the next start take it for the save and set the old one
    // aside unread.
    EXPECT_FALSE(fs::exists(newPath()));

    // The same untouched old save, now with a format whose commits work, is carried as if the
    // failed start had not happened.
    opened = Migrate(err);
    ASSERT_NE(opened.store, nullptr);
    EXPECT_EQ(Sorted(opened.rows[0]), SavedRows());
}

TEST_F(SqliteMigrationTest, WithoutAnOldSaveTheNewFileStartsEmpty) {
    std::string err;
    Opened opened = Migrate(err);
    ASSERT_NE(opened.store, nullptr);
    EXPECT_TRUE(opened.rows[0].empty());
    // A first start with nothing to carry is normal, so it prints nothing.
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_TRUE(fs::exists(newPath()));
    EXPECT_FALSE(fs::exists(oldPath() + ".migrated"));
}

}  // namespace
