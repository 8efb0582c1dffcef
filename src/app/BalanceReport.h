#pragma once
// The balance report: the per-level figures of one headless game per autopilot style, side by side, as a CSV table,
// an SVG chart (skill and wallet at each level's end, one line per style) and a short table for the terminal.
#include <ostream>
#include <string>
#include <vector>

#include "app/LevelRecord.h"

namespace Tavrix::App {

struct StyleResult {
    std::string style;  // as given to --autopilot: "careful", "reckless,videos"
    std::vector<LevelRecord> levels;
};

namespace BalanceReport {

// One header line, then one row per style and level.
void WriteCsv(std::ostream& out, const std::vector<StyleResult>& results);
// Two charts, skill and wallet by level, with axes, ticks and a legend; plain SVG 1.1.
void WriteSvg(std::ostream& out, const std::vector<StyleResult>& results);
// One line per style: levels, attempts, crashes, revives, rides by stars, final wallet and skill, idle and wall time.
void PrintTable(std::ostream& out, const std::vector<StyleResult>& results);

}  // namespace BalanceReport
}  // namespace Tavrix::App
