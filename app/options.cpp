/*
 * Turns the command line into a filled set of options or a one-line error, leaving all printing
 * and exiting to the caller. One loop reads the arguments from left to right, splits off an inline
 * value, and passes value text to small strict parsers that write their result only on success.
 * Flags that depend on one another are compared after the loop, so their order on the command line
 * does not matter. The first problem found ends the parse, and the result is marked ok only at the
 * very end.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace plinkstone {
namespace {

// These limits are also spelled out in the error messages of ParseCommandLine, so change both
// together.
constexpr int kMaxRows = 1000;
constexpr int kMaxBalls = 10000;
constexpr int kMaxTurns = 1000000;

// Takes bare digits only: a sign, a space or an empty text fails. The largest 64-bit value has 20
// digits, so longer text is refused even when the extra digits are leading zeros.
bool ParseUnsigned(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, because unsigned overflow would wrap silently. With v at
        // 1844674407370955161, a last digit of 5 just fits, while 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// Both bounds must be zero or more: a negative lo would become a huge unsigned number in the cast
// and refuse every value. The range test comes before the narrowing to int, so that cast cannot
// lose anything.
bool ParseInt(std::string_view text, int lo, int hi, int& out) {
    std::uint64_t v = 0;
    if (!ParseUnsigned(text, v) || v < static_cast<std::uint64_t>(lo) ||
        v > static_cast<std::uint64_t>(hi)) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    // Plain decimal numbers only: strtod would also take "inf", "nan" and hexadecimal.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return false;
    }
    // The character test still lets through shapes such as "1e" or "1-2". There strtod stops
    // early, so end falls short of the text's end and the number is refused.
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old error would otherwise
    // reject a good number. "1e400" fails through this check.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// allowZero separates a run length, which must be above 0, from a delay, where 0 is a valid
// moment.
bool ParseSeconds(const std::string& text, bool allowZero, double& out) {
    double v = 0.0;
    if (!ParseNumber(text, v) || v < 0.0 || (!allowZero && v == 0.0)) return false;
    out = v;
    return true;
}

bool EndsWithPng(std::string_view path) {
    // Five characters are the least that fit: "a.png" passes, ".png" alone does not. This also
    // keeps the substr below in range.
    if (path.size() < 5) return false;  // a name before the extension
    std::string_view ext = path.substr(path.size() - 4);
    return ext[0] == '.' && (ext[1] == 'p' || ext[1] == 'P') && (ext[2] == 'n' || ext[2] == 'N') &&
           (ext[3] == 'g' || ext[3] == 'G');
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    bool afterGiven = false, turnsGiven = false;
    // Returns a copy of the result, so a branch can report and leave in one statement. Options
    // read before the error stay filled in, so callers must look at ok first.
    auto fail = [&r](std::string message) {
        r.ok = false;
        r.error = std::move(message);
        return r;
    };

    // Starts at 1 to skip the program name. When a flag with a value is repeated, the last one
    // wins.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first '=' only, so "--data-dir=a=b" keeps "a=b" as its value. Short
            // flags are not split, which makes "-h=1" an unknown option.
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                // Kept apart from the value itself so that "--seed=" counts as an empty value and
                // does not swallow the next argument.
                inlineValue = true;
            }
        }
        auto takesNoValue = [&]() { return !inlineValue; };
        // The value of a flag that needs one: after '=' or the next argument.
        auto needValue = [&](std::string& into) {
            if (inlineValue) {
                into = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            // Advances the loop's own index so the value is not read again as a flag. A leading
            // '-' is accepted here, which is what lets "--aim -30" work.
            into = argv[++i];
            return true;
        };
        auto missing = [&]() { return fail(arg + " needs a value (see --help)"); };
        // Quotes value, so it is of use only after needValue has filled it.
        auto bad = [&](const char* what) { return fail(arg + ": '" + value + "' is not " + what); };

        if (arg == "--help" || arg == "-h") {
            if (!takesNoValue()) return fail(arg + " takes no value");
            // Parsing goes on after this, so a later bad option still wins over the help text.
            o.help = true;
        } else if (arg == "--headless") {
            if (!takesNoValue()) return fail(arg + " takes no value");
            o.headless = true;
        } else if (arg == "--autoplay") {
            if (!takesNoValue()) return fail(arg + " takes no value");
            o.autoplay = true;
        } else if (arg == "--new-match") {
            if (!takesNoValue()) return fail(arg + " takes no value");
            o.newMatch = true;
        } else if (arg == "--progress") {
            if (!takesNoValue()) return fail(arg + " takes no value");
            o.progress = true;
        } else if (arg == "--seed") {
            if (!needValue(value)) return missing();
            if (!ParseUnsigned(value, o.seed))
                return bad("a whole number from 0 to 18446744073709551615");
            o.seedGiven = true;
        } else if (arg == "--data-dir") {
            if (!needValue(value)) return missing();
            if (value.empty()) return fail("--data-dir: the folder name is empty");
            o.dataDir = value;
        } else if (arg == "--seconds") {
            if (!needValue(value)) return missing();
            if (!ParseSeconds(value, false, o.seconds)) return bad("a number of seconds above 0");
        } else if (arg == "--screenshot") {
            if (!needValue(value)) return missing();
            if (!EndsWithPng(value))
                return fail("--screenshot: '" + value + "' is not a file name ending in .png");
            o.screenshot = value;
        } else if (arg == "--after") {
            if (!needValue(value)) return missing();
            if (!ParseSeconds(value, true, o.after)) return bad("a number of seconds, 0 or more");
            afterGiven = true;
        } else if (arg == "--rows") {
            if (!needValue(value)) return missing();
            if (!ParseInt(value, 0, kMaxRows, o.rows)) return bad("a whole number from 0 to 1000");
        } else if (arg == "--balls") {
            if (!needValue(value)) return missing();
            if (!ParseInt(value, 1, kMaxBalls, o.balls))
                return bad("a whole number from 1 to 10000");
        } else if (arg == "--aim") {
            if (!needValue(value)) return missing();
            // The angle is stored before its range is tested, so a refused one remains in the
            // options beside the error.
            if (!ParseNumber(value, o.aim) || std::fabs(o.aim) > 180.0)
                return bad("an angle in degrees from -180 to 180");
            o.aimGiven = true;
        } else if (arg == "--turns") {
            if (!needValue(value)) return missing();
            if (!ParseInt(value, 1, kMaxTurns, o.turns))
                return bad("a whole number from 1 to 1000000");
            turnsGiven = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option '" + arg + "' (see --help)");
        } else {
            return fail("unexpected argument '" + arg + "' (see --help)");
        }
    }
    // The rules between flags wait until here because either flag of a pair may come first.
    if (afterGiven && o.screenshot.empty()) return fail("--after needs --screenshot FILE.png");
    if (turnsGiven && !o.autoplay) return fail("--turns needs --autoplay");
    if (o.aimGiven && o.screenshot.empty()) return fail("--aim needs --screenshot FILE.png");
    if (o.aimGiven && o.autoplay) return fail("--aim and --autoplay both aim: give one of them");
    if (o.newMatch && !o.autoplay) return fail("--new-match needs --autoplay");
    r.ok = true;
    return r;
}

// The text carries its own final newline, since RunApp prints it with fputs, which adds none.
// Defaults and exit statuses quoted here are plain text and must be kept in step by hand.
std::string UsageText() {
    return "Usage: plinkstone [options]\n"
           "Plays Plinkstone in a window. Options:\n"
           "  --headless           run without a window or sound, at a fixed 1/60 s per frame,\n"
           "                       as fast as possible\n"
           "  --seed N             seed the random generator (runs with a seed repeat exactly)\n"
           "  --data-dir DIR       keep saved progress in DIR (created if missing); without it a\n"
           "                       window uses the system's folder and headless runs keep\n"
           "                       progress in memory only\n"
           "  --seconds S          stop after S seconds of play\n"
           "  --screenshot F.png   draw offscreen (no display needed), save the picture after\n"
           "                       --after seconds (default 1) and exit\n"
           "  --after S            when to take the screenshot\n"
           "  --rows N             fill the board with N turns of rows before play starts\n"
           "  --balls N            every match starts with a stock of N balls (late-game volleys)\n"
           "  --aim DEG            with --screenshot: a finger holds an aim DEG degrees from\n"
           "                       straight up (negative: to the left) when the picture is taken\n"
           "  --autoplay           let a simple bot play; prints one JSON line at the end\n"
           "  --turns N            with --autoplay: stop once the match has played N turns\n"
           "                       (a match kept in --data-dir is played on, not restarted)\n"
           "  --new-match          with --autoplay: start a new match even if one is kept\n"
           "  --progress           print a line on stderr each time a turn start is saved\n"
           "  --help               show this text\n"
           "Exit status: 0 done, 1 could not run (no display, unwritable screenshot), 2 bad "
           "option.\n";
}

}  // namespace plinkstone
