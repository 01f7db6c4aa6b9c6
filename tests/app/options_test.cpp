// The command line, as a table of what players and scripts type.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plinkstone {
namespace {

// Puts the program name in front, as a real command line has it. The strings and the pointer array
// die on return, so the result must not keep pointers into them.
ParseResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "plinkstone");
    // The pointers are taken only after the insert above, which moves the strings and would leave
    // earlier pointers dangling.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    // Unlike a real argv this array has no closing null pointer, so the parser must stop at the
    // count.
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, NoArgumentsOpensTheWindowWithDefaults) {
    const ParseResult r = Parse({});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.offscreen());
    EXPECT_FALSE(r.options.seedGiven);
    // Zero can only mean that no limit was given, because the table of bad cases rejects an
    // explicit "--seconds 0".
    EXPECT_EQ(r.options.seconds, 0.0);
    // The delay has a default even without a screenshot, although giving --after by itself is an
    // error.
    EXPECT_EQ(r.options.after, 1.0);
    EXPECT_TRUE(r.options.dataDir.empty());
}

struct GoodCase {
    std::vector<std::string> args;
    // A plain function pointer: the lambdas in the table may not capture anything and see only the
    // parsed options.
    void (*check)(const Options&);
};

TEST(CommandLine, AcceptsEveryFlagInBothSpellings) {
    // The values probe the edges: 18446744073709551615 is the largest 64-bit seed, and "--seed 0"
    // must still set seedGiven, since the number alone could not tell it from no seed. Fractions
    // such as 2.5 and -87.5 are exact in binary, so comparing them with EXPECT_EQ is sound.
    const GoodCase cases[] = {
        {{"--headless"}, [](const Options& o) { EXPECT_TRUE(o.headless && o.offscreen()); }},
        {{"--seed", "42"}, [](const Options& o) { EXPECT_TRUE(o.seedGiven && o.seed == 42u); }},
        {{"--seed=0"}, [](const Options& o) { EXPECT_TRUE(o.seedGiven && o.seed == 0u); }},
        {{"--seed", "18446744073709551615"},
         [](const Options& o) { EXPECT_EQ(o.seed, 18446744073709551615ull); }},
        {{"--data-dir", "/tmp/p s"}, [](const Options& o) { EXPECT_EQ(o.dataDir, "/tmp/p s"); }},
        {{"--data-dir=rel/dir"}, [](const Options& o) { EXPECT_EQ(o.dataDir, "rel/dir"); }},
        {{"--seconds", "2.5"}, [](const Options& o) { EXPECT_EQ(o.seconds, 2.5); }},
        {{"--seconds=1e1"}, [](const Options& o) { EXPECT_EQ(o.seconds, 10.0); }},
        {{"--screenshot", "out.png"},
         [](const Options& o) {
             // A screenshot alone makes the run offscreen without setting headless, so offscreen()
             // covers more than that one flag.
             EXPECT_TRUE(o.screenshot == "out.png" && o.offscreen() && !o.headless);
         }},
        {{"--screenshot", "a/B.PNG", "--after", "0"},
         [](const Options& o) { EXPECT_EQ(o.after, 0.0); }},
        {{"--after=3", "--screenshot=x.png"}, [](const Options& o) { EXPECT_EQ(o.after, 3.0); }},
        {{"--rows", "0"}, [](const Options& o) { EXPECT_EQ(o.rows, 0); }},
        {{"--rows", "12"}, [](const Options& o) { EXPECT_EQ(o.rows, 12); }},
        {{"--balls", "500"}, [](const Options& o) { EXPECT_EQ(o.balls, 500); }},
        {{"--balls=1"}, [](const Options& o) { EXPECT_EQ(o.balls, 1); }},
        {{"--screenshot", "a.png", "--aim", "-87.5"},
         [](const Options& o) { EXPECT_TRUE(o.aimGiven && o.aim == -87.5); }},
        {{"--aim=180", "--screenshot=a.png"}, [](const Options& o) { EXPECT_EQ(o.aim, 180.0); }},
        {{"--autoplay"},
         [](const Options& o) { EXPECT_TRUE(o.autoplay && o.turns == 0 && o.balls == 0); }},
        {{"--autoplay", "--turns", "30"}, [](const Options& o) { EXPECT_EQ(o.turns, 30); }},
        {{"--autoplay", "--new-match"},
         [](const Options& o) { EXPECT_TRUE(o.autoplay && o.newMatch); }},
        {{"--headless", "--progress"},
         [](const Options& o) { EXPECT_TRUE(o.progress && !o.newMatch); }},
        {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{"--seed", "1", "--seed", "2"},
         [](const Options& o) { EXPECT_EQ(o.seed, 2u); }},  // the last one counts
        {{"--headless", "--autoplay", "--turns=5", "--seed=9", "--data-dir", "d", "--seconds",
          "60"},
         [](const Options& o) {
             // Both spellings mixed on one line: a value after a space or an equals sign must not
             // swallow the flag that follows.
             EXPECT_TRUE(o.headless && o.autoplay && o.turns == 5 && o.seconds == 60.0);
         }},
    };
    for (const auto& c : cases) {
        const ParseResult r = Parse(c.args);
        // ASSERT ends the whole test at the first rejected row, so check never looks at options
        // from a failed parse. Each row needs at least one argument, because front() names it
        // here.
        ASSERT_TRUE(r.ok) << c.args.front() << ": " << r.error;
        // Failures inside a lambda are reported at the lambda's own line; the trace adds the flag
        // of the row being run.
        SCOPED_TRACE(c.args.front());
        c.check(r.options);
    }
}

struct BadCase {
    std::vector<std::string> args;
    // Matched as a substring, so a row can pin just the part that matters, such as the quoted
    // value, and leave the rest of the wording free.
    const char* messagePart;  // the message names what is wrong
};

TEST(CommandLine, RejectsBadFlagsAndValuesWithAClearMessage) {
    // Many rows sit just outside a limit: 1001 rows, 0 and 10001 balls, 181 degrees. The seed
    // 18446744073709551616 must be refused rather than wrap to 0. The texts "nan" and "inf" are
    // readable to the standard number functions and "1e999" overflows a double, so the parser has
    // to turn them down itself. Other rows hold flags that depend on another flag or exclude each
    // other.
    const BadCase cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "abc"}, "'abc' is not a whole number"},
        {{"--seed", "-1"}, "'-1' is not a whole number"},
        {{"--seed", "+1"}, "'+1'"},
        {{"--seed", "1.5"}, "'1.5'"},
        {{"--seed", "18446744073709551616"}, "not a whole number"},  // one past the largest
        {{"--seed="}, "'' is not"},
        {{"--seconds", "0"}, "above 0"},
        {{"--seconds", "-2"}, "above 0"},
        {{"--seconds", "nan"}, "'nan'"},
        {{"--seconds", "inf"}, "'inf'"},
        {{"--seconds", "1e999"}, "'1e999'"},
        {{"--seconds", "2s"}, "'2s'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir="}, "folder name is empty"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", "out.jpg"}, "ending in .png"},
        {{"--screenshot", ".png"}, "ending in .png"},
        {{"--after", "1"}, "--after needs --screenshot"},
        {{"--screenshot", "a.png", "--after", "-1"}, "0 or more"},
        {{"--rows", "-1"}, "from 0 to 1000"},
        {{"--rows", "1001"}, "from 0 to 1000"},
        {{"--balls", "0"}, "from 1 to 10000"},
        {{"--balls", "10001"}, "from 1 to 10000"},
        {{"--balls"}, "--balls needs a value"},
        {{"--turns", "3"}, "--turns needs --autoplay"},
        {{"--autoplay", "--turns", "0"}, "from 1 to"},
        {{"--aim", "30"}, "--aim needs --screenshot"},
        {{"--screenshot", "a.png", "--aim", "181"}, "from -180 to 180"},
        {{"--screenshot", "a.png", "--aim", "left"}, "'left' is not an angle"},
        {{"--screenshot", "a.png", "--aim", "10", "--autoplay"}, "give one of them"},
        {{"--headless=yes"}, "takes no value"},
        {{"--autoplay=1"}, "takes no value"},
        {{"--new-match"}, "--new-match needs --autoplay"},
        {{"--autoplay", "--new-match=yes"}, "takes no value"},
        {{"--progress=1"}, "takes no value"},
    };
    // Only EXPECT checks here, so one failing row does not hide the rows after it.
    for (const auto& c : cases) {
        const ParseResult r = Parse(c.args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_FALSE(r.ok) << line;
        EXPECT_NE(r.error.find(c.messagePart), std::string::npos) << line << "-> " << r.error;
        // The message must fit on one line, so that a caller can print it as a single line of
        // error output.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << line;
    }
}

TEST(CommandLine, HelpNamesEveryFlag) {
    const std::string help = UsageText();
    // This list is kept by hand: a new option is checked against the help text only once it is
    // added here.
    for (const char* flag :
         {"--headless", "--seed", "--data-dir", "--seconds", "--screenshot", "--after", "--rows",
          "--balls", "--aim", "--autoplay", "--turns", "--new-match", "--progress", "--help"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
}  // namespace plinkstone
