#include "host/excluded_users.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_writer.h"
#include "support/temp_dir.h"

namespace host {
namespace {

std::vector<unsigned char> RecordOf(const std::string& stored_name) {
  return board::EncodeUserRecord({stored_name, "", 0, 0, 0, 0});
}

int Match(const ExcludedUsers& excluded, const std::string& stored_name) {
  std::vector<unsigned char> bytes = RecordOf(stored_name);
  return MatchExcludedUser(excluded, UserRecordBytes(bytes.data(), kUserRecordSize));
}

// One excluded name against one stored name (in code page 437).
struct NameCase {
  const char* given;
  const char* stored;
  bool matches;
};

const NameCase kNameCases[] = {
    {"Sysop", "Sysop", true},
    {"Sysop", "SYSOP", true},
    {"sysop", "sysop   ", true},
    {"Sysop", " Sysop", false},
    {"Sysop", "Sysop2", false},
    {"Sysop", "Sys op", false},
    {"Sysop", "", false},
    // An empty name (--exclude '') is the user whose name is empty.
    {"", "", true},
    {"", "   ", true},
    {" \t", "", true},
    {"", "Sysop", false},
    {"Test Account", "Test  Account", false},
    // Spaces and tabs around the given name are cut off, not inside it.
    {"Sysop\t", "Sysop", true},
    {" \tSysop \t ", "SYSOP", true},
    {"Night\tOwl", "Night Owl", false},
    {"Sysop", "Sysop\t", false},
    // Every letter folds, the last ones too, on either side.
    {"zorro", "ZORRO", true},
    {"ZORRO", "zorro", true},
    {"Liz", "LIZ", true},
    {"aZ", "Az", true},
    {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
    // The characters next to the letters are no letters: each differs from
    // its neighbour across the alphabet by 32, as the cases do.
    {"@", "`", false},
    {"`", "@", false},
    {"[", "{", false},
    {"{", "[", false},
    {"x@y", "X`Y", false},
    {"x[z", "X{Z", false},
    {"@[`{", "@[`{", true},
    // Typed in UTF-8, stored in code page 437; only A..Z fold.
    {"Ren\xC3\xA9", "Ren\x82", true},
    {"REN\xC3\xA9", "ren\x82", true},
    {"Ren\xC3\xA9", "Ren\x90", false},  // É is another letter here
    {"\xC3\x89mile", "\x90mile", true},
    {"Ren\x82", "Ren\x82", true},  // a name given in code page 437 already
    {"Ren\xC3\xA9", "Ren\xC3\xA9", false},
    // A character code page 437 lacks: no stored name can hold it.
    {"Zo\xC3\x8B", "Zo\xC3\x8B", false},
    {"Zo\xC3\x8B", "Zo", false},
    {"Zo\xC3\x8B", "", false},
};

TEST(ExcludedUsers, MatchesAsTheHostComparesNames) {
  for (const NameCase& c : kNameCases) {
    ExcludedUsers excluded;
    AddExcludedName(excluded, c.given);
    EXPECT_EQ(Match(excluded, c.stored), c.matches ? 0 : -1)
        << "'" << c.given << "' against '" << c.stored << "'";
  }
}

TEST(ExcludedUsers, AllNamesAtOnceMatchAsEachAlone) {
  // The cases' names in one set among ten thousand others, which share
  // their lengths and the hashes' buckets: a stored name matches when
  // one of the names alone would match it, and the first such is named.
  ExcludedUsers excluded;
  for (int i = 0; i < 10000; ++i) AddExcludedName(excluded, "User " + std::to_string(i));
  for (const NameCase& c : kNameCases) AddExcludedName(excluded, c.given);
  EXPECT_EQ(Match(excluded, "user 9999"), 9999);
  EXPECT_EQ(Match(excluded, "User 10000"), -1);
  for (const NameCase& c : kNameCases) {
    int first_alone = -1;
    for (std::size_t i = 0; i < std::size(kNameCases) && first_alone < 0; ++i) {
      ExcludedUsers alone;
      AddExcludedName(alone, kNameCases[i].given);
      if (Match(alone, c.stored) == 0) first_alone = 10000 + static_cast<int>(i);
    }
    EXPECT_EQ(Match(excluded, c.stored), first_alone) << c.stored;
  }
}

TEST(ExcludedUsers, TheFirstOfEqualNamesIsTheMatch) {
  ExcludedUsers excluded;
  AddExcludedName(excluded, "Zo\xC3\x8B");
  AddExcludedName(excluded, "Lurker");
  AddExcludedName(excluded, " LURKER\t");
  AddExcludedName(excluded, "Ren\xC3\xA9");
  AddExcludedName(excluded, "ren\x82");
  EXPECT_EQ(Match(excluded, "lurker"), 1);
  EXPECT_EQ(Match(excluded, "Ren\x82"), 3);
  EXPECT_EQ(excluded.names[2], " LURKER\t");  // shown as given
  EXPECT_EQ(excluded.missing, (std::vector<std::string>{"\xC3\x8B", "", "", "", ""}));
  std::vector<unsigned char> bytes = RecordOf("LURKER");
  EXPECT_TRUE(IsExcludedUser(excluded, UserRecordBytes(bytes.data(), kUserRecordSize)));
  bytes = RecordOf("Zo");
  EXPECT_FALSE(IsExcludedUser(excluded, UserRecordBytes(bytes.data(), kUserRecordSize)));
}

TEST(ExcludedUsers, ANameNoRecordCanHoldExcludesNobody) {
  ExcludedUsers excluded;
  AddExcludedName(excluded, "Zo\xC3\x8B");
  EXPECT_TRUE(NoUsersExcluded(excluded));
  AddExcludedName(excluded, "");
  EXPECT_FALSE(NoUsersExcluded(excluded));
  EXPECT_TRUE(NoUsersExcluded(ExcludedUsers{}));
}

TEST(ExcludedUsers, ReadsOneNameALineLeavingOutBlankAndCommentLines) {
  ExcludedUsers excluded;
  AddExcludedNamesFromText(excluded,
                           "; the sysop's own accounts\r\n"
                           "Sysop\t\r\n"
                           "\r\n"
                           "   \n"
                           " \t \r\n"
                           "Night Owl\n"
                           "  ; no comment: not at the start\n"
                           "Last Line Without End");
  EXPECT_EQ(excluded.names,
            (std::vector<std::string>{"Sysop\t", "Night Owl", "  ; no comment: not at the start",
                                      "Last Line Without End"}));
  EXPECT_EQ(Match(excluded, "SYSOP"), 0);
  EXPECT_EQ(Match(excluded, "NIGHT OWL"), 1);
  EXPECT_EQ(Match(excluded, "; NO COMMENT: NOT AT THE START"), 2);
  EXPECT_EQ(Match(excluded, "last line without end"), 3);
}

// What a file of names gives: a failure is the exclude file's, so that the
// run and --check can say which file it was, and adds no name.
TEST(ExcludedUsers, AFileThatCannotBeReadWholeIsTheExcludeFilesFailure) {
  TempDir dir;
  WriteFile(dir / "names.txt", "Sysop\n");
  WriteFile(dir / "just.txt", std::string(kMostExcludeFileBytes, '\n'));
  WriteFile(dir / "long.txt", std::string(kMostExcludeFileBytes + 1, '\n'));
  struct Case {
    std::string path;
    int error_number;
    platform::Operation operation;
    std::size_t names;
  };
  const Case cases[] = {
      {dir / "names.txt", 0, platform::Operation::kNone, 1},
      {dir / "just.txt", 0, platform::Operation::kNone, 0},
      {dir / "long.txt", kExcludeFileTooLong, platform::Operation::kRead, 0},
      {dir / "missing.txt", 2, platform::Operation::kOpen, 0},
      {dir / "no/names.txt", 3, platform::Operation::kOpen, 0},
      {dir.path, 5, platform::Operation::kOpen, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExcludedUsers excluded;
    platform::Status status =
        AddExcludedNamesFromFile(platform::SystemFileSystem(), excluded, c.path);
    EXPECT_EQ(status.error_number, c.error_number);
    EXPECT_EQ(status.operation, c.operation);
    EXPECT_EQ(excluded.names.size(), c.names);
  }
}

}  // namespace
}  // namespace host
