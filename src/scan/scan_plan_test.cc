#include "scan/scan_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace scan {
namespace {

constexpr std::int64_t kMillionUsers = 1000000LL * 1000;
constexpr TableRequest kTopTen[] = {{host::RankMode::kUploads, 10}};

TEST(ScanPlan, ThreadsFollowTheProcessorsTheBoardAndTheVariable) {
  struct Case {
    const char* threads;
    const char* block;
    int processors;
    std::int64_t file_size;
    int expected_threads;
    std::size_t expected_block;
  };
  const Case cases[] = {
      // A large board's blocks grow, each thread keeping 256 of them.
      {"", "", 15, kMillionUsers, kUntoldLoadMostThreads, 488},
      {"", "", 4, kMillionUsers, 4, 512},
      {"", "", 1, kMillionUsers, 1, 512},
      // A small board is read by one thread.
      {"", "", 15, 10 * 1000, 1, kDefaultBlockRecords},
      {"", "", 15, 3 * kRecordsPerThread * 1000, 3, kDefaultBlockRecords},
      {"", "", 15, 0, 1, kDefaultBlockRecords},
      // The variable, but never past the processors nor the blocks.
      {"1", "", 15, kMillionUsers, 1, 512},
      {"12", "", 15, kMillionUsers, 12, 325},
      {"64", "", 6, kMillionUsers, 6, 512},
      {"4", "3", 15, 10 * 1000, 4, 3},
      {"8", "5", 15, 10 * 1000, 2, 5},
      // Values that are not positive numbers are ignored.
      {"0", "0", 15, kMillionUsers, kUntoldLoadMostThreads, 488},
      {"two", "-4", 15, kMillionUsers, kUntoldLoadMostThreads, 488},
      {" 2", "1e3", 15, kMillionUsers, kUntoldLoadMostThreads, 488},
      {"+2", "3 ", 15, kMillionUsers, kUntoldLoadMostThreads, 488},
      // Numbers past the most are the most.
      {"99999999999", "", 15, kMillionUsers, 15, 260},
      {"1", "99999999999", 15, kMillionUsers, 1, kMostBlockRecords},
  };
  for (const Case& c : cases) {
    ScanPlan plan = PlanScan(c.threads, c.block, c.processors, c.file_size, kTopTen);
    EXPECT_EQ(plan.threads, c.expected_threads)
        << "'" << c.threads << "' '" << c.block << "' " << c.processors << " " << c.file_size;
    EXPECT_EQ(plan.block_records, c.expected_block) << "'" << c.block << "'";
  }
}

// How busy the processors are decides the default: a thread for each free
// one while a quarter of them are free, else one on every processor.
TEST(ScanPlan, DefaultThreadsFollowHowBusyTheProcessorsAre) {
  struct Case {
    const char* threads;
    int processors;
    int online;
    int runnable;  // this process's thread included
    std::int64_t file_size;
    int expected_threads;
    std::size_t expected_block;
  };
  const Case cases[] = {
      // A quiet machine: every processor but one in five, smaller blocks
      // for more threads.
      {"", 15, 15, 1, kMillionUsers, 12, 325},
      {"", 15, 15, 2, kMillionUsers, 12, 325},
      // Busy threads besides this one take their processors.
      {"", 15, 15, 5, kMillionUsers, 11, 355},
      {"", 15, 15, 9, kMillionUsers, 7, 512},
      {"", 15, 15, 12, kMillionUsers, 4, 512},
      // Fewer than a quarter free: the machine is full.
      {"", 15, 15, 13, kMillionUsers, 12, 325},
      {"", 15, 15, 16, kMillionUsers, 12, 325},
      {"", 15, 15, 400, kMillionUsers, 12, 325},
      {"", 8, 8, 1, kMillionUsers, 7, 512},
      {"", 2, 2, 1, kMillionUsers, 2, 512},
      // Four of fifteen processors (taskset): the busy ones are shared out
      // over all fifteen.
      {"", 4, 15, 1, kMillionUsers, 4, 512},
      {"", 4, 15, 4, kMillionUsers, 3, 512},
      {"", 4, 15, 9, kMillionUsers, 2, 512},
      {"", 4, 15, 16, kMillionUsers, 4, 512},
      // Untold (Windows): the processors, at most eight.
      {"", 15, 15, -1, kMillionUsers, kUntoldLoadMostThreads, 488},
      {"", 15, 0, 3, kMillionUsers, kUntoldLoadMostThreads, 488},
      {"", 4, 15, -1, kMillionUsers, 4, 512},
      // The board's size still bounds them, and the variable overrides all.
      {"", 15, 15, 1, 3 * kRecordsPerThread * 1000, 3, kDefaultBlockRecords},
      {"12", 15, 15, 40, kMillionUsers, 12, 325},
      {"2", 15, 15, 1, kMillionUsers, 2, 512},
  };
  for (const Case& c : cases) {
    platform::ProcessorLoad load{c.online, c.runnable};
    ScanPlan plan = PlanScan(c.threads, "", c.processors, c.file_size, kTopTen, load);
    EXPECT_EQ(plan.threads, c.expected_threads)
        << "'" << c.threads << "' " << c.processors << " of " << c.online << ", " << c.runnable
        << " runnable";
    EXPECT_EQ(plan.block_records, c.expected_block) << c.processors << " " << c.runnable;
  }
}

// The load is asked only where it can change the plan.
TEST(ScanPlan, AsksTheLoadOnlyForSeveralUnpinnedThreads) {
  const std::int64_t record = 1000;
  EXPECT_TRUE(PlanAsksLoad("", kMillionUsers));
  EXPECT_TRUE(PlanAsksLoad("0", kMillionUsers));  // ignored, as in PlanScan
  EXPECT_TRUE(PlanAsksLoad("", 2 * kRecordsPerThread * record));
  EXPECT_FALSE(PlanAsksLoad("", (2 * kRecordsPerThread - 1) * record));
  EXPECT_FALSE(PlanAsksLoad("", 10 * record));
  EXPECT_FALSE(PlanAsksLoad("4", kMillionUsers));
  EXPECT_FALSE(PlanAsksLoad("1", kMillionUsers));
}

// A list of many rows keeps its memory for its tables: its blocks stay
// small on any board, as do those of several lists that together would
// take too much. Its rows are read back on the threads the machine has
// for it all the same: the scan's memory is gone by then.
TEST(ScanPlan, LargeDefaultBlocksOnlyForSmallTables) {
  struct Case {
    std::vector<TableRequest> tables;
    const char* threads;
    std::int64_t file_size;
    int expected_threads;
    std::size_t expected_block;
    int expected_row_threads;
  };
  const std::vector<TableRequest> every_user = {{host::RankMode::kUploads, 65535}};
  const Case cases[] = {
      {{{host::RankMode::kUploads, 10}}, "", kMillionUsers, kUntoldLoadMostThreads, 488, 8},
      {{{host::RankMode::kUploads, 10}, {host::RankMode::kCalls, 100}},
       "",
       kMillionUsers,
       kUntoldLoadMostThreads,
       488,
       8},
      // Every user's table: fewer threads, within the scan's memory.
      {every_user, "", kMillionUsers, 7, kDefaultBlockRecords, 8},
      {{{host::RankMode::kUploads, 10}, {host::RankMode::kCalls, 65535}},
       "",
       kMillionUsers,
       7,
       kDefaultBlockRecords,
       8},
      // Pinned, the variable's count, within the processors.
      {every_user, "15", kMillionUsers, 7, kDefaultBlockRecords, 15},
      {every_user, "64", kMillionUsers, 7, kDefaultBlockRecords, 15},
      {every_user, "1", kMillionUsers, 1, 512, 1},
      // A board too small for a second scanning thread may still have
      // rows enough for several.
      {every_user, "", 10000 * 1000, 1, kDefaultBlockRecords, 8},
  };
  for (const Case& c : cases) {
    ScanPlan plan = PlanScan(c.threads, "", 15, c.file_size, c.tables);
    EXPECT_EQ(plan.threads, c.expected_threads) << c.tables.back().rows << " '" << c.threads << "'";
    EXPECT_EQ(plan.block_records, c.expected_block) << c.tables.back().rows;
    EXPECT_EQ(plan.row_threads, c.expected_row_threads)
        << c.tables.back().rows << " '" << c.threads << "'";
  }
}

TEST(ScanPlan, ThreadsStayWithinTheirMemory) {
  const std::vector<TableRequest> table_sets[] = {
      {{host::RankMode::kUploads, 0}},
      {{host::RankMode::kDownloads, 10}},
      {{host::RankMode::kUploads, 65535}},
      {{host::RankMode::kUploads, 65535}, {host::RankMode::kCalls, 10}},
  };
  for (const std::vector<TableRequest>& tables : table_sets) {
    for (const char* block : {"", "128", "8192", "100000"}) {
      ScanPlan plan = PlanScan("64", block, 64, kMillionUsers * 4, tables);
      EXPECT_LE(plan.block_records, kMostBlockRecords);
      EXPECT_LE(
          static_cast<std::size_t>(plan.threads) * ScanThreadBytes(plan.block_records, tables),
          kScanMemory)
          << tables.size() << " tables, " << tables.back().rows << " rows, block '" << block << "'";
      // The default blocks leave room for several threads even so.
      if (*block == '\0') {
        EXPECT_GE(plan.threads, 7) << tables.back().rows;
      }
    }
  }
}

}  // namespace
}  // namespace scan
