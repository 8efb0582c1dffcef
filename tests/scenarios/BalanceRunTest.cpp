// `tavrix --balance`: the built program plays each autopilot style as its own game and writes the report, whose
// skill figures are what the skill model's reports add up to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These tests start the built program through the shell and judge it by its exit code, its
// terminal output and the files it leaves. Each test has a folder of its own, made before the
// program runs and removed afterwards. Run stores the output for later checks, and ReadCsv turns
// the report into rows, from which the main test recomputes the skill of every level and compares
// it with the reported figure.
class BalanceRunTest : public ::testing::Test {
protected:
    BalanceRunTest() {
        dir = fs::temp_directory_path() / ("tavrix-balance-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The folder has to exist before Run, because the shell opens the log in it before the
        // program starts.
        fs::create_directories(dir);
    }
    ~BalanceRunTest() override { fs::remove_all(dir); }

    // The program's exit code; its terminal output is in `output`.
    int Run(const std::string& arguments) {
        const fs::path log = dir / "terminal.txt";
        // The order of the redirections matters: standard output goes to the log first, and
        // standard error then follows it there.
        const std::string command = std::string(TAVRIX_PROGRAM) + " " + arguments + " > " + log.string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        output.assign(std::istreambuf_iterator<char>(in), {});
        // A program ended by a signal has no exit code. The -1 equals neither of the codes the
        // tests expect, 0 and 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The CSV as rows of named fields; quoted fields keep their commas and spaces.
    std::vector<std::map<std::string, std::string>> ReadCsv(const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        std::vector<std::string> names;
        std::vector<std::map<std::string, std::string>> rows;
        while (std::getline(in, line)) {
            std::vector<std::string> fields(1);
            bool quoted = false;
            for (char c : line) {
                // Quotes switch the mode and are dropped: "reckless,videos",3 gives the two fields
                // reckless,videos and 3.
                if (c == '"') {
                    quoted = !quoted;
                } else if (c == ',' && !quoted) {
                    fields.emplace_back();
                } else {
                    fields.back() += c;
                }
            }
            if (names.empty()) {
                names = fields;
                continue;
            }
            std::map<std::string, std::string> row;
            for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) row[names[i]] = fields[i];
            rows.push_back(row);
        }
        return rows;
    }

    fs::path dir;
    std::string output;
};

TEST_F(BalanceRunTest, EachStylePlaysItsLevelsAndTheSkillFollowsTheReports) {
    const fs::path out = dir / "out";
    ASSERT_EQ(Run("--balance " + out.string() + " --levels 2 --seed 3"), 0) << output;
    EXPECT_TRUE(fs::exists(out / "balance.svg"));
    EXPECT_TRUE(fs::exists(out / "careful" / "save.db")) << "each style plays in its own data folder";
    EXPECT_NE(output.find("reckless,videos"), std::string::npos) << output;

    const auto rows = ReadCsv(out / "balance.csv");
    // Two levels for each of three styles.
    ASSERT_EQ(rows.size(), 6u);
    std::map<std::string, float> skill;  // per style, at the end of the level before
    std::map<std::string, int> cleanStreak;
    for (const auto& row : rows) {
        const std::string& style = row.at("style");
        SCOPED_TRACE(style + " level " + row.at("level"));
        EXPECT_EQ(row.at("completed"), "yes");
        // With the construction defaults every report's amount is the same in every interval.
        float expected = skill[style];
        std::istringstream stars(row.at("stars"));
        int count = 0;
        // Three stars add 1, one star takes 1 away and two change nothing: "3 2 1 3" adds 1 in
        // all.
        for (int s; stars >> s; ++count) expected += s == 3 ? 1.f : s == 1 ? -1.f : 0.f;
        EXPECT_GE(count, 3);
        expected += static_cast<float>(std::stoi(row.at("crashes")));
        const int restarts = std::stoi(row.at("attempts")) - 1;
        // Each further restart costs one more than the last: three attempts are two restarts and
        // cost 1 + 2 = 3.
        for (int k = 1; k <= restarts; ++k) expected -= static_cast<float>(k);
        // Levels without a restart in a row add 1, then 2, and so on; a restart sets the count
        // back to 0.
        cleanStreak[style] = restarts == 0 ? cleanStreak[style] + 1 : 0;
        expected += static_cast<float>(cleanStreak[style]);
        const float idle = std::stof(row.at("idle_seconds"));
        expected += idle > 0.f ? -idle : 1.f;
        EXPECT_NEAR(std::stof(row.at("skill")), expected, 0.02f);
        // The next level starts from the reported figure and not the computed one, so rounding in
        // the report does not add up from level to level.
        skill[style] = std::stof(row.at("skill"));
        EXPECT_GT(std::stoi(row.at("wallet")), 0);
    }
}

TEST_F(BalanceRunTest, AFolderThatCannotBeUsedIsRefused) {
    std::ofstream(dir / "file") << "not a folder";
    EXPECT_EQ(Run("--balance " + (dir / "file").string() + " --levels 1"), 2);
    // Both refusals end with code 2, so the message has to tell them apart.
    EXPECT_NE(output.find("cannot use the folder"), std::string::npos) << output;
    EXPECT_EQ(Run("--balance " + (dir / "out").string()), 2);
    EXPECT_NE(output.find("--balance needs --levels N"), std::string::npos) << output;
}

}  // namespace
