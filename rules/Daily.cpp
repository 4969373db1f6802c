// The daily game's calendar, seed, field and streak.
#include "rules/Daily.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace rules {

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table; ParseDate checks that before calling.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::optional<int> Digits(std::string_view text) {
    int value = 0;
    // from_chars would accept a leading minus sign, so every character is checked first. Empty
    // text passes this loop and is then refused by from_chars, as is a number too large for an
    // int.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// splitmix64's finaliser: neighbouring days give unrelated numbers.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Keeps the daily numbers apart from any other use of the same day number.
constexpr std::uint64_t kDailySalt = 0x5645584c44415931ull;

}  // namespace

std::optional<Date> ParseDate(std::string_view text) {
    // The fixed length is checked first, so the indexing and the substr calls below stay inside
    // the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto year = Digits(text.substr(0, 4));
    auto month = Digits(text.substr(5, 2));
    auto day = Digits(text.substr(8, 2));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
        *day > DaysIn(*year, *month))
        return std::nullopt;
    return Date{*year, *month, *day};
}

std::string ToString(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// Howard Hinnant's days-from-civil, exact over the whole int range of years used here.
int DayNumber(const Date& date) {
    // Years are counted from March, which puts the leap day at the end. 2027-01-03 becomes year
    // 2026 with mp 10: era 5, yoe 26, doy 308, doe 9804, and the result is 20821.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    // Integer division rounds toward zero; the shift by 399 makes it round down, so yoe stays
    // within 0 to 399 for negative years too.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (date.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes DayNumber step by step: 20821 gives era 5, doe 9804, yoe 26, doy 308 and mp 10, which is
// 2027-01-03. January and February belong to the next calendar year, hence the 1 added at the end.
Date FromDayNumber(int dayNumber) {
    const int z = dayNumber + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int day = doy - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    return Date{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::uint64_t DailySeed(const Date& date) {
    // Mixed once more than the number DailyField draws from, so the seed is not the very value
    // that chose the field. Changing either step gives the same date a different game.
    return Mix(Mix(static_cast<std::uint64_t>(DayNumber(date)) ^ kDailySalt));
}

int DailyField(const Date& date, int fieldCount) {
    if (fieldCount < 1) throw std::invalid_argument("DailyField: no field to choose from");
    // The remainder depends on fieldCount, so a different number of fields can move a date to
    // another field.
    return static_cast<int>(Mix(static_cast<std::uint64_t>(DayNumber(date)) ^ kDailySalt) %
                            static_cast<std::uint64_t>(fieldCount));
}

DailyRecord RecordDaily(const DailyRecord& record, int today, int score) {
    if (record.lastDay && today <= *record.lastDay) return record;
    DailyRecord next;
    next.lastDay = today;
    next.score = score;
    // Asks the old record, before today replaces its last day. With a streak of 4 last played on
    // day 10, a game on day 12 makes it 5, while one on day 13 starts again at 1.
    next.streak = StreakOn(record, today) + 1;
    return next;
}

bool PlayedDaily(const DailyRecord& record, int today) {
    return record.lastDay && *record.lastDay == today;
}

int StreakOn(const DailyRecord& record, int today) {
    if (!record.lastDay) return 0;
    // A day before the last one played: the clock went back, and the streak stands.
    if (today - *record.lastDay > kDailyMostGapDays) return 0;
    return record.streak;
}

std::string GroupedNumber(int value) {
    // Negated as long long, because -INT_MIN does not fit an int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string out;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in where the digits still to come are a multiple of three: for 1234567
        // before k = 1 and k = 4. The test on k keeps 123 from starting with one.
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return value < 0 ? "-" + out : out;
}

std::string DailyShareText(const Date& date, const std::string& fieldName, int score, int streak) {
    return "Vexalon daily " + ToString(date) + " \u00b7 " + fieldName + " \u00b7 " +
           GroupedNumber(score) + " \u00b7 streak " + std::to_string(streak);
}

}  // namespace rules
