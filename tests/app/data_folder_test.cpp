// What a run does with its data folder: one game per folder, a --data-dir that cannot be
// used, nothing written outside the folder, scratch folders of killed runs removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "engine/prefs/folder_lock.h"

namespace plinkstone {
namespace {

namespace fs = std::filesystem;

int RunGame(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), "plinkstone");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (err != nullptr) ::testing::internal::CaptureStderr();
    const int status = RunApp(static_cast<int>(args.size()), argv.data());
    if (err != nullptr) *err = ::testing::internal::GetCapturedStderr();
    return status;
}

/// Each file's name with a digest of its bytes (short to print when a check fails).
std::map<std::string, std::size_t> FilesIn(const fs::path& dir) {
    std::map<std::string, std::size_t> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::hash<std::string>{}({std::istreambuf_iterator<char>(in), {}});
    }
    return files;
}

/// Sets an environment variable for the test's length.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("plinkstone_data_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(DataFolderTest, ASecondCopySaysSoAndLeavesWithoutTouchingTheFiles) {
    const std::string data = (dir / "data").string();
    // A first run saves something, so there are files to protect.
    ASSERT_EQ(
        RunGame({"--headless", "--autoplay", "--turns", "2", "--seed", "3", "--data-dir", data}),
        0);

    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        execl(PLINKSTONE_BINARY, PLINKSTONE_BINARY, "--headless", "--seconds", "1000000",
              "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until the first copy has its store open (its write-ahead log appears; probing the
    // lock itself would race the copy for it), then freeze it so the files stay still.
    bool open = false;
    for (int i = 0; i < 500 && !open; ++i) {
        open = fs::exists(data + "/prefs.sqlite-wal");
        if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int early = 0;
    ASSERT_TRUE(open) << "the first copy ended early: "
                      << (waitpid(first, &early, WNOHANG) == first ? early : -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the services' file too
    ::kill(first, SIGSTOP);
    const auto before = FilesIn(data);

    std::string err;
    EXPECT_EQ(RunGame({"--headless", "--autoplay", "--turns", "2", "--data-dir", data}, &err), 1);
    EXPECT_NE(err.find("another copy of the game is running"), std::string::npos) << err;
    EXPECT_EQ(FilesIn(data), before);

    // The first copy dies without a word, holding the lock: the next start is not blocked.
    ::kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_EQ(RunGame({"--headless", "--seconds", "0.5", "--data-dir", data}, &err), 0);
    EXPECT_EQ(err.find("another copy"), std::string::npos) << err;
    EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
}

TEST_F(DataFolderTest, ADataDirThatCannotBeUsedIsAClearErrorWithStatusTwo) {
    std::ofstream(dir / "a-file") << "x";
    const std::string cases[] = {
        (dir / std::string(300, 'n')).string(),  // a name part over 255 bytes
        (dir / std::string(300, 'n') / "deeper").string(),
        (dir / "a-file").string(),            // not a folder
        (dir / "a-file" / "below").string(),  // under a file
    };
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.substr(dir.string().size()));
        std::string err;
        EXPECT_EQ(RunGame({"--headless", "--seconds", "0.1", "--data-dir", data}, &err), 2);
        EXPECT_NE(err.find("--data-dir: cannot use"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(DataFolderTest, AHeadlessRunWithoutAScratchFolderWritesNothingAnywhere) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    {
        ScopedEnv tmp("TMPDIR", (dir / "no-such-folder").string());
        EXPECT_EQ(RunGame({"--headless", "--autoplay", "--turns", "3", "--seed", "5"}), 0);
    }
    fs::current_path(cwd);
    EXPECT_TRUE(FilesIn(dir).empty()) << FilesIn(dir).begin()->first;
}

TEST_F(DataFolderTest, ScratchFoldersOfKilledRunsAreRemovedAtTheNextStart) {
    const fs::path tmp = dir / "tmp";
    const auto scratch = [&](const char* name, bool withLock) {
        fs::create_directories(tmp / name);
        std::ofstream(tmp / name / "game_services.db") << "left over";
        if (withLock) std::ofstream(tmp / name / engine::store::FolderLock::kFileName);
    };
    scratch("plinkstone-live01", true);   // a run still going (its lock is held below)
    scratch("plinkstone-other1", false);  // not made by the game: no lock file
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t live = fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        std::unique_ptr<engine::store::FolderLock> lock;
        engine::store::FolderLock::Take((tmp / "plinkstone-live01").string() + "/", lock);
        (void)!write(ready[1], "y", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Any start cleans up: a headless one without a data folder (whose own scratch folder
    // goes at its exit too) and one with a data folder.
    const std::vector<std::vector<std::string>> starts = {
        {"--headless", "--seconds", "0.2"},
        {"--headless", "--seconds", "0.2", "--data-dir", (dir / "data").string()}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.size());
        scratch("plinkstone-dead01", true);  // a killed run's
        {
            ScopedEnv env("TMPDIR", tmp.string());
            EXPECT_EQ(RunGame(start), 0);
        }
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(tmp))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"plinkstone-live01", "plinkstone-other1"}));
    }
    ::kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
}  // namespace plinkstone
