#include "driver/run.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"
#include "bulletin/bulletin_writer.h"
#include "driver/check/check_command.h"
#include "driver/check/setup_check.h"
#include "driver/cli/command_line.h"
#include "driver/cli/usage_text.h"
#include "driver/memory_reserve.h"
#include "driver/plan/make_run_plan.h"
#include "driver/plan/plan_history.h"
#include "driver/plan/plan_stop_words.h"
#include "driver/plan/run_clock.h"
#include "driver/plan/run_log.h"
#include "driver/plan/run_plan.h"
#include "driver/plan/run_template.h"
#include "driver/words/console_lines.h"
#include "driver/words/console_texts.h"
#include "driver/words/exit_codes.h"
#include "driver/words/run_stop.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/temporary_file.h"

#ifndef MOLTNRAY_VERSION
#define MOLTNRAY_VERSION "unknown"
#endif

namespace driver {

namespace {

// What a run did, for the last line of a quiet run that stops and for the
// log's line.
struct RunRecord {
  std::vector<std::string> words;  // the command line, without the program's name
  CommandLine line;
  RunLog log;
  std::string said;                   // what it wrote, or why it stopped
  std::vector<std::string> warnings;  // the plan's, told and logged with --quiet too
  // "made the history FILE": a history that was not there (a first run, or
  // one deleted), which starts again with no baselines; in the log's line.
  std::string made;
  bool user_break = false;
};

// The run's end at the plan's first stop: its lines and exit code, or the
// stop message.
int StopAsPlanned(const PlanStopTold& told, const PlanStop& stop) {
  for (const std::string& text : told.lines) ConsoleLine(text);
  if (told.wrong_argument) return ReportWrongArgument(stop.message);
  if (told.exit_code != 0) return told.exit_code;
  throw stop.stop;
}

// The mode its sections are chosen by: a list's period counts once the
// plan has its span.
host::ListMode ModeOf(const PlannedList& list) {
  if (!list.span) return {list.options.mode};
  return {list.options.mode, list.options.period};
}

// What one bulletin shows: the period's numbers for a period list.
bulletin::BulletinFacts FactsOf(const RunPlan& plan, const PlannedList& list, const std::tm& now) {
  bulletin::BulletinFacts facts;
  const host::ListMode mode = ModeOf(list);
  facts.mode = mode.rank;
  facts.period = mode.period;
  facts.table_size = list.options.table_size;
  facts.totals = plan.scanned->totals;
  facts.users = plan.scanned->records;
  facts.time = now;
  if (list.span) {
    facts.span = *list.span;
    facts.since = LocalTimeOf(list.span->since);
    facts.until = LocalTimeOf(list.span->until);
    facts.totals = list.period_totals;
  }
  return facts;
}

// Before the first bulletin: the baselines this run took, kept whatever
// happens to the bulletins. A history that cannot be replaced stops the
// run with the old one in place and no bulletin changed. Returns the exit
// code of a history found changed meanwhile, else 0.
int ReplaceHistoryAsPlanned(RunRecord& record, RunPlan& plan) {
  HistoryStep& history = plan.history;
  if (!history.wanted) return 0;
  if (history.changes) {
    history::Fault fault = history::Fault::kNone;
    platform::Status replaced = ReplacePlannedHistory(plan, &fault);
    if (fault != history::Fault::kNone) {
      PlanStop stop;
      stop.kind = PlanStop::Kind::kBadHistory;
      history.fault = fault;
      stop.message = BadHistoryText(history);
      record.said = stop.message;
      return StopAsPlanned(TellPlanStop(record.line, plan, stop), stop);
    }
    if (!replaced.ok()) {
      record.said =
          FileStopWords(history.name, history.mapped.path, CauseWords(replaced.error_number));
    }
    StopOnFailure(replaced, Subsystem::kHistory);
    if (!history.found) record.made = "made the history " + Shown(history.name);
  }
  // The other runs' turn: this one reads the history no more.
  if (history.file.handle != platform::kNoHandle) plan.file_system->CloseFile(history.file);
  history.lock = platform::FileLock{};
  return 0;
}

// After list `i` is written, or not: a failure's stop, else its words,
// users.dat closed after the last, and its Created line.
void FinishList(RunRecord& record, RunPlan& plan, std::size_t i,
                const bulletin::WrittenBulletin& written, std::string& wrote) {
  PlannedList& list = plan.lists[i];
  if (!written.status.ok()) record.said = WriteStopWords(plan, list, written);
  StopOnFailure(written.status,
                written.read_back_failed ? Subsystem::kUserFile : Subsystem::kBulletin);
  const std::size_t rows = bulletin::RowCount(RowsOf(list));
  wrote += std::string(i == 0 ? "" : ", ") + Shown(list.options.output_name) + " (" +
           std::to_string(rows) + (rows == 1 ? " row)" : " rows)");
  // The rows of this list are no longer needed: a long one does not stay
  // while the next is built.
  std::vector<ranking::RankEntry>().swap(list.all_time_rows);
  std::vector<scan::PeriodRow>().swap(list.period_rows);
  if (i + 1 == plan.lists.size()) {
    platform::Status closed = host::CloseUserFile(plan.users);
    if (!closed.ok()) {
      record.said = FileStopWords(host::UserFileShownName(plan.location.directory),
                                  plan.location.user_file, CauseWords(closed.error_number));
    }
    StopOnFailure(closed, Subsystem::kUserFile);
  }
  ConsoleLine(kCreatedPrefix + list.options.output_name + kCreatedSuffix, !record.line.quiet);
}

// Bulletins drawn at once hold at most this much memory between them
// (DrawnBytesAtMost); one larger is written alone. Each has a thread and a
// temporary file of its own meanwhile.
constexpr std::size_t kBesideBytes = std::size_t{16} << 20;
constexpr std::size_t kMostBeside = 8;
static_assert(kMostBeside < platform::kMostTemporaryFiles);

// The end of the lists from `first` that are written beside one another
// (first itself when it is written alone): new files each, within the
// budget, at most `most`.
std::size_t BesideEnd(const RunPlan& plan, const std::vector<bulletin::BulletinFacts>& facts,
                      std::size_t first, std::size_t most) {
  std::size_t bytes = 0;
  std::size_t end = first;
  while (end < plan.lists.size() && end - first < most &&
         bulletin::WrittenBeside(*plan.lists[end].target)) {
    const std::size_t more =
        bulletin::DrawnBytesAtMost(plan.run_template.layout, facts[end], RowsOf(plan.lists[end]));
    if (more > kBesideBytes - bytes) break;
    bytes += more;
    ++end;
  }
  return end - first > 1 ? end : first;
}

// One bulletin of those written beside one another: whatever it throws is
// thrown at its turn, once the earlier ones are in place.
void WriteOneBeside(RunPlan& plan, const bulletin::BulletinFacts& facts, std::size_t i,
                    bulletin::BesideBulletin& bulletin, std::exception_ptr& thrown) {
  try {
    bulletin::WriteBesideBulletin(*plan.file_system, bulletin, plan.run_template.layout, facts,
                                  plan.users, RowsOf(plan.lists[i]), plan.scan_plan.row_threads);
  } catch (...) {
    thrown = std::current_exception();
  }
}

void WriteOneBesideThread(RunPlan& plan, const bulletin::BulletinFacts& facts, std::size_t i,
                          bulletin::BesideBulletin& bulletin, std::exception_ptr& thrown) {
  // Held since before it started, as the run's own thread held them: never
  // handled here, beside a temporary being noted there.
  platform::BlockEndingSignalsInThisThread();
  WriteOneBeside(plan, facts, i, bulletin, thrown);
}

// Flushes, as it goes, the directories of the bulletins put in place:
// once each, whatever stops the run after.
struct FlushedDirectories {
  RunPlan& plan;
  std::vector<bulletin::BesideBulletin>& bulletins;
  std::size_t first;
  std::size_t put = 0;  // in place, from the first
  ~FlushedDirectories() {
    std::vector<const std::string*> flushed;
    for (std::size_t k = put; k-- > 0;) {
      const std::string& directory = plan.lists[first + k].target->directory;
      bool again = false;
      for (const std::string* done : flushed) again = again || *done == directory;
      if (again) continue;
      flushed.push_back(&directory);
      plan.file_system->FlushReplacementDirectory(bulletins[k].out);
    }
  }
};

// Lists [first, end): their new files made here in list order, drawn and
// written on threads at once, then put in place here in list order, each
// with its Created line. At the first that fails, every earlier one is in
// place and none after it: their temporaries go with them.
void WriteBeside(RunRecord& record, RunPlan& plan,
                 const std::vector<bulletin::BulletinFacts>& facts, std::size_t first,
                 std::size_t end, std::string& wrote) {
  const std::size_t count = end - first;
  std::vector<bulletin::BesideBulletin> bulletins(count);
  std::vector<std::exception_ptr> thrown(count);
  // Those after one that cannot begin are not begun.
  std::size_t begun = 0;
  while (begun < count &&
         bulletin::BeginBesideBulletin(*plan.file_system, *plan.lists[first + begun].target,
                                       bulletins[begun])) {
    ++begun;
  }
  {
    std::vector<std::thread> threads;
    std::size_t started = 1;
    // Threads start with the ending signals held; one that cannot start is
    // written here.
    platform::HoldEndingSignals();
    try {
      threads.reserve(begun);
      for (; started < begun; ++started) {
        threads.emplace_back(WriteOneBesideThread, std::ref(plan),
                             std::cref(facts[first + started]), first + started,
                             std::ref(bulletins[started]), std::ref(thrown[started]));
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    platform::ReleaseEndingSignals();
    if (begun > 0) WriteOneBeside(plan, facts[first], first, bulletins[0], thrown[0]);
    for (std::size_t k = started; k < begun; ++k) {
      WriteOneBeside(plan, facts[first + k], first + k, bulletins[k], thrown[k]);
    }
    for (std::thread& thread : threads) thread.join();
  }
  FlushedDirectories flushed{plan, bulletins, first};
  for (std::size_t k = 0; k < count; ++k) {
    if (thrown[k]) std::rethrow_exception(thrown[k]);
    if (k < begun) {
      bulletin::PutBesideBulletinInPlace(*plan.file_system, *plan.lists[first + k].target,
                                         bulletins[k], k > 0);
    }
    if (bulletins[k].written.status.ok()) flushed.put = k + 1;
    FinishList(record, plan, first + k, bulletins[k].written, wrote);
  }
}

int RunSequence(platform::FileSystem& fs, RunRecord& record, host::UserFileLocation location) {
  const CommandLine& line = record.line;
  // Quiet: the lines that tell of a failure or warn only.
  const bool shown = !line.quiet;
  ConsoleLines(kBanner, shown);
  RunPlan plan = MakeRunPlan(fs, line, std::move(location), PlanReader::kRun, record.log);
  record.warnings = plan.warnings;
  // The run of the four operands alone keeps the console it always had,
  // line for line: --check tells its warnings.
  const bool plain = record.words.size() == line.operands.size();
  for (const std::string& warning : plan.warnings) {
    if (!plain) ConsoleLine("moltnray: warning: " + Shown(warning));
  }
  if (plan.stop) {
    const PlanStopTold told = TellPlanStop(line, plan, plan.stop);
    record.said = told.words;
    return StopAsPlanned(told, plan.stop);
  }

  if (int stopped = ReplaceHistoryAsPlanned(record, plan); stopped != 0) return stopped;

  // Each replaced whole, put in place in list order: a stop part-way
  // leaves the earlier ones new and the rest as they were.
  const std::tm now = ShowsRunTime(plan) ? RunLocalTime() : std::tm{};
  std::vector<bulletin::BulletinFacts> facts;
  facts.reserve(plan.lists.size());
  for (const PlannedList& list : plan.lists) facts.push_back(FactsOf(plan, list, now));
  const std::size_t most = std::min<std::size_t>(
      kMostBeside, static_cast<std::size_t>(std::max(plan.scan_plan.row_threads, 1)));
  std::string wrote = "wrote ";
  for (std::size_t i = 0; i < plan.lists.size();) {
    const std::size_t end = BesideEnd(plan, facts, i, most);
    if (end > i) {
      WriteBeside(record, plan, facts, i, end, wrote);
      i = end;
      continue;
    }
    PlannedList& list = plan.lists[i];
    FinishList(
        record, plan, i,
        bulletin::WriteBulletin(*plan.file_system, *list.target, plan.run_template.layout, facts[i],
                                plan.users, RowsOf(list), plan.scan_plan.row_threads),
        wrote);
    ++i;
  }
  record.said = wrote;
  ConsoleLine(kClosing, shown);
  return 0;
}

// The run from its command line to its exit code, every stop caught.
int RunCommand(platform::FileSystem& fs, std::span<const char* const> arguments,
               RunRecord& record) {
  try {
    StopOnFailure(platform::OpenMissingStandardStreams(), Subsystem::kDriver);
    for (const char* argument : arguments) record.words.push_back(argument);
    record.line = ParseCommandLine(record.words);
    const CommandLine& line = record.line;
    if (line.action == CommandLine::Action::kRun ||
        line.action == CommandLine::Action::kWrongOption) {
      record.log = LookAtRunLog(fs, line.log_file, line.drives);
    }
    // The words after a wrong option are not read: the files they name
    // are not known.
    if (line.action == CommandLine::Action::kWrongOption) {
      record.log.unknown = "the command line was not read to its end";
    }
    switch (line.action) {
      case CommandLine::Action::kHelp:
        WriteLines(platform::StandardStream::kOutput, kUsage);
        return 0;
      case CommandLine::Action::kVersion: {
        const char* version[] = {"moltnray " MOLTNRAY_VERSION};
        WriteLines(platform::StandardStream::kOutput, version);
        return 0;
      }
      case CommandLine::Action::kWrongOption:
        record.said = Shown(line.wrong_option);
        return ReportWrongUsage(line.wrong_option);
      case CommandLine::Action::kCheck:
        return RunSetupCheck(fs, line, LookUpHostFiles(fs, line));
      case CommandLine::Action::kPrintTemplate:
        StopOnFailure(platform::WriteStandardStream(
                          platform::StandardStream::kOutput,
                          line.plain_template ? bulletin::PlainBuiltInTemplateText()
                                              : std::string(bulletin::BuiltInTemplateText())),
                      Subsystem::kDriver);
        return 0;
      case CommandLine::Action::kRun:
        break;
    }
    return RunSequence(fs, record, LookUpHostFiles(fs, line));
  } catch (const RunStop& stop) {
    if (!stop.user_break) WriteStopMessage(stop);
    record.user_break = stop.user_break;
    if (record.said.empty() || stop.user_break || stop.subsystem == Subsystem::kDriver) {
      record.said = RunStopWords(stop);
    }
    return stop.number;
  } catch (const std::bad_alloc&) {
    RunStop stop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate};
    WriteStopMessage(stop);
    record.said.clear();
    return stop.number;
  } catch (...) {
    // A fault of the program itself: a stop all the same, never an abort.
    RunStop stop{kInternalFailure, Subsystem::kDriver, Operation::kNone};
    WriteStopMessage(stop);
    record.said.clear();
    return stop.number;
  }
}

// After the run's own lines: under --quiet, where nobody sees the screen,
// a stop says why and how to ask --check about it; then the log's line.
void EndRun(platform::FileSystem& fs, RunRecord& record, int exit_code) {
  const CommandLine& line = record.line;
  if (line.action != CommandLine::Action::kRun &&
      line.action != CommandLine::Action::kWrongOption) {
    return;
  }
  if (record.said.empty()) record.said = CauseWords(exit_code);
  if (line.quiet && line.action == CommandLine::Action::kRun && exit_code != 0 &&
      exit_code != kExitUsage && !record.user_break) {
    std::string text = "moltnray: " + record.said + "; see: " +
                       CheckCommand(record.words, line.operands.size(),
                                    platform::EnvironmentValue("SYSTEM"), platform::kShell);
    text += platform::kLineEnd;
    // Nothing more can be done if this fails too.
    WriteOffHostFiles(platform::StandardStream::kError, text);
  }
  if (!record.log.given) return;
  const std::string* node = line.operands.empty() ? nullptr : &line.operands.front();
  const std::string words = record.made.empty() ? record.said : record.said + "; " + record.made;
  AppendToRunLog(fs, record.log,
                 RunLogLine(RunLocalTime(), node, words, record.warnings, exit_code));
}

}  // namespace

int RunProgram(std::span<const char* const> arguments) {
  platform::ShareOneHeapAmongThreads();
  MemoryForTheStop memory;
  if (!memory.kept) {
    WriteStopMessage(RunStop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate});
    return kOutOfMemory;
  }
  EndAbortsAsInternalFailures();
  RunRecord record;
  // The one place the system's file system is taken: every step gets it
  // from here.
  platform::FileSystem& fs = platform::SystemFileSystem();
  const int exit_code = RunCommand(fs, arguments, record);
  try {
    EndRun(fs, record, exit_code);
  } catch (...) {
    // Out of memory for the words: the exit code stands.
  }
  return exit_code;
}

}  // namespace driver
