/*
 * Checks what the preference store does with a file it cannot use. Each kind of damage is written
 * to disk first, then the store is opened on it with stderr captured: the bad file must be renamed
 * with a Unix time, byte for byte intact, and an empty working store must take its place. An empty
 * file counts as a new store, and a path that cannot hold a file leaves the values in memory.
 * Stderr is part of the contract, with a message for each problem and silence otherwise.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/prefs/preference_store.h"
#include "tests/prefs/temp_dir.h"

using engine::PreferenceStore;

namespace {

class DamagedFileTest : public TempDirTest {
protected:
    std::string path() const { return PathOf("prefs.db"); }

    // Builds the file through SQLite directly, so a test can create tables and values that the
    // store's own interface would not write. The error text is allocated by SQLite and must go
    // back through sqlite3_free, which accepts null.
    void RunSql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    /// A genuine store spanning many pages, so cutting it leaves a file that claims more pages than it has.
    void WriteLargeStore() {
        auto store = PreferenceStore::Open(path());
        // Each key has at least 33 characters, so 2000 of them take over 64,000 bytes, well beyond
        // the 12,288 that the truncation case keeps.
        for (int i = 0; i < 2000; ++i) store->SetInt("a-rather-long-key-to-fill-pages-" + std::to_string(i), i);
        store->Flush();
    }

    /// Every file in the folder named prefs.db.damaged-<unix time>.
    std::vector<std::filesystem::path> SetAsideFiles() const {
        std::vector<std::filesystem::path> found;
        // rfind with start position 0 can match only at the beginning of the name, so this is a
        // prefix test.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) found.push_back(entry.path());
        return found;
    }
};

struct DamageCase {
    const char* name;
    std::function<void()> damage;
};

TEST_F(DamagedFileTest, DamagedFilesAreSetAsideAndTheStoreStartsEmpty) {
    const DamageCase cases[] = {
        {"garbage bytes", [this] { WriteFile(path(), std::string(5000, '\x5a')); }},
        {"text file", [this] { WriteFile(path(), "COINS=10\nBEST_SCORE=3\n"); }},
        {"other tables", [this] { RunSql("CREATE TABLE scores (name TEXT, points INTEGER)"); }},
        {"wrong columns", [this] { RunSql("CREATE TABLE prefs (name TEXT, amount REAL)"); }},
        {"extra table",
         [this] {
             // The prefs table is correct here; the additional table alone must make the file
             // count as damaged.
             RunSql("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                    "CREATE TABLE other (x)");
         }},
        {"non-integer value",
         [this] {
             // SQLite accepts text that is not a number in an INTEGER column and keeps it as text,
             // so the schema is right and only the stored value is wrong.
             RunSql("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                    "INSERT INTO prefs VALUES ('COINS', 'lots')");
         }},
        {"value beyond 32 bits",
         [this] {
             // 5000000000 fits SQLite's 64-bit integers but is above 2147483647, the largest
             // 32-bit int.
             RunSql("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                    "INSERT INTO prefs VALUES ('COINS', 5000000000)");
         }},
        {"truncated to a few pages",
         [this] {
             WriteLargeStore();
             std::filesystem::resize_file(path(), 3 * 4096);
         }},
        {"truncated inside the header",
         [this] {
             WriteLargeStore();
             // An SQLite header is 100 bytes long, so 60 bytes cut it short.
             std::filesystem::resize_file(path(), 60);
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case; files set aside by earlier cases would break the count of
        // one below.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        c.damage();
        const std::string damagedBytes = ReadFile(path());
        // Lower bound for the time in the file name; the upper bound is read after the store has
        // opened.
        const auto before = std::time(nullptr);

        testing::internal::CaptureStderr();
        auto store = PreferenceStore::Open(path());
        std::string err = testing::internal::GetCapturedStderr();

        EXPECT_NE(err.find("damaged"), std::string::npos) << err;
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->HasKey("COINS"));
        // WriteLargeStore did write this key, so finding it would mean that part of a truncated
        // file had been taken over.
        EXPECT_FALSE(store->HasKey("a-rather-long-key-to-fill-pages-0"));

        auto aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        const std::string suffix = aside[0].filename().string().substr(std::string("prefs.db.damaged-").size());
        const long long stamp = std::stoll(suffix);
        // stoll stops at the first character that is not a digit, so converting back and comparing
        // shows that the suffix is nothing but the number.
        EXPECT_EQ(std::to_string(stamp), suffix);
        EXPECT_GE(stamp, static_cast<long long>(before));
        EXPECT_LE(stamp, static_cast<long long>(std::time(nullptr)));
        EXPECT_EQ(ReadFile(aside[0].string()), damagedBytes) << "the damaged file must be kept as it was";

        // The fresh file works like any other.
        store->SetInt("COINS", 7);
        store->Flush();
        // Releases the first store before reopening, so the 7 must come from the file. The silent
        // reopening shows that the replacement is not itself taken for damaged.
        store.reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(PreferenceStore::Open(path())->GetInt("COINS", 0), 7);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(DamagedFileTest, EmptyFileIsANewStoreNotDamage) {
    WriteFile(path(), "");
    testing::internal::CaptureStderr();
    auto store = PreferenceStore::Open(path());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(DamagedFileTest, UnwritableFolderKeepsValuesInMemory) {
    // Running as root ignores permission bits, so make the "folder" something that cannot hold files.
    WriteFile(PathOf("not-a-folder"), "x");
    // Two ways to fail: a parent that is a regular file, and parent folders that do not exist. The
    // last check shows that the store does not create the file in either case.
    const std::string paths[] = {PathOf("not-a-folder") + "/prefs.db", PathOf("missing/deeper/prefs.db")};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        testing::internal::CaptureStderr();
        auto store = PreferenceStore::Open(p);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("memory only"), std::string::npos) << err;
        EXPECT_FALSE(store->IsPersistent());

        store->SetInt("COINS", 4);
        testing::internal::CaptureStderr();
        store->Flush();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "memory-only flushes are silent";
        EXPECT_EQ(store->GetInt("COINS", 0), 4);
        EXPECT_FALSE(std::filesystem::exists(p));
    }
}

}  // namespace
