#include <gtest/gtest.h>

#include "bulletin/bulletin_target.h"
#include "support/temp_dir.h"

namespace bulletin {
namespace {

using platform::BulletinTarget;
using platform::BulletinWrite;
using platform::TargetReason;

TEST(DecideBulletinTarget, TellsANewFileAnExistingOneAndRefusals) {
  TempDir dir;
  WriteFile(dir / "BULL.TXT", "old");
  EXPECT_EQ(DecideBulletinTarget(dir / "NEW.TXT", {}).write, BulletinWrite::kCreate);
  EXPECT_EQ(DecideBulletinTarget(dir / "bull.txt", {}).write, BulletinWrite::kReplace);
  BulletinTarget empty = DecideBulletinTarget("", {});
  EXPECT_EQ(empty.write, BulletinWrite::kRefused);
  EXPECT_EQ(empty.status.error_number, 3);
  EXPECT_EQ(DecideBulletinTarget(dir.path, {}).status.error_number, 5);
}

}  // namespace
}  // namespace bulletin
