#ifndef MOLTNRAY_SCAN_READ_PASS_H_
#define MOLTNRAY_SCAN_READ_PASS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "host/excluded_users.h"
#include "host/user_file.h"
#include "platform/files.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"
#include "scan/run_totals.h"
#include "scan/scan_plan.h"

// The read pass: users.dat once from end to end, summed into the totals and
// ranked into any number of tables, each by its own number.
//
// users.dat is read in blocks of whole records, each with one positional
// read. Each thread takes the next block, reads it, decodes its numbers
// into a slot of a ring and inserts its keys into tables of its own. The
// caller's thread takes the slots in block order and sums them, so the
// totals round as one record after another would; while the block it
// needs is not in, it reads the next blocks itself, the same way, and
// sleeps only when there are none left to take. It decides a stop
// (totals, a key that is not a number, a failed read) at the first record
// that calls for one. With one thread the caller reads each block itself,
// into the same slot, through the same steps.
//
// The file ends where its size says, asked again whenever the blocks reach
// the records last counted: records added meanwhile are read (by the
// caller's thread), a partial last record is a short read (100), and a file
// that shrank below its count is a short read where it ends.
namespace scan {

// What stopped a read pass, for the stop message.
enum class StopCause {
  kNone,
  kTotals,      // a sum of the totals (205, 207)
  kKeyCompare,  // a key that is not a number (207)
  kMemory,      // no memory for the tables (203)
  kUserFile,    // reading users.dat: `operation` failed
};

struct ScanStop {
  int number = 0;  // 0: the pass went through
  StopCause cause = StopCause::kNone;
  platform::Operation operation = platform::Operation::kNone;
  // The record (from 0) whose sum, key or read stops the pass; -1 when the
  // stop is of no record (memory, the file's size).
  std::int64_t record = -1;
};

// The users as the read pass found them, record by record, for the period
// lists: each name's hash (host::UserNameHash), the four numbers, and
// whether the user is excluded.
struct CapturedUsers {
  std::vector<std::uint64_t> name_hash;
  std::vector<double> upload_bytes;
  std::vector<double> download_bytes;
  std::vector<std::int32_t> calls;
  std::vector<std::int32_t> messages;
  std::vector<std::uint8_t> excluded;  // 1: in no table
};

struct ScanResult {
  RunTotals totals;          // over every record, excluded or not
  std::int64_t records = 0;  // read through, once the pass went through
  // Per table, in the order asked: its rows, first first, at most its size.
  std::vector<std::vector<ranking::RankEntry>> rows;
  // When asked: per excluded name, the records it matched, up to the stop.
  std::vector<std::int64_t> excluded_matches;
  CapturedUsers captured;  // when asked, once the pass went through
  ScanStop stop;
};

// What a read pass gathers besides the totals and the tables.
struct PassExtras {
  bool count_matches = false;  // the records each excluded name matched
  bool capture = false;        // every user's name hash and numbers
};

// Reads `users` through. Excluded users are in no table; `extras` asks for
// the counts of what each excluded name matched and for the users whole.
// `plan.threads` is a wish: with less memory or fewer threads to be had,
// fewer do the same work.
ScanResult ReadPass(host::UserFile& users, const host::ExcludedUsers& excluded,
                    std::span<const TableRequest> tables, const ScanPlan& plan,
                    PassExtras extras = {});

}  // namespace scan

#endif  // MOLTNRAY_SCAN_READ_PASS_H_
