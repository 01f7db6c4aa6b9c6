// The page's store file on disk: commits that land whole, failures that leave the old file,
// and crashes at any moment of a commit.
#include "engine/prefs/page_format.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/checked_file.h"
#include "tests/engine/prefs/temp_dir.h"

namespace {

using namespace engine::store;

// Two tables with different key kinds, text and 64-bit integer, at indexes 0 and 1. The first
// column of each is the key that Remove names.
const Schema kSchema{"test",
                     "rows",
                     {{"prefs", "", {{"key", Kind::Text}, {"value", Kind::Int32}}},
                      {"scores", "", {{"seq", Kind::Int64}, {"board", Kind::Text}}}},
                     {}};

Row Pref(const char* key, int value) {
    return {TextValue(key), IntegerValue(value)};
}
// The last field is the remove flag: false stores the row, replacing one that has the same key.
Change Put(Row row, std::size_t table = 0) {
    return {table, std::move(row), false};
}
// A removal carries the key column alone, not a full row.
Change Remove(Value key, std::size_t table = 0) {
    return {table, {std::move(key)}, true};
}

class PageFormatTest : public TempDirTest {
  protected:
    std::string path() const { return PathOf("prefs.rows"); }

    // Reads the file again on each call, so the rows a test compares come from disk and not from
    // the memory of a store that is still open.
    Attempt Open() const { return PageFormat().TryOpen(path(), kSchema); }

    /// The store at path() holding `rows` in its first table, written as a commit writes it.
    void Save(const std::vector<Row>& rows) {
        Attempt a = Open();
        ASSERT_EQ(a.verdict, Verdict::Ok) << a.reason;
        std::vector<Change> changes;
        // The removals go before the puts so that a key in both ends up stored: with COINS 6 on
        // disk, saving COINS 5 removes the old row and then puts the new one. The second table is
        // left as it is.
        for (const Row& row : a.rows[0]) changes.push_back(Remove(row[0]));
        for (const Row& row : rows) changes.push_back(Put(row));
        ASSERT_TRUE(a.store->Commit(changes)) << a.store->LastError();
    }
};

TEST_F(PageFormatTest, CommitsReachTheFileAndReadBackAtTheNextOpen) {
    Attempt a = Open();
    ASSERT_EQ(a.verdict, Verdict::Ok) << a.reason;
    EXPECT_TRUE(std::filesystem::exists(path())) << "made at open, so a bad folder shows at once";
    // A new file gives one empty list of rows for each table in the schema, not an empty result.
    EXPECT_EQ(a.rows, std::vector<std::vector<Row>>(2));

    ASSERT_TRUE(a.store->Commit({Put(Pref("COINS", 5)), Put(Pref("BEST", 9)),
                                 Put({IntegerValue(7), TextValue("high")}, 1)}));
    // A second commit through the same store builds on the first: COINS is replaced, BEST goes,
    // and the scores row, not mentioned here, stays. Removing a key that was never there is not a
    // failure.
    ASSERT_TRUE(a.store->Commit(
        {Put(Pref("COINS", 6)), Remove(TextValue("BEST")), Remove(TextValue("never there"))}));
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));

    Attempt again = Open();
    ASSERT_EQ(again.verdict, Verdict::Ok) << again.reason;
    const std::vector<std::vector<Row>> expected = {{Pref("COINS", 6)},
                                                    {{IntegerValue(7), TextValue("high")}}};
    EXPECT_EQ(again.rows, expected);
}

TEST_F(PageFormatTest, ACommitThatFailsChangesNothingAndSaysWhy) {
    Save({Pref("COINS", 5)});
    const std::string before = ReadFile(path());
    Attempt a = Open();
    ASSERT_EQ(a.verdict, Verdict::Ok);

    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::function<void()> fault;
    };
    // Each case begins with a valid change to COINS, so a commit that applied changes until it met
    // the bad one would show. Table index 2 is one past the last. A folder under the temporary
    // name keeps the new file from being written there.
    const Case cases[] = {
        {"a value of the wrong kind",
         {Put(Pref("COINS", 6)), Put({TextValue("BEST"), TextValue("lots")})},
         [] {}},
        {"a table the schema lacks", {Put(Pref("COINS", 6)), Put(Pref("x", 1), 2)}, [] {}},
        {"the file cannot be written",
         {Put(Pref("COINS", 6))},
         [this] { std::filesystem::create_directory(path() + ".tmp"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        EXPECT_FALSE(a.store->Commit(c.changes));
        EXPECT_FALSE(a.store->LastError().empty());
        EXPECT_EQ(ReadFile(path()), before);
        // Clears the folder made by the last case; while it stands, the commit after the loop
        // could not write its file.
        std::filesystem::remove_all(path() + ".tmp");
    }
    // What failed is not kept for the next commit either.
    ASSERT_TRUE(a.store->Commit({Put(Pref("OTHER", 1))})) << a.store->LastError();
    // COINS is still 5 and BEST is absent, so the store dropped the changes of all three failed
    // commits before it took this one.
    Attempt again = Open();
    EXPECT_EQ(again.rows[0], (std::vector<Row>{Pref("COINS", 5), Pref("OTHER", 1)}));
}

// A crash after the new file is written beside the old one and before the rename: the old
// file is still the store, whole, and the next commit replaces what was left.
TEST_F(PageFormatTest, ACrashBeforeTheRenameLeavesTheOldFile) {
    // A complete, valid file with a value no commit stored. If an open ever picked up the
    // temporary file, COINS would read 99 instead of 5.
    const std::string newer = checked::Encode(kSchema, {{Pref("COINS", 99)}, {}});
    for (std::size_t written : {newer.size(), newer.size() / 2, std::size_t{0}}) {
        SCOPED_TRACE(std::to_string(written) + " bytes of the new file written");
        Save({Pref("COINS", 5)});
        // Must come after Save, whose own commit uses the same temporary name and would replace
        // these bytes.
        WriteFile(path() + ".tmp", newer.substr(0, written));
        Attempt a = Open();
        ASSERT_EQ(a.verdict, Verdict::Ok) << a.reason;
        EXPECT_EQ(a.rows[0], std::vector<Row>{Pref("COINS", 5)});
        ASSERT_TRUE(a.store->Commit({Put(Pref("COINS", 6))}));
        EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
        EXPECT_EQ(Open().rows[0], std::vector<Row>{Pref("COINS", 6)});
    }
}

// A process killed at any moment of its commits leaves a whole file: one commit's rows or
// the one before's, never a mix.
TEST_F(PageFormatTest, AProcessKilledMidCommitLeavesAWholeFile) {
    // All three rows carry the same number in every commit, so a file mixing two commits shows up
    // as rows that differ.
    Save({Pref("A", 0), Pref("B", 0), Pref("C", 0)});
    int lastSeen = 0;
    for (int kill = 0; kill < 25; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // The child sends one byte once its store is open, so the delay before the kill runs
        // against its commits and not its startup.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Attempt a = Open();
            if (a.verdict != Verdict::Ok) _exit(1);
            (void)!write(ready[1], "y", 1);
            // Runs until it is killed. Numbers go on from the last one seen: after 12, the child
            // commits 13, 14 and so on, so a larger number always means a later commit.
            for (int n = 1;; ++n) {
                const int v = lastSeen + n;
                a.store->Commit({Put(Pref("A", v)), Put(Pref("B", v)), Put(Pref("C", v))});
            }
        }
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        close(ready[1]);
        // The remainder is taken before the addition, so the delay lies between 300 and 2799
        // microseconds: 300 for kill 0, 697 for kill 1, 579 for kill 7. The kills therefore land
        // at different points of a commit.
        usleep(static_cast<useconds_t>(300 + 397 * kill % 2500));
        ::kill(child, SIGKILL);
        // Waits until the child is gone, so nothing else is writing when the parent opens the
        // file.
        waitpid(child, nullptr, 0);

        Attempt a = Open();
        ASSERT_EQ(a.verdict, Verdict::Ok) << a.reason;
        ASSERT_EQ(a.rows[0].size(), 3u);
        const std::int64_t v = a.rows[0][0][1].integer;
        EXPECT_EQ(a.rows[0][1][1].integer, v);
        EXPECT_EQ(a.rows[0][2][1].integer, v);
        // Equal when the child was killed before its first commit landed; smaller would mean that
        // a commit already read back was lost.
        EXPECT_GE(v, lastSeen);
        lastSeen = static_cast<int>(v);
    }
    // Without this, the loop would also pass if each child died before it changed the file.
    EXPECT_GT(lastSeen, 0) << "the children committed nothing";
}

TEST_F(PageFormatTest, AFileThatCannotBeReadIsBusyAndLeftAlone) {
    // As root, permission bits stop nothing: a folder in the file's place fails the read.
    std::filesystem::create_directory(path());
    const Attempt a = Open();
    // Busy and not Damaged, because the opening policy sets a damaged file aside, while a busy one
    // is tried again and stays in place.
    EXPECT_EQ(a.verdict, Verdict::Busy);
    EXPECT_FALSE(a.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(path()));

    // With its folder missing the file cannot be made. That too is Busy, and the open does not
    // create the folder.
    const Attempt missing = PageFormat().TryOpen(PathOf("missing/prefs.rows"), kSchema);
    EXPECT_EQ(missing.verdict, Verdict::Busy);
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
}

}  // namespace
