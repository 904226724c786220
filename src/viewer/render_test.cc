#include "viewer/render.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "viewer/screen.h"

namespace viewer {
namespace {

// A whole bulletin in the three forms, each read and checked once.
TEST(Render, SmallBulletinInEachForm) {
  std::vector<ScreenLine> lines = ParseBulletin(Golden("small_uploads.txt"));
  EXPECT_TRUE(MatchesGolden(RenderPlain(lines), "view/small_uploads.txt"));
  EXPECT_TRUE(MatchesGolden(RenderAnsi(lines), "view/small_uploads.ansi"));
  EXPECT_TRUE(MatchesGolden(RenderHtml(lines, "small_uploads.txt"), "view/small_uploads.html"));
}

}  // namespace
}  // namespace viewer
