// The balance report's files: level records as the games write them, the CSV table and the SVG chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "app/BalanceReport.h"
#include "app/LevelRecord.h"

using namespace Tavrix::App;

namespace {

// Fields without a parameter get fixed values, which lets the tests spell out whole output rows.
// Crashes and revives keep their defaults, expected as 0 in the CSV. The fractions 1.25, 45.5 and
// 0.5 are exact in binary, so printing them involves no rounding surprises.
LevelRecord Record(int level, std::vector<int> stars, int wallet, float skill) {
    LevelRecord r;
    r.level = level;
    r.completed = true;
    r.attempts = 1;
    r.stars = std::move(stars);
    r.wallet = wallet;
    r.coinsEarned = 600;
    r.skill = skill;
    r.skillInterval = 3;
    r.idleSeconds = 1.25f;
    r.simulatedSeconds = 45.5;
    r.wallSeconds = 0.5;
    return r;
}

// The styles differ in ways the tests rely on: careful has two levels and reckless one, the second
// name contains a comma that CSV must quote, and its skill of -30 stretches the chart's axis.
std::vector<StyleResult> TwoStyles() {
    return {{"careful", {Record(1, {3, 3, 2}, 600, 4.f), Record(2, {3, 3, 3}, 1300, 9.5f)}},
            {"reckless,videos", {Record(1, {1, 3, 3}, 650, -30.f)}}};
}

}  // namespace

TEST(LevelRecordTest, ALineReadsBackAsTheRecordAndAnythingElseIsRefused) {
    LevelRecord r = Record(7, {3, 2, 1}, 4200, -3.5f);
    r.crashes = 2;
    r.revives = 1;
    auto back = LevelRecord::FromJsonLine(r.ToJsonLine());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 7);
    EXPECT_EQ(back->stars, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(back->crashes, 2);
    EXPECT_EQ(back->revives, 1);
    EXPECT_EQ(back->wallet, 4200);
    EXPECT_FLOAT_EQ(back->skill, -3.5f);
    // From an empty line and plain text to valid JSON of the wrong kind: an array, an object
    // lacking most fields, and a level given as text. Each has to come back as an empty result,
    // not as an exception or a half-filled record.
    for (const char* bad : {"", "not json", "[1,2]", R"({"level": 1})", R"({"level": "one"})"}) {
        EXPECT_FALSE(LevelRecord::FromJsonLine(bad)) << bad;
    }
}

TEST(BalanceReportTest, TheCsvHasOneRowPerStyleAndLevel) {
    std::ostringstream csv;
    BalanceReport::WriteCsv(csv, TwoStyles());
    std::istringstream lines(csv.str());
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "style,level,completed,attempts,crashes,revives,stars,coins_earned,wallet,skill,skill_interval,"
              "idle_seconds,simulated_seconds,wall_seconds");
    std::vector<std::string> rows;
    while (std::getline(lines, row)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    // Stars share one quoted cell, separated by spaces. Decimals are fixed per column: skill 4
    // prints as 4.00, 45.5 simulated seconds as 45.50 and 0.5 wall seconds as 0.500.
    EXPECT_EQ(rows[0], "careful,1,yes,1,0,0,\"3 3 2\",600,600,4.00,3,1.25,45.50,0.500");
    // Searching backwards from position 0 can match only at the start, so this checks the row's
    // prefix. The third row opens the second style, after both careful levels.
    EXPECT_EQ(rows[2].rfind("\"reckless,videos\",1,", 0), 0u) << rows[2];
}

TEST(BalanceReportTest, TheSvgDrawsALinePerStyleInBothChartsWithALegend) {
    std::ostringstream svg;
    BalanceReport::WriteSvg(svg, TwoStyles());
    const std::string text = svg.str();
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // Reckless has a single level and still gets its line in each chart.
    EXPECT_EQ(count("<polyline"), 4u);  // two styles in two charts
    EXPECT_NE(text.find("Skill at each level's end"), std::string::npos);
    EXPECT_NE(text.find("Wallet at each level's end"), std::string::npos);
    EXPECT_NE(text.find(">careful</text>"), std::string::npos);
    EXPECT_NE(text.find(">reckless,videos</text>"), std::string::npos);
    // The skill axis spans the skill's bounds and a skill beyond them.
    const std::string skillChart = text.substr(0, text.find("Wallet at each level's end"));
    // Tick values are read from the end-anchored labels ahead of the wallet chart's title.
    std::vector<double> ticks;
    std::regex tick("text-anchor=\"end\">(-?[0-9.]+)</text>");
    for (auto it = std::sregex_iterator(skillChart.begin(), skillChart.end(), tick); it != std::sregex_iterator();
         ++it) {
        ticks.push_back(std::stod((*it)[1]));
    }
    ASSERT_FALSE(ticks.empty());
    // The lowest tick must reach the reckless style's -30, and the highest must reach 25 although
    // the best skill in the data is 9.5, so fitting the axis to the data alone would fail.
    EXPECT_LE(*std::min_element(ticks.begin(), ticks.end()), -30.0);
    EXPECT_GE(*std::max_element(ticks.begin(), ticks.end()), 25.0);
    // Every point lies inside the picture.
    std::regex point("c[xy]=\"(-?[0-9.]+)\"");
    // The pattern matches cx and cy attributes, so it is the centres of the drawn markers that are
    // measured.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), point); it != std::sregex_iterator(); ++it) {
        const double v = std::stod((*it)[1]);
        EXPECT_TRUE(v >= 0.0 && v <= 760.0) << (*it)[0];
    }
}

TEST(BalanceReportTest, TheTableSumsEachStyle) {
    std::ostringstream table;
    BalanceReport::PrintTable(table, TwoStyles());
    const std::string text = table.str();
    EXPECT_NE(text.find("careful"), std::string::npos);
    // Careful's rides are 3 3 2 and 3 3 3: five with three stars, one with two, none with one.
    // Reckless's 1 3 3 gives 2/0/1 below.
    EXPECT_NE(text.find("5/1/0"), std::string::npos) << text;  // rides by 3, 2 and 1 stars
    // Careful's wallets are 600 and then 1300; the later one is looked for, not their sum.
    EXPECT_NE(text.find("1300"), std::string::npos) << "the last wallet";
    EXPECT_NE(text.find("2/0/1"), std::string::npos) << text;
}
