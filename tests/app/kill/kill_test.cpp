// Kills the real game with SIGKILL at random moments of headless autoplay, many times over one
// data folder, and checks what a player would find at the next start:
//   - the store opens, and nothing of it was set aside as damaged;
//   - the kept match is whole and is the one of the last turn start the run announced, or the
//     turn start after it (committed, killed before it could say so), never a mix: with its
//     collected coins put back it equals, value for value, that turn start of an uninterrupted
//     match of the same seed;
//   - the coins never fall below the last flushed balance and the best score never falls.
// Every run plays the same seed, so every match is the same match, interrupted differently.
//
//   kill_test BINARY KILLS [SEED]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "match/kept_match.h"
#include "vocabulary/utils.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Ferrowind::Glimra::KeptMatch;
using Ferrowind::Glimra::KeptObject;

struct Announced {
    int turn = -1;  // -1: nothing announced yet
    int check = 0;
    int coins = 0;
    int best = 1;
};

int Field(const std::string& line, const char* key) {
    const std::string k = std::string("\"") + key + "\":";
    const auto at = line.find(k);
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + k.size());
}

/// Starts the game; its stderr comes back through `errFd`.
pid_t Start(const std::string& binary, const std::vector<std::string>& args, int& errFd) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    std::string program = binary;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    errFd = fds[0];
    return pid;
}

/// Reads the game's progress lines until `deadline`, until it closes its end, or (with
/// `untilALine`) until a first line has come.
void ReadLines(int fd, std::string& pending, std::vector<std::string>& lines,
               std::chrono::steady_clock::time_point deadline, bool untilALine = false) {
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        pending.append(buf, static_cast<std::size_t>(n));
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        if (untilALine && !lines.empty()) return;
    }
}

void Apply(const std::vector<std::string>& lines, Announced& a) {
    for (const std::string& line : lines) {
        if (line.rfind("{\"kept_turn\"", 0) != 0) continue;
        a.turn = Field(line, "kept_turn");
        a.check = Field(line, "check");
        a.coins = Field(line, "coins");
        a.best = Field(line, "best");
    }
}

struct Reference {
    std::map<int, int> checks;  // the checksum of its kept match at every turn start
    int startMs = 0;            // until the game said its first line
    int matchMs = 0;            // the whole match after that
};

/// The uninterrupted match of `seed`, and how long the binary takes to start and to play it.
Reference PlayUninterrupted(const std::string& binary, const fs::path& dir,
                            const std::string& seed) {
    fs::remove_all(dir);
    int fd = -1;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = Start(
        binary,
        {"--headless", "--autoplay", "--progress", "--seed", seed, "--data-dir", dir.string()}, fd);
    std::vector<std::string> lines;
    std::string pending;
    Reference ref;
    ReadLines(fd, pending, lines, started + std::chrono::minutes(1), true);
    const auto firstLine = std::chrono::steady_clock::now();
    ReadLines(fd, pending, lines, std::chrono::steady_clock::now() + std::chrono::minutes(5));
    const auto ended = std::chrono::steady_clock::now();
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    for (const std::string& line : lines) {
        if (line.rfind("{\"kept_turn\"", 0) == 0 && Field(line, "kept_turn") > 0)
            ref.checks.emplace(Field(line, "kept_turn"), Field(line, "check"));
    }
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    ref.startMs = static_cast<int>(duration_cast<milliseconds>(firstLine - started).count());
    ref.matchMs = static_cast<int>(duration_cast<milliseconds>(ended - firstLine).count());
    return ref;
}

bool AnyDamagedCopy(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find("damaged") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kill_test BINARY KILLS [SEED]\n");
        return 2;
    }
    const std::string binary = argv[1];
    const int kills = std::atoi(argv[2]);
    const std::string seed = argc > 3 ? argv[3] : "5";
    const fs::path root =
        fs::temp_directory_path() / ("plinkstone_kill_" + std::to_string(getpid()));
    const fs::path dir = root / "data";

    const Reference played = PlayUninterrupted(binary, root / "reference", seed);
    const std::map<int, int>& reference = played.checks;
    if (reference.size() < 3) {
        std::fprintf(stderr, "kill_test: the uninterrupted match kept only %zu turn starts\n",
                     reference.size());
        return 1;
    }

    // Kills from half-way through the start (the store being opened) to the end of a
    // third of a match (a run plays on from the kept turn, so later turns are reached too): a
    // sanitizer build starts and plays many times slower than a release one.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> waitMs(played.startMs / 2,
                                              played.startMs + std::max(played.matchMs / 3, 20));
    const Ferrowind::Glimra::KeptMatchLimits limits{7, 64, 64};
    Announced last;
    int lastCoins = 0, lastBest = 1, failures = 0, resumedAt = 0, noMatch = 0, unannounced = 0,
        coinsTaken = 0;
    int highestTurn = 0;
    fs::remove_all(dir);
    const auto started = std::chrono::steady_clock::now();
    for (int k = 0; k < kills; ++k) {
        int fd = -1;
        const pid_t pid = Start(
            binary,
            {"--headless", "--autoplay", "--progress", "--seed", seed, "--data-dir", dir.string()},
            fd);
        if (pid <= 0) {
            std::fprintf(stderr, "kill_test: cannot start %s\n", binary.c_str());
            return 1;
        }
        std::vector<std::string> lines;
        std::string pending;
        ReadLines(fd, pending, lines,
                  std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // What it wrote before it died was committed before it was written.
        ReadLines(fd, pending, lines,
                  std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        close(fd);
        Apply(lines, last);

        auto fail = [&](const std::string& what) {
            ++failures;
            std::fprintf(stderr, "kill %d: %s\n", k, what.c_str());
        };
        auto store = engine::PreferenceStore::Open((dir / "prefs.sqlite").string());
        if (!store->IsPersistent()) fail("the store does not open");
        if (AnyDamagedCopy(dir)) fail("the store was set aside as damaged");

        engine::SetPrefs(store.get());
        const int storedCoins = Ferrowind::Glimra::Utils::GetCoins();
        const int storedBest = Ferrowind::Glimra::Utils::GetBestScore();
        engine::SetPrefs(nullptr);
        const int flushedCoins = std::max(lastCoins, last.coins);
        if (storedCoins < flushedCoins)
            fail("coins fell to " + std::to_string(storedCoins) + " from " +
                 std::to_string(flushedCoins));
        if (storedBest < std::max(lastBest, last.best))
            fail("best score fell to " + std::to_string(storedBest));
        lastCoins = storedCoins;
        lastBest = storedBest;

        const auto loaded = Ferrowind::Glimra::kept_match_store::Load(*store, limits);
        if (!loaded.problem.empty()) {
            fail("the kept match is unusable: " + loaded.problem);
        } else if (!loaded.match) {
            ++noMatch;  // between a lost match and the next one's first turn start
        } else {
            KeptMatch m = *loaded.match;
            for (KeptObject& o : m.objects) {
                if (o.kind == KeptObject::Kind::Taken) {
                    o.kind = KeptObject::Kind::CoinPickUp;
                    ++coinsTaken;
                }
            }
            const auto ref = reference.find(m.turn);
            if (ref == reference.end() || ref->second != Ferrowind::Glimra::KeptMatchChecksum(m))
                fail("the kept match of turn " + std::to_string(m.turn) +
                     " is not the uninterrupted match's");
            // The announced turn start, or the next one when the kill fell between its commit and
            // its line (a new match's first, or the same turn again after a paid continue).
            const bool announced = m.turn == last.turn;
            const bool next = m.turn == last.turn + 1 || (m.turn == 1 && last.turn <= 0);
            if (!announced && !next)
                fail("kept turn " + std::to_string(m.turn) + " after turn " +
                     std::to_string(last.turn) + " was announced");
            if (!announced) ++unannounced;
            highestTurn = std::max(highestTurn, m.turn);
            ++resumedAt;
        }
    }
    // Kills that never meet a match in play would pass without having tried anything.
    if (resumedAt < kills / 4 || highestTurn < 3) {
        ++failures;
        std::fprintf(stderr, "kill_test: only %d kills found a kept match (highest turn %d)\n",
                     resumedAt, highestTurn);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "kill_test: %d kills in %.1f s, %d failures; kept match found %d times (%d the turn after "
        "the "
        "announced one, %d coins already paid in it), none %d times; highest turn %d of %zu; final "
        "coins "
        "%d, best %d (the binary starts in %d ms and plays the match in %d ms)\n",
        kills, seconds, failures, resumedAt, unannounced, coinsTaken, noMatch, highestTurn,
        reference.size(), lastCoins, lastBest, played.startMs, played.matchMs);
    fs::remove_all(root);
    return failures == 0 ? 0 : 1;
}
