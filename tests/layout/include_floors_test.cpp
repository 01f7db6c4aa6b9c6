// Every #include of the game's sources stays inside what the README's layout table allows for
// its folder. The table is read from the README itself, so the rule is written once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Table = std::map<std::string, std::set<std::string>>;  // folder -> folders it may include

const fs::path kRoot = PLINKSTONE_SOURCE_DIR;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Rows of the layout section's table: | `board/` | `engine` `vocabulary` |
Table ParseTable(const std::string& readme) {
    Table table;
    const std::size_t section = readme.find("## Layout of the code");
    if (section == std::string::npos) return table;
    std::istringstream lines(readme.substr(section));
    const std::regex row(R"(^\| `([a-z_]+)/` \|(.*)\|\s*$)");
    const std::regex word("`([a-z_]+)`");
    std::string line;
    std::getline(lines, line);  // the heading itself
    while (std::getline(lines, line) && line.rfind("## ", 0) != 0) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        std::set<std::string>& allowed = table[m[1]];
        allowed.insert(m[1]);
        const std::string cell = m[2];
        for (std::sregex_iterator it(cell.begin(), cell.end(), word), end; it != end; ++it)
            allowed.insert((*it)[1]);
    }
    return table;
}

struct Include {
    std::string file;  // relative to the root
    int line;
    std::string path;  // as written between the quotes
};

std::vector<Include> QuotedIncludes(const fs::path& root, const fs::path& file) {
    std::vector<Include> out;
    std::ifstream in(file);
    const std::regex inc(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, inc))
            out.push_back({fs::relative(file, root).string(), n, m[1]});
    }
    return out;
}

// What the rule forbids in `table` for the sources under `root`: one line per include.
std::vector<std::string> Violations(const Table& table, const fs::path& root) {
    std::vector<std::string> bad;
    for (const auto& [folder, allowed] : table) {
        if (!fs::is_directory(root / folder)) {
            bad.push_back("the table names " + folder + "/, which does not exist");
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            for (const Include& inc : QuotedIncludes(root, entry.path())) {
                const std::size_t slash = inc.path.find('/');
                const std::string top = slash == std::string::npos ? "" : inc.path.substr(0, slash);
                // Only paths into the tree's own top folders are the rule's business.
                if (top.empty() || !fs::is_directory(root / top)) continue;
                if (allowed.count(top) == 0)
                    bad.push_back(inc.file + ":" + std::to_string(inc.line) + " includes \"" +
                                  inc.path + "\"");
            }
        }
    }
    return bad;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "  " + l + "\n";
    return s;
}

TEST(IncludeFloors, EverySourceIncludesOnlyWhatTheReadmeAllows) {
    const Table table = ParseTable(ReadFile(kRoot / "README.md"));
    ASSERT_FALSE(table.empty()) << "no folder table in the README's layout section";
    const std::vector<std::string> bad = Violations(table, kRoot);
    EXPECT_TRUE(bad.empty()) << "includes outside the README's layout table:\n" << Join(bad);
}

TEST(IncludeFloors, EverySourceFolderHasARowInTheTable) {
    const Table table = ParseTable(ReadFile(kRoot / "README.md"));
    const std::set<std::string> exempt = {"tests", "bench", "build", "cmake", "scripts", "web"};
    for (const auto& entry : fs::directory_iterator(kRoot)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name[0] == '.' || exempt.count(name)) continue;
        bool hasSources = false;
        for (const auto& f : fs::recursive_directory_iterator(entry.path()))
            hasSources =
                hasSources || f.path().extension() == ".cpp" || f.path().extension() == ".h";
        if (hasSources) {
            EXPECT_EQ(table.count(name), 1u) << name << "/ has sources but no row";
        }
    }
}

// The check itself, on a small tree: an include up a floor is caught, one down is not.
TEST(IncludeFloors, ARuleBreakInASmallTreeIsCaught) {
    const fs::path root =
        fs::temp_directory_path() / ("plinkstone_include_floors_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "engine");
    fs::create_directories(root / "board");
    std::ofstream(root / "engine" / "world.h") << "#pragma once\n#include \"board/cell.h\"\n";
    std::ofstream(root / "board" / "cell.h")
        << "#pragma once\n#include <vector>\n#include \"engine/world.h\"\n#include \"gen.h\"\n";
    const Table table = ParseTable(
        "## Layout of the code\n| folder | may include |\n| --- | --- |\n| `engine/` | |\n"
        "| `board/` | `engine` |\n## Next\n| `engine/` | `board` |\n");
    EXPECT_EQ(Violations(table, root),
              std::vector<std::string>{"engine/world.h:2 includes \"board/cell.h\""});
    fs::remove_all(root);
}

}  // namespace
