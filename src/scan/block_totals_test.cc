/*
 * Runs small upload and download columns through AddBlockToTotals, each case from fresh totals, to
 * check how many records are summed whole and which stop comes back, then checks the four sums of
 * one plain block.
 */
#include "scan/block_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace scan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
const double kNan = std::nan("");

// The largest double plus 1.0 rounds back to itself, so nothing stops. Infinity plus 5.0 stays
// infinite; only the minus infinity at index 2 makes a NaN, after two whole records.
TEST(BlockTotals, SumsEveryFieldOrStopsAtTheRecordThatOverflows) {
  const struct {
    const char* name;
    std::vector<double> upload;
    std::vector<double> download;
    std::size_t summed;  // records summed whole before the stop
    int stop;
  } cases[] = {
      {"plain", {100.0, 0.25}, {250.5, 1.0}, 2, 0},
      {"rounds back to the largest", {kMax, 1.0}, {0, 0}, 2, 0},
      {"an infinity read stays", {kInf, 1.0, kInf}, {0, 0, 0}, 3, 0},
      {"a NaN read stays", {kNan, 1.0, kInf}, {0, kNan, 0}, 3, 0},
      {"overflow", {1.0, kMax, kMax, 1.0}, {0, 0, 0, 0}, 2, kFloatOverflow},
      {"negative overflow", {-kMax, -kMax}, {0, 0}, 1, kFloatOverflow},
      {"opposite infinities", {0, 0, 0}, {kInf, 5.0, -kInf}, 2, kFloatInvalid},
      // Uploads are added before downloads in the same record.
      {"the first field's stop wins", {kMax, kMax}, {kInf, -kInf}, 1, kFloatOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t count = c.upload.size();
    std::vector<std::int32_t> messages(count, -7), calls(count, 3);
    // BlockNumbers takes pointers to non-const doubles; the summing only reads through them.
    host::BlockNumbers numbers{const_cast<double*>(c.upload.data()),
                               const_cast<double*>(c.download.data()), messages.data(),
                               calls.data()};
    RunTotals totals;
    int stop = 0;
    EXPECT_EQ(AddBlockToTotals(totals, numbers, count, &stop), c.summed);
    EXPECT_EQ(stop, c.stop);
    // A stopped run leaves out the counts of the stopping record, so these products hold only for
    // a full run.
    if (c.stop == 0) {
      EXPECT_EQ(totals.Messages, -7.0 * static_cast<double>(count));
      EXPECT_EQ(totals.Calls, 3.0 * static_cast<double>(count));
    }
  }
  // The four results differ, so a mixed-up column shows, and the fractions are exact in binary.
  RunTotals totals;
  double upload[] = {100.0, 0.25}, download[] = {250.5, 1.0};
  std::int32_t messages[] = {7, -20}, calls[] = {-3, 10};
  int stop = 0;
  AddBlockToTotals(totals, {upload, download, messages, calls}, 2, &stop);
  EXPECT_EQ(totals.UploadBytes, 100.25);
  EXPECT_EQ(totals.DownloadBytes, 251.5);
  EXPECT_EQ(totals.Messages, -13.0);
  EXPECT_EQ(totals.Calls, 7.0);
}

}  // namespace
}  // namespace scan
