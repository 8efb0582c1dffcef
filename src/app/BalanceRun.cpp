/*
 * Plays the same levels in several styles at once by starting this program again as child
 * processes, then gathers what they wrote into one report. Folders are prepared and old files
 * cleared before a child starts; all children are spawned, then all are waited for, and their
 * record files are read after that. Each style's run carries its folder, process id and exit code
 * through these steps. A failed game lowers the exit code but does not stop the report.
 */
#include "app/BalanceRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/LevelRecord.h"

// Handed to posix_spawn so the games inherit this process's environment.
extern char** environ;

namespace Tavrix::App {
namespace {

namespace fs = std::filesystem;

// A pid of -1 means no process is running for the style; WaitFor relies on that.
struct StyleRun {
    std::string style;   // the --autopilot value
    std::string folder;  // its data folder's name under DIR
    fs::path dir;
    pid_t pid = -1;
    int exitCode = -1;
};

// What a game leaves in its data folder; cleared before a style plays again, so every report starts at level 1.
const char* const kGameFiles[] = {"save.db",    "save.db-wal",  "save.db-shm", "analytics.jsonl",
                                  "tavrix.log", "levels.jsonl", "run.txt"};

// Needs options.levels to be set, as it is dereferenced unchecked; ParseCommandLine refuses
// --balance without it. A failed start is also recorded as pid -1, so the caller can go on with
// the other styles.
bool StartGame(const fs::path& program, const Options& options, StyleRun& run, std::ostream& err) {
    std::vector<std::string> args = {program.string(), "--headless",
                                     "--autopilot",    run.style,
                                     "--levels",       std::to_string(*options.levels),
                                     "--data-dir",     run.dir.string(),
                                     "--level-report", (run.dir / "levels.jsonl").string(),
                                     "--log-level",    "error"};
    // The same seed goes to each style.
    if (options.seed) {
        args.push_back("--seed");
        args.push_back(std::to_string(*options.seed));
    }
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string output = (run.dir / "run.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added: standard output must point at run.txt
    // before standard error is made a copy of it, so both end up in that file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    // posix_spawn returns the error number itself, so the message uses that value and not errno.
    const int failed = posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        err << "tavrix: --balance: cannot start the " << run.style << " game: " << std::strerror(failed) << "\n";
        // The pid's content is unspecified after a failed spawn; resetting it keeps WaitFor from
        // waiting for an unrelated number.
        run.pid = -1;
        return false;
    }
    return true;
}

int WaitFor(StyleRun& run) {
    if (run.pid < 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR just tries again.
    while (waitpid(run.pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: a game killed by signal 9 is reported as 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// A file that cannot be opened yields no records, which the caller then sees as too few levels
// played.
std::vector<LevelRecord> ReadRecords(const fs::path& file, std::ostream& err) {
    std::vector<LevelRecord> records;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in the message matches the line in
        // the file.
        ++number;
        if (line.empty()) continue;
        if (auto record = LevelRecord::FromJsonLine(line)) {
            records.push_back(*record);
        } else {
            err << "tavrix: --balance: " << file.string() << ":" << number << ": not a level record; skipped\n";
        }
    }
    return records;
}

}  // namespace

int RunBalance(const Options& options, std::ostream& out, std::ostream& err) {
    const fs::path dir = options.balanceDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The second test catches a path that exists but is no folder.
    if (ec || !fs::is_directory(dir)) {
        err << "tavrix: --balance: cannot use the folder '" << dir.string()
            << "': " << (ec ? ec.message() : "not a directory") << "\n";
        return 2;
    }
    // On Linux this link names the running executable, so the games use the same program whatever
    // the working directory or PATH.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "tavrix: --balance: cannot find this program to run its games: " << ec.message() << "\n";
        return 1;
    }

    // The list's order is the order of rows and colours in the report. Folder names are given
    // separately so they need no comma.
    std::vector<StyleRun> runs = {
        {"careful", "careful"}, {"average", "average"}, {"reckless,videos", "reckless-videos"}};
    for (StyleRun& run : runs) {
        run.dir = dir / run.folder;
        fs::create_directories(run.dir, ec);
        if (ec || !fs::is_directory(run.dir)) {
            err << "tavrix: --balance: cannot use the folder '" << run.dir.string()
                << "': " << (ec ? ec.message() : "not a directory") << "\n";
            return 2;
        }
        // Removing a file that is not there is no error, so a first run passes as well; the
        // error-code form does not throw.
        for (const char* name : kGameFiles) fs::remove(run.dir / name, ec);
    }

    out << "tavrix: playing " << *options.levels << " levels in " << runs.size() << " styles";
    if (options.seed) out << " with seed " << *options.seed;
    out << "...\n" << std::flush;
    const auto start = std::chrono::steady_clock::now();
    // All games run side by side: each is one process on its own core.
    for (StyleRun& run : runs) StartGame(program, options, run, err);
    // Waiting one after another costs no extra time, as the games are already running together;
    // the whole wait lasts as long as the slowest.
    for (StyleRun& run : runs) run.exitCode = WaitFor(run);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int code = 0;
    std::vector<StyleResult> results;
    for (StyleRun& run : runs) {
        StyleResult result{run.style, ReadRecords(run.dir / "levels.jsonl", err)};
        const auto played = static_cast<int>(result.levels.size());
        // An exit code of 0 is not enough: a game that ends normally after 18 of 20 levels is
        // reported too, and its 18 records still go into the report.
        if (run.exitCode != 0 || played < *options.levels) {
            err << "tavrix: --balance: the " << run.style << " game finished " << played << " of " << *options.levels
                << " levels (exit " << run.exitCode << "); see " << (run.dir / "run.txt").string() << "\n";
            code = 1;
        }
        results.push_back(std::move(result));
    }

    const fs::path csv = dir / "balance.csv", svg = dir / "balance.svg";
    std::ofstream csvFile(csv), svgFile(svg);
    if (csvFile) BalanceReport::WriteCsv(csvFile, results);
    if (svgFile) BalanceReport::WriteSvg(svgFile, results);
    // Closing flushes the buffered text, so a full disk may show only here; the streams are
    // therefore tested after it.
    csvFile.close();
    svgFile.close();
    if (!csvFile || !svgFile) {
        err << "tavrix: --balance: cannot write " << (!csvFile ? csv : svg).string() << "\n";
        return 1;
    }
    BalanceReport::PrintTable(out, results);
    out << "tavrix: balance report in " << csv.string() << " and " << svg.string() << " (" << std::fixed
        << std::setprecision(1) << wall << " s)\n";
    return code;
}

}  // namespace Tavrix::App
