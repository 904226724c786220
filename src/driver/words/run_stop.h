#ifndef MOLTNRAY_DRIVER_WORDS_RUN_STOP_H_
#define MOLTNRAY_DRIVER_WORDS_RUN_STOP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/status.h"
#include "scan/stop_numbers.h"

namespace driver {

// Where a run stopped: printed as "SSSS:OOOO" in the stop message.
enum class Subsystem : std::uint16_t {
  kDriver = 0x0001,         // the run sequence and the console
  kHostConfig = 0x0002,     // the node's configuration file
  kUserFile = 0x0003,       // users.dat
  kBulletin = 0x0004,       // the bulletin being written
  kRanking = 0x0005,        // the ranked list
  kExcludedUsers = 0x0006,  // a file of names given with --exclude-file
  kTemplate = 0x0007,       // the bulletin's template, given with --template
  kHistory = 0x0008,        // the period lists' history, given with --history
};

// The operation the stop message shows after the colon: what a failed
// status was doing (platform::Operation, by its own number), or one of the
// run's own, numbered after those.
enum class Operation : std::uint16_t {
  kNone = 0x0000,
  kAdd = 0x0009,       // summing the run's totals
  kCompare = 0x000A,   // comparing ranking keys
  kAllocate = 0x000B,  // memory for the run
};

constexpr Operation StopOperation(platform::Operation operation) {
  return static_cast<Operation>(operation);
}

// The numbers of the stops that are not I/O errors; each is also the exit
// code.
using scan::kFloatInvalid;
using scan::kFloatOverflow;
using scan::kOutOfMemory;
// An exception that the run did not expect (a fault of the program).
inline constexpr int kInternalFailure = 217;
inline constexpr int kUserBreakExit = 255;

// The one exception of the program: thrown to end the run at once and
// caught only by RunProgram, which prints the stop message (none for a
// break) and exits with `number`. Destructors on the way out close files
// and remove a half-written bulletin.
struct RunStop {
  int number;
  Subsystem subsystem;
  Operation operation;
  bool user_break = false;
};

[[noreturn]] inline void Stop(int number, Subsystem subsystem, Operation operation) {
  throw RunStop{number, subsystem, operation};
}

// Stops the run when `status` is a failure, at `subsystem` and the
// operation that failed.
inline void StopOnFailure(const platform::Status& status, Subsystem subsystem) {
  if (!status.ok()) {
    Stop(status.error_number, subsystem, StopOperation(status.operation));
  }
}

// "Runtime error 002 at 0002:0001.", made without allocating: it also
// reports exhausted memory.
struct StopMessage {
  char text[48];
  std::size_t length;
};
StopMessage FormatStopMessage(const RunStop& stop);

// The stop message and the line end, on standard output so that it can be
// redirected (StreamFor says where it goes instead).
void WriteStopMessage(const RunStop& stop);

// From now on an abort() of the program's own (a failed check of the C++
// library's, an exception no code caught) ends the run as a failure it did
// not foresee does: the stop message of 217 on StreamFor(standard output),
// nothing more written, exit code 217.
void EndAbortsAsInternalFailures();

// Notes which of standard output and error are open on one of `host_files`
// (config.NODE, users.dat: never written, whatever the shell opened a
// stream on). Such a stream receives nothing from then on. Called before
// the first line is written, and again once users.dat is open.
void KeepStreamsOffHostFiles(std::span<const platform::FileId> host_files);

// Where a line meant for `wanted` goes: `wanted`, or the other stream when
// `wanted` is open on a host file; none when both are.
std::optional<platform::StandardStream> StreamFor(platform::StandardStream wanted);

// Writes `bytes` to StreamFor(`wanted`), or nowhere.
platform::Status WriteOffHostFiles(platform::StandardStream wanted, std::string_view bytes);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_RUN_STOP_H_
