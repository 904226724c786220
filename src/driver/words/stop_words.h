#ifndef MOLTNRAY_DRIVER_WORDS_STOP_WORDS_H_
#define MOLTNRAY_DRIVER_WORDS_STOP_WORDS_H_

#include <cstdint>
#include <string>

#include "driver/words/run_stop.h"
#include "platform/status.h"
#include "platform/write_target.h"
#include "scan/read_pass.h"

// Why a run stopped, in words for a sysop who sees no screen: the quiet
// run's last line and the log's line say it the same way, and --check's
// report names the same faults from here, in its own form where it says
// more. Each kind of stop is told in one place.
namespace driver {

// The cause of a failure: "file not found", "disk full", or "error N" for a
// number the system passed through.
std::string CauseWords(int error_number);

// "NAME (MAPPED): CAUSE", names shown escaped: NAME as given, MAPPED (the
// path it leads to on this system) with this system's separators
// throughout, and left out when it is the name as given or unknown.
std::string FileStopWords(const std::string& name, const std::string& mapped,
                          const std::string& cause);

// A user as the words show one: "root (uid 0)", or "uid 1001" where the
// system has no name for it.
std::string UserWords(std::int64_t user);

// A name on a drive that no --drive maps: "no --drive maps drive X:".
std::string UnmappedWords(char letter);

// Record n of users.dat, counted from 0 as the records are laid out:
// "record n (at byte n x 1000)".
std::string RecordWords(std::int64_t record);

// Why an existing file of the run refuses this user (TargetReason::
// kNotWritable): "this user may not write it", or, for another user's
// file, whose it is, its mode and what to do.
std::string NotWritableWords(const platform::BulletinTarget& target);

// A file's target as each reader tells it.
struct TargetTold {
  std::string refused;  // the cause of a refusal (the target's status failed)
  std::string history;  // why a history cannot be replaced whole there
  std::string check;    // --check's "bulletin write": how it is written, or why not
};

// `looked` is what a look at the name finds now, which --check alone adds
// for a name that leads nowhere (kNotFound) or whose lookup failed
// (kLookupFailed); the others leave it out.
TargetTold TellTarget(const platform::BulletinTarget& target, const std::string& looked = {});

// What ended a read pass, as each reader tells it.
struct ScanStopTold {
  RunStop stop{0, Subsystem::kDriver, Operation::kNone};  // number 0 when it went through
  std::string cause;                                      // the quiet line's and the log's
  std::string check;                                      // --check's "read pass"
};
ScanStopTold TellScanStop(const scan::ScanStop& stop);

// A stop of no file of the run: the console, memory, a break.
std::string RunStopWords(const RunStop& stop);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_STOP_WORDS_H_
