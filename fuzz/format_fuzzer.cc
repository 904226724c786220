// FormatBytes and FitText on every bit pattern of a double and any width.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bulletin/column_format.h"
#include "fuzz_check.h"

namespace {

// The input's first eight bytes become a double and the next two a column width, and CheckFormat
// tests FormatBytes on them against GroupedNumber and the C library's rounding. The remaining
// bytes are text for FitText, whose width is byte 9, shared with the column width. IsGroupedNumber
// judges the digits once padding and sign are removed.
bool IsGroupedNumber(const std::string& text) {
  if (text == "INF" || text == "NAN") return true;
  if (text.empty()) return false;
  std::size_t lead = text.find(',');
  if (lead == std::string::npos) lead = text.size();
  if (lead < 1 || lead > 3) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In 1,234,567 the lead is 1, so commas must stand at 1 and 5 and digits everywhere else.
    bool comma_place = i >= lead && (i - lead) % 4 == 0;
    if (comma_place ? text[i] != ',' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

void CheckFormat(double value, std::int16_t width) {
  std::string formatted = bulletin::FormatBytes(value, width);
  std::string plain = bulletin::GroupedNumber(value);
  // Length is counted without commas: over 12 characters, the scaled form is expected and the
  // checks below do not apply.
  if (plain.size() - static_cast<std::size_t>(std::count(plain.begin(), plain.end(), ',')) > 12) {
    // Too long to show in full: scaled to the column, the frame's widths
    // kept.
    if (width >= 11) Check(formatted.size() == static_cast<std::size_t>(width) + 1);
    Check(formatted.find_first_of("KMGTPEZY") != std::string::npos);
    Check(formatted.find_first_of("KMGTPEZY") == formatted.size() - 1 ||
          formatted.find("E+") != std::string::npos);
    return;
  }
  std::size_t spaces = formatted.find_first_not_of(' ');
  Check(spaces != std::string::npos);
  std::string number = formatted.substr(spaces);
  bool negative = !number.empty() && number[0] == '-';
  // A value such as -0.4 must keep its minus though it rounds to 0, while -0.0 must have none, as
  // it is not below zero.
  Check(negative == (value < 0));
  std::string digits = negative ? number.substr(1) : number;
  Check(IsGroupedNumber(digits));
  Check(std::isnan(value) == (digits == "NAN"));
  Check(std::isinf(value) == (digits == "INF"));
  long length = static_cast<long>(number.size());
  // At width 15, 1,234 has 5 characters and needs 11 spaces, 16 in all; a number wider than the
  // column gets none.
  Check(static_cast<long>(spaces) == (width >= length ? width - length + 1 : 0));
  // Below 2^53 the digits must match llround exactly, halves going away from zero: 2.5 gives 3.
  if (std::fabs(value) < 9007199254740992.0) {
    std::string whole;
    for (char c : digits) {
      if (c != ',') whole += c;
    }
    Check(std::strtoll(whole.c_str(), nullptr, 10) == std::llround(std::fabs(value)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  std::int16_t width;
  std::memcpy(&width, data + 8, sizeof width);

  CheckFormat(value, width);

  std::string text(reinterpret_cast<const char*>(data + 10), size - 10);
  int fit_width = data[9];
  std::string fitted = bulletin::FitText(text, fit_width);
  Check(fitted.size() == static_cast<std::size_t>(fit_width));
  std::size_t kept = text.size() < fitted.size() ? text.size() : fitted.size();
  Check(fitted.compare(0, kept, text, 0, kept) == 0);
  // Past the kept text only spaces may follow.
  Check(fitted.find_first_not_of(' ', kept) == std::string::npos);
  return 0;
}
