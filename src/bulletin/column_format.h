#ifndef MOLTNRAY_BULLETIN_COLUMN_FORMAT_H_
#define MOLTNRAY_BULLETIN_COLUMN_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace bulletin {

// Exactly `width` characters: cut, or padded with spaces on the right.
std::string FitText(std::string_view text, int width);
void AppendFitText(std::string& out, std::string_view text, int width);

// The value as a whole number grouped in threes ("1,234,567"), with one
// space in front for every count from its length up to `width`: a number
// that fits comes out `width` + 1 characters long. A whole number of more
// than 12 characters, sign included, is shown in thousands, millions ...
// (K, M, G, T, P, E, Z, Y), the smallest step that leaves at least one space
// in the `width` + 1 columns ("1,234,567,890K"); past Y, or where no step
// fits, as "1.234E+300".
std::string FormatBytes(double value, std::int16_t width);
// The same at the end of `out`: a row's numbers make no strings of their own.
void AppendBytes(std::string& out, double value, std::int16_t width);

// The whole number grouped in threes, never scaled and never padded.
std::string GroupedNumber(double value);
void AppendGroupedNumber(std::string& out, double value);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_COLUMN_FORMAT_H_
