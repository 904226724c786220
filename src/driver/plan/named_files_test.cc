#include "driver/plan/named_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {
namespace {

platform::FileId Id(std::uint64_t inode) { return platform::FileId{1, inode, true}; }

// What a system tells of a name: a file there, or a name in a directory.
platform::TargetFacts There(std::uint64_t inode,
                            platform::FileKind kind = platform::FileKind::kRegular) {
  platform::TargetFacts facts;
  facts.kind = kind;
  facts.file_id = Id(inode);
  return facts;
}

platform::TargetFacts New(const platform::FileId& directory, const std::string& name,
                          const std::string& path) {
  platform::TargetFacts facts;
  facts.directory_id = directory;
  facts.name = name;
  facts.path = path;
  return facts;
}

// The log is checked against the run's files by what each name leads to,
// a file there or the name a new one would get; a FIFO or a device is none.
TEST(LogClashTest, TheLogIsNoneOfTheRunsFilesThereOrToBeMade) {
  platform::TargetFacts nowhere;
  nowhere.lookup = platform::Failure(platform::kPathNotFound, platform::Operation::kOpen);
  const std::vector<FilePlace> files = {
      PlaceOf("users.dat", "C:\\BBS\\users.dat", There(7)),
      PlaceOf("template", "/dev/stdin", There(8, platform::FileKind::kOtherDevice)),
      PlaceOf("history", "H.HST", New(Id(2), "H.HST", "/b/H.HST")),
      PlaceOf("bulletin", "N.TXT", New(Id(2), "N.TXT", "/b/N.TXT")),
      PlaceOf("bulletin", "W.TXT", New({}, "W.TXT", "C:\\B\\W.TXT")),  // no directory identity
      PlaceOf("exclude file", "gone/x", nowhere),
  };
  const struct {
    platform::TargetFacts log;
    std::string line;
  } cases[] = {
      {There(7),
       "L: the same file as the users.dat C:\\BBS\\users.dat; the log needs a file of "
       "its own"},
      {There(8, platform::FileKind::kOtherDevice), ""},
      {There(9), ""},
      {New(Id(2), "h.hst", "/b/h.hst"),
       "L: the same file as the history H.HST; the log needs a file of its own"},
      {New(Id(3), "H.HST", "/c/H.HST"), ""},
      {New(Id(2), "n.txt", "/b/n.txt"),
       "N.TXT: the same file as the log L; a bulletin needs a file of its own"},
      {New({}, "w.txt", "c:\\b\\w.txt"),
       "W.TXT: the same file as the log L; a bulletin needs a file of its own"},
      {New({}, "W.TXT", "C:\\A\\W.TXT"), ""},
      {nowhere, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LogClash(files, PlaceOf("log", "L", c.log)), c.line);
  }
}

}  // namespace
}  // namespace driver
