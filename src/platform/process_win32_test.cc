/*
 * Checks ErrorNumber against a table of Windows codes and the numbers expected for them, both
 * those passed through and those translated for full disks, a missing directory and drive faults.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/process.h"

namespace platform {
namespace {

TEST(ErrorNumber, PassesWindowsErrorsThroughAsDosNumbers) {
  const struct {
    int os_error;
    int number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_SHARING_VIOLATION, 32},
      {ERROR_LOCK_VIOLATION, 33},
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_READY, 152},
      {ERROR_CRC, 154},
      {ERROR_SEEK, 156},
      {ERROR_SECTOR_NOT_FOUND, 158},
      {ERROR_WRITE_FAULT, 160},
      {ERROR_READ_FAULT, 161},
      {ERROR_GEN_FAILURE, 162},
      {ERROR_DIRECTORY, 3},
  };
  // ERROR_NOT_READY is 21, so it gives 150 + (21 - 19) = 152.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorNumber(c.os_error, Operation::kWrite), c.number) << c.os_error;
  }
}

}  // namespace
}  // namespace platform
