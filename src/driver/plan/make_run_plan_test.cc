#include "driver/plan/make_run_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board_writer.h"
#include "driver/cli/command_line.h"
#include "driver/plan/plan_history.h"
#include "driver/plan/run_log.h"
#include "driver/plan/run_plan.h"
#include "history/history_update.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "platform/write_target.h"
#include "support/local_zone.h"
#include "support/memory_disk.h"
#include "support/temp_dir.h"

namespace driver {
namespace {

constexpr std::int64_t kMon07Dec0430 = 1796617800;  // Mon 07 Dec 2026 04:30 UTC
constexpr std::int64_t kMon14Dec0430 = 1797222600;  // a week later

constexpr std::uint32_t kNobody = 65534;
constexpr std::uint32_t kOtherUser = 1234;

// An environment variable set for one test, given back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    SetEnvironment(name, value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (saved_) {
      SetEnvironment(name_, *saved_);
    } else {
      UnsetEnvironment(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Six users: by uploaded bytes Ada and Grace (tied, the later record
// first), then Sam and Bart; two uploaded nothing.
std::vector<board::BoardUser> Users() {
  return {
      {"Ada Lovelace", "London", 880, 410, 12884901888.0, 2147483648.0},
      {"Bart", "Kent", 42, 7, 700.0, 5.0},
      {"", "", 1, 0, 0.0, 700000000000.0},
      {"Grace Hopper", "Arlington, VA", 905, 377, 12884901888.0, 1000.0},
      {"Lurker", "Somewhere", 3400, -2, 0.0, 193273528320.0},
      {"Sam", "Cardiff", 12, 2, 999.0, 999.0},
  };
}

// A board in memory: SYSTEM is /bbs, a directory of root's that every
// user may write, whose config.1 names it as the place of users.dat.
void AddBoard(MemoryDisk& disk, std::uint32_t mode = 0777) {
  disk.AddDirectory("/bbs", mode, 0);
  disk.AddFile("/bbs/config.1", board::EncodeConfig("/bbs"), 0644, 0);
  disk.AddFile("/bbs/users.dat", board::EncodeUsers(Users()), 0644, 0);
}

// The plan of the command line `words` on `disk`, as the run makes it
// (PlanReader::kRun) or --check does: the host's files looked up, then
// every step.
struct Planned {
  RunLog log;
  RunPlan plan;
};

Planned Plan(MemoryDisk& disk, const std::vector<std::string>& words, PlanReader reader,
             std::int64_t time = kMon07Dec0430) {
  ScopedVariable system("SYSTEM", "/bbs");
  ScopedVariable epoch("SOURCE_DATE_EPOCH", std::to_string(time));
  const CommandLine line = ParseCommandLine(words);
  Planned planned;
  planned.log = LookAtRunLog(disk, line.log_file, line.drives);
  host::UserFileLocation location = host::LocateUserFile(disk, line.operands.front(), line.drives);
  location.user_file_id = host::UserFileIdentity(disk, location.user_file);
  planned.plan = MakeRunPlan(disk, line, std::move(location), reader, planned.log);
  return planned;
}

// The history's replacement as the run makes it once the plan has no stop:
// the baselines it takes, written through the plan's file system.
platform::Status ReplaceHistory(RunPlan& plan) {
  history::Fault fault = history::Fault::kNone;
  platform::Status replaced = ReplacePlannedHistory(plan, &fault);
  EXPECT_EQ(fault, history::Fault::kNone);
  return replaced;
}

const std::vector<std::string> kHistoryRun = {"--lock-wait", "0", "--history", "/bbs/H",
                                              "1",           "5", "U:week",    "/bbs/W.TXT"};

// The steps of a run that works: every host file found, each list's table
// ranked and its target decided, a new history planned, and nothing
// written while the plan is made.
TEST(MakeRunPlan, PlansEveryStepOfARunThatWorks) {
  LocalZone zone("UTC");
  MemoryDisk disk;
  AddBoard(disk);
  Planned planned = Plan(disk,
                         {"--lock-wait", "0", "--history", "/bbs/H", "1", "3", "U", "/bbs/U.TXT",
                          "4", "C", "/bbs/C.TXT", "5", "U:week", "/bbs/W.TXT"},
                         PlanReader::kRun);
  const RunPlan& plan = planned.plan;
  EXPECT_FALSE(plan.stop) << static_cast<int>(plan.stop.kind) << " " << plan.stop.message;
  EXPECT_EQ(plan.location.user_file, "/bbs/users.dat");
  EXPECT_TRUE(plan.users_open);
  EXPECT_EQ(plan.users.id, plan.location.user_file_id);
  ASSERT_EQ(plan.lists.size(), 3u);
  // Uploads: Grace and Ada tie (the later record first), then Sam, Bart.
  std::vector<std::int32_t> uploads;
  for (const ranking::RankEntry& row : plan.lists[0].all_time_rows) {
    uploads.push_back(row.RecordNumber);
  }
  EXPECT_EQ(uploads, (std::vector<std::int32_t>{3, 0, 5}));
  std::vector<std::int32_t> calls;
  for (const ranking::RankEntry& row : plan.lists[1].all_time_rows) {
    calls.push_back(row.RecordNumber);
  }
  EXPECT_EQ(calls, (std::vector<std::int32_t>{4, 3, 0, 1}));
  for (const PlannedList& list : plan.lists) {
    ASSERT_TRUE(list.target) << list.options.output_name;
    EXPECT_EQ(list.target->write, platform::BulletinWrite::kCreate) << list.options.output_name;
    EXPECT_EQ(list.target->path, list.options.output_name);
  }
  // A week list on a new history: its period starts now, with no rows yet.
  ASSERT_TRUE(plan.lists[2].span);
  EXPECT_TRUE(plan.lists[2].period_rows.empty());
  EXPECT_TRUE(plan.history.wanted);
  EXPECT_FALSE(plan.history.found);
  EXPECT_TRUE(plan.history.changes);
  ASSERT_TRUE(plan.history.target);
  EXPECT_EQ(plan.history.target->write, platform::BulletinWrite::kCreate);
  EXPECT_EQ(plan.history.now, kMon07Dec0430);
  // The plan takes the history's lock and reads; it makes no bulletin and
  // no history.
  EXPECT_EQ(disk.NamesIn("/bbs"), (std::vector<std::string>{"H.lock", "config.1", "users.dat"}));
  EXPECT_EQ(disk.renames, 0);
}

// How the disk is set up before the plan.
enum class Setup {
  kBoard,
  kNoUserFile,
  kUpperCaseUserFile,   // USERS.DAT, named users.dat by config.1
  kDamagedHistory,      // /bbs/H is no history
  kHeldLock,            // another process holds /bbs/H.lock
  kLockDirectory,       // /bbs/H.lock is a directory
  kLockOfAnother,       // /bbs/H.lock is root's, 0600
  kLockLinkOfAnother,   // /bbs/H.lock is a link another user planted
  kStickyHistory,       // /bbs is 1777 and root's, /bbs/H and its lock another user's
  kReadFaultAtRecord5,  // users.dat cannot be read at record 5 (bytes 4000-4999)
  kBulletinLinkOfAnother,
  kBulletinIsUsersDat,  // /bbs/U.TXT is a hard link of users.dat
  kHistoryReadFault,    // /bbs/H, last week's: its baseline's file cannot be read at byte 200
  kDiskIgnoringCase,    // a disk that ignores case, every name in capitals
};

// The history a run on the board made last week, as `user`: its files by
// name, /bbs/H and its baseline's /bbs/H.W00.
std::vector<std::pair<std::string, std::string>> LastWeeksHistory(std::uint32_t user) {
  MemoryDisk made;
  AddBoard(made);
  made.RunAs(user, user);
  Planned first = Plan(made, kHistoryRun, PlanReader::kRun);
  EXPECT_FALSE(first.plan.stop);
  EXPECT_TRUE(ReplaceHistory(first.plan).ok());
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"/bbs/H", "/bbs/H.W00"}) {
    files.emplace_back(name, made.BytesOf(name).value_or(""));
  }
  return files;
}

void Prepare(MemoryDisk& disk, Setup setup) {
  if (setup == Setup::kDiskIgnoringCase) {
    disk.ignores_case = true;
    disk.AddDirectory("/BBS", 0777, 0);
    disk.AddFile("/BBS/CONFIG.1", board::EncodeConfig("/bbs"), 0644, 0);
    disk.AddFile("/BBS/USERS.DAT", board::EncodeUsers(Users()), 0644, 0);
    return;
  }
  // Made by root for every user, as /tmp is: a sticky directory.
  AddBoard(disk, setup == Setup::kStickyHistory ? 01777 : 0777);
  switch (setup) {
    case Setup::kBoard:
    case Setup::kDiskIgnoringCase:
      break;
    case Setup::kNoUserFile: {
      platform::FileId id;
      disk.PathIdentity("/bbs/users.dat", &id);
      disk.RemoveIfSame("/bbs/users.dat", id);
      break;
    }
    case Setup::kUpperCaseUserFile: {
      platform::FileId id;
      disk.PathIdentity("/bbs/users.dat", &id);
      disk.AddHardLink("/bbs/USERS.DAT", "/bbs/users.dat");
      disk.RemoveIfSame("/bbs/users.dat", id);
      break;
    }
    case Setup::kDamagedHistory:
      disk.AddFile("/bbs/H", std::string_view("not a history at all"), 0644, 0);
      break;
    case Setup::kHeldLock:
      disk.AddFile("/bbs/H.lock", std::string_view(), 0644, 0);
      disk.locks_held["/bbs/H.lock"] = 4242;
      break;
    case Setup::kLockDirectory:
      disk.AddDirectory("/bbs/H.lock", 0755, 0);
      break;
    case Setup::kLockOfAnother:
      disk.AddFile("/bbs/H.lock", std::string_view(), 0600, 0);
      break;
    case Setup::kLockLinkOfAnother:
      disk.AddFile("/bbs/elsewhere", std::string_view(), 0666, 0);
      disk.AddLink("/bbs/H.lock", "/bbs/elsewhere", kOtherUser);
      break;
    case Setup::kStickyHistory:
      // A history of another user's, made by that user's run.
      for (const auto& [name, bytes] : LastWeeksHistory(kOtherUser)) {
        disk.AddFile(name, bytes, 0666, kOtherUser);
      }
      disk.AddFile("/bbs/H.lock", std::string_view(), 0666, kOtherUser);
      break;
    case Setup::kHistoryReadFault:
      for (const auto& [name, bytes] : LastWeeksHistory(0)) disk.AddFile(name, bytes, 0644, 0);
      disk.read_faults.push_back({"/bbs/H.W00", 200, platform::kReadFault});
      break;
    case Setup::kReadFaultAtRecord5:
      disk.read_faults.push_back({"/bbs/users.dat", 4000, platform::kReadFault});
      break;
    case Setup::kBulletinLinkOfAnother:
      disk.AddLink("/bbs/U.TXT", "/bbs/config.1", kOtherUser);
      break;
    case Setup::kBulletinIsUsersDat:
      disk.AddHardLink("/bbs/U.TXT", "/bbs/users.dat");
      break;
  }
}

struct StopCase {
  const char* name;
  Setup setup;
  std::uint32_t user;
  std::vector<std::string> words;
  PlanStop::Kind kind;
  int number;  // kStop: the stop's number, subsystem and operation
  Subsystem subsystem;
  Operation operation;
  bool run_only = false;  // --check's plan does not meet this stop
};

Operation At(platform::Operation operation) { return StopOperation(operation); }

// Each case's first stop, the same in the run's plan and in --check's but
// where `run_only` says: a lock another process holds, which only the run
// waits for.
TEST(MakeRunPlan, FindsTheFirstStopOfEachSetup) {
  LocalZone zone("UTC");
  const std::vector<std::string> all_time = {"1", "5", "U", "/bbs/U.TXT"};
  const StopCase cases[] = {
      {"a board that works", Setup::kBoard, 0, all_time, PlanStop::Kind::kNone, 0,
       Subsystem::kDriver, Operation::kNone},
      {"as an ordinary user", Setup::kBoard, kNobody, all_time, PlanStop::Kind::kNone, 0,
       Subsystem::kDriver, Operation::kNone},
      {"no users.dat", Setup::kNoUserFile, 0, all_time, PlanStop::Kind::kNoUserFile, 0,
       Subsystem::kDriver, Operation::kNone},
      {"USERS.DAT on a disk that keeps case", Setup::kUpperCaseUserFile, 0, all_time,
       PlanStop::Kind::kNone, 0, Subsystem::kDriver, Operation::kNone},
      {"a bulletin in a missing directory",
       Setup::kBoard,
       0,
       {"1", "5", "U", "/bbs/missing/U.TXT"},
       PlanStop::Kind::kStop,
       platform::kPathNotFound,
       Subsystem::kBulletin,
       At(platform::Operation::kOpen)},
      {"a bulletin in a directory this user may not write",
       Setup::kBoard,
       kNobody,
       {"1", "5", "U", "/U.TXT"},
       PlanStop::Kind::kStop,
       platform::kAccessDenied,
       Subsystem::kBulletin,
       At(platform::Operation::kOpen)},
      {"a bulletin that is a link another user planted", Setup::kBulletinLinkOfAnother, 0, all_time,
       PlanStop::Kind::kStop, platform::kAccessDenied, Subsystem::kBulletin,
       At(platform::Operation::kOpen)},
      {"a bulletin that is users.dat by another name", Setup::kBulletinIsUsersDat, 0, all_time,
       PlanStop::Kind::kStop, platform::kAccessDenied, Subsystem::kBulletin,
       At(platform::Operation::kOpen)},
      {"a read that fails at record 5", Setup::kReadFaultAtRecord5, 0, all_time,
       PlanStop::Kind::kStop, platform::kReadFault, Subsystem::kUserFile,
       At(platform::Operation::kRead)},
      {"a damaged history", Setup::kDamagedHistory, 0, kHistoryRun, PlanStop::Kind::kBadHistory, 0,
       Subsystem::kDriver, Operation::kNone},
      {"a history's lock that is a directory", Setup::kLockDirectory, 0, kHistoryRun,
       PlanStop::Kind::kStop, platform::kAccessDenied, Subsystem::kHistory,
       At(platform::Operation::kOpen)},
      {"a history's lock of root's this user may not read", Setup::kLockOfAnother, kNobody,
       kHistoryRun, PlanStop::Kind::kStop, platform::kAccessDenied, Subsystem::kHistory,
       At(platform::Operation::kOpen)},
      {"a history's lock another process holds", Setup::kHeldLock, 0, kHistoryRun,
       PlanStop::Kind::kStop, platform::kSharingViolation, Subsystem::kHistory,
       At(platform::Operation::kOpen), true},
      {"a history's lock that is a link another user planted", Setup::kLockLinkOfAnother, 0,
       kHistoryRun, PlanStop::Kind::kStop, platform::kAccessDenied, Subsystem::kHistory,
       At(platform::Operation::kOpen)},
      {"a history that cannot be read at byte 200", Setup::kHistoryReadFault, 0, kHistoryRun,
       PlanStop::Kind::kStop, platform::kReadFault, Subsystem::kHistory,
       At(platform::Operation::kRead)},
      {"a board in capitals on a disk that ignores case", Setup::kDiskIgnoringCase, 0, kHistoryRun,
       PlanStop::Kind::kNone, 0, Subsystem::kDriver, Operation::kNone},
      // Only read at this moment, which takes no baseline; one that does
      // stops at its rename (see below).
      {"a history of another user in a sticky directory", Setup::kStickyHistory, kNobody,
       kHistoryRun, PlanStop::Kind::kNone, 0, Subsystem::kDriver, Operation::kNone},
  };
  for (const StopCase& c : cases) {
    for (PlanReader reader : {PlanReader::kRun, PlanReader::kCheck}) {
      if (c.run_only && reader == PlanReader::kCheck) continue;
      SCOPED_TRACE(std::string(c.name) + (reader == PlanReader::kRun ? " (run)" : " (--check)"));
      MemoryDisk disk;
      Prepare(disk, c.setup);
      disk.RunAs(c.user, c.user);
      Planned planned = Plan(disk, c.words, reader);
      const PlanStop& stop = planned.plan.stop;
      EXPECT_EQ(stop.kind, c.kind) << stop.message;
      if (c.kind == PlanStop::Kind::kStop && stop.kind == PlanStop::Kind::kStop) {
        EXPECT_EQ(stop.stop.number, c.number);
        EXPECT_EQ(stop.stop.subsystem, c.subsystem);
        EXPECT_EQ(stop.stop.operation, c.operation);
      }
      // Whatever stops it, the plan puts no file of the run's in place.
      EXPECT_EQ(disk.renames, 0);
    }
  }
}

// A fault met only when the new history is written: the plan has no stop,
// and the replacement fails with the old history as it was and nothing
// else left beside it. One the target's decision knows (another user's
// history in a sticky directory) is the plan's stop instead, before
// anything is written.
struct WriteCase {
  const char* name;
  Setup setup;
  std::uint32_t user;
  std::optional<std::int64_t> free_bytes;
  bool rename_refused;
  int number;
  platform::Operation operation;
  bool planned = false;  // the plan's stop, not the replacement's
};

TEST(MakeRunPlan, AFaultAtTheHistorysReplacementKeepsTheOldOne) {
  LocalZone zone("UTC");
  const WriteCase cases[] = {
      {"replaced", Setup::kBoard, 0, std::nullopt, false, 0, platform::Operation::kNone},
      {"a disk full", Setup::kBoard, 0, 100, false, platform::kDiskFull,
       platform::Operation::kWrite},
      {"a rename refused", Setup::kBoard, 0, std::nullopt, true, platform::kAccessDenied,
       platform::Operation::kRename},
      {"another user's in a sticky directory", Setup::kStickyHistory, kNobody, std::nullopt, false,
       platform::kAccessDenied, platform::Operation::kRename, true},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    Prepare(disk, c.setup);
    if (c.setup == Setup::kBoard) {
      // Last week's run made the history.
      Planned first = Plan(disk, kHistoryRun, PlanReader::kRun);
      ASSERT_FALSE(first.plan.stop);
      ASSERT_TRUE(ReplaceHistory(first.plan).ok());
    }
    const std::string before = *disk.BytesOf("/bbs/H");
    const std::vector<std::string> names = disk.NamesIn("/bbs");
    disk.RunAs(c.user, c.user);
    Planned planned = Plan(disk, kHistoryRun, PlanReader::kRun, kMon14Dec0430);
    if (c.planned) {
      ASSERT_EQ(planned.plan.stop.kind, PlanStop::Kind::kStop);
      EXPECT_EQ(planned.plan.stop.stop.number, c.number);
      EXPECT_EQ(planned.plan.stop.stop.operation, StopOperation(c.operation));
      EXPECT_EQ(*disk.BytesOf("/bbs/H"), before);
      EXPECT_EQ(disk.NamesIn("/bbs"), names);
      EXPECT_EQ(disk.renames, 0);
      continue;
    }
    ASSERT_FALSE(planned.plan.stop)
        << planned.plan.stop.stop.number << " " << planned.plan.stop.message;
    ASSERT_TRUE(planned.plan.history.found);
    ASSERT_TRUE(planned.plan.history.changes);
    disk.free_bytes = c.free_bytes;
    if (c.rename_refused) disk.refused_renames.push_back({"/bbs/H", platform::kAccessDenied});
    const platform::Status replaced = ReplaceHistory(planned.plan);
    EXPECT_EQ(replaced.error_number, c.number);
    EXPECT_EQ(replaced.operation, c.operation);
    EXPECT_EQ(*disk.BytesOf("/bbs/H") == before, !replaced.ok());
    // Replaced, the new baseline has a file of its own beside the old one.
    std::vector<std::string> after = names;
    if (replaced.ok()) after.insert(after.begin() + 2, "H.W01");
    EXPECT_EQ(disk.NamesIn("/bbs"), after);
    if (!replaced.ok()) continue;
    // The next run reads the new one: last week's baseline and this one's.
    disk.free_bytes.reset();
    Planned next = Plan(disk, kHistoryRun, PlanReader::kCheck, kMon14Dec0430);
    EXPECT_FALSE(next.plan.stop);
    EXPECT_EQ(next.plan.history.header.baselines.size(), 2u);
  }
}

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
