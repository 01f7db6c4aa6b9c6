/*
 * Checks the saved-progress helpers and the constants that saves, level data and scene objects are
 * matched by. The fixture gives each progress test its own preference file and installs that store
 * as the current one, which the static Utils calls work on. What reached the disk is judged by
 * opening a second store on the same path. The remaining tests need no store: they compare keys
 * and tags with literal spellings, so an altered constant fails here before it cuts existing saves
 * off from their values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/preference_store.h"
#include "vocabulary/cell_type.h"
#include "vocabulary/constants.h"
#include "vocabulary/saved_keys.h"
#include "vocabulary/utils.h"

using engine::PreferenceStore;
using namespace Ferrowind::Glimra;

namespace {

// Level files and saves hold these numbers.
static_assert(static_cast<int>(CellType::Square) == 0);
static_assert(static_cast<int>(CellType::Triangle0) == 1);
static_assert(static_cast<int>(CellType::Triangle90) == 2);
static_assert(static_cast<int>(CellType::Triangle180) == 3);
static_assert(static_cast<int>(CellType::Triangle270) == 4);

/// A fresh file-backed store installed as the current one, so flushes can be seen from a
/// second store opened on the same file (what the next launch would read).
class SavedProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vocab-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer, and `pattern` holds
        // the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        store_ = PreferenceStore::Open(path());
        // NextLaunch can only see flushed values if this store really has a file behind it.
        ASSERT_TRUE(store_->IsPersistent());
        engine::SetPrefs(store_.get());
    }
    void TearDown() override {
        // The current-store pointer is cleared before the store is destroyed, so it never dangles;
        // the folder goes last, once the store is gone.
        engine::SetPrefs(nullptr);
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string path() const { return (dir_ / "prefs.db").string(); }
    // Opened while store_ is still alive, so a value set but not yet flushed is missing from the
    // result.
    std::unique_ptr<PreferenceStore> NextLaunch() const { return PreferenceStore::Open(path()); }

    std::filesystem::path dir_;
    std::unique_ptr<PreferenceStore> store_;
};

TEST_F(SavedProgressTest, FreshStoreDefaults) {
    EXPECT_EQ(Utils::GetCoins(), 0);
    // The default is 1, not 0, which is why a score of 1 counts as no record in the next test.
    EXPECT_EQ(Utils::GetBestScore(), 1);
    EXPECT_EQ(engine::Prefs().GetInt(SavedKeys::SELECTED_INDEX, SavedKeys::SELECTED_INDEX_DEFAULT),
              0);
}

TEST_F(SavedProgressTest, BestScoreSavesOnlyANewRecord) {
    for (int notARecord : {1, 0, -5}) {
        Utils::SetBestScore(notARecord);
        EXPECT_FALSE(store_->HasKey(Utils::PLAYER_PREFS_BEST_SCORE)) << notARecord;
    }
    EXPECT_EQ(Utils::GetBestScore(), 1);

    Utils::SetBestScore(2);
    EXPECT_EQ(Utils::GetBestScore(), 2);
    EXPECT_EQ(NextLaunch()->GetInt(Utils::PLAYER_PREFS_BEST_SCORE, 0), 2)
        << "a record is flushed at once";

    // A pending write elsewhere shows whether a non-record still flushed.
    store_->SetInt("pending", 1);
    // Neither an equal nor a lower score may flush; if one did, "pending" would reach the file
    // along with it.
    Utils::SetBestScore(2);
    Utils::SetBestScore(1);
    EXPECT_EQ(Utils::GetBestScore(), 2);
    EXPECT_FALSE(NextLaunch()->HasKey("pending"));

    Utils::SetBestScore(40);
    auto next = NextLaunch();
    EXPECT_EQ(next->GetInt(Utils::PLAYER_PREFS_BEST_SCORE, 0), 40);
    // The flush for the record 40 covers the whole store, so the unrelated key is written too.
    EXPECT_TRUE(next->HasKey("pending"));
}

TEST_F(SavedProgressTest, AddCoinsSavesTheNewBalanceAtOnce) {
    Utils::AddCoins(100);
    EXPECT_EQ(Utils::GetCoins(), 100);
    EXPECT_EQ(NextLaunch()->GetInt(Utils::PLAYER_PREFS_COIN, -1), 100);

    Utils::AddCoins(-100);
    EXPECT_EQ(Utils::GetCoins(), 0);
    // A balance that returns to 0 stays stored as a value; the -1 fallback below tells a saved 0
    // from a missing key.
    EXPECT_TRUE(store_->HasKey(Utils::PLAYER_PREFS_COIN));
    EXPECT_EQ(NextLaunch()->GetInt(Utils::PLAYER_PREFS_COIN, -1), 0);

    Utils::AddCoins(-30);  // no lower bound
    EXPECT_EQ(Utils::GetCoins(), -30);
}

TEST_F(SavedProgressTest, AddCoinsSaturatesInsteadOfOverflowing) {
    // One below the limit, so adding 5 would pass it by 4; the sum must stop at INT_MAX, and the
    // mirrored case at INT_MIN.
    store_->SetInt(Utils::PLAYER_PREFS_COIN, INT_MAX - 1);
    Utils::AddCoins(5);
    EXPECT_EQ(Utils::GetCoins(), INT_MAX);
    store_->SetInt(Utils::PLAYER_PREFS_COIN, INT_MIN + 1);
    Utils::AddCoins(-5);
    EXPECT_EQ(Utils::GetCoins(), INT_MIN);
}

TEST(SavedKeysTest, BallUnlockedKeyAppendsTheDecimalIndex) {
    const std::pair<int, const char*> cases[] = {{0, "Ball_Unlocked0"},
                                                 {7, "Ball_Unlocked7"},
                                                 {12, "Ball_Unlocked12"},
                                                 {105, "Ball_Unlocked105"}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(SavedKeys::BallUnlockedKey(index), expected);
}

TEST(SavedKeysTest, SpellingsMatchExistingSaves) {
    const std::pair<std::string_view, const char*> cases[] = {
        {Utils::PLAYER_PREFS_COIN, "COINS"},
        {Utils::PLAYER_PREFS_BEST_SCORE, "BEST_SCORE"},
        {SavedKeys::SELECTED_INDEX, "SelecetdIndex"},
        {SavedKeys::BALL_UNLOCKED_PREFIX, "Ball_Unlocked"},
        {SavedKeys::IS_SOUND_ENABLED, "IsSoundEnabled"},
        {SavedKeys::IS_MUSIC_ENABLED, "IsMusicEnabled"},
        {SavedKeys::GAMEOVER_COUNT, "GAMEOVER_COUNT"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(key, expected);
}

TEST(TagsTest, TagsAreExactAndCaseSensitive) {
    const std::pair<std::string_view, const char*> cases[] = {
        {Constants::BALL_TAG, "Ball"},
        {Constants::FLOOR_TAG, "Floor"},
        {Constants::HITABLE_TAG, "Hitable"},
        {Constants::PICKABLE_TAG, "Pickable"},
        {Constants::Ball_PICKABLE_TAG, "BallPickable"},
        {Constants::DestroyerPower_TAG, "DestroyerPower"},
        {Walls::WALL_TAG, "wall"},
        {Walls::WALL_LAYER, "Wall"},
    };
    for (const auto& [tag, expected] : cases) EXPECT_EQ(tag, expected);

    const std::string fromScene = "ball";
    EXPECT_NE(fromScene, Constants::BALL_TAG);
    EXPECT_NE(Walls::WALL_TAG, Walls::WALL_LAYER);
    EXPECT_NE(std::string("hitable"), Constants::HITABLE_TAG);
}

}  // namespace
