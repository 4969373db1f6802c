// The daily game as plain data: the calendar date a game belongs to, the field and seed that
// date gives every player, the streak of days played, and the result as a line to share.
// Dates are the device's local calendar days, so the day turns at the player's midnight.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rules {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;

    friend bool operator==(const Date&, const Date&) = default;
};

// "2027-01-03"; nothing for any other text or a day the calendar does not have.
std::optional<Date> ParseDate(std::string_view text);
std::string ToString(const Date& date);
// Days since 1970-01-01 (proleptic Gregorian), so two dates subtract to the days between them.
int DayNumber(const Date& date);
Date FromDayNumber(int dayNumber);

// Derived from the date alone: the same on every device, online or not.
std::uint64_t DailySeed(const Date& date);
// Which of `fieldCount` fields the date plays; fieldCount must be at least 1.
int DailyField(const Date& date, int fieldCount);

// What the player's daily games left behind. `lastDay` is the DayNumber of the last day
// played, empty before the first.
struct DailyRecord {
    std::optional<int> lastDay;
    // Days in the streak, the last day played included.
    int streak = 0;
    // The first score of the last day played: replays leave it.
    int score = 0;

    friend bool operator==(const DailyRecord&, const DailyRecord&) = default;
};

// One missed day keeps the streak; a second ends it.
inline constexpr int kDailyMostGapDays = 2;

// The record after a daily game ended on `today` with `score`. Only the first game of a day
// counts; a day before the last one played (the clock or the time zone went back) changes
// nothing, so a streak cannot be rebuilt by winding the clock.
DailyRecord RecordDaily(const DailyRecord& record, int today, int score);
// Whether today's daily game has been played for the record.
bool PlayedDaily(const DailyRecord& record, int today);
// The streak as it stands on `today`: 0 once too many days were missed.
int StreakOn(const DailyRecord& record, int today);

// 1234567 -> "1,234,567".
std::string GroupedNumber(int value);
// "Vexalon daily 2027-01-03 · Spiral · 1,234 · streak 5"
std::string DailyShareText(const Date& date, const std::string& fieldName, int score, int streak);

}  // namespace rules
