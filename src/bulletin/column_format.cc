#include "bulletin/column_format.h"

#include <cmath>
#include <cstdio>

namespace bulletin {

namespace {

// The digits of |value| rounded half away from zero, or INF or NAN.
std::string WholeDigits(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return "INF";
  // The largest double has 309 digits.
  char digits[320];
  std::snprintf(digits, sizeof digits, "%.0f", std::round(std::fabs(value)));
  return digits;
}

std::string GroupInThrees(const std::string& digits) {
  std::string grouped;
  std::size_t lead = digits.size() % 3;
  if (lead == 0) lead = 3;
  grouped.append(digits, 0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) {
    grouped += ',';
    grouped.append(digits, i, 3);
  }
  return grouped;
}

}  // namespace

std::string FitText(std::string_view text, int width) {
  std::size_t size = width < 0 ? 0 : static_cast<std::size_t>(width);
  std::string fitted(text.substr(0, size));
  fitted.resize(size, ' ');
  return fitted;
}

std::string FormatBytes(double value, std::int16_t width) {
  std::string digits = WholeDigits(value);
  // Only the digits are grouped; the sign goes in front of the groups.
  std::string number = GroupInThrees(digits);
  if (value < 0) number.insert(number.begin(), '-');
  int length = static_cast<int>(number.size());
  int spaces = width >= length ? width - length + 1 : 0;
  return std::string(static_cast<std::size_t>(spaces), ' ') + number;
}

}  // namespace bulletin
