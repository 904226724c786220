#ifndef MOLTNRAY_PLATFORM_RUN_STOP_H_
#define MOLTNRAY_PLATFORM_RUN_STOP_H_

#include <cstdint>
#include <string>

namespace platform {

// Where a run stopped: printed as "SSSS:OOOO" in the stop message.
enum class Subsystem : std::uint16_t {
  kDriver = 0x0001,      // the run sequence and the console
  kHostConfig = 0x0002,  // the node's configuration file
  kUserFile = 0x0003,    // users.dat
  kBulletin = 0x0004,    // the bulletin being written
  kRanking = 0x0005,     // the ranked list
};

enum class Operation : std::uint16_t {
  kOpen = 0x0001,  // open or create
  kRead = 0x0002,
  // 0x0003 was a separate seek; every read now names its offset.
  kWrite = 0x0004,
  kClose = 0x0005,
  kFlush = 0x0006,   // flush to disk
  kRename = 0x0007,  // put the finished bulletin in place
  kStatus = 0x0008,  // file status or permissions
  kAdd = 0x0009,     // summing the totals
  kCompare = 0x000A,
  kAllocate = 0x000B,
};

struct Where {
  Subsystem subsystem;
  Operation operation;
};

// Numbers of the stops that are not I/O errors.
inline constexpr int kOutOfMemory = 203;
inline constexpr int kFloatOverflow = 205;
inline constexpr int kFloatInvalid = 207;
inline constexpr int kShortRead = 100;
inline constexpr int kUserBreakExit = 255;

// Thrown to end the run at once; the entry point prints the stop message and
// exits with `number`. Destructors on the way out close files and remove a
// half-written bulletin.
struct RunStop {
  int number;
  Where where;
};

// Thrown when a break was noticed at a console write.
struct UserBreak {};

[[noreturn]] inline void Stop(int number, Subsystem subsystem, Operation operation) {
  throw RunStop{number, Where{subsystem, operation}};
}

// "Runtime error 002 at 0002:0001."
std::string StopMessage(const RunStop& stop);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_RUN_STOP_H_
