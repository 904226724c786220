#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/temporary_file.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

struct Directory {
  int fd;
  explicit Directory(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY)) {}
  ~Directory() { ::close(fd); }
};

// The noted file goes once; one put in place, or of a name never noted,
// stays, even where a file of that name comes back after.
TEST(TemporaryFile, RemovesTheNotedFileOnceAndNothingOnceForgotten) {
  TempDir dir;
  Directory directory(dir.path);
  ASSERT_GE(directory.fd, 0);
  const struct {
    const char* what;
    bool forget;
    bool kept;
  } cases[] = {
      {"removed", false, false},
      {"put in place", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / ".moltnray-AbC123", "new");
    NoteTemporaryFile(directory.fd, ".moltnray-AbC123");
    EXPECT_EQ(std::string(TemporaryFileName()), ".moltnray-AbC123");
    if (c.forget) ForgetTemporaryFile();
    RemoveTemporaryFile();
    EXPECT_EQ(FileExists(dir / ".moltnray-AbC123"), c.kept);
    EXPECT_EQ(std::string(TemporaryFileName()), "");
    WriteFile(dir / ".moltnray-AbC123", "another run's");
    RemoveTemporaryFile();
    EXPECT_TRUE(FileExists(dir / ".moltnray-AbC123"));
    ::unlink((dir / ".moltnray-AbC123").c_str());
  }
  // A history's temporary of a long name, as long as a name can be, is held.
  const std::string longest = "." + std::string(200, 'H') + ".moltnray-" + std::string(44, 'x');
  ASSERT_EQ(longest.size(), 255u);
  WriteFile(dir / longest, "new");
  NoteTemporaryFile(directory.fd, longest.c_str());
  RemoveTemporaryFile();
  EXPECT_FALSE(FileExists(dir / longest));
  // Too long to hold whole: not noted, so no other file of a cut name goes.
  std::string long_name(256, 'x');
  WriteFile(dir / long_name.substr(0, 255), "not ours");
  NoteTemporaryFile(directory.fd, long_name.c_str());
  EXPECT_EQ(std::string(TemporaryFileName()), "");
  RemoveTemporaryFile();
  EXPECT_TRUE(FileExists(dir / long_name.substr(0, 255)));
}

}  // namespace
}  // namespace platform
