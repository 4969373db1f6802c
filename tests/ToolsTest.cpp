// Static tools: the kilo format of cell labels, the JSON wrappers and the online test.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/Platform.h"
#include "services/Tools.h"

namespace {

using JsonValue = Tools::JsonValue;

// Checks the static helpers of Tools against literal expectations. Tables of cases drive the kilo
// labels and the online test, while the JSON tests decode text into a tree, encode a tree to text
// and back, and feed in text that must be refused. The helpers are called without any set-up; the
// one state involved is the reachability stored in the NullPlatform passed to isOnline.
struct KiloCase {
    int value;
    int decimals;
    RoundType round;
    // When set, a value below 1000 is printed as it stands and the suffix is left off: 999 gives
    // 999, where rounding up with the flag clear gives 1k.
    bool ignoreLess1000;
    const char* expected;
};

TEST(ToolsTest, IntToKiloStringFormatRoundsBeforePrintingTheDecimals) {
    // The value is divided by 1000, rounded to a whole number, and then printed with the decimals
    // asked for: 1500 with FLOOR becomes 1.5, then 1, then 1.0k. NONE skips the middle step and
    // gives 1.5k. Rounding -400 up gives a zero that must print without a minus sign.
    const KiloCase cases[] = {
        {16384, 0, RoundType::FLOOR, true, "16k"},
        {999, 0, RoundType::FLOOR, true, "999"},
        {999, 0, RoundType::CEIL, false, "1k"},
        {1500, 1, RoundType::FLOOR, true, "1.0k"},
        {1500, 1, RoundType::NONE, true, "1.5k"},
        {1500, 0, RoundType::CEIL, true, "2k"},
        {2500, 0, RoundType::ROUND, true, "2k"},  // halves go to the even neighbour
        {3500, 0, RoundType::ROUND, true, "4k"},
        {2501, 0, RoundType::ROUND, true, "3k"},
        {-2500, 0, RoundType::ROUND, false, "-2k"},
        {-400, 0, RoundType::CEIL, false, "0k"},
        {-5, 0, RoundType::FLOOR, true, "-5"},
        {1234, 2, RoundType::NONE, true, "1.23k"},
        // The single-precision quotient is printed as it is: 1.05f lies just below 1.05.
        {1050, 1, RoundType::NONE, true, "1.0k"},
        {2000000000, 0, RoundType::NONE, true, "2000000k"},
    };
    for (const KiloCase& c : cases)
        EXPECT_EQ(Tools::IntToKiloStringFormat(c.value, c.decimals, c.round, "k", c.ignoreLess1000),
                  c.expected)
            << c.value << " with " << c.decimals << " decimals";
    EXPECT_EQ(Tools::IntToKiloStringFormat(8500, 0, RoundType::FLOOR, "", true), "8");
    EXPECT_THROW(Tools::IntToKiloStringFormat(1500, -1, RoundType::NONE, "k", true),
                 std::invalid_argument);
}

TEST(ToolsTest, JsonDecodeGivesDoublesListsAndTables) {
    auto decoded =
        Tools::JSONDecode(R"({"Hexagon": {"score": 120, "cells": [{"i": 1, "v": 2.5}], "best": true,
                                          "name": "h\u00e9x", "gone": null}})");
    ASSERT_TRUE(decoded);
    const JsonValue* field = decoded->Find("Hexagon");
    ASSERT_TRUE(field && field->IsTable());
    EXPECT_EQ(field->Find("score")->AsNumber(), 120.0);
    EXPECT_TRUE(field->Find("best")->AsBool());
    // The raw string passes the escape on as six characters, so it is the decoder that turns it
    // into the two UTF-8 bytes expected here.
    EXPECT_EQ(field->Find("name")->AsString(), "h\xc3\xa9x");
    EXPECT_TRUE(field->Find("gone")->IsNull());
    // A missing key gives a null pointer, whereas a key holding null is found and gives a value
    // that reports IsNull.
    EXPECT_EQ(field->Find("missing"), nullptr);
    const auto& cells = field->Find("cells")->AsList();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].Find("v")->AsNumber(), 2.5);
    // Reading a value as the wrong type throws, but looking up a key in something that is not a
    // table just finds nothing.
    EXPECT_THROW(field->Find("score")->AsString(), std::runtime_error);
    EXPECT_EQ(field->Find("score")->Find("x"), nullptr);  // not a table
}

TEST(ToolsTest, JsonEncodeRoundTripsATree) {
    JsonValue tree = JsonValue::Table{
        {"coins", 50},
        {"ratio", 0.25},
        {"tags", JsonValue::List{"a", true, nullptr, JsonValue::List{}}},
        {"nested", JsonValue::Table{{"quote", "say \"hi\"\n"}}},
    };
    std::string text = Tools::JSONEncode(tree);
    EXPECT_NE(text.find("\"coins\":50"), std::string::npos) << text;  // whole numbers stay whole
    auto back = Tools::JSONDecode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, tree);

    JsonValue copy = tree;  // a deep copy: changing it leaves the original alone
    JsonValue seven = 7.0;
    copy.AsTable().at("tags").AsList().push_back(seven);
    EXPECT_NE(copy, tree);
    // Still the four entries given above, the empty inner list counting as one.
    EXPECT_EQ(tree.Find("tags")->AsList().size(), 4u);
}

TEST(ToolsTest, JsonDecodeOfInvalidTextGivesNoValue) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1} trailing", "\"\xff\""})
        EXPECT_FALSE(Tools::JSONDecode(text)) << text;
    // The brackets balance, so the nesting depth is the one reason to refuse this text.
    EXPECT_FALSE(Tools::JSONDecode(std::string(300, '[') + std::string(300, ']')));  // too deep
    auto null = Tools::JSONDecode("null");  // valid text of no value is a value
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->IsNull());
}

TEST(ToolsTest, OnlineUnlessThePlatformReportsNoReachability) {
    engine::NullPlatform platform;
    struct Case {
        engine::NetworkReachability reach;
        bool online;
    };
    for (Case c : {Case{engine::NetworkReachability::NotReachable, false},
                   Case{engine::NetworkReachability::ReachableViaCarrierDataNetwork, true},
                   Case{engine::NetworkReachability::ReachableViaLocalAreaNetwork, true}}) {
        // One platform object serves all the cases, so isOnline has to read the reachability
        // afresh at each call.
        platform.reachability = c.reach;
        EXPECT_EQ(Tools::isOnline(platform), c.online) << static_cast<int>(c.reach);
    }
}

}  // namespace
