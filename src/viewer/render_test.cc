#include "viewer/render.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "viewer/screen.h"

namespace viewer {
namespace {

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(MOLTNRAY_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A whole bulletin in the three forms, each read and checked once.
TEST(Render, SmallBulletinInEachForm) {
  std::vector<ScreenLine> lines = ParseBulletin(Golden("small_uploads.txt"));
  EXPECT_EQ(RenderPlain(lines), Golden("view/small_uploads.txt"));
  EXPECT_EQ(RenderAnsi(lines), Golden("view/small_uploads.ansi"));
  EXPECT_EQ(RenderHtml(lines, "small_uploads.txt"), Golden("view/small_uploads.html"));
}

}  // namespace
}  // namespace viewer
