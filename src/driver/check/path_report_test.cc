/*
 * Checks the sentences of path_report and where it splits a path, with facts written by hand so
 * that no file need exist. A table holds each path, its facts and matches against the whole text
 * expected, and the other checks pin the split at separators.
 */
#include "driver/check/path_report.h"

#include <gtest/gtest.h>

namespace driver {
namespace {

using platform::PathFacts;
using platform::PathKind;

// The lookup's leading part may be the whole name, the root or nothing.
TEST(PathReport, WhatIsThereWherePartsAreMissing) {
  // The rows set only the kind and the existing part, so the other facts keep their defaults. The
  // plain file and FIFO rows count on readable being false by default.
  const struct {
    std::string path;
    PathFacts facts;
    std::vector<std::string> matches;
    const char* text;
  } cases[] = {
      {"/srv/bbs/config.1",
       {PathKind::kMissing, "/srv/bbs"},
       {},
       "/srv/bbs exists, config.1 does not"},
      {"/srv/bbs/config.1", {PathKind::kMissing, "/"}, {}, "/ exists, srv/bbs/config.1 does not"},
      {"C:/BBS/config.1", {PathKind::kMissing, ""}, {}, "nothing of it exists"},
      {"/srv/bbs/config.3",
       {PathKind::kMissing, "/srv/bbs"},
       {"CONFIG.3", "Config.3"},
       "2 names in /srv/bbs match config.3 ignoring case (CONFIG.3, Config.3): none is used, as "
       "which one is meant is unclear"},
      {"/srv/bbs/x",
       {PathKind::kDanglingLink, "/srv/bbs/x"},
       {},
       "it is a symbolic link to a file that does not exist"},
      {"/srv/f/x", {PathKind::kNotADirectory, "/srv/f"}, {}, "/srv/f is a file, not a directory"},
      {"/srv/bbs/x",
       {PathKind::kNotSearchable, "/srv/bbs"},
       {},
       "this user may not search the directory /srv/bbs"},
      {"/srv/bbs/x", {PathKind::kLinkLoop, ""}, {}, "a loop of symbolic links"},
      {"/srv/bbs/x", {PathKind::kRegularFile, "/srv/bbs/x"}, {}, "this user may not read it"},
      {"/srv/bbs/x", {PathKind::kFifo, "/srv/bbs/x"}, {}, "it is a FIFO this user may not read"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhatIsThere(c.path, c.facts, c.matches), c.text) << c.path;
  }
  // Found whole after all (it appeared meanwhile): no part is missing.
  EXPECT_NO_THROW(WhatIsThere("/srv/bbs", {PathKind::kMissing, "/srv/bbs"}, {}));
  // The rest is "config.1/x", cut at its first separator. A path that exists whole has no missing
  // part.
  EXPECT_EQ(FirstMissingPart("/srv/bbs/config.1/x", "/srv/bbs"), "config.1");
  EXPECT_EQ(FirstMissingPart("/srv", "/srv"), "");
}

// A backslash parts a name on Windows; elsewhere it is a character of one.
TEST(PathReport, TheFirstMissingPartEndsAtThisSystemsSeparator) {
#ifdef _WIN32
  // The backslash ends the part here, so "new\b.txt" gives only "new".
  const char* part = "new";
#else
  // Here the only separators are slashes, so the whole of "new\b.txt" is one name.
  const char* part = "new\\b.txt";
#endif
  EXPECT_EQ(FirstMissingPart("C:/out/new\\b.txt", "C:/out"), part);
  // Both slashes after the existing part are dropped; leaving one would make the first part empty.
  EXPECT_EQ(FirstMissingPart("C:/out//new", "C:/out"), "new");
}

}  // namespace
}  // namespace driver
