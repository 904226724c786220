#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/temporary_file.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// The noted file goes once; one put in place stays, even where a file of
// that path comes back after.
TEST(TemporaryFile, RemovesTheNotedFileOnceAndNothingOnceForgotten) {
  TempDir dir;
  const std::string path = dir / "mol1A2.tmp";
  for (bool forget : {false, true}) {
    SCOPED_TRACE(forget ? "put in place" : "removed");
    WriteFile(path, "new");
    const int held = NoteTemporaryFile(kNoHandle, path.c_str());
    ASSERT_GE(held, 0);
    EXPECT_EQ(std::string(TemporaryFileName(held)), path);
    if (forget) ForgetTemporaryFile(held);
    RemoveTemporaryFile(held);
    EXPECT_EQ(FileExists(path), forget);
    EXPECT_EQ(std::string(TemporaryFileName(held)), "");
    WriteFile(path, "another run's");
    RemoveTemporaryFile(held);
    RemoveTemporaryFiles();
    EXPECT_TRUE(FileExists(path));
  }
}

// Several at once: the removal of them all takes every one still held.
TEST(TemporaryFile, HoldsSeveralEachUnderItsOwnNumber) {
  TempDir dir;
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir / ("mol" + std::to_string(i) + ".tmp");
    WriteFile(path, "new");
    held.push_back(NoteTemporaryFile(kNoHandle, path.c_str()));
    ASSERT_GE(held.back(), 0);
  }
  EXPECT_NE(held[0], held[1]);
  EXPECT_NE(held[1], held[2]);
  ForgetTemporaryFile(held[0]);
  RemoveTemporaryFiles();
  EXPECT_TRUE(FileExists(dir / "mol0.tmp"));
  EXPECT_FALSE(FileExists(dir / "mol1.tmp"));
  EXPECT_FALSE(FileExists(dir / "mol2.tmp"));
}

}  // namespace
}  // namespace platform
