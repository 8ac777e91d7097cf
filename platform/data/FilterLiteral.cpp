/*
 * Reads the literal texts of filter conditions as typed values: integers, True/False, plain
 * decimals, currency as ten-thousandths of a unit, and short dates "d.M.yyyy" turned into ISO
 * text. Each reader first trims spaces and tabs. It accepts only text it can read in full,
 * returning nullopt on anything else instead of throwing.
 */
#include "platform/data/FilterLiteral.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace data::filter_detail {
namespace {

std::string_view Trim(std::string_view text) {
    // Only spaces and tabs are trimmed; line breaks stay and make the text unreadable.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    // Empty text counts as not all digits, so callers reject an empty part through this check
    // alone.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An unsigned decimal of at most nine digits (day, month, year parts).
std::optional<int> SmallNumber(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
    // The callers ask for at most four digits, so the sum cannot overflow int.
    if (text.size() < minDigits || text.size() > maxDigits || !AllDigits(text)) return std::nullopt;
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::optional<std::int64_t> ReadInteger(std::string_view text) {
    text = Trim(text);
    // A leading '+' is dropped before from_chars, which does not accept one. A '-' is kept for
    // from_chars.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Rejects "-", "1e3", "0x10" and inner spaces before from_chars sees them.
    if (text.empty() || !AllDigits(text.front() == '-' ? text.substr(1) : text)) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range values such as "9223372036854775808" give an error here and so return nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> ReadBoolean(std::string_view text) {
    text = Trim(text);
    // The match ignores ASCII case, so "true" and "FALSE" are read; "1" and "yes" are not.
    if (EqualsIgnoringAsciiCase(text, "True")) return true;
    if (EqualsIgnoringAsciiCase(text, "False")) return false;
    return std::nullopt;
}

std::optional<double> ReadFloat(std::string_view text) {
    std::string s(Trim(text));
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    // A comma is read as the decimal point: "3,5" becomes 3.5.
    for (char& c : s)
        if (c == ',') c = '.';
    // Plain decimal notation only: sign, digits, one decimal point.
    const std::string_view body =
        !s.empty() && s.front() == '-' ? std::string_view(s).substr(1) : std::string_view(s);
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
    // "." or "-" alone is rejected; ".5" and "5." are both accepted.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction)))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Overflow reported by from_chars, or a value that is not finite, returns nullopt.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ReadCurrencyUnits(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Either '.' or ',' separates the fraction, which may have at most four digits.
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction)) ||
        fraction.size() > 4)
        return std::nullopt;
    // This bound keeps units * 10000 + 9999 within int64 at the step below.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10000 - 1;
    std::int64_t units = 0;
    for (char c : whole) {
        units = units * 10 + (c - '0');
        if (units > kLimit) return std::nullopt;
    }
    std::int64_t part = 0;
    // The fraction is padded to four digits: "12,5" gives 12 * 10000 + 5000 = 125000.
    for (std::size_t k = 0; k < 4; ++k)
        part = part * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    units = units * 10000 + part;
    return negative ? -units : units;
}

std::optional<std::string> ReadShortDateAsIso(std::string_view text) {
    text = Trim(text);
    const std::size_t dot1 = text.find('.');
    // Two dots are needed. A third dot lands in the year part, which then fails the digit check.
    const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return std::nullopt;
    const auto day = SmallNumber(text.substr(0, dot1), 1, 2);
    const auto month = SmallNumber(text.substr(dot1 + 1, dot2 - dot1 - 1), 1, 2);
    const auto year = SmallNumber(text.substr(dot2 + 1), 4, 4);
    // A day 0 or a month outside 1..12 fails here. The day is checked against the month's length
    // below.
    if (!day || !month || !year || *year < 1 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int daysInMonth = kDays[*month - 1] + (*month == 2 && leap ? 1 : 0);
    // "31.4.2023" is rejected; "29.2.2024" passes because 2024 is a leap year.
    if (*day > daysInMonth) return std::nullopt;
    char iso[40]; // room for any int, though the checks above keep it to ten characters
    // "1.2.2023" becomes "2023-02-01".
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", *year, *month, *day);
    return std::string(iso);
}

} // namespace data::filter_detail
