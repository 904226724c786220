#include "bulletin/column_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bulletin {

namespace {

// A whole number of up to this many characters, sign included, is shown
// in full: the widest a 15-column table cell holds with a space before it.
constexpr std::size_t kMostPlainLength = 12;
constexpr const char kStepLetters[] = "KMGTPEZY";
// The digits of any value below 2^63.
constexpr std::size_t kDigitsRoom = 20;

// 2^63 and 2^52 as doubles.
constexpr double kFirstBeyondInt64 = 9223372036854775808.0;
constexpr double kFirstWithoutFraction = 4503599627370496.0;

// The decimal digits of a finite, non-negative whole value: in `room`
// below 2^63, as nearly every one is, so that a row's numbers make no
// strings of their own; else in `spill`.
std::string_view Digits(double whole, char (&room)[kDigitsRoom], std::string& spill) {
  // Below 2^63 the value is exactly a 64-bit integer: its digits come
  // without the cost of the C library's printf, which a small board's run
  // would pay for each amount.
  if (whole < kFirstBeyondInt64) {
    std::to_chars_result end =
        std::to_chars(room, room + kDigitsRoom, static_cast<std::uint64_t>(whole));
    return std::string_view(room, static_cast<std::size_t>(end.ptr - room));
  }
  // The largest double has 309 digits.
  char digits[320];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  spill = digits;
  return spill;
}

// A finite, non-negative value rounded half away from zero, as std::round
// does: the program needs nothing else of the maths library, which then
// need not be loaded at each start.
double RoundHalfAway(double value) {
  if (!(value < kFirstWithoutFraction)) return value;  // whole already
  double whole = static_cast<double>(static_cast<std::int64_t>(value));
  // Exact: the fraction's bits are the value's own.
  return value - whole >= 0.5 ? whole + 1 : whole;
}

// The digits of |value| rounded half away from zero, or INF or NAN; where
// they are kept as for Digits.
std::string_view WholeDigits(double value, char (&room)[kDigitsRoom], std::string& spill) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return "INF";
  return Digits(RoundHalfAway(std::fabs(value)), room, spill);
}

void AppendGrouped(std::string& out, std::string_view digits) {
  std::size_t lead = digits.size() % 3;
  if (lead == 0) lead = 3;
  out.append(digits.substr(0, lead));
  for (std::size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits.substr(i, 3));
  }
}

// The spaces before a number `length` characters long in `width` + 1
// columns: at least one while it fits, none once it does not.
void AppendPadding(std::string& out, std::size_t length, int width) {
  if (width >= static_cast<int>(length)) {
    out.append(static_cast<std::size_t>(width) - length + 1, ' ');
  }
}

// `digits` without its last `dropped` digits, rounded half up by the first
// of them. The digits are those of the value's whole part: its fraction
// never decides, as it cannot lift the dropped part to a half.
std::string DropDigits(const std::string& digits, std::size_t dropped) {
  if (dropped > digits.size()) return "0";
  std::string kept = digits.substr(0, digits.size() - dropped);
  bool up = dropped > 0 && digits[digits.size() - dropped] >= '5';
  if (kept.empty()) return up ? "1" : "0";
  for (std::size_t i = kept.size(); up && i > 0; --i) {
    up = kept[i - 1] == '9';
    kept[i - 1] = up ? '0' : static_cast<char>(kept[i - 1] + 1);
  }
  if (up) kept.insert(kept.begin(), '1');
  return kept;
}

// The scaled form of a long finite number that leaves room for at least
// one space in `width` + 1 columns.
std::string ScaledNumber(double value, int width) {
  char room[kDigitsRoom];
  std::string spill;
  const std::string digits(Digits(std::trunc(std::fabs(value)), room, spill));
  for (std::size_t step = 0; kStepLetters[step] != '\0'; ++step) {
    std::string kept = DropDigits(digits, 3 * (step + 1));
    if (kept == "0") break;
    std::string text = value < 0 ? "-" : "";
    AppendGrouped(text, kept);
    text += kStepLetters[step];
    if (static_cast<int>(text.size()) <= width) return text;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3E", value);
  return text;
}

}  // namespace

void AppendFitText(std::string& out, std::string_view text, int width) {
  std::size_t size = width < 0 ? 0 : static_cast<std::size_t>(width);
  std::string_view kept = text.substr(0, size);
  out.append(kept);
  out.append(size - kept.size(), ' ');
}

std::string FitText(std::string_view text, int width) {
  std::string fitted;
  AppendFitText(fitted, text, width);
  return fitted;
}

void AppendGroupedNumber(std::string& out, double value) {
  char room[kDigitsRoom];
  std::string spill;
  // Only the digits are grouped; the sign goes in front of the groups.
  // `< 0`, not the sign bit: -0.0 shows as 0.
  if (value < 0) out += '-';
  AppendGrouped(out, WholeDigits(value, room, spill));
}

std::string GroupedNumber(double value) {
  std::string number;
  AppendGroupedNumber(number, value);
  return number;
}

void AppendBytes(std::string& out, double value, std::int16_t width) {
  char room[kDigitsRoom];
  std::string spill;
  std::string_view digits = WholeDigits(value, room, spill);
  const bool negative = value < 0;
  std::size_t plain_length = digits.size() + (negative ? 1 : 0);
  if (plain_length <= kMostPlainLength || !std::isfinite(value)) {
    // A comma between each three digits.
    AppendPadding(out, plain_length + (digits.size() - 1) / 3, width);
    if (negative) out += '-';
    AppendGrouped(out, digits);
    return;
  }
  std::string scaled = ScaledNumber(value, width);
  AppendPadding(out, scaled.size(), width);
  out += scaled;
}

std::string FormatBytes(double value, std::int16_t width) {
  std::string text;
  AppendBytes(text, value, width);
  return text;
}

}  // namespace bulletin
