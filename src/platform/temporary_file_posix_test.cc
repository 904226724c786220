#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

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
    const int held = NoteTemporaryFile(directory.fd, ".moltnray-AbC123");
    ASSERT_GE(held, 0);
    EXPECT_EQ(std::string(TemporaryFileName(held)), ".moltnray-AbC123");
    if (c.forget) ForgetTemporaryFile(held);
    RemoveTemporaryFile(held);
    EXPECT_EQ(FileExists(dir / ".moltnray-AbC123"), c.kept);
    EXPECT_EQ(std::string(TemporaryFileName(held)), "");
    WriteFile(dir / ".moltnray-AbC123", "another run's");
    RemoveTemporaryFile(held);
    RemoveTemporaryFiles();
    EXPECT_TRUE(FileExists(dir / ".moltnray-AbC123"));
    ::unlink((dir / ".moltnray-AbC123").c_str());
  }
  // A history's temporary of a long name, as long as a name can be, is held.
  const std::string longest = "." + std::string(200, 'H') + ".moltnray-" + std::string(44, 'x');
  ASSERT_EQ(longest.size(), 255u);
  WriteFile(dir / longest, "new");
  RemoveTemporaryFile(NoteTemporaryFile(directory.fd, longest.c_str()));
  EXPECT_FALSE(FileExists(dir / longest));
  // Too long to hold whole: not noted, so no other file of a cut name goes.
  std::string long_name(256, 'x');
  WriteFile(dir / long_name.substr(0, 255), "not ours");
  EXPECT_EQ(NoteTemporaryFile(directory.fd, long_name.c_str()), -1);
  EXPECT_EQ(std::string(TemporaryFileName(-1)), "");
  RemoveTemporaryFile(-1);
  RemoveTemporaryFiles();
  EXPECT_TRUE(FileExists(dir / long_name.substr(0, 255)));
}

// Several at once, as a run writes its bulletins: each number holds its
// own name, one forgotten or removed leaves the others, and the removal of
// them all (a signal's) takes every one still held and nothing else. Past
// the most, a name is not noted and no held one is lost.
TEST(TemporaryFile, HoldsSeveralEachUnderItsOwnNumber) {
  TempDir dir;
  Directory directory(dir.path);
  ASSERT_GE(directory.fd, 0);
  std::vector<int> held;
  for (int i = 0; i < kMostTemporaryFiles; ++i) {
    const std::string name = ".moltnray-Tmp" + std::to_string(100 + i);
    WriteFile(dir / name, "new");
    held.push_back(NoteTemporaryFile(directory.fd, name.c_str()));
    ASSERT_GE(held.back(), 0);
  }
  std::set<int> numbers(held.begin(), held.end());
  EXPECT_EQ(numbers.size(), held.size());
  WriteFile(dir / ".moltnray-TmpMore", "not noted");
  EXPECT_EQ(NoteTemporaryFile(directory.fd, ".moltnray-TmpMore"), -1);
  for (int i = 0; i < kMostTemporaryFiles; ++i) {
    EXPECT_EQ(std::string(TemporaryFileName(held[i])), ".moltnray-Tmp" + std::to_string(100 + i));
  }
  ForgetTemporaryFile(held[1]);  // put in place
  RemoveTemporaryFile(held[2]);  // a failure's
  EXPECT_FALSE(FileExists(dir / ".moltnray-Tmp102"));
  // A number set free is taken again, by a name of its own.
  WriteFile(dir / ".moltnray-TmpAgain", "new");
  const int again = NoteTemporaryFile(directory.fd, ".moltnray-TmpAgain");
  EXPECT_TRUE(again == held[1] || again == held[2]) << again;
  RemoveTemporaryFiles();
  for (int i = 0; i < kMostTemporaryFiles; ++i) {
    const std::string name = ".moltnray-Tmp" + std::to_string(100 + i);
    EXPECT_EQ(FileExists(dir / name), i == 1) << name;
    EXPECT_EQ(std::string(TemporaryFileName(held[i])), "");
  }
  EXPECT_FALSE(FileExists(dir / ".moltnray-TmpAgain"));
  EXPECT_TRUE(FileExists(dir / ".moltnray-TmpMore"));
  // Every number free again.
  const int first = NoteTemporaryFile(directory.fd, ".moltnray-TmpMore");
  EXPECT_GE(first, 0);
  ForgetTemporaryFile(first);
}

}  // namespace
}  // namespace platform
