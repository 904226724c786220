#include "driver/plan/make_run_plan.h"

#include <gtest/gtest.h>

#include <optional>

#include "driver/plan/run_plan.h"
#include "platform/write_target.h"

namespace driver {
namespace {

using platform::BulletinWrite;

platform::BulletinTarget Writing(BulletinWrite write) {
  platform::BulletinTarget target;
  target.write = write;
  return target;
}

// A file on a disk is written whole or in place; a device, a stream and a
// refused name are not, and a history left as it is is not written at all.
TEST(RoomKnownOnlyWhenWrittenTest, AFileOnADiskIsWritten) {
  const struct {
    const char* what;
    std::optional<BulletinWrite> bulletin;  // none: a drive no --drive maps
    std::optional<BulletinWrite> history;   // none: no history is written
    bool known_when_written;
  } cases[] = {
      {"a new bulletin", BulletinWrite::kCreate, std::nullopt, true},
      {"a bulletin replaced whole", BulletinWrite::kReplace, std::nullopt, true},
      {"a bulletin written in place", BulletinWrite::kInPlace, std::nullopt, true},
      {"a device", BulletinWrite::kDevice, std::nullopt, false},
      {"a stream", BulletinWrite::kStream, std::nullopt, false},
      {"a refused name", BulletinWrite::kRefused, std::nullopt, false},
      {"an unmapped drive", std::nullopt, std::nullopt, false},
      {"a new history beside a device", BulletinWrite::kDevice, BulletinWrite::kCreate, true},
      {"a history replaced beside a device", BulletinWrite::kDevice, BulletinWrite::kReplace, true},
      {"a history refused beside a device", BulletinWrite::kDevice, BulletinWrite::kRefused, false},
  };
  for (const auto& c : cases) {
    RunPlan plan;
    PlannedList list;
    if (c.bulletin) list.target = Writing(*c.bulletin);
    plan.lists.push_back(list);
    if (c.history) {
      plan.history.wanted = true;
      plan.history.changes = true;
      plan.history.target = Writing(*c.history);
    }
    EXPECT_EQ(RoomKnownOnlyWhenWritten(plan), c.known_when_written) << c.what;
  }
  // A history the run takes no baseline into is left as it is.
  RunPlan unchanged;
  unchanged.history.wanted = true;
  unchanged.history.target = Writing(BulletinWrite::kReplace);
  EXPECT_FALSE(RoomKnownOnlyWhenWritten(unchanged));
}

}  // namespace
}  // namespace driver
