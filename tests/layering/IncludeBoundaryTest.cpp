/*
 * Runs the include check on the real source tree, which must give no violation, and then on small
 * trees written to disk, where the right answer is known for each line. CheckIncludeBoundaries
 * reads files from a folder, so the fixture writes real ones under the temporary directory. A test
 * writes all its files first and checks root afterwards. Results are matched either by their full
 * text from Describe or by file and line.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layering/IncludeRules.h"

namespace Tavrix::Layering {
namespace {

namespace fs = std::filesystem;

TEST(IncludeBoundaries, SourceTreeCrossesNone) {
    const std::vector<IncludeViolation> violations = CheckIncludeBoundaries(TAVRIX_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << "includes across a boundary in " << TAVRIX_SOURCE_DIR << ":\n"
                                    << Describe(violations);
}

// A small src/ tree written for one test and removed after it.
class FixtureTree : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's trees.
    // Removing the folder first clears what an aborted run with the same id may have left, and
    // does nothing if there is none. The folder itself appears only with the first Write.
    void SetUp() override {
        root = fs::temp_directory_path() / ("tavrix-layering-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // The parent folders come first because ofstream does not create them. The stream is a
    // temporary, so the file is closed and complete when Write returns. A second Write to the same
    // file replaces its text.
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }

    fs::path root;
};

TEST_F(FixtureTree, CarIncludingSqliteIsReportedWithFileAndLine) {
    Write("car/CarSave.cpp", "#include <string>\n#include <sqlite3.h>\n");
    // The same header in the storage facility must stay unreported, so exactly one violation is
    // expected.
    Write("platform/storage/SaveStore.cpp", "#include <sqlite3.h>\n");

    const std::vector<IncludeViolation> violations = CheckIncludeBoundaries(root);
    ASSERT_EQ(violations.size(), 1u) << Describe(violations);
    EXPECT_EQ(Describe(violations),
              "car/CarSave.cpp:2: <sqlite3.h>: SQLite is platform/storage's own (and the "
              "backends')\n");
}

TEST_F(FixtureTree, RuleTable) {
    struct Case {
        std::string file, include;
        bool forbidden;
    };
    const std::vector<Case> cases{
        // Third-party headers: the wrapping facility and the backends only.
        {"platform/backend/sdl/Window.cpp", "<SDL.h>", false},
        {"platform/backend/sdl/Gl.h", "<epoxy/gl.h>", false},
        {"platform/backend/headless/Shot.cpp", "<stb_image_write.h>", false},
        {"platform/physics/Body.cpp", "<btBulletDynamicsCommon.h>", false},
        {"platform/services/Fetch.cpp", "<curl/curl.h>", false},
        {"traffic/NpcCar.cpp", "<BulletDynamics/Vehicle/btRaycastVehicle.h>", true},
        {"ui/Screen.cpp", "<SDL.h>", true},
        {"content/Meshes.cpp", "<epoxy/gl.h>", true},
        {"platform/render/Renderer.cpp", "<SDL.h>", true},
        {"platform/storage/Remote.cpp", "<curl/curl.h>", true},
        {"app/Main.cpp", "<sqlite3.h>", true},
        {"game/Net.cpp", "<httplib.h>", true},
        {"platform/core/Math.h", "<glm/glm.hpp>", false},
        // Backends: the app and the backends only.
        {"app/Application.cpp", "\"platform/backend/sdl/Window.h\"", false},
        {"platform/backend/sdl/Runner.cpp", "\"platform/backend/headless/Shot.h\"", false},
        {"ui/Hud.cpp", "\"platform/backend/sdl/Window.h\"", true},
        {"content/Scene.cpp", "\"platform/backend/headless/Shot.h\"", true},
        {"platform/widgets/Text.cpp", "\"platform/backend/sdl/Window.h\"", true},
        // A facility's internal/ folder is its own.
        {"platform/physics/Step.cpp", "\"platform/physics/internal/Bridge.h\"", false},
        {"platform/physics/internal/Bridge.h", "\"platform/physics/internal/Shapes.h\"", false},
        {"game/Flow.cpp", "\"platform/physics/internal/Bridge.h\"", true},
        {"platform/route/Mover.cpp", "\"platform/physics/internal/Bridge.h\"", true},
        // Layers point one way.
        {"content/Build.cpp", "\"ui/Screen.h\"", false},
        {"passengers/Ride.cpp", "\"car/Car.h\"", false},
        {"game/Level.cpp", "\"content/Build.h\"", true},
        {"car/Car.cpp", "\"app/Application.h\"", true},
        {"platform/render/Mesh.cpp", "\"game/Level.h\"", true},
    };
    // Case i sits on line i + 1 of its file (files shared by several cases are padded with blank lines), so a report
    // names the case it comes from.
    std::map<std::string, std::string> texts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string& text = texts[cases[i].file];
        text.append(i - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), '\n');
        text += "#include " + cases[i].include + "\n";
    }
    // The whole tree must exist before the check, because a header is ruled only if its top folder
    // is a directory under root. The included headers themselves need not exist; glm has no folder
    // here and so passes.
    for (const auto& [file, text] : texts) Write(file, text);

    const std::vector<IncludeViolation> violations = CheckIncludeBoundaries(root);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Looks for a report at the case's own file and line, so both a missed violation and a
        // false one fail the case.
        const bool reported = std::any_of(violations.begin(), violations.end(), [&](const IncludeViolation& v) {
            return v.file == cases[i].file && v.line == static_cast<int>(i) + 1;
        });
        EXPECT_EQ(reported, cases[i].forbidden) << cases[i].file << " including " << cases[i].include;
    }
}

}  // namespace
}  // namespace Tavrix::Layering
