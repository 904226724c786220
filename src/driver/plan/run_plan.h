#ifndef MOLTNRAY_DRIVER_PLAN_RUN_PLAN_H_
#define MOLTNRAY_DRIVER_PLAN_RUN_PLAN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/row_readback.h"
#include "driver/cli/command_line.h"
#include "driver/cli/run_options.h"
#include "driver/plan/lock_wait.h"
#include "driver/plan/named_files.h"
#include "driver/plan/path_look.h"
#include "driver/plan/run_log.h"
#include "driver/plan/run_template.h"
#include "driver/words/run_stop.h"
#include "history/history_file.h"
#include "history/history_update.h"
#include "history/period_pass.h"
#include "host/dos_drives.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "host/user_record.h"
#include "period/period_span.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/path_facts.h"
#include "platform/status.h"
#include "platform/write_target.h"
#include "ranking/rank_entry.h"
#include "scan/period_row.h"
#include "scan/read_pass.h"
#include "scan/run_totals.h"
#include "scan/scan_plan.h"

// The plan of a run: each step of the run's sequence with the facts it
// found and the first stop, in the order the run meets them. The run acts
// on it; --check renders the same plan, so the two cannot disagree on what
// a run meets before it writes.
namespace driver {

// Who reads the plan: the run stops making it at the first stop; --check
// goes on as far as the facts can be had, for its report.
enum class PlanReader { kRun, kCheck };

// One list, from the command line to its written bulletin.
struct PlannedList {
  ListOptions options;
  bool has_table = true;    // false: the bulletin of `--check NODE OUTFILE`, which has no table
  host::MappedName mapped;  // the bulletin's name, its drive mapped
  // Decided once the read pass has gone through (by --check, whatever
  // happened before); none when the drive has no mapping.
  std::optional<platform::BulletinTarget> target;
  PathLook look;      // what is at its name where the system refused to tell (kLookupFailed)
  std::string clash;  // the bulletin is a file the run reads: the run's line
  std::optional<std::size_t> same_as;             // an earlier list's bulletin is the same file
  std::vector<ranking::RankEntry> all_time_rows;  // an all-time list's table, first first
  // A period list: what it covers, its table (each row with the user's
  // numbers in the period) and the period's totals.
  std::optional<period::PeriodSpan> span;
  std::vector<scan::PeriodRow> period_rows;
  scan::RunTotals period_totals;
};

// The list's table, as its bulletin shows it.
inline bulletin::TableRows RowsOf(const PlannedList& list) {
  return {list.all_time_rows, list.period_rows};
}

// One period kind that the lists cover: when its baselines were taken
// before the run and after it.
struct PeriodKindStep {
  host::PeriodKind kind = host::PeriodKind::kWeek;
  period::KeptBaselines before;
  period::KeptBaselines after;
  bool takes = false;  // a new baseline, of the users as this run finds them
  // A baseline of the kind is of a period after the run's: the kind's lists
  // have empty tables and its baselines stay as they are.
  bool ahead = false;
};

// The history of the period lists, as the run found it and as it leaves it.
struct HistoryStep {
  bool given = false;   // --history
  bool wanted = false;  // some list covers a period: else it is neither read nor made
  std::string name;     // as given
  host::MappedName mapped;
  // Where the name leads and the lock beside that file ("FILE.lock"), each
  // decided as a bulletin's name is (its rule for links, in every part of
  // the name) before anything is read through it or made.
  std::optional<platform::BulletinTarget> place;
  std::optional<platform::BulletinTarget> lock_place;
  platform::FileLock lock;       // the run's turn on it, from reading it until it is replaced
  LockWait waited;               // how the wait for `lock` ended (--check: what is at its name)
  platform::Status read_status;  // mapping, locking, opening or reading it
  PathLook read_look;            // --check: what is at its name, where it could not be read
  bool found = false;            // false: a new history
  platform::File file;           // open for reading while the run lasts
  platform::FileId id;
  // As read; with --drop-future-baselines, without the dropped ones.
  history::HistoryHeader header;
  history::Fault fault = history::Fault::kNone;
  // Version 3: a fault of one of its baseline files, as the system names
  // it (none: of the history's own file), and the size it should have.
  std::string fault_file;
  std::uint64_t fault_end = 0;
  // Version 3: where each baseline file the history names was found,
  // decided as a bulletin's name is.
  std::vector<platform::BulletinTarget> baseline_places;
  // A baseline file that is the log: the stop's line, which the log then
  // does not get.
  std::string log_clash;
  // Where the log goes, still to be made or not: no new baseline file
  // takes its name.
  std::optional<platform::BulletinTarget> log_target;
  std::int64_t now = 0;  // the run's time, once it is the run's turn
  // --drop-future-baselines: those taken after `now`, left out of `header`.
  std::vector<history::BaselineInfo> dropped;
  // Baselines ahead of the clock, and those dropped: each also in the
  // plan's warnings.
  std::vector<std::string> warnings;
  std::string clash;    // the history is another file of the run's: the stop's line
  bool usable = false;  // read and checked (or new), its kinds planned: the later steps read it
  std::vector<PeriodKindStep> kinds;
  bool changes = false;  // some baseline is taken: the history is written anew
  // The week start the history records after the run (history_file.h): a
  // run that records it where there was none writes the history anew too.
  std::uint32_t week_start = 0;
  std::optional<platform::BulletinTarget> target;  // where the new one goes
  history::HistoryPlan replacement;                // what it is written as
  history::UsersByName by_name;                    // today's users in the baselines' order
};

// One --exclude-file, as the run read it.
struct ExcludeFileStep {
  std::string name;  // as given
  host::MappedName mapped;
  platform::Status read;     // mapping or reading it
  PathLook look;             // --check: what is at its name, where it could not be read
  bool too_long = false;     // a wrong command line
  bool left_unread = false;  // --check: a FIFO in the file system
};

// The run's first stop.
struct PlanStop {
  enum class Kind {
    kNone,
    kSyntax,         // not the node and whole triples: the syntax lines
    kWrongTemplate,  // the template's "FILE:LINE:COLUMN: ..." (one line, 64)
    kWrongArgument,  // another wrong command line found on the way (one line, 64)
    kNoUserFile,     // users.dat cannot be opened (1)
    kStop,           // the stop message and its number
    kBadHistory,     // the history is no history this run can use: `message` (one line, 65)
    // --check only: an input reached through a path is a FIFO, which a run
    // reads once a writer comes, and --check leaves unread: `message`
    // names it.
    kWaitsForWriter,
  };
  Kind kind = Kind::kNone;
  std::string message;  // kWrongTemplate, kWrongArgument
  RunStop stop{0, Subsystem::kDriver, Operation::kNone};

  explicit operator bool() const { return kind != Kind::kNone; }
};

// --check: the host files as a look at their names found, once the run's
// lookup had them; the run needs no more of them than it reads.
struct HostFilesLook {
  PathLook config;  // config.NODE, where it could not be opened or read whole
  std::optional<std::int64_t> config_size;  // one read short: its size, where it can be had
  PathLook users;                           // users.dat, opened or not
  std::string users_real_path;              // opened: its name, every link resolved
};

// The run's first line on the console, the banner (under --quiet a warning
// or the line of a stop that has one): where its lines go, looked at by
// --check, and the stop its write meets.
struct ConsoleStep {
  platform::KnownDevice device = platform::KnownDevice::kNone;
  std::optional<RunStop> stop;  // a device that takes no byte, as a full disk
};

struct RunPlan {
  // What every step looks at, reads and opens files through (none before
  // MakeRunPlan): the system's, or a test's disk in memory.
  platform::FileSystem* file_system = nullptr;
  PlanStop stop;  // the first
  RunTemplate run_template;
  PathLook template_look;  // --check: what is at its name, where it could not be read
  // Told on standard error as "moltnray: warning: TEXT", with --quiet too,
  // and in the log line.
  std::vector<std::string> warnings;
  // Of those, a run as root that makes files in a directory of another
  // user, the board's, who cannot replace them: one for each such owner.
  std::vector<std::string> owner_warnings;
  bool template_left_unread = false;   // --check: a FIFO in the file system
  std::vector<NamedFile> named_files;  // the files the run reads, which no bulletin may be
  host::ExcludedUsers excluded;
  std::vector<ExcludeFileStep> exclude_files;
  HistoryStep history;
  host::UserFileLocation location;
  host::UserFile users;
  platform::Status users_opened;  // when the configuration was read
  bool users_open = false;
  HostFilesLook host_look;
  std::optional<std::int64_t> users_size;  // as the read pass was planned, where it could be had
  std::string working_directory;           // --check: where relative names lead (empty: unknown)
  ConsoleStep console;                     // --check
  scan::ScanPlan scan_plan;
  std::optional<scan::ScanResult> scanned;  // once the read pass was made
  std::vector<PlannedList> lists;
};

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_RUN_PLAN_H_
