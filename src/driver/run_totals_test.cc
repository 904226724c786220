/*
 * Pins down which sums stop a run and which pass through, and that each number of a record lands
 * in its own total. The stops are provoked through CheckedSum itself, the totals through encoded
 * records as they would be read from users.dat.
 */
#include "driver/run_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board_writer.h"
#include "support/expect_stop.h"

namespace driver {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// The bytes stay valid for the whole statement that uses them.
host::UserRecordBytes Record(const std::vector<unsigned char>& bytes) {
  return host::UserRecordBytes(bytes.data(), host::kUserRecordSize);
}

TEST(CheckedSum, AddsOrStopsOnFloatingPointFaults) {
  EXPECT_EQ(CheckedSum(1.5, 2.5), 4.0);
  EXPECT_EQ(CheckedSum(kMax, 1.0), kMax);  // rounds back to the largest double
  EXPECT_EQ(CheckedSum(kInf, 1.0), kInf);  // an infinity read from the file stays
  EXPECT_EQ(CheckedSum(kInf, kInf), kInf);
  EXPECT_TRUE(std::isnan(CheckedSum(std::nan(""), 1.0)));
  EXPECT_TRUE(std::isnan(CheckedSum(0.0, std::nan(""))));
  EXPECT_TRUE(std::isnan(CheckedSum(std::nan(""), kInf)));

  // Both operands are finite and the sum is not, hence 205; with an infinite operand, as above,
  // nothing stops.
  ExpectRunStop([] { CheckedSum(kMax, kMax); }, 205, Subsystem::kDriver, Operation::kAdd);
  ExpectRunStop([] { CheckedSum(-kMax, -kMax); }, 205, Subsystem::kDriver, Operation::kAdd);
  ExpectRunStop([] { CheckedSum(kInf, -kInf); }, 207, Subsystem::kDriver, Operation::kAdd);
}

TEST(AddToTotals, SumsEveryFieldIntoItsTotal) {
  host::RunTotals totals;
  // The numbers after the two texts are calls, messages, uploaded and downloaded bytes: calls -3 +
  // 10 = 7, messages 7 - 20 = -13. The fractions are exact in binary, so the totals can be
  // compared with EXPECT_EQ.
  AddToTotals(totals, Record(board::EncodeUserRecord({"A", "", -3, 7, 100.0, 250.5})));
  AddToTotals(totals, Record(board::EncodeUserRecord({"B", "", 10, -20, 0.25, 1.0})));
  EXPECT_EQ(totals.UploadBytes, 100.25);
  EXPECT_EQ(totals.DownloadBytes, 251.5);
  EXPECT_EQ(totals.Calls, 7.0);
  EXPECT_EQ(totals.Messages, -13.0);
}

}  // namespace
}  // namespace driver
