/*
 * Runs the integer preference store through its public calls, once for each format AllFormats()
 * lists. Most cases write through one store, then open another on the same path. The writing store
 * shows its pending values at once, so only the second one proves what reached the disk. The later
 * cases cover failed flushes, deletions and transactions, whose outermost commit has to save
 * without a separate Flush(). The last test runs once and covers the store behind engine::Prefs().
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"
#include "tests/support/store_formats.h"

using engine::PreferenceStore;

namespace {

// Each case runs on every kind of store file.
class StoreTest : public TempDirTest, public testing::WithParamInterface<FormatCase> {
  protected:
    // One fixed name in the test's own folder, so repeated Open() calls within a case meet the
    // same file.
    std::string path() const { return PathOf("prefs.db"); }
    // Several cases hold two of these at once, so a format has to let a second store read the file
    // while the first is still open.
    std::unique_ptr<PreferenceStore> Open() const {
        return PreferenceStore::Open(path(), *GetParam().format);
    }
};

// gtest needs FormatName to give each format a unique suffix of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, StoreTest, testing::ValuesIn(AllFormats()), FormatName);

TEST_P(StoreTest, MissingKeysReadTheDefault) {
    auto memory = PreferenceStore::InMemory();
    auto file = Open();
    for (PreferenceStore* store : {memory.get(), file.get()}) {
        EXPECT_FALSE(store->HasKey("COINS"));
        EXPECT_EQ(store->GetInt("COINS", 0), 0);
        // A different default from the line before: had that read stored its 0, this one would
        // return 0 instead of -7.
        EXPECT_EQ(store->GetInt("COINS", -7), -7);
        EXPECT_FALSE(store->HasKey("COINS")) << "reading a default must not create the key";
    }
    EXPECT_FALSE(memory->IsPersistent());
    EXPECT_TRUE(file->IsPersistent());
}

TEST_P(StoreTest, WritesAreVisibleBeforeFlush) {
    auto store = Open();
    store->SetInt("a", 5);
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 0), 5);
    store->SetInt("a", -3);
    EXPECT_EQ(store->GetInt("a", 0), -3);
}

TEST_P(StoreTest, FlushedValuesSurviveReopening) {
    // A stored 0 must stay distinct from a missing key, and the int limits must survive unchanged.
    // "overwritten" is already on disk as 1 when 2 is flushed, so the second flush has to replace
    // a saved value.
    const std::vector<std::pair<std::string, int>> values = {
        {"zero", 0}, {"negative", -42}, {"max", INT_MAX}, {"min", INT_MIN}, {"overwritten", 2}};
    {
        auto store = Open();
        store->SetInt("overwritten", 1);
        store->Flush();
        for (const auto& [key, value] : values) store->SetInt(key, value);
        store->Flush();
    }
    auto reopened = Open();
    // Stops here if the reopened store is not using its file, as the value checks below would then
    // fail for another reason.
    ASSERT_TRUE(reopened->IsPersistent());
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(reopened->HasKey(key)) << key;
        // The default 12345 equals none of the saved values. With a default of 0, a lost "zero"
        // would pass unnoticed.
        EXPECT_EQ(reopened->GetInt(key, 12345), value) << key;
    }
}

TEST_P(StoreTest, UnflushedWritesAreNotOnDisk) {
    auto store = Open();
    store->SetInt("flushed", 1);
    store->Flush();
    store->SetInt("flushed", 2);
    store->SetInt("pending", 3);

    // A second store on the same file sees what a restart after a crash would see.
    auto afterCrash = Open();
    EXPECT_EQ(afterCrash->GetInt("flushed", 0), 1);
    EXPECT_FALSE(afterCrash->HasKey("pending"));

    store.reset();  // destroying the store does not flush either
    // Reopened rather than reused, so the answers come from the file as it stands after the writer
    // is gone.
    afterCrash = Open();
    EXPECT_EQ(afterCrash->GetInt("flushed", 0), 1);
    EXPECT_FALSE(afterCrash->HasKey("pending"));
}

TEST_P(StoreTest, KeysWithQuotesAndSqlRoundTrip) {
    // Covers SQL quoting, LIKE and GLOB wildcards, the empty key, multi-byte UTF-8 and embedded
    // NULs. The literal before "de" is split because the hex escape would otherwise swallow those
    // letters as digits. Explicit lengths keep the bytes after each NUL; if both keys were cut to
    // "nul", key #8 would read 109 instead of 108.
    const std::vector<std::string> keys = {
        "it's",
        "\"double\"",
        "'); DROP TABLE prefs; --",
        "a%b_c",
        "a*b?c[d]",
        "",
        "new\nline",
        "\xc3\xbcnic\xc3\xb6"
        "de",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
    };
    {
        auto store = Open();
        for (std::size_t i = 0; i < keys.size(); ++i)
            store->SetInt(keys[i], static_cast<int>(i) + 100);
        store->Flush();
    }
    auto reopened = Open();
    ASSERT_TRUE(reopened->IsPersistent());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(reopened->GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
    // Wildcard-looking keys must not match their look-alikes.
    EXPECT_FALSE(reopened->HasKey("aXbYc"));
    // The part before the NUL was never saved as a key of its own.
    EXPECT_FALSE(reopened->HasKey("nul"));
}

TEST_P(StoreTest, FailedFlushIsReportedOnceAndRetriedLater) {
    auto store = Open();
    store->SetInt("kept", 1);
    store->Flush();

    // The file already holds 1. From here until unblock() is called, commits to it fail.
    const std::function<void()> unblock = GetParam().blockCommits(path());
    store->SetInt("kept", 2);
    testing::internal::CaptureStderr();
    store->Flush();
    store->Flush();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not save"), std::string::npos) << err;
    // The first and last positions are equal only if the text occurs once, although two flushes
    // failed.
    EXPECT_EQ(err.find("could not save"), err.rfind("could not save"))
        << "reported more than once:\n"
        << err;
    EXPECT_EQ(store->GetInt("kept", 0), 2);

    unblock();

    // Nothing is set after unblock(), so 2 can reach the disk only if the store kept the write
    // through both failures.
    store->Flush();
    EXPECT_EQ(Open()->GetInt("kept", 0), 2);
}

TEST_P(StoreTest, DeletedKeysReadTheirDefaultAndStayGoneAfterReopening) {
    {
        auto store = Open();
        store->SetInt("kept", 1);
        store->SetInt("gone", 2);
        store->Flush();
        store->DeleteKey("gone");
        // Deleting a key that was never set must do no harm to the other changes.
        store->DeleteKey("never-there");
        EXPECT_FALSE(store->HasKey("gone"));
        EXPECT_EQ(store->GetInt("gone", -1), -1);
        EXPECT_EQ(Open()->GetInt("gone", -1), 2) << "durable only after a flush";
        store->Flush();
        store->SetInt("back", 3);
        store->DeleteKey("back");  // set and deleted between flushes: never reaches the disk
        store->Flush();
    }
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("kept", 0), 1);
    EXPECT_FALSE(reopened->HasKey("gone"));
    EXPECT_FALSE(reopened->HasKey("back"));
}

TEST_P(StoreTest, ATransactionReachesTheDiskWholeAtItsCommit) {
    auto store = Open();
    store->SetInt("stars", 500);
    store->SetInt("old", 1);
    store->Flush();
    {
        PreferenceStore::Transaction purchase(*store);
        store->SetInt("stars", 100);
        store->Flush();  // as the stars' own code does: waits for the commit
        store->SetInt("unlocked", 1);
        store->DeleteKey("old");
        EXPECT_EQ(store->GetInt("stars", 0), 100) << "writes are visible at once";
        auto onDisk = Open();
        EXPECT_EQ(onDisk->GetInt("stars", 0), 500);
        EXPECT_FALSE(onDisk->HasKey("unlocked"));
        // No Flush() follows: the commit itself has to write the new values and the deletion
        // together.
        purchase.Commit();
    }
    auto onDisk = Open();
    EXPECT_EQ(onDisk->GetInt("stars", 0), 100);
    EXPECT_EQ(onDisk->GetInt("unlocked", 0), 1);
    EXPECT_FALSE(onDisk->HasKey("old"));
}

TEST_P(StoreTest, ATransactionDroppedUncommittedUndoesItsWrites) {
    auto store = Open();
    store->SetInt("stars", 500);
    store->SetInt("old", 1);
    store->Flush();
    store->SetInt("pending", 7);  // before the transaction: not the transaction's to undo
    {
        PreferenceStore::Transaction purchase(*store);
        store->SetInt("stars", 100);
        // A second write to one key: the undo has to go back to 500, the value before the
        // transaction, not to 100.
        store->SetInt("stars", 50);
        store->SetInt("new", 1);
        store->DeleteKey("old");
        // The 7 is not on disk yet, so the undo must restore it from memory; reloading the file
        // would lose the key.
        store->SetInt("pending", 8);
    }
    EXPECT_EQ(store->GetInt("stars", 0), 500);
    EXPECT_FALSE(store->HasKey("new"));
    EXPECT_EQ(store->GetInt("old", 0), 1);
    EXPECT_EQ(store->GetInt("pending", 0), 7);
    // Shows that no undone write is still queued, while the earlier 7 is.
    store->Flush();
    auto onDisk = Open();
    EXPECT_EQ(onDisk->GetInt("stars", 0), 500);
    EXPECT_FALSE(onDisk->HasKey("new"));
    EXPECT_EQ(onDisk->GetInt("pending", 0), 7);
}

TEST_P(StoreTest, ANestedTransactionJoinsTheOuterOne) {
    auto store = Open();
    {
        PreferenceStore::Transaction outer(*store);
        {
            PreferenceStore::Transaction inner(*store);
            store->SetInt("a", 1);
            inner.Commit();
        }
        EXPECT_FALSE(Open()->HasKey("a")) << "the inner commit waits for the outer";
        store->SetInt("b", 2);
        outer.Commit();
    }
    EXPECT_EQ(Open()->GetInt("a", 0), 1);
    EXPECT_EQ(Open()->GetInt("b", 0), 2);

    {
        PreferenceStore::Transaction outer(*store);
        store->SetInt("a", 10);
        {
            PreferenceStore::Transaction inner(*store);
            store->SetInt("c", 3);
        }  // dropped
        // Comes after the inner drop and must save nothing: "a" goes from 10 back to 1.
        outer.Commit();
    }
    EXPECT_EQ(store->GetInt("a", 0), 1) << "a joined transaction dropped undoes the whole one";
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(Open()->GetInt("a", 0), 1);
}

TEST(CurrentPrefsTest, SetPrefsSwitchesTheStoreAndNullFallsBackToMemory) {
    auto mine = PreferenceStore::InMemory();
    // SetPrefs() gets a plain pointer while the unique_ptr keeps ownership, so the store has to
    // outlive its time as the current one. The null call below ends that before it is destroyed.
    engine::SetPrefs(mine.get());
    engine::Prefs().SetInt("k", 9);
    EXPECT_EQ(mine->GetInt("k", 0), 9);

    engine::SetPrefs(nullptr);
    EXPECT_NE(&engine::Prefs(), mine.get());
    EXPECT_FALSE(engine::Prefs().IsPersistent());
    EXPECT_FALSE(engine::Prefs().HasKey("k"));
}

}  // namespace
