#include <gtest/gtest.h>

#include <string>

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
    NoteTemporaryFile(kNoHandle, path.c_str());
    EXPECT_EQ(std::string(TemporaryFileName()), path);
    if (forget) ForgetTemporaryFile();
    RemoveTemporaryFile();
    EXPECT_EQ(FileExists(path), forget);
    EXPECT_EQ(std::string(TemporaryFileName()), "");
    WriteFile(path, "another run's");
    RemoveTemporaryFile();
    EXPECT_TRUE(FileExists(path));
  }
}

}  // namespace
}  // namespace platform
