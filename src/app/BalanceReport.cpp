/*
 * Turns the per-level records of several play styles into three outputs: comma-separated rows, an
 * SVG picture and an aligned text table. The three writers share no state; they take the same
 * results and a stream, and a style's place in the list fixes its colour and its row order. The
 * picture is built by finding the highest level, drawing two charts at fixed heights through one
 * chart routine, then adding a legend. Small helpers format numbers, escape text and choose tick
 * steps.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>

#include "difficulty/PlayerSkillVariables.h"

namespace Tavrix::App::BalanceReport {
namespace {

// Formats in a stream of its own, so the caller's stream keeps its precision and flags.
// Fixed(3.14159, 2) gives "3.14".
std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// Joins the stars with spaces: {3, 2, 3} gives "3 2 3", and an empty list gives an empty string.
std::string StarsText(const std::vector<int>& stars) {
    std::string text;
    for (int s : stars) {
        if (!text.empty()) text += ' ';
        text += std::to_string(s);
    }
    return text;
}

// CSV fields are quoted when they hold a separator, a quote or a space.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\" ") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled, so a"b is written as "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// One pass over the input, appending to a separate string, so the ampersand of an entity just
// written is not escaped again: a<b becomes a&lt;b.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A step of 1, 2 or 5 × 10^n that cuts `span` into about five parts.
double NiceStep(double span) {
    // A zero span would put zero into the logarithm below; a step of 1 also lets the caller open
    // up an empty range.
    if (span <= 0.0) return 1.0;
    const double raw = span / 5.0;
    // The power of ten at or below the raw step. A span of 100 gives raw 20 and magnitude 10; 1 ×
    // 10 is too small, 2 × 10 fits, so the step is 20.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (raw <= m * magnitude) return m * magnitude;
    }
    // Reached when raw lies above 5 × magnitude: a span of 35 gives raw 7 and magnitude 1, so the
    // step is 10.
    return 10.0 * magnitude;
}

// Picked by a style's index, modulo the array's size, in both the charts and the legend; the two
// must use the same rule or the legend would name the wrong line. A seventh style would reuse the
// first colour.
const char* kColours[] = {"#1f77b4", "#e67e22", "#c0392b", "#2ca02c", "#8e44ad", "#7f7f7f"};

// What differs between one chart and the next; the drawing itself is shared. The value function
// picks the plotted figure out of a record.
struct Chart {
    std::string title;
    std::function<double(const LevelRecord&)> value;
    double floor = 0.0, ceiling = 0.0;  // always shown (the skill's bounds)
    std::vector<double> marks;          // drawn as dashed lines (the skill's interval bounds)
};

// Settles the value range first, then writes grid, marks, labels, axes and finally the data. SVG
// paints later elements over earlier ones, so this order keeps the lines and dots on top of the
// grid.
void WriteChart(std::ostream& out, const Chart& chart, const std::vector<StyleResult>& results, double top,
                int maxLevel) {
    constexpr double left = 70.0, width = 560.0, height = 220.0;
    const double plotTop = top + 30.0;
    // The chart's own range (the skill's bounds) stays unless data lie beyond it; then the range runs in whole ticks.
    double lo = chart.floor, hi = chart.ceiling;
    // Starting from the chart's own bounds means the data can widen the range but not shrink it,
    // and a run without records still has one.
    double dataLo = lo, dataHi = hi;
    for (const StyleResult& r : results) {
        for (const LevelRecord& l : r.levels) {
            dataLo = std::min(dataLo, chart.value(l));
            dataHi = std::max(dataHi, chart.value(l));
        }
    }
    // For a wallet chart with bounds 0 and 0 and a highest value of 1340, raw is 268 and the step
    // 500, so the top is rounded up to 1500.
    const double step = NiceStep(dataHi - dataLo);
    if (dataLo < lo || dataHi > hi) {
        lo = std::floor(dataLo / step) * step;
        hi = std::ceil(dataHi / step) * step;
    }
    // When all values equal both bounds, as with a wallet that stays at 0, the range would be
    // empty and y() would divide by zero.
    if (hi <= lo) hi = lo + step;
    // At least two levels, because x() divides by levels - 1. Level 1 lands on the left edge at 70
    // and the last level on the right edge at 630.
    const int levels = std::max(maxLevel, 2);
    auto x = [&](double level) { return left + (level - 1.0) / (levels - 1.0) * width; };
    // SVG's y grows downwards, so the value's share of the height is taken off the bottom edge: lo
    // sits at the bottom and hi at plotTop.
    auto y = [&](double v) { return plotTop + height - (v - lo) / (hi - lo) * height; };

    out << "  <text x=\"" << left << "\" y=\"" << top + 18 << "\" class=\"title\">" << XmlEscaped(chart.title)
        << "</text>\n";
    // The half step of slack keeps the top tick when repeated addition has drifted slightly past
    // hi.
    for (double v = lo; v <= hi + step / 2; v += step) {
        out << "  <line x1=\"" << left << "\" y1=\"" << Fixed(y(v), 1) << "\" x2=\"" << left + width << "\" y2=\""
            << Fixed(y(v), 1) << "\" class=\"grid\"/>\n";
        // A tick that rounding left a hair away from zero is printed as plain 0, which also avoids
        // "-0".
        out << "  <text x=\"" << left - 8 << "\" y=\"" << Fixed(y(v) + 4, 1) << "\" class=\"tick\" text-anchor=\"end\">"
            << Fixed(std::abs(v) < step / 1000 ? 0.0 : v, step < 1.0 ? 1 : 0) << "</text>\n";
    }
    for (double mark : chart.marks) {
        // Marks on the edge of the range or beyond it are skipped, so no dashed line leaves the
        // plot.
        if (mark <= lo || mark >= hi) continue;
        out << "  <line x1=\"" << left << "\" y1=\"" << Fixed(y(mark), 1) << "\" x2=\"" << left + width << "\" y2=\""
            << Fixed(y(mark), 1) << "\" class=\"mark\"/>\n";
    }
    // Thins out the labels on long runs: 30 levels give a step of 3 and the labels 1, 4, 7 up to
    // 28. The minimum of 1 matters below ten levels, where the division gives 0 and the loop would
    // not advance.
    const int levelStep = std::max(1, levels / 10);
    for (int level = 1; level <= levels; level += levelStep) {
        out << "  <text x=\"" << Fixed(x(level), 1) << "\" y=\"" << plotTop + height + 18
            << "\" class=\"tick\" text-anchor=\"middle\">" << level << "</text>\n";
    }
    out << "  <line x1=\"" << left << "\" y1=\"" << plotTop << "\" x2=\"" << left << "\" y2=\"" << plotTop + height
        << "\" class=\"axis\"/>\n";
    out << "  <line x1=\"" << left << "\" y1=\"" << plotTop + height << "\" x2=\"" << left + width << "\" y2=\""
        << plotTop + height << "\" class=\"axis\"/>\n";
    out << "  <text x=\"" << left + width / 2 << "\" y=\"" << plotTop + height + 36
        << "\" class=\"label\" text-anchor=\"middle\">level</text>\n";

    for (std::size_t s = 0; s < results.size(); ++s) {
        const char* colour = kColours[s % std::size(kColours)];
        std::string points;
        // Points are joined in the order of the records, so these should be in level order for the
        // line to run left to right.
        for (const LevelRecord& l : results[s].levels) {
            points += Fixed(x(l.level), 1) + "," + Fixed(y(chart.value(l)), 1) + " ";
        }
        // A style without records draws nothing, yet the index still moves on, so the styles after
        // it keep their legend colours.
        if (points.empty()) continue;
        // Later styles are drawn thinner, so a line that runs on top of another leaves it in sight.
        const double strokeWidth = std::max(1.5, 7.0 - 2.5 * static_cast<double>(s));
        // Widths run 7.0, 4.5, 2.0 and then stay at the minimum of 1.5.
        out << "  <polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\""
            << Fixed(strokeWidth, 1) << "\" stroke-linejoin=\"round\"/>\n";
        // The dots also make a style with a single record visible, since a polyline of one point
        // has no length to stroke.
        for (const LevelRecord& l : results[s].levels) {
            out << "  <circle cx=\"" << Fixed(x(l.level), 1) << "\" cy=\"" << Fixed(y(chart.value(l)), 1)
                << "\" r=\"3.5\" fill=\"" << colour << "\"/>\n";
        }
    }
}

}  // namespace

// The header and the row below list the same 14 columns by hand; a new column has to go into both
// at the same place. Style and stars pass through CsvField because "reckless,videos" holds a comma
// and "3 2" a space.
void WriteCsv(std::ostream& out, const std::vector<StyleResult>& results) {
    out << "style,level,completed,attempts,crashes,revives,stars,coins_earned,wallet,skill,skill_interval,"
           "idle_seconds,simulated_seconds,wall_seconds\n";
    for (const StyleResult& r : results) {
        for (const LevelRecord& l : r.levels) {
            out << CsvField(r.style) << ',' << l.level << ',' << (l.completed ? "yes" : "no") << ',' << l.attempts
                << ',' << l.crashes << ',' << l.revives << ',' << CsvField(StarsText(l.stars)) << ',' << l.coinsEarned
                << ',' << l.wallet << ',' << Fixed(l.skill, 2) << ',' << l.skillInterval << ','
                << Fixed(l.idleSeconds, 2) << ',' << Fixed(l.simulatedSeconds, 2) << ',' << Fixed(l.wallSeconds, 3)
                << '\n';
        }
    }
}

void WriteSvg(std::ostream& out, const std::vector<StyleResult>& results) {
    // One highest level for all styles, given to both charts, so their level axes line up and
    // styles can be compared.
    int maxLevel = 1;
    for (const StyleResult& r : results) {
        for (const LevelRecord& l : r.levels) maxLevel = std::max(maxLevel, l.level);
    }
    // The height has to cover the fixed positions used below: the charts start at 10 and 320, the
    // second ends with its axis label at 606, and the legend sits at about 665.
    constexpr int width = 760, height = 700;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
        << "  <style>text{font-family:sans-serif;fill:#222}.title{font-size:16px;font-weight:bold}"
           ".tick{font-size:11px}.label{font-size:12px}.axis{stroke:#222;stroke-width:1.5}"
           ".grid{stroke:#ddd;stroke-width:1}.mark{stroke:#999;stroke-width:1;stroke-dasharray:6 4}</style>\n"
        << "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // Bounds and interval marks come from a default-constructed object, so the chart follows the
    // defaults in the code.
    const Difficulty::PlayerSkillVariables skillDefaults;
    WriteChart(
        out,
        {"Skill at each level's end (dashed: the skill intervals' bounds)",
         [](const LevelRecord& l) { return l.skill; }, skillDefaults.MIN_SKILL_VALUE, skillDefaults.MAX_SKILL_VALUE,
         std::vector<double>(skillDefaults.PLAYER_SKILL_INTERVALS.begin(), skillDefaults.PLAYER_SKILL_INTERVALS.end())},
        results, 10.0, maxLevel);
    // Bounds of 0 and 0 leave the range to the data while keeping zero in view.
    WriteChart(out, {"Wallet at each level's end", [](const LevelRecord& l) { return l.wallet; }, 0.0, 0.0}, results,
               320.0, maxLevel);
    // The legend, under the charts.
    double legendX = 70.0;
    for (std::size_t s = 0; s < results.size(); ++s) {
        const char* colour = kColours[s % std::size(kColours)];
        out << "  <line x1=\"" << legendX << "\" y1=\"665\" x2=\"" << legendX + 28 << "\" y2=\"665\" stroke=\""
            << colour << "\" stroke-width=\"3\"/>\n";
        out << "  <text x=\"" << legendX + 36 << "\" y=\"669\" class=\"label\">" << XmlEscaped(results[s].style)
            << "</text>\n";
        // Estimates the text width at 8 units a character: "careful" advances by 60 + 56 = 116, so
        // the second entry starts at 186.
        legendX += 60.0 + 8.0 * static_cast<double>(results[s].style.size());
    }
    out << "</svg>\n";
}

// Column widths are repeated in the header and the rows, because setw holds for just the next
// item; change both together. Attempts, crashes, revives and times are sums over the levels, while
// wallet and skill are those of the last record.
void PrintTable(std::ostream& out, const std::vector<StyleResult>& results) {
    out << std::left << std::setw(17) << "style" << std::right << std::setw(7) << "levels" << std::setw(9) << "attempts"
        << std::setw(8) << "crashes" << std::setw(8) << "revives" << std::setw(12) << "rides 3/2/1" << std::setw(9)
        << "wallet" << std::setw(8) << "skill" << std::setw(8) << "idle s" << std::setw(8) << "wall s"
        << "\n";
    for (const StyleResult& r : results) {
        int attempts = 0, crashes = 0, revives = 0, stars[4] = {0, 0, 0, 0};
        double idle = 0.0, wall = 0.0;
        for (const LevelRecord& l : r.levels) {
            attempts += l.attempts;
            crashes += l.crashes;
            revives += l.revives;
            // The clamp keeps the index inside the array of four. Rides with 0 stars are counted
            // in stars[0], which the 3/2/1 column leaves out.
            for (int s : l.stars) ++stars[std::clamp(s, 0, 3)];
            idle += l.idleSeconds;
            wall += l.wallSeconds;
        }
        // Calling back() on an empty vector is undefined, so a style without records prints 0 for
        // wallet and skill.
        const bool any = !r.levels.empty();
        const std::string rides =
            std::to_string(stars[3]) + "/" + std::to_string(stars[2]) + "/" + std::to_string(stars[1]);
        out << std::left << std::setw(17) << r.style << std::right << std::setw(7) << r.levels.size() << std::setw(9)
            << attempts << std::setw(8) << crashes << std::setw(8) << revives << std::setw(12) << rides << std::setw(9)
            << (any ? r.levels.back().wallet : 0) << std::setw(8) << Fixed(any ? r.levels.back().skill : 0.0, 1)
            << std::setw(8) << Fixed(idle, 1) << std::setw(8) << Fixed(wall, 1) << "\n";
    }
}

}  // namespace Tavrix::App::BalanceReport
