#include "driver/plan/make_run_plan.h"

#include <span>
#include <utility>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_target.h"
#include "driver/plan/plan_history.h"
#include "driver/plan/plan_stop.h"
#include "driver/plan/run_clock.h"
#include "driver/plan/scan_stop.h"
#include "driver/words/console_lines.h"
#include "driver/words/run_stop.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/process.h"
#include "platform/target_facts.h"

namespace driver {

namespace {

// Where a file the run names leads, looked at as the log's is.
FilePlace LookAtPlace(platform::FileSystem& fs, const char* role, const std::string& name,
                      const host::MappedName& mapped) {
  if (!mapped.status.ok()) return FilePlace{role, name, {}, {}, {}, false};
  return PlaceOf(role, name, fs.GatherTargetFacts(mapped.path));
}

// Before any other file is read: the log is checked against every file the
// run names, as each stands, so that it gets no byte when it is one of
// them whatever stops the run, and no line at all when users.dat is not
// known.
void PlanLog(RunPlan& plan, const CommandLine& line, RunLog& log) {
  const host::UserFileLocation& location = plan.location;
  if (!line.operands.empty()) {
    AddNamedFile(plan.named_files, "configuration", "config." + line.operands.front(),
                 location.config_id);
    AddNamedFile(plan.named_files, "users.dat", host::UserFileShownName(location.directory),
                 location.user_file_id);
  }
  if (!log.given) return;
  AddNamedFile(plan.named_files, "log", log.name, log.id);
  std::vector<FilePlace> files;
  if (!line.operands.empty() && !location.config_path.empty()) {
    files.push_back(LookAtPlace(*plan.file_system, "configuration",
                                "config." + line.operands.front(), {location.config_path, {}, 0}));
  }
  if (!location.user_file.empty()) {
    files.push_back(LookAtPlace(*plan.file_system, "users.dat",
                                host::UserFileShownName(location.directory),
                                {location.user_file, {}, 0}));
  }
  if (line.operands.empty()) {
    log.unknown = "no NODE was given to find users.dat by";
  } else if (location.user_file.empty() || !location.status.ok()) {
    log.unknown = "config." + Shown(line.operands.front()) + " could not be read to find users.dat";
  } else {
    log.files_known = true;
  }
  if (line.template_file) {
    files.push_back(
        LookAtPlace(*plan.file_system, "template", *line.template_file,
                    host::MapHostName(*plan.file_system, line.drives, *line.template_file)));
  }
  for (const std::string& file : line.exclude_files) {
    files.push_back(LookAtPlace(*plan.file_system, "exclude file", file,
                                host::MapHostName(*plan.file_system, line.drives, file)));
  }
  // Whether or not a list needs it: another run's history all the same.
  if (line.history_file) {
    host::MappedName history =
        host::MapHostName(*plan.file_system, line.drives, *line.history_file);
    files.push_back(LookAtPlace(*plan.file_system, "history", *line.history_file, history));
    history.path += ".lock";
    files.push_back(
        LookAtPlace(*plan.file_system, "history's lock", *line.history_file + ".lock", history));
  }
  for (const PlannedList& list : plan.lists) {
    files.push_back(LookAtPlace(*plan.file_system, "bulletin", list.options.output_name,
                                host::MapDrive(line.drives, list.options.output_name)));
  }
  log.clash = LogClash(files, log.place);
  if (!log.clash.empty()) {
    log.clash_stops = !plan.stop;
    StopWithLine(plan, PlanStop::Kind::kWrongArgument, log.clash);
  }
}

// The lists of the command line; --check NODE OUTFILE has one bulletin and
// no table.
bool PlanLists(RunPlan& plan, const CommandLine& line) {
  if (line.run) {
    for (const ListOptions& options : line.run->lists) {
      PlannedList list;
      list.options = options;
      plan.lists.push_back(std::move(list));
      if (options.period_wrong) {
        StopWithLine(plan, PlanStop::Kind::kWrongArgument, WrongPeriodText(options.mode_given));
      } else if (options.period && !line.history_file) {
        StopWithLine(plan, PlanStop::Kind::kWrongArgument,
                     PeriodNeedsHistoryText(options.mode_given));
      }
    }
    return true;
  }
  if (line.action == CommandLine::Action::kCheck && line.operands.size() <= 2) {
    if (line.operands.size() == 2) {
      PlannedList bulletin;
      bulletin.options.output_name = line.operands[1];
      bulletin.has_table = false;
      plan.lists.push_back(std::move(bulletin));
    }
    return true;
  }
  StopWithLine(plan, PlanStop::Kind::kSyntax, {});
  return false;
}

// --check reads no FIFO that a path leads to: it would wait for its
// writer, or take what the run would have read. One the shell handed over
// open (/dev/fd/N) is read as the run reads it.
bool LeftUnread(platform::FileSystem& fs, PlanReader reader, const host::MappedName& mapped) {
  return reader == PlanReader::kCheck && mapped.status.ok() &&
         platform::DescriptorOfStreamName(mapped.path) < 0 &&
         fs.LookAtPath(mapped.path).kind == platform::PathKind::kFifo;
}

void WaitForWriter(RunPlan& plan, const std::string& name) {
  StopWithLine(plan, PlanStop::Kind::kWaitsForWriter, name);
}

// The template first: a wrong one stops the run before any other file is
// read.
void PlanTemplate(RunPlan& plan, const CommandLine& line, PlanReader reader) {
  if (line.template_file) {
    host::MappedName mapped =
        host::MapHostName(*plan.file_system, line.drives, *line.template_file);
    if (LeftUnread(*plan.file_system, reader, mapped)) {
      plan.template_left_unread = true;
      plan.run_template.from_file = true;
      plan.run_template.path = mapped.path;
      WaitForWriter(plan, *line.template_file);
      return;
    }
  }
  std::vector<host::ListMode> modes;
  for (const PlannedList& list : plan.lists) {
    if (list.has_table) modes.push_back({list.options.mode, list.options.period});
  }
  plan.run_template = LoadRunTemplate(*plan.file_system, line.template_file, line.drives, modes);
  if (!plan.run_template.warning.empty()) plan.warnings.push_back(plan.run_template.warning);
  if (!plan.run_template.wrong.empty()) {
    StopWithLine(plan, PlanStop::Kind::kWrongTemplate, plan.run_template.wrong);
  }
  StopAt(plan, plan.run_template.status, Subsystem::kTemplate);
  if (reader == PlanReader::kCheck && line.template_file && !plan.run_template.status.ok()) {
    plan.template_look =
        LookAtName(*plan.file_system,
                   plan.run_template.path.empty() ? *line.template_file : plan.run_template.path);
  }
  if (line.template_file) {
    AddNamedFile(plan.named_files, "template", *line.template_file, plan.run_template.file_id);
  }
}

// A run that uses its time (the history's periods, the log's line, a
// bulletin's date or time) needs a SOURCE_DATE_EPOCH that is one, when it
// is set; a run that does not leaves it unread.
void PlanRunTime(RunPlan& plan, const CommandLine& line, const RunLog& log) {
  const FixedRunTime fixed = FixedTime();
  if (!fixed.set || fixed.usable) return;
  const bool periods = line.history_file && line.run && HasPeriodList(line.run->lists);
  if (periods || log.given || ShowsRunTime(plan)) {
    StopWithLine(plan, PlanStop::Kind::kWrongArgument, UnusableRunTimeText(fixed));
  }
}

// Before config.NODE is read: a wrong exclude file touches nothing.
void PlanExclusions(RunPlan& plan, const CommandLine& line, PlanReader reader) {
  for (const std::string& name : line.exclude_names) host::AddExcludedName(plan.excluded, name);
  for (const std::string& file : line.exclude_files) {
    ExcludeFileStep step;
    step.name = file;
    // Named as every other file: a DOS name, in any case.
    step.mapped = host::MapHostName(*plan.file_system, line.drives, file);
    step.read = step.mapped.status;
    step.left_unread = LeftUnread(*plan.file_system, reader, step.mapped);
    if (step.left_unread) {
      WaitForWriter(plan, file);
    } else if (step.read.ok()) {
      platform::FileId id;
      step.read =
          host::AddExcludedNamesFromFile(*plan.file_system, plan.excluded, step.mapped.path, &id);
      AddNamedFile(plan.named_files, "exclude file", file, id);
      step.too_long = step.read.error_number == host::kExcludeFileTooLong;
    }
    if (reader == PlanReader::kCheck && step.mapped.status.ok() && !step.read.ok()) {
      step.look = LookAtName(*plan.file_system, step.mapped.path);
    }
    if (step.too_long) {
      StopWithLine(plan, PlanStop::Kind::kWrongArgument, ExcludeFileTooLongText(file));
    } else {
      StopAt(plan, step.read, Subsystem::kExcludedUsers);
    }
    plan.exclude_files.push_back(std::move(step));
    if (plan.stop && reader == PlanReader::kRun) return;
  }
}

// --check: what is at config.NODE's name where it could not be read whole,
// and the size of one that reads short.
void LookAtConfiguration(platform::FileSystem& fs, HostFilesLook& look,
                         const host::UserFileLocation& location) {
  if (location.status.ok() || location.unmapped_drive != 0) return;
  look.config = LookAtName(fs, location.config_path);
  if (location.status.operation == platform::Operation::kOpen) return;
  platform::File file;
  std::int64_t size = 0;
  if (fs.OpenForReading(location.config_path, file).ok() && fs.FileSize(file, &size).ok()) {
    look.config_size = size;
  }
}

// config.NODE, already read, and users.dat, opened here and kept open
// until the run ends.
void PlanUserFile(RunPlan& plan, PlanReader reader) {
  StopAt(plan, plan.location.status, Subsystem::kHostConfig);
  if (reader == PlanReader::kCheck)
    LookAtConfiguration(*plan.file_system, plan.host_look, plan.location);
  if (!plan.location.status.ok()) return;
  plan.users_opened = host::OpenUserFile(*plan.file_system, plan.location.user_file, plan.users);
  if (reader == PlanReader::kCheck) {
    plan.host_look.users = LookAtName(*plan.file_system, plan.location.user_file);
    if (plan.users_opened.ok()) {
      plan.host_look.users_real_path = plan.file_system->RealPath(plan.location.user_file);
    }
  }
  if (!plan.users_opened.ok()) {
    StopWithLine(plan, PlanStop::Kind::kNoUserFile, {});
    return;
  }
  plan.users_open = true;
  // The lookup kept the streams off the file it found; another one put in
  // its place since is kept off too.
  if (plan.users.id == plan.location.user_file_id) return;
  const platform::FileId host_files[] = {plan.location.config_id, plan.users.id};
  KeepStreamsOffHostFiles(host_files);
}

// The threads for this file, from the processors and how busy they are,
// its size and the environment. A size that cannot be had leaves the read
// pass to report it.
scan::ScanPlan ScanPlanFor(platform::FileSystem& fs, host::UserFile& users,
                           std::span<const scan::TableRequest> tables,
                           std::optional<std::int64_t>& size) {
  std::int64_t file_size = 0;
  if (fs.FileSize(users.file, &file_size).ok()) {
    size = file_size;
  } else {
    file_size = 0;
  }
  std::string threads = platform::EnvironmentValue(scan::kThreadsVariable);
  platform::ProcessorLoad load;
  if (scan::PlanAsksLoad(threads, file_size)) load = platform::CurrentProcessorLoad();
  return scan::PlanScan(threads, platform::EnvironmentValue(scan::kBlockRecordsVariable),
                        platform::AvailableProcessors(), file_size, tables, load);
}

// One read pass ranks every list; --check also counts what each excluded
// name matches.
void PlanReadPass(RunPlan& plan, PlanReader reader, bool capture) {
  std::vector<scan::TableRequest> tables;
  // A period list is ranked by what its users did in the period, after it.
  for (const PlannedList& list : plan.lists) {
    if (list.has_table && !list.options.period) {
      tables.push_back({list.options.mode, list.options.table_size});
    }
  }
  plan.scan_plan = ScanPlanFor(*plan.file_system, plan.users, tables, plan.users_size);
  // The threads' work needs little stack, and their stacks stay mapped for
  // reuse after they end: small ones leave room when memory is tight.
  // Without them the threads only take more room.
  // The read-back's threads are never fewer than the scan's.
  if (plan.scan_plan.row_threads > 1) platform::SetThreadStackSize(scan::kThreadStackBytes);
  plan.scanned = scan::ReadPass(plan.users, plan.excluded, tables, plan.scan_plan,
                                scan::PassExtras{reader == PlanReader::kCheck, capture});
  if (plan.scanned->stop.cause != scan::StopCause::kNone) {
    PlanStop stop;
    stop.kind = PlanStop::Kind::kStop;
    stop.stop = RunStopOf(plan.scanned->stop);
    StopAt(plan, stop);
  }
  std::size_t table = 0;
  for (PlannedList& list : plan.lists) {
    if (list.has_table && !list.options.period)
      list.all_time_rows = std::move(plan.scanned->rows[table++]);
  }
}

// The wrong command line of list `i`'s bulletin, decided already: a file
// the run reads, or an earlier list's bulletin.
void CheckTargetClash(RunPlan& plan, std::size_t i) {
  PlannedList& list = plan.lists[i];
  list.clash = NamedFileClash(plan.named_files, list.options.output_name, *list.target);
  if (!list.clash.empty()) StopWithLine(plan, PlanStop::Kind::kWrongArgument, list.clash);
  list.same_as.reset();
  for (std::size_t earlier = 0; earlier < i; ++earlier) {
    const std::optional<platform::BulletinTarget>& other = plan.lists[earlier].target;
    if (!other || !other->status.ok() || !bulletin::SameBulletin(*other, *list.target)) {
      continue;
    }
    list.same_as = earlier;
    StopWithLine(
        plan, PlanStop::Kind::kWrongArgument,
        SameBulletinText(plan.lists[earlier].options.output_name, list.options.output_name));
    break;
  }
}

// A list's target, its drive mapped first (an unmapped drive: none).
void DecideTarget(platform::FileSystem& fs, PlannedList& list, const CommandLine& line,
                  std::span<const platform::FileId> host_files) {
  list.target.reset();
  list.mapped = host::MapDrive(line.drives, list.options.output_name);
  if (list.mapped.status.ok()) {
    list.target = bulletin::DecideBulletinTarget(fs, list.mapped.path, host_files);
    if (list.target->reason == platform::TargetReason::kLookupFailed) {
      list.look = LookAtName(fs, list.mapped.path);
    }
  }
}

// With a history, before its lock is made: a bulletin that is a file of
// the run is a wrong command line, and such a run makes no file. The
// targets are decided again, with every stop, after the read pass.
void PlanTargetClashes(RunPlan& plan, const CommandLine& line, PlanReader reader) {
  if (!plan.history.wanted) return;
  const platform::FileId host_files[] = {plan.location.config_id, plan.users.id};
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    DecideTarget(*plan.file_system, plan.lists[i], line, host_files);
    if (!plan.lists[i].target || !plan.lists[i].target->status.ok()) continue;
    CheckTargetClash(plan, i);
    if (plan.stop && reader == PlanReader::kRun) return;
  }
}

// Every target is decided once the read pass is over, and before any
// bulletin is written: a name that is refused, leads nowhere, names a file
// the run reads or an earlier list's bulletin again changes nothing.
void PlanTargets(RunPlan& plan, const CommandLine& line, PlanReader reader) {
  const platform::FileId host_files[] = {plan.location.config_id, plan.users.id};
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    PlannedList& list = plan.lists[i];
    // The drive is mapped here, the rest of the name where the target is
    // decided: an unmapped drive stops the run as a name that leads
    // nowhere does.
    DecideTarget(*plan.file_system, list, line, host_files);
    StopAt(plan, list.mapped.status, Subsystem::kBulletin);
    if (!list.mapped.status.ok()) {
      if (reader == PlanReader::kRun) return;
      continue;
    }
    StopAt(plan, list.target->status, Subsystem::kBulletin);
    if (!list.target->status.ok()) {
      if (reader == PlanReader::kRun) return;
      continue;
    }
    CheckTargetClash(plan, i);
    if (plan.stop && reader == PlanReader::kRun) return;
  }
}

// A file the run makes, and the user who owns the directory it is made in.
struct MadeFile {
  std::string name;  // as given
  std::int64_t directory_owner = -1;
};

void NoteIfMade(std::vector<MadeFile>& made, const platform::BulletinTarget& target,
                const std::string& name) {
  constexpr std::int64_t kRoot = 0;
  if (target.write != platform::BulletinWrite::kCreate || target.user != kRoot) return;
  if (target.directory_owner < 0 || target.directory_owner == kRoot) return;
  made.push_back({name, target.directory_owner});
}

// A run as root makes its new files root's, 0644 or as the umask says: the
// board's user (who owns the directory they are made in, when that is not
// root) cannot replace them, and the board's runs stop at them. Files it
// replaces keep their owner, and an existing log is only added to.
void PlanMadeFilesOwner(RunPlan& plan, const RunLog& log) {
  std::vector<MadeFile> made;
  const HistoryStep& history = plan.history;
  if (history.wanted && history.changes && history.target) {
    NoteIfMade(made, *history.target, history.name);
  }
  if (log.given && log.opened.ok()) NoteIfMade(made, log.decided, log.name);
  for (const PlannedList& list : plan.lists) {
    if (list.target) NoteIfMade(made, *list.target, list.options.output_name);
  }
  std::vector<bool> told(made.size(), false);
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (told[i]) continue;
    std::vector<std::string> names;
    for (std::size_t j = i; j < made.size(); ++j) {
      if (made[j].directory_owner != made[i].directory_owner) continue;
      names.push_back(made[j].name);
      told[j] = true;
    }
    std::string listed;
    for (std::size_t k = 0; k < names.size(); ++k) {
      listed += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    }
    const bool one = names.size() == 1;
    std::string text = "a run as root makes " + listed + " root's: the board's user, " +
                       UserWords(made[i].directory_owner) + ", who owns " +
                       (one ? "its" : "their") + " directory, will not be able to replace " +
                       (one ? "it" : "them") + "; run as that user";
    plan.owner_warnings.push_back(text);
    plan.warnings.push_back(std::move(text));
  }
}

// --check: the console's first line fails where the stream the run writes
// its lines to is a device that takes no byte: the banner, or under
// --quiet a warning or the line of a stop that has one.
void PlanConsole(RunPlan& plan, const CommandLine& line) {
  std::optional<platform::StandardStream> console = StreamFor(platform::StandardStream::kError);
  if (!console) return;
  plan.console.device = platform::StandardStreamDevice(*console);
  if (plan.console.device != platform::KnownDevice::kAlwaysFull) return;
  const bool stop_has_line = plan.stop && plan.stop.kind != PlanStop::Kind::kStop;
  if (line.quiet && !stop_has_line && plan.warnings.empty()) return;
  plan.console.stop =
      RunStop{platform::kDiskFull, Subsystem::kDriver, StopOperation(platform::Operation::kWrite)};
}

// Written as a file on a disk, which may fill.
bool OnDisk(const platform::BulletinTarget& target) {
  return target.write == platform::BulletinWrite::kCreate ||
         target.write == platform::BulletinWrite::kReplace ||
         target.write == platform::BulletinWrite::kInPlace;
}

}  // namespace

bool RoomKnownOnlyWhenWritten(const RunPlan& plan) {
  const HistoryStep& history = plan.history;
  if (history.wanted && history.changes && history.target && OnDisk(*history.target)) return true;
  for (const PlannedList& list : plan.lists) {
    if (list.target && OnDisk(*list.target)) return true;
  }
  return false;
}

host::UserFileLocation LookUpHostFiles(platform::FileSystem& fs, const CommandLine& line) {
  if (line.operands.empty()) return host::UserFileLocation{};
  host::UserFileLocation location = host::LocateUserFile(fs, line.operands.front(), line.drives);
  location.user_file_id = host::UserFileIdentity(fs, location.user_file);
  const platform::FileId host_files[] = {location.config_id, location.user_file_id};
  KeepStreamsOffHostFiles(host_files);
  return location;
}

bool ShowsRunTime(const RunPlan& plan) {
  for (const PlannedList& list : plan.lists) {
    if (list.has_table && bulletin::ShowsRunTime(plan.run_template.layout,
                                                 {list.options.mode, list.options.period})) {
      return true;
    }
  }
  return false;
}

// A baseline file of the history that is the log gets no line: the
// history's files are never written but as the history is.
void KeepLogOffBaselines(RunPlan& plan, RunLog& log) {
  if (plan.history.log_clash.empty() || !log.clash.empty()) return;
  log.clash = plan.history.log_clash;
  log.clash_stops = true;
}

RunPlan MakeRunPlan(platform::FileSystem& fs, const CommandLine& line,
                    host::UserFileLocation location, PlanReader reader, RunLog& log) {
  RunPlan plan;
  plan.file_system = &fs;
  plan.location = std::move(location);
  const bool run = reader == PlanReader::kRun;
  if (!run) plan.working_directory = plan.file_system->WorkingDirectory();
  const bool lists = PlanLists(plan, line);
  PlanLog(plan, line, log);
  if (!lists) return plan;
  if (plan.stop && run) return plan;
  PlanTemplate(plan, line, reader);
  if (plan.stop && run) return plan;
  PlanRunTime(plan, line, log);
  if (plan.stop && run) return plan;
  PlanExclusions(plan, line, reader);
  if (plan.stop && run) return plan;
  PlanHistory(plan, line);
  KeepLogOffBaselines(plan, log);
  if (plan.stop && run) return plan;
  PlanUserFile(plan, reader);
  if (plan.stop && run) return plan;
  PlanTargetClashes(plan, line, reader);
  if (plan.stop && run) return plan;
  PlanHistoryTurn(plan, line, reader);
  KeepLogOffBaselines(plan, log);
  if (!run && !plan.history.read_status.ok() && plan.history.mapped.status.ok()) {
    plan.history.read_look = LookAtName(*plan.file_system, plan.history.mapped.path);
  }
  if (plan.stop && run) return plan;
  if (plan.users_open) PlanReadPass(plan, reader, plan.history.wanted);
  if (plan.stop && run) return plan;
  PlanPeriods(plan);
  if (plan.stop && run) return plan;
  PlanTargets(plan, line, reader);
  if (plan.stop && run) return plan;
  if (log.given) plan.history.log_target = log.decided;
  PlanHistoryTarget(plan, reader);
  if (!plan.stop) PlanMadeFilesOwner(plan, log);
  if (!plan.stop) PlanHistoryWrite(plan);
  if (!run) PlanConsole(plan, line);
  return plan;
}

}  // namespace driver
