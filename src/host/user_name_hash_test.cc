#include "host/user_name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// FNV-1a 64 of "sam", worked out apart from the code.
TEST(UserNameHash, IsFnv1aOfTheTrimmedNameInLowerCase) {
  const std::uint64_t expected = 0x822d9e195cd5f7dcu;
  const char* same[] = {"sam", "SAM", "Sam", "  sam", "sam  ", "\tSaM \t"};
  for (const char* name : same) EXPECT_EQ(NameHash(name), expected) << name;
  EXPECT_EQ(NameHash(""), 0xcbf29ce484222325u);
  EXPECT_EQ(NameHash("   "), 0xcbf29ce484222325u);
  // Only A-Z fold, and blanks inside stay.
  EXPECT_NE(NameHash("s am"), expected);
  EXPECT_NE(NameHash("\x8e"), NameHash("\x84"));  // Ä and ä in code page 437
}

TEST(UserNameHash, ReadsTheRecordsLengthPrefixedName) {
  UserRecord record;
  const std::string name = " Sam  ";
  record.bytes[0] = static_cast<unsigned char>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    record.bytes[1 + i] = static_cast<unsigned char>(name[i]);
  }
  record.bytes[1 + name.size()] = 'X';  // past its length: not part of it
  EXPECT_EQ(UserNameHash(UserRecordBytes(record.bytes)), NameHash("sam"));
}

}  // namespace
}  // namespace host
