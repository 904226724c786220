/*
 * Checks that DOS names pass through unchanged, with case and backslashes kept.
 */
#include <gtest/gtest.h>

#include "platform/files.h"

namespace platform {
namespace {

TEST(HostPath, KeepsDosNamesAsTheyAre) {
  EXPECT_EQ(HostPath("C:\\BBS\\DATA\\users.dat"), "C:\\BBS\\DATA\\users.dat");
  EXPECT_EQ(HostPath("\\config.1"), "\\config.1");
  // The explicit length of 15 keeps the embedded NUL in the string; the name ends there.
  EXPECT_EQ(HostPath(std::string("C:\\x\\users\0.dat", 15)), "C:\\x\\users");
  EXPECT_EQ(ResolveCase("c:\\bbs\\BULL.TXT"), "c:\\bbs\\BULL.TXT");
}

}  // namespace
}  // namespace platform
