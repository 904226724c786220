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
      {-0.5, 2, " -1"},
      {12345, 3, "12,345"},
      {5, 0, "5"},
      {5, 1, " 5"},
      {5, -3, "5"},
      // Digits are grouped alone, the sign goes in front.
      {-123, 0, "-123"},
      {-1234, 0, "-1,234"},
      {-12345, 0, "-12,345"},
      {-999999, 8, " -999,999"},
      {-999999, 7, "-999,999"},
      {inf, 3, " INF"},
      {-inf, 0, "-INF"},
      {std::nan(""), 4, "  NAN"},
      // Thirteen digits and more keep grouping in threes.
      {1e12, 0, "1,000,000,000,000"},
      {999999999999.5, 0, "1,000,000,000,000"},
      {-1e15, 0, "-1,000,000,000,000,000"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatBytes(c.value, c.width), c.expected) << c.value << " width " << c.width;
  }
}

TEST(FormatBytes, TableAndTotalWidthsAreOneWider) {
  for (double value : {0.0, 7.0, 65535.0, 123456789.0, 999999999999.0, -99999999999.0}) {
    EXPECT_EQ(FormatBytes(value, 15).size(), 16u) << value;
    EXPECT_EQ(FormatBytes(value, 14).size(), 15u) << value;
  }
}

TEST(FormatBytes, LargestDoubleIsWrittenInFull) {
  std::string text = FormatBytes(std::numeric_limits<double>::max(), 15);
  EXPECT_EQ(text.substr(0, 8), "179,769,");
  EXPECT_EQ(text.size(), 309u + 102u);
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
