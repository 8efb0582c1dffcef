// Scripted input: the file format, its error messages, and playing it against the simulated clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputScriptPlayer.h"
#include "platform/input/InputSystem.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

TEST(InputScriptParse, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    std::string error;
    // The text mixes a CRLF ending, a blank line, a leading tab, a trailing comment and a last
    // line with no newline, and all of them must parse.
    auto script = InputScript::Parse(
        "# a level-1 run\r\n"
        "\n"
        "press 1.5 Start Button   # the name may hold spaces\n"
        "hold 2 5.5\n"
        "hold 6 7 270 100\n"
        "\t tap 3.0 270 480\n"
        "drag 4 4.5 500 400 100 400",
        "run.txt", &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands.size(), 5u);
    const auto& c = script->commands;
    EXPECT_EQ(c[0].kind, InputCommand::Kind::Press);
    EXPECT_EQ(c[0].widget, "Start Button");
    EXPECT_DOUBLE_EQ(c[0].time, 1.5);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, InputCommand::Kind::Hold);
    // A hold without coordinates is valid, and this flag is the way to tell it from a hold at a
    // given point.
    EXPECT_FALSE(c[1].hasPosition);
    EXPECT_DOUBLE_EQ(c[1].endTime, 5.5);
    EXPECT_TRUE(c[2].hasPosition);
    EXPECT_EQ(c[2].position, (Vec2{270.f, 100.f}));
    EXPECT_EQ(c[3].kind, InputCommand::Kind::Tap);
    EXPECT_EQ(c[4].endPosition, (Vec2{100.f, 400.f}));
    EXPECT_EQ(c[4].line, 7);
}

// One faulty script line and the message expected for it, without the "file:line: " prefix that
// the test adds.
struct BadLine {
    const char* text;
    const char* message;
};

class InputScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptErrors, NameTheFileTheLineAndTheFault) {
    std::string error;
    std::string text = std::string("# fine\nhold 0 1\n") + GetParam().text + "\ntap 1 2 3\n";
    EXPECT_FALSE(InputScript::Parse(text, "run.txt", &error));
    EXPECT_EQ(error, std::string("run.txt:3: ") + GetParam().message);
}

// Numbers must be finite and use up the whole word: "1.5s" has a tail, "1e999" is too large for a
// double, and "nan" and "inf" are refused although the standard conversion functions accept them.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptErrors,
    ::testing::Values(
        BadLine{"hodl 1 2", "unknown command 'hodl' (expected hold, tap, press or drag)"},
        BadLine{"hold 2", "hold takes a start and an end time and optionally a position: hold START END [X Y]"},
        BadLine{"hold 2 3 100", "hold takes a start and an end time and optionally a position: hold START END [X Y]"},
        BadLine{"hold two 3", "'two' is not a time in seconds"},
        BadLine{"hold 5.5 2", "hold must end after it starts (5.5 s to 2 s)"},
        BadLine{"hold 2 2", "hold must end after it starts (2 s to 2 s)"},
        BadLine{"hold -1 2", "time -1 is before the start of the run"},
        BadLine{"hold 1 2 x 5", "'x' is not a screen position in pixels"},
        BadLine{"tap 3 270", "tap takes a time and a position: tap TIME X Y"},
        BadLine{"tap 3 270 480 9", "tap takes a time and a position: tap TIME X Y"},
        BadLine{"tap nan 1 1", "'nan' is not a time in seconds"},
        BadLine{"tap 1e999 1 1", "'1e999' is not a time in seconds"},
        BadLine{"tap 1.5s 1 1", "'1.5s' is not a time in seconds"},
        BadLine{"press 1.5", "press takes a time and a widget name: press TIME NAME"},
        BadLine{"press StartButton 1.5", "'StartButton' is not a time in seconds"},
        BadLine{"drag 1 2 0 0 5", "drag takes a start and an end time and two positions: drag START END X1 Y1 X2 Y2"},
        BadLine{"drag 1 2 0 0 5 inf", "'inf' is not a screen position in pixels"}));

TEST(InputScriptParse, AMissingFileIsReportedByName) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/run.txt", &error));
    // Finding the text at position 0 is a "starts with" check; the reason given inside the bracket
    // is left uncompared.
    EXPECT_EQ(error.rfind("/nonexistent/run.txt: cannot read the input script (", 0), 0u) << error;
}

TEST(InputScriptParse, OnlyARegularFileOfASaneSizeIsRead) {
    const std::string dir = ::testing::TempDir();
    const std::string large = dir + "tavrix-input-large.txt";
    {
        std::ofstream out(large);
        out << "hold 1 2\n";
    }
    // Growing the file to one byte past the limit tests the boundary itself.
    std::filesystem::resize_file(large, InputScript::kMaxBytes + 1);  // sparse: no disk is filled
    struct Case {
        std::string path;
        const char* reason;
    };
    // The device case needs a check of the file type: /dev/zero has no end, so reading it until
    // end of file would never finish.
    const Case cases[] = {
        {dir, "it is a directory"},
        {"/dev/zero", "not a regular file"},
        {large, "a script may hold at most 4194304 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Load(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::remove(large.c_str());
}

TEST(InputScriptParse, MessagesQuoteAShortPrintableExcerpt) {
    std::string binary = "hold ";
    // A newline byte is replaced by 1, because it would end the line early and cut the long word
    // short.
    for (int i = 0; i < 100000; ++i) binary += static_cast<char>(i % 256 == '\n' ? 1 : i % 256);
    // The first line tests unprintable bytes, the second a word that is printable but far too long
    // to quote.
    for (const std::string& line : {binary + " 2", "tap " + std::string(50000, '9') + "x 1 1"}) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(line, "run.txt", &error));
        EXPECT_LT(error.size(), 120u) << error.substr(0, 200);
        for (unsigned char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "byte " << int(ch);
    }
    std::string error;
    EXPECT_FALSE(InputScript::Parse("hold \x01\xff\x7f 2", "run.txt", &error));
    // The backslashes are doubled for C++, so the message holds the visible characters \x01 and
    // not the raw byte.
    EXPECT_EQ(error, "run.txt:1: '\\x01\\xff\\x7f' is not a time in seconds");
}

TEST(InputScriptParse, LoadsAFile) {
    std::string path = ::testing::TempDir() + "tavrix-input-script.txt";
    {
        // The inner block closes the stream, which flushes the text to disk before Load opens the
        // file.
        std::ofstream out(path);
        out << "hold 1 2\n";
    }
    std::string error;
    auto script = InputScript::Load(path, &error);
    // Removed before the assertion, which returns from the test on failure and would leave the
    // file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->source, path);
    EXPECT_EQ(script->commands.size(), 1u);
}

class InputScriptPlay : public TestWorld {
protected:
    // A failed ASSERT here leaves only this helper, not the test that called it.
    void Play(const char* text) {
        std::string error;
        auto script = InputScript::Parse(text, "run.txt", &error);
        ASSERT_TRUE(script) << error;
        engine().System<InputScriptPlayer>().Play(*script);
    }
    // Takes a moment on the unscaled clock, not a duration, and runs just the difference:
    // HeldAt(0.55) after HeldAt(0.45) runs 0.1 s. Calls in one test must therefore go forward in
    // time.
    bool HeldAt(float seconds) {
        RunSeconds(seconds - static_cast<float>(Time::unscaledTime()));
        return Input::IsHeld();
    }
};

TEST_F(InputScriptPlay, HoldsFromStartToEnd) {
    Play("hold 0.5 1.0\n");
    EXPECT_FALSE(HeldAt(0.45f));
    EXPECT_TRUE(HeldAt(0.55f));
    EXPECT_TRUE(HeldAt(0.95f));
    EXPECT_FALSE(HeldAt(1.05f));
    EXPECT_TRUE(engine().System<InputScriptPlayer>().finished());
}

TEST_F(InputScriptPlay, SlowMotionDoesNotStretchTheScript) {
    Time::SetTimeScale(0.35f);
    Play("hold 0.5 1.0\n");
    EXPECT_FALSE(HeldAt(1.05f));
}

TEST_F(InputScriptPlay, HoldAtAPositionIsATouchThere) {
    Play("hold 0.1 0.3 270 100\n");
    RunSeconds(0.2f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{270.f, 100.f}));
}

TEST_F(InputScriptPlay, TapIsHeldForExactlyOneFrame) {
    Play("tap 0.1 270 480\n");
    int heldFrames = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        heldFrames += Input::IsHeld() ? 1 : 0;
    }
    // A count of 0 would mean the tap fell between two frames, and 2 or more that it was released
    // late.
    EXPECT_EQ(heldFrames, 1);
}

TEST_F(InputScriptPlay, DragMovesEvenlyBetweenItsEnds) {
    Play("drag 0.0 1.0 500 400 100 400\n");
    RunSeconds(0.5f);
    ASSERT_EQ(Input::touchCount(), 1);
    // Halfway through, x is 500 + (100 - 500) * 0.5 = 300. The drag covers 400 pixels per second,
    // so one frame of 1/60 s moves it about 6.7, and the tolerance of 8 allows for being one frame
    // off.
    EXPECT_NEAR(Input::GetTouch(0).position.x, 300.f, 8.f);
    RunSeconds(0.6f);
    // After the release the pointer stays at the end point, although nothing is held any more.
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100.f, 400.f}));
    EXPECT_FALSE(Input::IsHeld());
}

TEST_F(InputScriptPlay, PressGoesToWhereTheWidgetFacilitySaysTheWidgetIs) {
    // The player knows widgets by name only and gets the position through this function; an empty
    // result means there is no such widget.
    engine().System<InputSystem>().SetWidgetLocator([](std::string_view name) -> std::optional<Vec2> {
        if (name == "StartButton") return Vec2{270.f, 200.f};
        return std::nullopt;
    });
    Play("press 0.2 StartButton\npress 0.4 Missing\n");
    // Stops just after the press at 0.2 s, while its touch is still down; a longer run would miss
    // it.
    RunSeconds(0.21f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{270.f, 200.f}));
    // Opened after the first press, so the log holds only what the second one causes.
    ScopedLogCapture log;
    RunSeconds(0.3f);
    // The message still names the script line, 2, although the fault shows up only while playing,
    // at 0.4 s.
    EXPECT_TRUE(log.Contains("run.txt:2: no active widget named 'Missing' to press"));
    EXPECT_EQ(engine().System<InputScriptPlayer>().missedPresses(), 1);
}

}  // namespace
