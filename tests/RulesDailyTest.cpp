// The daily game's calendar, its seed and field per date, and the streak over date sequences.
#include "rules/Daily.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using rules::DailyRecord;
using rules::Date;

int Day(const char* text) {
    auto date = rules::ParseDate(text);
    if (!date) throw std::invalid_argument(std::string("bad date in test: ") + text);
    return rules::DayNumber(*date);
}

TEST(DailyCalendar, ParsesOnlyRealDays) {
    EXPECT_EQ(rules::ParseDate("2027-01-03"), (Date{2027, 1, 3}));
    EXPECT_EQ(rules::ParseDate("2024-02-29"), (Date{2024, 2, 29}));
    for (const char* bad :
         {"2027-02-29", "2100-02-29", "2027-13-01", "2027-00-10", "2027-04-31", "2027-1-03",
          "2027/01/03", "20x7-01-03", "2027-01-03 ", "", "+027-01-03"})
        EXPECT_FALSE(rules::ParseDate(bad)) << bad;
    EXPECT_EQ(rules::ToString({2027, 1, 3}), "2027-01-03");
}

TEST(DailyCalendar, DayNumbersCountDaysAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(Day("1970-01-01"), 0);
    // 57 years of 365 days and the 14 leap days from 1972 to 2024.
    EXPECT_EQ(Day("2027-01-01"), 57 * 365 + 14);
    EXPECT_EQ(Day("2024-03-01") - Day("2024-02-28"), 2);
    EXPECT_EQ(Day("2100-03-01") - Day("2100-02-28"), 1);
    EXPECT_EQ(Day("2000-03-01") - Day("2000-02-28"), 2);
    EXPECT_EQ(Day("2027-01-01") - Day("2026-12-31"), 1);
    // Every day of four centuries goes there and back.
    for (int d = Day("1999-12-01"); d < Day("2400-01-01"); ++d)
        ASSERT_EQ(rules::DayNumber(rules::FromDayNumber(d)), d) << d;
}

// Every device computes these from the date alone, so every player on a date plays the same
// game: a change to the derivation splits the players of that day and must show here.
TEST(DailyGame, FixedDatesGiveTheSameSeedAndFieldOnEveryDevice) {
    struct Case {
        const char* date;
        std::uint64_t seed;
        int field;
    };
    const Case cases[] = {
        {"2027-01-03", 5572969031871028731ull, 2},
        {"2027-01-04", 1104686311813219409ull, 6},
        {"2028-02-29", 6955595265517104593ull, 8},
    };
    for (const Case& c : cases) {
        const Date date = *rules::ParseDate(c.date);
        EXPECT_EQ(rules::DailySeed(date), c.seed) << c.date;
        EXPECT_EQ(rules::DailyField(date, 11), c.field) << c.date;
    }
}

TEST(DailyGame, AYearOfDaysGivesEveryFieldAndNoSeedTwice) {
    std::set<std::uint64_t> seeds;
    std::vector<int> perField(11, 0);
    int sameAsYesterday = 0;
    int yesterday = -1;
    for (int d = Day("2027-01-01"); d < Day("2028-01-01"); ++d) {
        const Date date = rules::FromDayNumber(d);
        seeds.insert(rules::DailySeed(date));
        const int field = rules::DailyField(date, 11);
        ASSERT_GE(field, 0);
        ASSERT_LT(field, 11);
        ++perField[static_cast<std::size_t>(field)];
        if (field == yesterday) ++sameAsYesterday;
        yesterday = field;
    }
    EXPECT_EQ(seeds.size(), 365u);
    for (int count : perField) EXPECT_GT(count, 10);
    // A counter modulo the field count would repeat no field, or every field, day after day.
    EXPECT_GT(sameAsYesterday, 5);
    EXPECT_LT(sameAsYesterday, 80);
    EXPECT_THROW(rules::DailyField({2027, 1, 3}, 0), std::invalid_argument);
}

// Each step is a daily game ended on the device's date with a score.
struct Play {
    const char* date;
    int score;
};
struct StreakCase {
    const char* name;
    std::vector<Play> plays;
    int streak;      // after the last play
    int score;       // the day's recorded score
    const char* on;  // the day the streak is read
    int streakOn;
};

TEST(DailyGame, StreakOverDateSequences) {
    const StreakCase cases[] = {
        {"first day", {{"2027-01-03", 120}}, 1, 120, "2027-01-03", 1},
        {"three days in a row",
         {{"2027-01-01", 10}, {"2027-01-02", 20}, {"2027-01-03", 30}},
         3,
         30,
         "2027-01-04",
         3},
        {"a replay keeps the first score",
         {{"2027-01-03", 500}, {"2027-01-03", 900}, {"2027-01-03", 5}},
         1,
         500,
         "2027-01-03",
         1},
        {"one missed day keeps the streak",
         {{"2027-01-01", 1}, {"2027-01-02", 1}, {"2027-01-04", 7}},
         3,
         7,
         "2027-01-04",
         3},
        {"two missed days end it",
         {{"2027-01-01", 1}, {"2027-01-02", 1}, {"2027-01-05", 7}},
         1,
         7,
         "2027-01-05",
         1},
        {"read after a second missed day",
         {{"2027-01-01", 1}, {"2027-01-02", 1}},
         2,
         1,
         "2027-01-05",
         0},
        {"read after one missed day",
         {{"2027-01-01", 1}, {"2027-01-02", 1}},
         2,
         1,
         "2027-01-04",
         2},
        {"across a year's end and a leap day",
         {{"2027-12-31", 1}, {"2028-01-01", 2}, {"2028-02-28", 3}, {"2028-03-01", 4}},
         2,
         4,
         "2028-03-01",
         2},
        // The clock set back: the earlier day counts for nothing and the streak goes on.
        {"a date that goes backwards",
         {{"2027-01-05", 50}, {"2027-01-02", 999}, {"2027-01-06", 60}},
         2,
         60,
         "2027-01-06",
         2},
        // Flying west after an evening game: the device's date is the same day again.
        {"a time-zone change back into the same day",
         {{"2027-01-03", 40}, {"2027-01-03", 80}, {"2027-01-04", 10}},
         2,
         10,
         "2027-01-04",
         2},
        // Flying east over the date line skips a day on the device's calendar.
        {"a time-zone change that skips a day",
         {{"2027-01-03", 40}, {"2027-01-05", 80}},
         2,
         80,
         "2027-01-05",
         2},
        // And flying back over it returns to a day already played.
        {"a time-zone change back over the date line",
         {{"2027-01-03", 40}, {"2027-01-04", 80}, {"2027-01-03", 1}, {"2027-01-05", 3}},
         3,
         3,
         "2027-01-05",
         3},
    };
    for (const StreakCase& c : cases) {
        DailyRecord record;
        for (const Play& p : c.plays) record = rules::RecordDaily(record, Day(p.date), p.score);
        EXPECT_EQ(record.streak, c.streak) << c.name;
        EXPECT_EQ(record.score, c.score) << c.name;
        EXPECT_EQ(rules::StreakOn(record, Day(c.on)), c.streakOn) << c.name;
    }
}

TEST(DailyGame, PlayedOnlyOnTheDayRecorded) {
    DailyRecord none;
    EXPECT_FALSE(rules::PlayedDaily(none, Day("2027-01-03")));
    EXPECT_EQ(rules::StreakOn(none, Day("2027-01-03")), 0);
    const DailyRecord played = rules::RecordDaily(none, Day("2027-01-03"), 10);
    EXPECT_TRUE(rules::PlayedDaily(played, Day("2027-01-03")));
    EXPECT_FALSE(rules::PlayedDaily(played, Day("2027-01-04")));
}

TEST(DailyGame, ShareTextGroupsTheScore) {
    EXPECT_EQ(rules::DailyShareText({2027, 1, 3}, "Spiral", 1234, 5),
              "Vexalon daily 2027-01-03 \u00b7 Spiral \u00b7 1,234 \u00b7 streak 5");
    const std::pair<int, const char*> numbers[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (auto [value, text] : numbers) EXPECT_EQ(rules::GroupedNumber(value), text);
}

}  // namespace
