#include "driver/cli/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {
namespace {

TEST(ParseTableSize, AcceptsDecimalAndHexadecimalCounts) {
  const struct {
    const char* text;
    unsigned expected;
  } cases[] = {
      {"10", 10},
      {"+5", 5},
      {"  7", 7},
      {"$A", 10},
      {"$a", 10},
      {"-$1", 65535},
      {"+$ff", 255},
      {"-1", 65535},
      {"65535", 65535},
      {"65536", 0},
      {"65537", 1},
      {"-65536", 0},
      {"2147483647", 65535},
      {"-2147483648", 0},
      {"$FFFFFFFF", 65535},
      {"$10000", 0},
      {"0", 0},
      {"007", 7},
      // Not a number, or not one that fits: 0.
      {"", 0},
      {"abc", 0},
      {"12x", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"5 ", 0},
      {"1.5", 0},
      // A decimal count must fit 32 bits with its sign: one past the largest
      // positive value would otherwise wrap to a small table.
      {"2147483648", 0},
      {"2147483649", 0},
      {"+2147483649", 0},
      {"-2147483649", 0},
      {"4294967296", 0},
      {"$100000000", 0},
      {"99999999999999999999", 0},
      {"$G", 0},
      {"--1", 0},
      {"\t5", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTableSize(c.text), c.expected) << '"' << c.text << '"';
  }
}

// The value before it is reduced: what tells a 0 that was written from a
// text that is no number, and a count that wraps from one that does not.
TEST(ParseCount, KeepsTheValueAndTellsNoNumber) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},
      {"70000", 70000},
      {"-1", -1},
      {"-$1", -1},
      {"$FFFFFFFF", 4294967295},
      {"-2147483648", -2147483648LL},
      {" +12", 12},
      {"", std::nullopt},
      {"1O", std::nullopt},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCount(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ParseRunOptions, TheNodeAndWholeTriples) {
  using Words = std::vector<std::string>;
  for (const Words& wrong :
       {Words{}, Words{"1"}, Words{"1", "10", "U"}, Words{"1", "10", "U", "A", "5"},
        Words{"1", "10", "U", "A", "5", "D"}, Words{"1", "10", "U", "A", "5", "D", "B", "7"}}) {
    EXPECT_FALSE(ParseRunOptions(wrong)) << wrong.size() << " operands";
  }
  std::optional<RunOptions> run =
      ParseRunOptions(Words{"3", "10", "U", "UL.TXT", "-1", "x", "DL.TXT", "$A", "U", "UL.TXT"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->node, "3");
  ASSERT_EQ(run->lists.size(), 3u);
  const struct {
    std::uint16_t size;
    host::RankMode mode;
    const char* name;
  } expected[] = {{10, host::RankMode::kUploads, "UL.TXT"},
                  {65535, host::RankMode::kDownloads, "DL.TXT"},
                  {10, host::RankMode::kUploads, "UL.TXT"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(run->lists[i].table_size, expected[i].size) << i;
    EXPECT_EQ(run->lists[i].mode, expected[i].mode) << i;
    EXPECT_EQ(run->lists[i].output_name, expected[i].name) << i;
  }
}

// COUNT and MODE are read as the host's texts, cut at 255 characters, and
// kept as given for --check's words; the bulletin's name is never cut.
TEST(ParseRunOptions, CountAndModeAreCutAtTheHostsLongestText) {
  const std::string count = std::string(255, ' ') + "7";
  const std::string mode = "U" + std::string(255, 'x');
  const std::string name = std::string(300, 'n');
  std::optional<RunOptions> run = ParseRunOptions(std::vector<std::string>{"1", count, mode, name});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->lists[0].table_size, 0);  // the 7 is past the cut
  EXPECT_EQ(run->lists[0].mode, host::RankMode::kDownloads);
  EXPECT_EQ(run->lists[0].output_name, name);
  EXPECT_EQ(run->lists[0].count_given, count);
  EXPECT_EQ(run->lists[0].mode_given, mode);
}

// How a list's COUNT and MODE were read travels with the list, for
// --check to say, so that nothing reads them a second time.
TEST(ParseRunOptions, KeepsHowCountAndModeWereRead) {
  const std::string past_the_cut = std::string(255, ' ') + "7";
  const struct {
    const char* count;
    const char* mode;
    std::optional<std::int64_t> value;
    std::uint16_t rows;
    bool letter;
  } cases[] = {
      {"10", "U", 10, 10, true},           {"$A", "u:week", 10, 10, true},
      {"-1", "C", -1, 65535, true},        {"70000", "m:lastmonth", 70000, 4464, true},
      {"abc", "D", std::nullopt, 0, true}, {"2147483648", "Up", std::nullopt, 0, false},
      {"5", "x:day", 5, 5, false},         {past_the_cut.c_str(), "", std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " " + c.mode);
    std::optional<RunOptions> run =
        ParseRunOptions(std::vector<std::string>{"1", c.count, c.mode, "B.TXT"});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->lists[0].count_value, c.value);
    EXPECT_EQ(run->lists[0].table_size, c.rows);
    EXPECT_EQ(run->lists[0].mode_letter, c.letter);
  }
}

}  // namespace
}  // namespace driver
