// Reading the "_" / "." separated setting texts: positions kept, bad parts logged, never a read past a list.
#include <gtest/gtest.h>

#include "persistence/RemoteConfigUtils.h"
#include "platform/core/Log.h"

using Tavrix::RemoteConfigUtils;
using Tavrix::Platform::ScopedLogCapture;

// Feeds fixed setting texts to the RemoteConfigUtils parsers and compares both the returned values
// and the logged errors. ScopedLogCapture objects sit in the scope of the calls they observe, so a
// count or message belongs to those calls. The cases move from one indexed value to flat lists,
// then rows of lists, then optionals that tell a bad part from a real 0.
TEST(RemoteConfigUtils, ParseDynamicFloatReadsByIndexAndRefusesOutOfRange) {
    ScopedLogCapture log;
    EXPECT_FLOAT_EQ(RemoteConfigUtils::ParseDynamicFloat("1.5_2.5", 1, '_'), 2.5f);
    EXPECT_FLOAT_EQ(RemoteConfigUtils::ParseDynamicFloat("1.5_2.5", 0, '_'), 1.5f);
    EXPECT_EQ(log.ErrorCount(), 0);

    // The text has two parts, so 2 is the first index past the end and -1 lies before the start.
    for (int index : {2, -1}) {
        ScopedLogCapture outOfRange;
        EXPECT_FLOAT_EQ(RemoteConfigUtils::ParseDynamicFloat("1.5_2.5", index, '_'), 0.f);
        EXPECT_TRUE(
            outOfRange.Contains("Error, can't load intex " + std::to_string(index) + " for variable string : 1.5_2.5"));
    }
    ScopedLogCapture notNumber;
    EXPECT_FLOAT_EQ(RemoteConfigUtils::ParseDynamicFloat("1.5_abc", 1, '_'), 0.f);
    EXPECT_TRUE(notNumber.Contains("Error, parsing variable string : 1.5_abc"));
}

TEST(RemoteConfigUtils, ListsKeepPositionsAndLogBadParts) {
    struct Case {
        const char* text;
        std::vector<int> ints;
        int errors;
    };
    // Truncation goes towards zero: "2.9_-1.5" gives 2 and -1, where rounding down would give -2,
    // and its two fractions count as two errors.
    const Case cases[] = {
        {"3_1_2", {3, 1, 2}, 0},
        {" 4 _5", {4, 5}, 0},  // blanks around a number are fine
        {"", {}, 0},           // no entries at all
        {"7", {7}, 0},
        {"1_x_3", {1, 0, 3}, 1},   // a bad part reads 0 and keeps the later positions
        {"1__3", {1, 0, 3}, 1},    // an empty part is not a number
        {"2.9_-1.5", {2, -1}, 2},  // fractions are truncated, with a note each
        {"99999999999", {0}, 1},   // out of range for an int
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        EXPECT_EQ(RemoteConfigUtils::ParseDynamicIntIntoList(c.text, '_'), c.ints) << c.text;
        EXPECT_EQ(log.ErrorCount(), c.errors) << c.text;
    }

    ScopedLogCapture log;
    EXPECT_EQ(RemoteConfigUtils::ParseDynamicFloatIntoList("1.5_x_-2", '_'), (std::vector<float>{1.5f, 0.f, -2.f}));
    EXPECT_TRUE(log.Contains("Error, parsing variable string : 1.5_x_-2"));
    // The standard float parsers accept "inf" and "nan" as numbers, so this pins that non-finite
    // values are turned into 0 as well.
    EXPECT_EQ(RemoteConfigUtils::ParseDynamicFloatIntoList("inf_nan", '_'), (std::vector<float>{0.f, 0.f}));
}

TEST(RemoteConfigUtils, BidimentionalListSplitsBatchesThenEntries) {
    using Rows = std::vector<std::vector<int>>;
    EXPECT_EQ(RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList("1.2.3_4.5", '_', '.'),
              (Rows{{1, 2, 3}, {4, 5}}));
    EXPECT_EQ(RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList("9", '_', '.'), (Rows{{9}}));
    // Empty text means no rows, not one row without entries.
    EXPECT_EQ(RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList("", '_', '.'), Rows{});
    ScopedLogCapture log;
    EXPECT_EQ(RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList("1.z_3", '_', '.'), (Rows{{1, 0}, {3}}));
    EXPECT_EQ(log.ErrorCount(), 1);
}

TEST(RemoteConfigUtils, TryParseTellsBadPartsApart) {
    ScopedLogCapture log;
    auto ints = RemoteConfigUtils::TryParseInts("5_?_6", '_');
    // Stops the test here on a wrong size, because the next lines index the list.
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0], 5);
    EXPECT_FALSE(ints[1].has_value());
    EXPECT_EQ(ints[2], 6);
    auto floats = RemoteConfigUtils::TryParseFloats("0.25_1e2", '_');
    EXPECT_EQ(floats[0], 0.25f);
    EXPECT_EQ(floats[1], 100.f);
}
