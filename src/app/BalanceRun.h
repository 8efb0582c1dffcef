#pragma once
// `tavrix --balance DIR --levels N [--seed S]`: plays the first N levels once per autopilot style, each style as
// its own headless game (a child process of this program) with its own data folder under DIR, all at the same
// time; then writes DIR/balance.csv and DIR/balance.svg and prints a short table.
#include <ostream>

#include "app/CommandLine.h"

namespace Tavrix::App {

// The process exit code: 0 when every game finished its levels, 1 when one did not (the report shows what was
// played), 2 when DIR cannot be used.
int RunBalance(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace Tavrix::App
