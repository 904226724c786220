#include "bulletin/column_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bulletin {
namespace {

struct FormatCase {
  double value;
  std::int16_t width;
  const char* expected;
};

TEST(FormatBytes, RoundsGroupsAndPads) {
  const double inf = std::numeric_limits<double>::infinity();
  const FormatCase cases[] = {
      {0, 15, "               0"},
      {999, 15, "             999"},
      {1000, 15, "           1,000"},
      {1234567, 14, "      1,234,567"},
      {999999999999.0, 15, " 999,999,999,999"},
      {2.5, 3, "   3"},
      {-2.5, 3, "  -3"},
      {0.4, 1, " 0"},
      {-0.4, 2, " -0"},
      // The sign is whether the value is below 0, not its sign bit.
      {-0.0, 2, "  0"},
      {-0.0, 0, "0"},
      {-0.5, 2, " -1"},
      {12345, 3, "12,345"},
      {5, 0, "5"},
      {5, 1, " 5"},
      {5, -3, "5"},
      // Digits are grouped alone, the sign goes in front: a mend made
      // earlier, once "-123" came out as "-,123".
      {-123, 0, "-123"},
      {-1234, 0, "-1,234"},
      {-12345, 0, "-12,345"},
      {-999999, 8, " -999,999"},
      {-999999, 7, "-999,999"},
      {inf, 3, " INF"},
      {-inf, 0, "-INF"},
      {std::nan(""), 4, "  NAN"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatBytes(c.value, c.width), c.expected) << c.value << " width " << c.width;
  }
}

TEST(FormatBytes, LongNumbersAreScaledToFitTheColumn) {
  const double inf = std::numeric_limits<double>::infinity();
  const FormatCase cases[] = {
      // Twelve characters, sign included, are never scaled.
      {999999999999.0, 15, " 999,999,999,999"},
      {999999999999.4, 15, " 999,999,999,999"},
      {-99999999999.0, 15, " -99,999,999,999"},
      {999999999999.0, 3, "999,999,999,999"},
      // Thirteen: the smallest step that leaves a space in the column.
      {999999999999.5, 15, "  1,000,000,000K"},
      {1e12, 15, "  1,000,000,000K"},
      {1e12, 14, " 1,000,000,000K"},
      {-1e11, 15, "   -100,000,000K"},
      {-99999999999.5, 15, "   -100,000,000K"},
      {1234567890123.0, 15, "  1,234,567,890K"},
      {1234567890499.0, 15, "  1,234,567,890K"},
      {1234567890500.0, 15, "  1,234,567,891K"},
      // Past 999 the dropped digits round up into the next group.
      {999999999999999.0, 15, "  1,000,000,000M"},
      {123456789012345.0, 15, "    123,456,789M"},
      {123456789012345.0, 12, " 123,456,789M"},
      {123456789012345.0, 11, "    123,457G"},
      {-123456789012345.0, 14, "  -123,456,789M"},
      {1e15, 15, "  1,000,000,000M"},
      {1e24, 15, "  1,000,000,000P"},
      {1e33, 15, "  1,000,000,000Y"},
      {1e34, 15, " 10,000,000,000Y"},
      // Past Y, or where no step fits.
      {1e35, 15, "       1.000E+35"},
      {-1.2346e40, 14, "     -1.235E+40"},
      {1e300, 15, "      1.000E+300"},
      {std::numeric_limits<double>::max(), 15, "      1.798E+308"},
      {-std::numeric_limits<double>::max(), 14, "    -1.798E+308"},
      {1e12, 2, " 1T"},
      // Every digit dropped, the first of them rounding up to 1.
      {6e14, 3, "  1P"},
      {-6e11, 3, " -1T"},
      // A step is never one that rounds to nothing.
      {-4e11, 2, "-4.000E+11"},
      {1e12, 1, "1.000E+12"},
      {1e13, 2, "1.000E+13"},
      // Infinities stay what they were.
      {inf, 15, "             INF"},
      {-inf, 15, "            -INF"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatBytes(c.value, c.width), c.expected) << c.value << " width " << c.width;
  }
}

TEST(GroupedNumber, IsNeverScaledNorPadded) {
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(-0.0), "0");
  EXPECT_EQ(GroupedNumber(-1234), "-1,234");
  EXPECT_EQ(GroupedNumber(1e12), "1,000,000,000,000");
  EXPECT_EQ(GroupedNumber(999999999999.5), "1,000,000,000,000");
  EXPECT_EQ(GroupedNumber(-1e15), "-1,000,000,000,000,000");
  EXPECT_EQ(GroupedNumber(std::nan("")), "NAN");
}

TEST(GroupedNumber, RoundsAndSpellsEveryWholeValue) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      // The edges of a double's fraction: the largest value below a half,
      // the last with a half, the first without a fraction.
      {0.49999999999999994, "0"},
      {-0.49999999999999994, "-0"},
      {0.5, "1"},
      {4503599627370495.5, "4,503,599,627,370,496"},
      {4503599627370497.0, "4,503,599,627,370,497"},
      // Whole values about 2^63 and 2^64, below them and from them on.
      {9223372036854774784.0, "9,223,372,036,854,774,784"},
      {9223372036854775808.0, "9,223,372,036,854,775,808"},
      {-9223372036854775808.0, "-9,223,372,036,854,775,808"},
      {18446744073709551616.0, "18,446,744,073,709,551,616"},
      {1e20, "100,000,000,000,000,000,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.value), c.expected) << c.value;
}

TEST(FormatBytes, TableAndTotalWidthsAreOneWider) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double value : {0.0, -0.0, 7.0, 65535.0, 123456789.0, 999999999999.0, -99999999999.0, -1e11,
                       1e12, 999999999999999.9, -5e17, 1e300, -1e300,
                       std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                       std::numeric_limits<double>::denorm_min(), inf, -inf, std::nan("")}) {
    EXPECT_EQ(FormatBytes(value, 15).size(), 16u) << value;
    EXPECT_EQ(FormatBytes(value, 14).size(), 15u) << value;
  }
}

TEST(FitText, CutsOrPadsToTheWidth) {
  EXPECT_EQ(FitText("Springfield", 5), "Sprin");
  EXPECT_EQ(FitText("", 3), "   ");
  EXPECT_EQ(FitText("abc", 0), "");
  EXPECT_EQ(FitText("abc", 3), "abc");
  EXPECT_EQ(FitText("Reno", 19), "Reno               ");
  EXPECT_EQ(FitText(std::string("a\0b", 3), 4), std::string("a\0b ", 4));
}

}  // namespace
}  // namespace bulletin
