#include "driver/run.h"

#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"
#include "bulletin/bulletin_writer.h"
#include "driver/check/setup_check.h"
#include "driver/command_line.h"
#include "driver/console_lines.h"
#include "driver/console_texts.h"
#include "driver/exit_codes.h"
#include "driver/memory_reserve.h"
#include "driver/run_plan.h"
#include "driver/run_stop.h"
#include "driver/run_template.h"
#include "driver/shown_text.h"
#include "driver/usage_text.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "platform/process.h"

#ifndef MOLTNRAY_VERSION
#define MOLTNRAY_VERSION "unknown"
#endif

namespace driver {

namespace {

// The lookup of the node's user file, made before the first line is
// written, so that no line reaches config.NODE or users.dat through a
// stream the shell opened on one of them. It writes nothing; its failures
// stop the run later, at the step that needs the files.
host::UserFileLocation LookUpHostFiles(const CommandLine& line) {
  if (line.operands.empty()) return host::UserFileLocation{};
  host::UserFileLocation location = host::LocateUserFile(line.operands.front(), line.drives);
  const platform::FileId host_files[] = {location.config_id,
                                         host::UserFileIdentity(location.user_file)};
  KeepStreamsOffHostFiles(host_files);
  return location;
}

// The run's end at the plan's first stop: its lines and exit code, or the
// stop message.
int StopAsPlanned(const PlanStop& stop) {
  switch (stop.kind) {
    case PlanStop::Kind::kSyntax:
      ConsoleLine(kSyntax1);
      ConsoleLine(kSyntax2);
      ConsoleLine(kSyntax3);
      return kExitUsage;
    case PlanStop::Kind::kWrongTemplate:
    case PlanStop::Kind::kWrongArgument:
      return ReportWrongArgument(stop.message);
    case PlanStop::Kind::kNoUserFile:
      ConsoleLine(kNoUserFile);
      return kExitNoUserFile;
    case PlanStop::Kind::kStop:
    case PlanStop::Kind::kNone:
      break;
  }
  throw stop.stop;
}

int RunSequence(const CommandLine& line, host::UserFileLocation location) {
  // Quiet: the lines that tell of a failure only.
  const bool shown = !line.quiet;
  for (const char* banner_line : kBanner) ConsoleLine(banner_line, shown);
  RunPlan plan = MakeRunPlan(line, std::move(location), PlanReader::kRun);
  if (!plan.chosen.warning.empty()) {
    ConsoleLine("moltnray: warning: " + Shown(plan.chosen.warning), shown);
  }
  if (plan.stop) return StopAsPlanned(plan.stop);

  // One after another, each replaced whole: a stop part-way leaves the
  // earlier ones new and the rest as they were.
  const std::tm now = RunLocalTime();
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    PlannedList& list = plan.lists[i];
    bulletin::BulletinFacts facts{list.options.Mode, list.options.TableSize, plan.scanned->totals,
                                  plan.scanned->records, now};
    platform::Status written = bulletin::WriteBulletin(
        *list.target, LayoutOf(plan.chosen), facts, plan.users, list.rows, plan.scan_plan.threads);
    StopOnFailure(written, written.role == platform::FileRole::kUserFile ? Subsystem::kUserFile
                                                                         : Subsystem::kBulletin);
    // The rows of this list are no longer needed: a long one does not stay
    // while the next is built.
    std::vector<ranking::RankEntry>().swap(list.rows);
    if (i + 1 == plan.lists.size()) {
      StopOnFailure(host::CloseUserFile(plan.users), Subsystem::kUserFile);
    }
    ConsoleLine(kCreatedPrefix + list.options.OutputName + kCreatedSuffix, shown);
  }
  ConsoleLine(kClosing, shown);
  return 0;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments) {
  platform::ShareOneHeapAmongThreads();
  MemoryForTheStop memory;
  if (!memory.kept) {
    WriteStopMessage(RunStop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate});
    return kOutOfMemory;
  }
  try {
    StopOnFailure(platform::OpenMissingStandardStreams(), Subsystem::kDriver);
    std::vector<std::string> words;
    for (const char* argument : arguments) words.push_back(argument);
    CommandLine line = ParseCommandLine(words);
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
        return ReportWrongUsage(line.wrong_option);
      case CommandLine::Action::kCheck:
        return RunSetupCheck(line, LookUpHostFiles(line));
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
    return RunSequence(line, LookUpHostFiles(line));
  } catch (const RunStop& stop) {
    if (!stop.user_break) WriteStopMessage(stop);
    return stop.number;
  } catch (const std::bad_alloc&) {
    RunStop stop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate};
    WriteStopMessage(stop);
    return stop.number;
  } catch (...) {
    // A fault of the program itself: a stop all the same, never an abort.
    RunStop stop{kInternalFailure, Subsystem::kDriver, Operation::kNone};
    WriteStopMessage(stop);
    return stop.number;
  }
}

}  // namespace driver
