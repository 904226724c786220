#ifndef MOLTNRAY_BULLETIN_COLUMN_FORMAT_H_
#define MOLTNRAY_BULLETIN_COLUMN_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace bulletin {

// Exactly `width` characters: cut, or padded with spaces on the right.
std::string FitText(std::string_view text, int width);

// The value as a whole number grouped in threes ("1,234,567"), with one
// space in front for every count from its length up to `width`: a number
// that fits comes out `width` + 1 characters long.
std::string FormatBytes(double value, std::int16_t width);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_COLUMN_FORMAT_H_
