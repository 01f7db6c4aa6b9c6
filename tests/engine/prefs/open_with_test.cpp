// The opening policy every kind of store file shares, on a scripted kind of file: what is
// retried, what is set aside with its companions, and what a run keeps when a fresh file
// cannot be filled. The preferences are opened on it as the game opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/file_format.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

using engine::PreferenceStore;
namespace store = engine::store;

namespace {

// Key first, value second: the same column order the store uses for its rows, so these rows also
// compare equal to the ones found in a commit.
store::Row PrefRow(const std::string& key, int value) {
    return {store::TextValue(key), store::IntegerValue(value)};
}

/// A kind of file whose opens give the scripted verdicts in turn (the last one repeats), and
/// whose stores log every commit they are asked for.
class ScriptedFormat : public store::FileFormat {
  public:
    // Must hold at least one verdict before the first open, because the index is capped at size()
    // - 1, which wraps around on an empty vector.
    std::vector<store::Verdict> verdicts;
    std::vector<store::Row> rowsWhenOk;  // what an Ok open reads
    std::vector<store::SalvagedTable> salvaged;
    bool commitsFail = false;
    // The counters are mutable because the opening code sees the format only through a const
    // reference, yet the tests read afterwards what it did.
    mutable int opens = 0;
    // One entry per Commit call, holding that call's changes, so a test can tell one commit of two
    // rows from two commits of one.
    mutable std::vector<std::vector<store::Change>> commits;

    store::Attempt TryOpen(const std::string&, const store::Schema&) const override {
        // With {Damaged, Ok}, open 0 gives Damaged, open 1 gives Ok, and open 2 is capped to index
        // 1 and gives Ok again.
        const auto i = std::min<std::size_t>(static_cast<std::size_t>(opens), verdicts.size() - 1);
        ++opens;
        store::Attempt a;
        a.verdict = verdicts[i];
        a.reason = "scripted";
        if (a.verdict == store::Verdict::Ok) {
            a.store = std::make_unique<LoggedStore>(*this);
            // Rows are grouped by table, so this is a single table holding rowsWhenOk. The
            // verdicts other than Ok hand back neither rows nor a store.
            a.rows = {rowsWhenOk};
        }
        return a;
    }
    // Ignores the path and the flag, so what is salvaged depends only on the script and not on the
    // bytes a test wrote to the file.
    std::vector<store::SalvagedTable> Salvage(const std::string&, const store::Schema&,
                                              bool) const override {
        return salvaged;
    }
    std::vector<std::string> Companions() const override { return {"-side"}; }

  private:
    // Keeps a reference to its format, so the format must outlive the preferences opened on it.
    // Each test declares the format first, which makes it the last of the two to be destroyed.
    class LoggedStore : public store::RowStore {
      public:
        explicit LoggedStore(const ScriptedFormat& format) : format_(format) {}
        bool Commit(const std::vector<store::Change>& changes) override {
            // Logged before the result is decided, so a commit that fails is counted too.
            format_.commits.push_back(changes);
            return !format_.commitsFail;
        }
        std::string LastError() const override { return "the disk is full"; }

      private:
        const ScriptedFormat& format_;
    };
};

class OpenWithTest : public TempDirTest {
  protected:
    std::string path() const { return PathOf("prefs.db"); }

    // Captures stderr only while the store opens. The text ends up in err for exact comparison,
    // and anything printed by later calls is not part of it.
    std::unique_ptr<PreferenceStore> Open(const ScriptedFormat& format, std::string& err) {
        testing::internal::CaptureStderr();
        auto opened = PreferenceStore::Open(path(), format);
        err = testing::internal::GetCapturedStderr();
        return opened;
    }

    static store::SalvagedTable Salvaged(std::vector<store::Row> rows,
                                         std::vector<std::string> bad) {
        store::SalvagedTable t;
        t.rows = std::move(rows);
        t.badKeys = std::move(bad);
        return t;
    }
};

TEST_F(OpenWithTest, ABusyFileIsRetriedThenLeftAsItIsWhileTheRunKeepsItsRowsInMemory) {
    using store::Verdict;
    // Two busy opens and the usable one make 3; a file that stays busy is tried 4 times before the
    // run gives up on it. The coins show where the rows came from: 517 is read by the Ok open, 40
    // comes from Salvage.
    const struct {
        const char* name;
        std::vector<Verdict> verdicts;
        int opens;
        bool persistent;
        int coins;
    } cases[] = {
        {"busy twice, then usable", {Verdict::Busy, Verdict::Busy, Verdict::Ok}, 3, true, 517},
        {"busy at every try", {Verdict::Busy}, 4, false, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so the check at the end compares against known bytes.
        WriteFile(path(), "as it was");
        ScriptedFormat format;
        format.verdicts = c.verdicts;
        format.rowsWhenOk = {PrefRow("COINS", 517)};
        format.salvaged = {Salvaged({PrefRow("COINS", 40)}, {})};
        std::string err;
        auto prefs = Open(format, err);
        EXPECT_EQ(format.opens, c.opens);
        EXPECT_EQ(prefs->IsPersistent(), c.persistent);
        EXPECT_EQ(prefs->GetInt("COINS", 0), c.coins);
        EXPECT_EQ(err, c.persistent ? ""
                                    : "prefs: cannot use \"" + path() +
                                          "\" now (scripted); keeping preferences in memory only "
                                          "until the next start, the file is left as it is\n");
        EXPECT_EQ(ReadFile(path()), "as it was");
        EXPECT_TRUE(format.commits.empty()) << "nothing is written on open";
    }
}

// The damaged file goes aside with its companion, under a name that no earlier file or
// leftover companion has; the fresh file gets every salvaged row in one commit.
TEST_F(OpenWithTest, DamageGoesAsideWithItsCompanionAndTheRowsIntoTheFreshFileInOneCommit) {
    // Leftover companions of earlier set-asides take the plain name this second and the next.
    const long long now = static_cast<long long>(std::time(nullptr));
    // Two seconds are covered because the clock may tick between this test reading it and the
    // store choosing a name. Only companions are left here, no main file, so a check of the main
    // name alone would find it free and then collide on "-side".
    for (long long t : {now, now + 1})
        WriteFile(path() + ".damaged-" + std::to_string(t) + "-side", "earlier");
    WriteFile(path(), "damaged bytes");
    WriteFile(path() + "-side", "its companion");

    ScriptedFormat format;
    format.verdicts = {store::Verdict::Damaged, store::Verdict::Ok};
    // The bad key carries its own quotes, and the warning below prints it exactly as given.
    format.salvaged = {Salvaged({PrefRow("COINS", 517), PrefRow("BEST_SCORE", 42)}, {"\"LOST\""})};
    std::string err;
    auto prefs = Open(format, err);

    EXPECT_TRUE(prefs->IsPersistent());
    EXPECT_EQ(prefs->GetInt("COINS", 0), 517);
    EXPECT_EQ(prefs->GetInt("BEST_SCORE", 0), 42);
    ASSERT_EQ(format.commits.size(), 1u);
    ASSERT_EQ(format.commits[0].size(), 2u);
    // The salvaged rows are put in the order Salvage returned them, so COINS is the first change
    // and BEST_SCORE the second.
    EXPECT_EQ(format.commits[0][0].row, PrefRow("COINS", 517));
    EXPECT_FALSE(format.commits[0][0].remove);

    std::string aside;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        const std::string name = e.path().string();
        // Found by content, since the name holds a time the test cannot know exactly. The
        // leftovers hold "earlier" and the scripted format writes no file, so just one file can
        // match.
        if (ReadFile(name) == "damaged bytes") aside = name;
    }
    ASSERT_FALSE(aside.empty());
    // The plain name is taken by a leftover companion, so the store moves on to the same name with
    // "-2" added.
    EXPECT_EQ(aside.substr(aside.size() - 2), "-2") << aside;
    EXPECT_EQ(ReadFile(aside + "-side"), "its companion");
    EXPECT_FALSE(std::filesystem::exists(path() + "-side"));
    // Compares the whole output, so an extra or missing line fails too. The count of 2 covers the
    // rows carried over and leaves out the lost key, which gets a line of its own.
    EXPECT_EQ(err, "prefs: \"" + path() + "\" is damaged (scripted); kept it as \"" + aside +
                       "\" and carried its 2 readable rows into a fresh file\n"
                       "prefs: \"LOST\" in prefs could not be read back; it starts from its "
                       "default\n");
}

TEST_F(OpenWithTest, AFreshFileThatCannotBeFilledLeavesTheSalvagedRowsInMemory) {
    WriteFile(path(), "damaged bytes");
    ScriptedFormat format;
    format.verdicts = {store::Verdict::Damaged, store::Verdict::Ok};
    format.salvaged = {Salvaged({PrefRow("COINS", 517)}, {})};
    // The second open still gives Ok; it is the commit filling the fresh file that fails, and its
    // LastError text shows up in the message.
    format.commitsFail = true;
    std::string err;
    auto prefs = Open(format, err);

    EXPECT_FALSE(prefs->IsPersistent());
    EXPECT_EQ(prefs->GetInt("COINS", 0), 517);
    // Only the end of the message is searched for, because the part before it may name the
    // set-aside file, whose name depends on the clock.
    EXPECT_NE(err.find("cannot start a fresh file (the disk is full); keeping preferences in "
                       "memory only\n"),
              std::string::npos)
        << err;
    prefs->SetInt("COINS", 518);
    prefs->Flush();
    // The one logged commit is the failed attempt to fill the fresh file. Setting a value and
    // flushing must not add a second.
    EXPECT_EQ(format.commits.size(), 1u) << "a run in memory writes nothing more";
}

}  // namespace
