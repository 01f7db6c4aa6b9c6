// The game services' file under damage and faults: checked, set aside and salvaged like the
// preferences, left alone while another process holds it, and never silent about a lost save;
// and the file itself, as SQL that reads and writes it directly (the earlier builds did) sees it.
// The cases that hold on every kind of file run on each; the rest are the SQLite file's own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/prefs/checked_file.h"
#include "engine/prefs/page_format.h"
#include "services/gpgs_ids.h"
#include "services/local_game_services.h"
#include "services/services_schema.h"
#include "tests/services/scene_fixture.h"
#include "tests/support/faulty_vfs.h"
#include "tests/support/root_page.h"
#include "tests/support/store_formats.h"

namespace {

using services::LocalGameServices;
namespace fs = std::filesystem;

LocalGameServices& Gs() {
    return LocalGameServices::Instance();
}

class DamagedServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        atest::FreshProcess(folder.path);
        Gs().clock = [] { return std::string("2026-05-01 09:30"); };
        Gs().fileFormat = &format();
    }
    void TearDown() override {
        faultvfs::Uninstall();
        Gs().Shutdown();
        Gs().clock = nullptr;
        Gs().fileFormat = nullptr;
        engine::platform::Reset();
    }
    /// The kind of file the case runs on: SQLite unless a case runs on every kind.
    virtual const engine::store::FileFormat& format() const {
        static const engine::store::SqliteFormat sqlite;
        return sqlite;
    }
    std::string path() const { return folder.path + LocalGameServices::kFileName; }

    /// A player's file: signed in, two achievements, three scores.
    void WriteServicesFile() {
        Gs().Authenticate(nullptr);
        Gs().ReportProgress(GPGSIds::achievement_amazing_player, 100.0, nullptr);
        Gs().ReportProgress(GPGSIds::achievement_fantastic_player, 100.0, nullptr);
        for (std::int64_t score : {31, 57, 44})
            Gs().ReportScore(score, GPGSIds::leaderboard_best_score, nullptr);
        Gs().Shutdown();
    }
    std::string Bytes() const {
        std::ifstream in(path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void SetBytes(const std::string& bytes) const {
        std::ofstream(path(), std::ios::binary) << bytes;
    }
    int RootPage(const std::string& name) const { return atest::RootPage(path(), name); }
    int SetAside() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder.path)) {
            const std::string name = e.path().filename().string();
            n += name.find(".damaged-") != std::string::npos && !IsCompanion(format(), name);
        }
        return n;
    }
    int UnlockedCount() {
        int n = 0;
        for (const auto& a : Gs().Achievements()) n += a.unlocked ? 1 : 0;
        return n;
    }
    std::vector<std::int64_t> Scores() {
        std::vector<std::int64_t> out;
        for (const auto& e : Gs().TopScores(GPGSIds::leaderboard_best_score))
            out.push_back(e.score);
        return out;
    }

    void FlipByte(std::size_t at, char mask) const {
        std::string bytes = Bytes();
        ASSERT_LT(at, bytes.size());
        bytes[at] = static_cast<char>(bytes[at] ^ mask);
        SetBytes(bytes);
    }
    /// Whether the player signed in before is welcomed back: the player's row was read.
    bool WelcomedBack() {
        Banners banners;
        Gs().SetPresenter(&banners);
        Gs().Authenticate(nullptr);
        Gs().ClearPresenter(&banners);
        return banners.shown == std::vector<std::string>{"Welcome back, Player"};
    }

    atest::TempFolder folder;

  private:
    struct Banners : services::IGameServicesPresenter {
        void ShowAchievements(const std::vector<services::AchievementInfo>&) override {}
        void ShowLeaderboard(const std::string&,
                             const std::vector<services::ScoreEntry>&) override {}
        void ShowBanner(const std::string& text) override { shown.push_back(text); }
        std::vector<std::string> shown;
    };
};

class AnyFormatDamagedServicesTest : public DamagedServicesTest,
                                     public testing::WithParamInterface<FormatCase> {
  protected:
    const engine::store::FileFormat& format() const override { return *GetParam().format; }
    bool On(const char* formatName) const { return GetParam().name == std::string(formatName); }
};

INSTANTIATE_TEST_SUITE_P(Formats, AnyFormatDamagedServicesTest, testing::ValuesIn(AllFormats()),
                         FormatName);

/// Where the `n`th record tagged `tag` ("row1", "tab2") starts in a page file, and where the
/// record after it (or the file) starts.
std::pair<std::size_t, std::size_t> PageRecord(const std::string& bytes, const std::string& tag,
                                               int n) {
    std::size_t at = bytes.find(tag);
    for (int i = 0; i < n && at != std::string::npos; ++i) at = bytes.find(tag, at + 1);
    if (at == std::string::npos) return {bytes.size(), bytes.size()};
    std::size_t next = bytes.size();
    for (const char* t : {"row1", "tab2", "row2"}) next = std::min(next, bytes.find(t, at + 1));
    return {at, next};
}

TEST_P(AnyFormatDamagedServicesTest, DamageIsSetAsideAndEveryRowCarriedOver) {
    struct Case {
        std::string name;
        std::function<void()> damage;
    };
    std::vector<Case> cases = {
        {"last byte cut", [this] { fs::resize_file(path(), fs::file_size(path()) - 1); }},
        {"last 8 bytes cut", [this] { fs::resize_file(path(), fs::file_size(path()) - 8); }},
    };
    if (On("Sqlite")) {
        // The file passes every check, but no score can be added to it again: the counter
        // behind the scores' seq has lost its columns.
        cases.push_back({"a byte flipped in the score counter's columns", [this] {
                             const std::size_t at = Bytes().find("sqlite_sequence(name,seq)");
                             ASSERT_NE(at, std::string::npos);
                             FlipByte(at + 20, '\xff');  // the ','
                         }});
        for (const char* tree :
             {"scores", "scores_by_board", "scores_copy_a", "achievements", "achievements_copy_b",
              "sqlite_autoindex_achievements_1", "player", "player_copy_a"}) {
            cases.push_back({std::string("a byte flipped in ") + tree, [this, tree] {
                                 FlipByte(static_cast<std::size_t>(RootPage(tree)) * 4096 - 3,
                                          0x21);
                             }});
        }
    }
    if (On("Page")) {
        cases.push_back({"a byte flipped in the first line", [this] { FlipByte(3, 0x21); }});
        for (const char* tag : {"tab1", "tab2"}) {
            cases.push_back({std::string("a byte flipped in ") + tag, [this, tag] {
                                 FlipByte(PageRecord(Bytes(), tag, 0).first + 6, 0x21);
                             }});
        }
        // One player, two unlocks, three scores: each row's key and its last value, in
        // either copy. The other copy vouches for the row.
        for (const char* tag : {"row1", "row2"}) {
            for (int n = 0; n < 6; ++n) {
                const std::string row = std::string(tag) + " #" + std::to_string(n);
                cases.push_back({"a byte flipped in the key of " + row, [this, tag, n] {
                                     FlipByte(PageRecord(Bytes(), tag, n).first + 9, 0x21);
                                 }});
                cases.push_back({"a byte flipped in the last value of " + row, [this, tag, n] {
                                     FlipByte(PageRecord(Bytes(), tag, n).second - 5, 0x21);
                                 }});
            }
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.path);
        fs::create_directories(folder.path);
        WriteServicesFile();
        c.damage();

        testing::internal::CaptureStderr();
        const int unlocked = UnlockedCount();
        const auto scores = Scores();
        const bool welcomedBack = WelcomedBack();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("game services: \"" + path() + "\" is damaged"), std::string::npos)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "nothing named as lost:\n" << err;
        EXPECT_EQ(SetAside(), 1);
        EXPECT_EQ(unlocked, 2);
        EXPECT_EQ(scores, (std::vector<std::int64_t>{57, 44, 31}));
        EXPECT_TRUE(welcomedBack);

        // The fresh file is healthy and keeps what is added to it.
        Gs().ReportScore(99, GPGSIds::leaderboard_best_score, nullptr);
        Gs().Shutdown();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Scores(), (std::vector<std::int64_t>{99, 57, 44, 31}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        Gs().Shutdown();
    }
}

// The page's own file, byte by byte, through the services.
class PageServicesFileTest : public DamagedServicesTest {
  protected:
    const engine::store::FileFormat& format() const override {
        static const engine::store::PageFormat page;
        return page;
    }
};

// Every byte of a player's file flipped and the file cut at every length: it is set aside each
// time; a flip costs no row, as the row's other copy vouches for it; a cut never brings a row
// back wrong, and costs none while it reaches only into the second copies.
TEST_F(PageServicesFileTest, EveryFlippedByteAndEveryCutIsSetAsideAndNoRowComesBackWrong) {
    WriteServicesFile();
    const std::string saved = Bytes();
    const std::size_t secondCopies = saved.find("tab2");
    ASSERT_NE(secondCopies, std::string::npos);
    const std::vector<std::int64_t> allScores = {57, 44, 31};
    const auto check = [&](const std::string& name, const std::string& damaged, bool whole) {
        SCOPED_TRACE(name);
        fs::remove_all(folder.path);
        fs::create_directories(folder.path);
        SetBytes(damaged);
        testing::internal::CaptureStderr();
        const int unlocked = UnlockedCount();
        std::vector<std::int64_t> scores;
        bool wrong = false;
        for (const auto& e : Gs().TopScores(GPGSIds::leaderboard_best_score)) {
            scores.push_back(e.score);
            wrong = wrong || e.date != "2026-05-01 09:30" || e.playerName != "Player" ||
                    std::find(allScores.begin(), allScores.end(), e.score) == allScores.end();
        }
        const bool welcomedBack = WelcomedBack();
        const std::string err = testing::internal::GetCapturedStderr();
        Gs().Shutdown();
        EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
        EXPECT_EQ(SetAside(), 1);
        EXPECT_FALSE(wrong);
        EXPECT_LE(unlocked, 2);
        if (whole) {
            EXPECT_EQ(unlocked, 2);
            EXPECT_EQ(scores, allScores);
            EXPECT_TRUE(welcomedBack);
        }
    };
    for (std::size_t at = 0; at < saved.size(); ++at) {
        std::string flipped = saved;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5a);
        check("byte " + std::to_string(at) + " flipped", flipped, true);
    }
    for (std::size_t length = 1; length < saved.size(); ++length)
        check("cut to " + std::to_string(length), saved.substr(0, length), length > secondCopies);
}

TEST_P(AnyFormatDamagedServicesTest, ARowOfTheWrongKindIsLeftOutAndNamed) {
    WriteServicesFile();
    if (On("Sqlite")) {
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE scores SET score = 'lots' WHERE score = 44", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    } else {
        // Both copies of the row hold text where the score goes, each with good checksums.
        namespace checked = engine::store::checked;
        checked::Decoded file = checked::Decode(Bytes(), services::ServicesSchema());
        ASSERT_TRUE(file.sound) << file.problem;
        for (engine::store::Row& row : file.rows[services::kScoreTable]) {
            if (row[2].integer == 44) row[2] = engine::store::TextValue("lots");
        }
        SetBytes(checked::Encode(services::ServicesSchema(), file.rows));
    }
    testing::internal::CaptureStderr();
    const auto scores = Scores();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scores, (std::vector<std::int64_t>{57, 31}));
    EXPECT_EQ(UnlockedCount(), 2);
    EXPECT_NE(err.find("3 in scores could not be read back"), std::string::npos) << err;
    EXPECT_EQ(SetAside(), 1);
}

// While another process holds the file, the run reads what it last committed and keeps its
// own changes in memory, saying so; the file is not moved or changed.
TEST_F(DamagedServicesTest, AFileHeldByAnotherProcessIsLeftAlone) {
    WriteServicesFile();
    const std::string before = Bytes();
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        const int rc =
            sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM scores",
                         nullptr, nullptr, nullptr);
        char c = rc == SQLITE_OK ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    testing::internal::CaptureStderr();
    const auto scores = Scores();
    Gs().ReportScore(70, GPGSIds::leaderboard_best_score, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scores, (std::vector<std::int64_t>{57, 44, 31}));
    EXPECT_NE(err.find("memory only"), std::string::npos) << err;
    EXPECT_EQ(Scores().front(), 70);
    (void)!write(release[1], &c, 1);
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
    Gs().Shutdown();
    EXPECT_EQ(SetAside(), 0);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(DamagedServicesTest, ASaveThatFailsSaysSoOnce) {
    WriteServicesFile();
    faultvfs::Install();
    EXPECT_EQ(Scores().size(), 3u);         // opened through the faulty layer
    faultvfs::plan().failWrites = 1000000;  // the disk is full from here on
    testing::internal::CaptureStderr();
    bool first = true, second = true;
    Gs().ReportScore(80, GPGSIds::leaderboard_best_score, [&](bool ok) { first = ok; });
    Gs().ReportScore(81, GPGSIds::leaderboard_best_score, [&](bool ok) { second = ok; });
    const std::string err = testing::internal::GetCapturedStderr();
    faultvfs::Uninstall();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_NE(err.find("game services: could not save"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A save the file refuses counts for this run all the same (the player sees the score and the
// unlock) and is named once; the file keeps what it had, and takes the next save once it can:
// the next start has the earlier rows and that save.
TEST_P(AnyFormatDamagedServicesTest, ASaveTheFileRefusesLastsForTheRunOnlyAndSaysSoOnce) {
    WriteServicesFile();
    EXPECT_EQ(Scores().size(), 3u);  // the file is open
    const std::function<void()> unblock = GetParam().blockCommits(path());
    testing::internal::CaptureStderr();
    bool scoreSaved = true, unlockSaved = true;
    Gs().ReportScore(80, GPGSIds::leaderboard_best_score, [&](bool ok) { scoreSaved = ok; });
    Gs().ReportProgress(GPGSIds::achievement_champ_player, 100.0,
                        [&](bool ok) { unlockSaved = ok; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(scoreSaved);
    EXPECT_FALSE(unlockSaved);
    EXPECT_NE(err.find("game services: could not save"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(Scores(), (std::vector<std::int64_t>{80, 57, 44, 31}));
    EXPECT_EQ(UnlockedCount(), 3);

    unblock();
    bool later = false;
    Gs().ReportScore(60, GPGSIds::leaderboard_best_score, [&](bool ok) { later = ok; });
    EXPECT_TRUE(later);
    Gs().Shutdown();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Scores(), (std::vector<std::int64_t>{60, 57, 44, 31}));
    EXPECT_EQ(UnlockedCount(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SetAside(), 0);
}

// The change whose save failed still counts for this run (the player sees the score and the
// unlock), and the file keeps what it had: the next start has exactly that.
TEST_F(DamagedServicesTest, AChangeWhoseSaveFailedLastsForTheRunOnly) {
    WriteServicesFile();
    faultvfs::Install();
    EXPECT_EQ(Scores().size(), 3u);  // opened through the faulty layer
    faultvfs::plan().failWrites = 1000000;
    testing::internal::CaptureStderr();
    bool scoreSaved = true, unlockSaved = true;
    Gs().ReportScore(80, GPGSIds::leaderboard_best_score, [&](bool ok) { scoreSaved = ok; });
    Gs().ReportProgress(GPGSIds::achievement_champ_player, 100.0,
                        [&](bool ok) { unlockSaved = ok; });
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(scoreSaved);
    EXPECT_FALSE(unlockSaved);
    EXPECT_EQ(Scores(), (std::vector<std::int64_t>{80, 57, 44, 31}));
    EXPECT_EQ(UnlockedCount(), 3);

    faultvfs::plan().failWrites = 0;  // the disk has room again: later changes are saved
    bool later = false;
    Gs().ReportScore(60, GPGSIds::leaderboard_best_score, [&](bool ok) { later = ok; });
    EXPECT_TRUE(later);
    faultvfs::Uninstall();
    Gs().Shutdown();
    EXPECT_EQ(Scores(), (std::vector<std::int64_t>{60, 57, 44, 31}));
    EXPECT_EQ(UnlockedCount(), 2);
}

// The statements earlier builds ran on this file: their rows read back here, and what is
// written here reads back through them, scores in the same order either way.
TEST_F(DamagedServicesTest, TheFileReadsAndWritesAlikeThroughPlainSql) {
    WriteServicesFile();
    const auto exec = [this](const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    const auto boardBySql = [this] {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT score, achieved_at FROM scores WHERE leaderboard = ?1"
                           " ORDER BY score DESC, seq ASC",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, GPGSIds::leaderboard_best_score, -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.push_back(std::to_string(sqlite3_column_int64(stmt, 0)) + " " +
                          reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    };
    const auto boardHere = [] {
        std::vector<std::string> out;
        for (const auto& e : Gs().TopScores(GPGSIds::leaderboard_best_score))
            out.push_back(std::to_string(e.score) + " " + e.date);
        return out;
    };
    const std::string board = GPGSIds::leaderboard_best_score;
    exec("INSERT INTO scores (leaderboard, score, player, achieved_at) VALUES ('" + board +
         "', 57, 'Player', 'by sql')");
    exec("INSERT OR IGNORE INTO achievements (id, unlocked_at) VALUES ('" +
         std::string(GPGSIds::achievement_champ_player) + "', 'by sql')");

    Gs().clock = [] { return std::string("here"); };
    EXPECT_EQ(UnlockedCount(), 3);
    Gs().ReportScore(57, GPGSIds::leaderboard_best_score, nullptr);
    Gs().Shutdown();
    exec("INSERT INTO scores (leaderboard, score, player, achieved_at) VALUES ('" + board +
         "', 57, 'Player', 'by sql again')");

    const std::vector<std::string> expected = {
        "57 2026-05-01 09:30", "57 by sql",           "57 here",
        "57 by sql again",     "44 2026-05-01 09:30", "31 2026-05-01 09:30"};
    EXPECT_EQ(boardBySql(), expected);
    testing::internal::CaptureStderr();
    EXPECT_EQ(boardHere(), expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing to set aside or salvage";
}

}  // namespace
