// What `tavrix` does with a command line it cannot follow: nothing on disk changes, and it says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/storage/SaveStore.h"

using namespace Tavrix::App;
namespace fs = std::filesystem;

namespace {

// The parser has to accept the arguments, so a refusal tested through this helper comes from Run
// and not from ParseCommandLine. A parse failure is recorded without ending the test. The return
// value is Run's exit code, and errText, when given, receives just what went to the error stream.
int RunTavrix(std::vector<std::string> args, std::string* errText = nullptr) {
    ParseResult parsed = ParseCommandLine(args);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    std::ostringstream out, err;
    int code = Application(parsed.options).Run(out, err);
    if (errText) *errText = err.str();
    return code;
}

// Only clears the path and creates nothing, so a caller can tell afterwards whether the run made
// it. The process id keeps test processes running side by side apart, and the name does the same
// for tests within one process.
fs::path FreshPath(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("tavrix-app-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    return p;
}

}  // namespace

TEST(ApplicationTest, BadOptionsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each value is well formed enough for the parser and is turned down later, in Run. 2026-02-30
    // has the right shape but names a day that does not exist. /dev/zero exists and can be opened,
    // yet reading it to the end would never finish, so it has to be refused by its file type.
    const Case cases[] = {
        {{"--headless", "--clock", "2026-12-23T-1:30:00"}, "--clock got '2026-12-23T-1:30:00'"},
        {{"--headless", "--clock", "2026-02-30T10:00:00"}, "--clock got"},
        {{"--headless", "--clock", "+2026-12-23"}, "--clock got"},
        {{"--headless", "--ads", "fill=7"}, "--ads:"},
        {{"--headless", "--input", "/nonexistent/tavrix/run.txt"}, "cannot read the input script"},
        {{"--headless", "--input", "/dev/zero"}, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const fs::path dir = FreshPath("bad-option");
        std::vector<std::string> args = c.args;
        // One frame keeps the run short should a bad option be accepted by mistake.
        args.insert(args.end(), {"--frames", "1", "--data-dir", dir.string(), "--log-level", "off"});
        std::string err;
        EXPECT_EQ(RunTavrix(args, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir)) << "the data folder was made before the options were checked";
    }
}

TEST(ApplicationTest, ADataFolderThatIsAFileIsAnErrorForEveryMode) {
    const fs::path file = FreshPath("is-a-file");
    std::ofstream(file) << "not a folder";
    // Taken by value because the common arguments are appended to each mode.
    for (std::vector<std::string> mode :
         {std::vector<std::string>{"--print-save"}, std::vector<std::string>{"--headless", "--frames", "1"}}) {
        mode.insert(mode.end(), {"--data-dir", file.string(), "--log-level", "off"});
        std::string err;
        EXPECT_EQ(RunTavrix(mode, &err), 2) << mode[0];
        EXPECT_NE(err.find("not a directory"), std::string::npos) << err;
    }
    fs::remove(file);
}

TEST(ApplicationTest, ASaveThatCannotBeOpenedStopsTheRunAndStaysAsItWas) {
    const fs::path dir = FreshPath("journal-dir");
    fs::create_directories(dir);
    {
        // The inner scope destroys the store before its journal path is blocked and its bytes are
        // read below.
        Tavrix::Platform::SaveStore store((dir / "save.db").string());
        store.Save("level", 7);
    }
    fs::create_directories(dir / "save.db-wal");  // the journal path cannot be opened as a file
    std::ifstream before(dir / "save.db", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(before)), {});

    std::string err;
    // Exit code 1 sets a save that cannot be opened apart from the bad options and the unusable
    // data folder above, which give 2.
    EXPECT_EQ(RunTavrix({"--headless", "--frames", "1", "--data-dir", dir.string(), "--log-level", "off"}, &err), 1);
    EXPECT_NE(err.find("cannot be opened"), std::string::npos) << err;
    std::ifstream after(dir / "save.db", std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(after)), {}) == original);
    // Failing to open a save is no proof that it is corrupt, so no entry in the folder may carry
    // "damaged" in its name after the run.
    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(dir))
        movedAside |= entry.path().filename().string().find("damaged") != std::string::npos;
    EXPECT_FALSE(movedAside);
    fs::remove_all(dir);
}
