#pragma once
// The game binary's command line. Parsing is pure (no output, no exit) so it can be tested
// with a table of command lines; RunApp prints the error or the help.
#include <cstdint>
#include <string>

namespace plinkstone {

struct Options {
    bool headless = false;
    bool seedGiven = false;
    std::uint64_t seed = 0;
    std::string dataDir;     // empty: the platform's folder (window) or memory only (headless)
    double seconds = 0.0;    // 0: no limit
    std::string screenshot;  // empty: none
    double after = 1.0;      // seconds of play before the screenshot
    int rows = 0;            // turns of preview rows filled before play
    int balls = 0;           // the stock each match starts with, 0: the usual single ball
    bool aimGiven = false;
    double aim = 0.0;  // with a screenshot: degrees from straight up of a held aim (< 0: left)
    bool autoplay = false;
    int turns = 0;          // autoplay turn limit, 0: until the match is over
    bool newMatch = false;  // autoplay: start afresh even when a match is kept
    bool progress = false;  // a line on stderr whenever a turn start is saved
    bool help = false;

    /// No window and no audio device: headless runs and screenshots.
    bool offscreen() const { return headless || !screenshot.empty(); }
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // one line, without the program name, when !ok
};

/// argv[0] is the program name and is skipped. Flags take their value as the next argument
/// or after '=' (--seed=7).
ParseResult ParseCommandLine(int argc, const char* const* argv);

/// The --help text.
std::string UsageText();

}  // namespace plinkstone
