#include "host/excluded_users.h"

#include <gtest/gtest.h>

#include "board_writer.h"

namespace host {
namespace {

int Match(const ExcludedUsers& excluded, const std::string& stored_name) {
  std::vector<unsigned char> bytes = board::EncodeUserRecord({stored_name, "", 0, 0, 0, 0});
  return MatchExcludedUser(excluded, UserRecordBytes(bytes.data(), kUserRecordSize));
}

TEST(ExcludedUsers, MatchesStoredNamesIgnoringCaseAndTrailingSpaces) {
  ExcludedUsers excluded;
  AddExcludedName(excluded, "Sysop");
  AddExcludedName(excluded, "test account  ");
  const struct {
    const char* stored;
    int match;
  } cases[] = {
      {"Sysop", 0},          {"SYSOP", 0},         {"sysop   ", 0},
      {"Test Account", 1},   {"TEST ACCOUNT ", 1}, {" Sysop", -1},
      {"Sysop2", -1},        {"Sys op", -1},       {"", -1},
      {"Test  Account", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Match(excluded, c.stored), c.match) << c.stored;
}

TEST(ExcludedUsers, ReadsOneNameALineLeavingOutBlankAndCommentLines) {
  ExcludedUsers excluded;
  AddExcludedNamesFromText(excluded,
                           "; the sysop's own accounts\r\n"
                           "Sysop\r\n"
                           "\r\n"
                           "   \n"
                           "Night Owl\n"
                           "  ; not a comment: it does not start with ';'\n"
                           "Last Line Without End");
  EXPECT_EQ(excluded.names, (std::vector<std::string>{"Sysop", "Night Owl",
                                                      "  ; not a comment: it does not start "
                                                      "with ';'",
                                                      "Last Line Without End"}));
  EXPECT_EQ(Match(excluded, "NIGHT OWL"), 1);
  EXPECT_EQ(Match(excluded, "last line without end"), 3);
  EXPECT_TRUE(NoUsersExcluded(ExcludedUsers{}));
}

}  // namespace
}  // namespace host
