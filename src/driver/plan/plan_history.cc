#include "driver/plan/plan_history.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin_target.h"
#include "bulletin/date_format.h"
#include "driver/plan/lock_wait.h"
#include "driver/plan/plan_stop.h"
#include "driver/plan/run_clock.h"
#include "driver/plan/scan_stop.h"
#include "driver/words/shell_quoted.h"
#include "driver/words/shown_text.h"
#include "history/history_store.h"
#include "history/history_update.h"
#include "history/kept_baselines.h"
#include "history/period_pass.h"
#include "period/period_start.h"
#include "platform/own_files.h"
#include "platform/path_facts.h"

namespace driver {

namespace {

constexpr const char* kDropNeedsHistoryText =
    "--drop-future-baselines drops baselines of the --history of lists of a period: give it "
    "with --history and a MODE such as U:week";

period::KeptBaselines KeptIn(const history::HistoryHeader& header, host::PeriodKind kind) {
  period::KeptBaselines kept;
  if (const history::BaselineInfo* current = history::FindBaseline(header, kind, false)) {
    kept.current = current->taken_at;
  }
  if (const history::BaselineInfo* previous = history::FindBaseline(header, kind, true)) {
    kept.previous = previous->taken_at;
  }
  return kept;
}

const PeriodKindStep* KindStep(const HistoryStep& history, host::PeriodKind kind) {
  for (const PeriodKindStep& step : history.kinds) {
    if (step.kind == kind) return &step;
  }
  return nullptr;
}

void StopAtBadHistory(RunPlan& plan) {
  StopWithLine(plan, PlanStop::Kind::kBadHistory, BadHistoryText(plan.history));
}

std::uint32_t WeekStartRecord(period::WeekStart week_start) {
  return week_start == period::WeekStart::kSunday ? history::kWeekStartSunday
                                                  : history::kWeekStartMonday;
}

// The week start of the history's week baselines, where the lists cover a
// week: a run of another week start would end one week where the history's
// runs began the next, so it stops; a history without the record (made
// before there was one) takes this run's, written at once, so that no
// later run of the other week start mixes the two. Runs whose lists cover
// no week keep the record as it is, whatever their --week-start.
void PlanWeekStart(RunPlan& plan, period::WeekStart week_start) {
  HistoryStep& history = plan.history;
  history.week_start = history.header.week_start;
  bool weeks = false;
  for (const PlannedList& list : plan.lists) {
    weeks = weeks || (list.options.period && list.options.period->kind == host::PeriodKind::kWeek);
  }
  if (!weeks) return;
  const std::uint32_t wanted = WeekStartRecord(week_start);
  if (history.week_start == history::kWeekStartNotRecorded) {
    history.week_start = wanted;
    history.changes = true;
    return;
  }
  if (history.week_start == wanted) return;
  StopWithLine(plan, PlanStop::Kind::kWrongArgument,
               Shown(history.name) + ": its weeks start on " + WeekStartWords(history.week_start) +
                   ", this run's on " + WeekStartWords(wanted) +
                   "; the runs of one history need one week start");
}

void Warn(RunPlan& plan, std::string text) {
  plan.history.warnings.push_back(text);
  plan.warnings.push_back(std::move(text));
}

// "its week baseline taken T" or "its week baselines taken T and U".
std::string BaselinesText(host::PeriodKind kind, const std::vector<std::int64_t>& times) {
  std::string text = "its " + std::string(host::PeriodKindWord(kind)) +
                     (times.size() == 1 ? " baseline taken " : " baselines taken ");
  for (std::size_t i = 0; i < times.size(); ++i) {
    text += (i == 0 ? "" : " and ") + BaselineTimeText(times[i]);
  }
  return text;
}

constexpr const char* kMendText =
    ". Once the clock is right, run once with --drop-future-baselines to drop every baseline "
    "taken after the run's time";

// A kind's baselines of a period after the run's, or later than the run in
// its period: the clock ran ahead when they were taken, or the run's own
// is behind. Either way a baseline is never removed for it.
void WarnOfBaselinesAhead(RunPlan& plan, const PeriodKindStep& step, period::WeekStart week_start) {
  const HistoryStep& history = plan.history;
  std::vector<std::int64_t> later;
  for (const std::optional<std::int64_t>& taken : {step.before.current, step.before.previous}) {
    if (!taken || *taken <= history.now) continue;
    if (step.ahead != period::AfterPeriodOf(step.kind, *taken, history.now, week_start)) {
      continue;
    }
    later.push_back(*taken);
  }
  if (later.empty()) return;
  const std::string word(host::PeriodKindWord(step.kind));
  const bool one = later.size() == 1;
  std::string text =
      history.name + ": the history is ahead of the clock: " + BaselinesText(step.kind, later);
  if (step.ahead) {
    text += std::string(one ? " is of a later " : " are of later ") + word + (one ? "" : "s") +
            " than the run's time, " + BaselineTimeText(history.now) + "; the " + word +
            " lists have empty tables and " + (one ? "it is" : "they are") + " kept";
  } else {
    text += std::string(one ? " is" : " are") + " later than the run's time, " +
            BaselineTimeText(history.now) + ", in the same " + word + "; " +
            (one ? "it is" : "they are") + " kept and the " + word + " lists go on from " +
            (one ? "it" : "them");
  }
  Warn(plan, text + kMendText);
}

// The kinds the lists cover, in the order of their first list, and what
// this run does with each.
void PlanKinds(RunPlan& plan, period::WeekStart week_start) {
  HistoryStep& history = plan.history;
  for (PlannedList& list : plan.lists) {
    if (!list.options.period) continue;
    const host::PeriodKind kind = list.options.period->kind;
    if (KindStep(history, kind) == nullptr) {
      PeriodKindStep step;
      step.kind = kind;
      step.before = KeptIn(history.header, kind);
      step.ahead = period::AheadOfClock(kind, step.before, history.now, week_start);
      step.takes = history::TakesBaseline(kind, step.before, history.now, week_start);
      step.after = history::KeptAfter(kind, step.before, history.now, week_start);
      history.changes = history.changes || step.takes;
      history.kinds.push_back(step);
      WarnOfBaselinesAhead(plan, step, week_start);
    }
    list.span = period::SpanOf(*list.options.period, KindStep(history, kind)->after, history.now,
                               week_start);
  }
}

// --drop-future-baselines: every baseline taken after the run's time,
// of every kind, is left out of the history the run goes on from.
void DropFutureBaselines(RunPlan& plan) {
  HistoryStep& history = plan.history;
  history::HistoryHeader left = history.header;
  left.baselines.clear();
  for (host::PeriodKind kind : host::kEveryPeriodKind) {
    const history::BaselineInfo* current = history::FindBaseline(history.header, kind, false);
    const history::BaselineInfo* previous = history::FindBaseline(history.header, kind, true);
    history::KindRun run = history::KindIn(history.header, kind);
    run.drops_current = current != nullptr && current->taken_at > history.now;
    run.drops_previous = previous != nullptr && previous->taken_at > history.now;
    std::vector<history::KeptBaseline> kept;
    history::AppendKept(history.header, kind, history::BaselinesAfter(run), {}, &kept);
    for (const history::KeptBaseline& baseline : kept) left.baselines.push_back(baseline.info);
    std::vector<std::int64_t> dropped;
    for (const history::BaselineInfo* info : {current, previous}) {
      if (info == nullptr || info->taken_at <= history.now) continue;
      history.dropped.push_back(*info);
      dropped.push_back(info->taken_at);
    }
    if (dropped.empty()) continue;
    const std::string word(host::PeriodKindWord(kind));
    Warn(plan, history.name + ": dropped " + BaselinesText(kind, dropped) +
                   (dropped.size() == 1 ? ", later" : ", each later") + " than the run's time, " +
                   BaselineTimeText(history.now) + " (--drop-future-baselines); the " + word +
                   " lists go on from the baselines before");
  }
  history.header = std::move(left);
  history.changes = history.changes || !history.dropped.empty();
}

}  // namespace

platform::Status ReplacePlannedHistory(RunPlan& plan, history::Fault* fault) {
  HistoryStep& history = plan.history;
  return history::ReplaceHistory(*plan.file_system, *history.target,
                                 history.found ? &history.file : nullptr, history.replacement,
                                 history.by_name, fault);
}

std::string BaselineTimeText(std::int64_t seconds) {
  return bulletin::FormatDate("%a %d %b %Y %H:%M:%S", LocalTimeOf(seconds));
}

std::string WeekStartWords(std::uint32_t record) {
  return record == history::kWeekStartSunday ? "Sunday (--week-start sunday)"
                                             : "Monday (--week-start monday)";
}

std::string BadHistoryText(const HistoryStep& history, platform::ShellKind shell) {
  // Commands to paste, on the file as the system names it, in the words of
  // the system's own shell. A damaged history is moved aside, not removed:
  // it may still be mended, or tell what went wrong.
  const bool cmd = shell == platform::ShellKind::kCmd;
  const auto quoted = [cmd](const std::string& word) {
    return cmd ? CmdQuoted(word) : ShellQuoted(word);
  };
  const std::string file = quoted(history.mapped.path);
  const std::string aside =
      "move it aside to start the period lists afresh: " + std::string(cmd ? "move " : "mv ") +
      file + " " + quoted(history.mapped.path + ".bad");
  std::string text = Shown(history.name) + ": " + std::string(history::FaultWords(history.fault));
  // A baseline file's fault is told with its name; moving the history
  // aside leaves its baseline files with it (a new history names others).
  const bool baseline = !history.fault_file.empty();
  if (baseline) text += " (its baseline file " + Shown(history.fault_file) + ")";
  text += baseline ? "; they are left as they are (" : "; it is left as it is (";
  // The directory's checksum matched: the bytes after it are all that is
  // wrong with it, as when an editor added a line end. cmd has no command
  // that cuts a file.
  if (history.fault == history::Fault::kLonger) {
    const std::string size = std::to_string(baseline ? history.fault_end : history.header.end);
    const std::string cut = baseline ? quoted(history.fault_file) : file;
    text += std::string(baseline ? "its entries end at byte " : "its baselines end at byte ") +
            size + ": " +
            (cmd ? "cut back to " + size + " bytes, it is " +
                       (baseline ? "the baseline again" : "the history again")
                 : "truncate -s " + size + " " + cut + " puts it back") +
            "; or " + aside;
  } else {
    text += aside;
  }
  return text + ")";
}

namespace {

constexpr const char* kBaselineRole = "history's baseline";

// Version 3: each baseline file the history names, decided as a bulletin's
// name is (links), then found and checked, and named among the run's
// files: none may be a host file, an input or the log.
void ReadBaselineFiles(RunPlan& plan) {
  HistoryStep& history = plan.history;
  history.baseline_places.clear();
  history.fault_file.clear();
  if (history.header.version != history::kLayoutVersion) return;
  const platform::FileId host_files[] = {plan.location.config_id, plan.location.user_file_id};
  for (history::BaselineInfo& info : history.header.baselines) {
    const std::string name = history::BesideHistory(history.place->path, info.file);
    platform::BulletinTarget place =
        bulletin::DecideBulletinTarget(*plan.file_system, name, host_files);
    if (!bulletin::NameResolved(place)) {
      history.read_status = place.status;
      return;
    }
    info.path = place.path;
    history.baseline_places.push_back(std::move(place));
  }
  // Another file of the run's is told first, as the history's own clash
  // is: a wrong command line, whatever the file holds. The log that is
  // one gets no line.
  for (std::size_t b = 0; b < history.baseline_places.size(); ++b) {
    const platform::FileId& id = history.baseline_places[b].file_id;
    const std::string shown =
        history::BesideHistory(history.name, history.header.baselines[b].file);
    std::string clash = OwnFileClash(plan.named_files, kBaselineRole, shown, id);
    if (clash.empty()) continue;
    for (const NamedFile& file : plan.named_files) {
      if (std::string_view(file.role) == "log" && file.id == id) history.log_clash = clash;
    }
    history.clash = clash;
    StopWithLine(plan, PlanStop::Kind::kWrongArgument, clash);
    history.read_status = platform::Failure(platform::kAccessDenied, platform::Operation::kOpen);
    return;
  }
  std::size_t at = 0;
  history.read_status = history::CheckBaselineFiles(*plan.file_system, history.header,
                                                    &history.fault, &at, &history.fault_end);
  if (history.fault != history::Fault::kNone) {
    history.fault_file =
        history::BesideHistory(history.mapped.path, history.header.baselines[at].file);
    history.header.baselines.clear();
    return;
  }
  for (const history::BaselineInfo& info : history.header.baselines) {
    AddNamedFile(plan.named_files, kBaselineRole, history::BesideHistory(history.name, info.file),
                 info.id);
  }
}

// The history's header, from the file its name was decided to lead to: the
// first look before the lock is made, and again under it. A fault is 65.
void ReadHistory(RunPlan& plan) {
  HistoryStep& history = plan.history;
  const platform::BulletinTarget& place = *history.place;
  history.found = false;
  history.header = {};
  // A descriptor's name (/dev/stdin) is the process's own, as it stands.
  platform::Status opened =
      place.descriptor >= 0
          ? plan.file_system->OpenForReading(place.path, history.file)
          : plan.file_system->OpenForReadingWithoutLinks(place.path, history.file);
  if (opened.ok()) {
    history.found = true;
    if (plan.file_system->FileIdentity(history.file, &history.id).ok()) {
      AddNamedFile(plan.named_files, "history", history.name, history.id);
    }
  } else if (opened.error_number != platform::kFileNotFound) {
    history.read_status = opened;
  }
  StopAt(plan, history.read_status, Subsystem::kHistory);
  if (!history.read_status.ok()) return;
  if (history.found) {
    history.read_status = history::ReadHistoryHeader(*plan.file_system, history.file,
                                                     &history.header, &history.fault);
  }
  if (history.read_status.ok() && history.fault == history::Fault::kNone) {
    ReadBaselineFiles(plan);
  }
  StopAt(plan, history.read_status, Subsystem::kHistory);
  if (history.read_status.ok() && history.fault != history::Fault::kNone) StopAtBadHistory(plan);
}

// What the lock's name must lead to: a file that is there (this user may
// only read it: a lock asks for no write access, but one it may not even
// read it cannot open) or one this user may make. `at_lock`: the refusal
// is the lock's own (a link another user planted in its name, a lock this
// user may not read), and its stop names the lock, as a try of it would.
platform::Status LockRule(const platform::BulletinTarget& lock, bool* at_lock) {
  *at_lock = lock.reason == platform::TargetReason::kUntrustedLink;
  if (!bulletin::NameResolved(lock)) return lock.status;
  if (lock.write == platform::BulletinWrite::kRefused &&
      lock.reason != platform::TargetReason::kNotWritable) {
    return lock.status;
  }
  if (lock.kind == platform::PathKind::kRegularFile && lock.read_error != 0) {
    *at_lock = true;
    return platform::Failure(lock.read_error, platform::Operation::kOpen);
  }
  return platform::Status{};
}

// A bulletin of the run (decided already) that would overwrite the history
// or its lock, new or not: a wrong command line, found before either is
// made.
bool StopAtBulletinClash(RunPlan& plan, PlanReader reader) {
  HistoryStep& history = plan.history;
  bool clashed = false;
  for (const PlannedList& list : plan.lists) {
    if (!list.target || !list.target->status.ok()) continue;
    const bool history_clash = bulletin::SameBulletin(*list.target, *history.place);
    const platform::BulletinTarget* baseline = nullptr;
    for (const platform::BulletinTarget& place : history.baseline_places) {
      if (bulletin::SameBulletin(*list.target, place)) baseline = &place;
    }
    if (!history_clash && baseline == nullptr &&
        !bulletin::SameBulletin(*list.target, *history.lock_place)) {
      continue;
    }
    StopWithLine(plan, PlanStop::Kind::kWrongArgument,
                 history_clash
                     ? BulletinClashText(list.options.output_name, "history", history.name)
                 : baseline != nullptr
                     ? BulletinClashText(
                           list.options.output_name, kBaselineRole,
                           history::BesideHistory(
                               history.name, history.header
                                                 .baselines[static_cast<std::size_t>(
                                                     baseline - history.baseline_places.data())]
                                                 .file))
                     : BulletinClashText(list.options.output_name, "history's lock",
                                         history.name + ".lock"));
    clashed = true;
    if (reader == PlanReader::kRun) break;
  }
  return clashed;
}

}  // namespace

void PlanHistory(RunPlan& plan, const CommandLine& line) {
  HistoryStep& history = plan.history;
  history.given = line.history_file.has_value();
  history.wanted = history.given && line.run && HasPeriodList(line.run->lists);
  if (line.drop_future_baselines && !history.wanted) {
    StopWithLine(plan, PlanStop::Kind::kWrongArgument, kDropNeedsHistoryText);
  }
  if (history.given) history.name = *line.history_file;
  if (!history.wanted) return;
  // Named as every other file: a DOS name, in any case.
  history.mapped = host::MapHostName(*plan.file_system, line.drives, history.name);
  history.read_status = history.mapped.status;
  // Nothing is read through a link the bulletins' rule refuses (5).
  if (history.read_status.ok()) {
    const platform::FileId host_files[] = {plan.location.config_id, plan.location.user_file_id};
    history.place =
        bulletin::DecideBulletinTarget(*plan.file_system, history.mapped.path, host_files);
    if (bulletin::NameResolved(*history.place)) {
      history.id = history.place->file_id;
    } else {
      history.read_status = history.place->status;
    }
  }
  // The program's own file: never one the run reads, nor the log, which
  // then gets no line either. Told before anything is made beside it.
  history.clash = OwnFileClash(plan.named_files, "history", history.name, history.id);
  if (!history.clash.empty()) {
    StopWithLine(plan, PlanStop::Kind::kWrongArgument, history.clash);
    return;
  }
  StopAt(plan, history.read_status, Subsystem::kHistory);
  if (!history.read_status.ok()) return;
  // A file that is no history stops the run here, before its lock is made.
  ReadHistory(plan);
}

void PlanHistoryTurn(RunPlan& plan, const CommandLine& line, PlanReader reader) {
  HistoryStep& history = plan.history;
  if (!history.wanted || !history.place || !history.read_status.ok() ||
      history.fault != history::Fault::kNone) {
    return;
  }
  // Beside the file the name leads to, so that every name of one history
  // takes one lock; under the same rule.
  const platform::FileId host_files[] = {plan.location.config_id, plan.location.user_file_id};
  history.lock_place =
      bulletin::DecideBulletinTarget(*plan.file_system, history.place->path + ".lock", host_files);
  if (StopAtBulletinClash(plan, reader) && reader == PlanReader::kRun) return;
  // --check takes no lock and makes no file; where the lock file is still
  // to be made, the run makes it as it makes a new bulletin.
  // What a try would meet there, as the lock's decision found it: a file
  // that is no regular file is refused, and so is one the rule above
  // refuses; either is named as the lock's. --check tells of one held now,
  // which a run waits for.
  const std::string& lock = history.lock_place->path;
  const platform::PathKind kind = bulletin::NameResolved(*history.lock_place)
                                      ? history.lock_place->kind
                                      : platform::PathKind::kMissing;
  if (IsRefusedLockKind(kind)) {
    history.waited.last.kind = kind;
    history.read_status = platform::Failure(platform::kAccessDenied, platform::Operation::kOpen);
    history.waited.status = history.read_status;
  } else {
    bool at_lock = false;
    history.read_status = LockRule(*history.lock_place, &at_lock);
    if (at_lock) history.waited.status = history.read_status;
  }
  if (history.read_status.ok() && reader == PlanReader::kCheck &&
      kind != platform::PathKind::kMissing) {
    history.waited.seconds = line.lock_wait_seconds;
    history.waited.last.held = plan.file_system->LockHeldNow(lock, &history.waited.last.holder);
  }
  if (history.read_status.ok() && reader == PlanReader::kRun) {
    // Not held open while this run waits: another may replace it meanwhile.
    if (history.file.handle != platform::kNoHandle) plan.file_system->CloseFile(history.file);
    history.waited = WaitForLock(*plan.file_system, history.lock_place->path,
                                 line.lock_wait_seconds, history.lock);
    history.read_status = history.waited.status;
    if (history.read_status.ok()) {
      platform::FileId lock_id;
      if (plan.file_system->FileIdentity(history.lock.file, &lock_id).ok()) {
        AddNamedFile(plan.named_files, "history's lock", history.name + ".lock", lock_id);
      }
    }
  }
  StopAt(plan, history.read_status, Subsystem::kHistory);
  if (!history.read_status.ok()) return;
  // Taken once it is this run's turn: a run that took its turn first, and
  // a baseline, is never later than this one.
  history.now = RunTime();
  if (reader == PlanReader::kRun) {
    // This run's turn: no other run's temporary of it is there now.
    history::RemoveLeftoverTemporaries(*plan.file_system, history.place->path);
    // Read again: another run may have replaced it meanwhile.
    ReadHistory(plan);
    if (!history.read_status.ok() || history.fault != history::Fault::kNone) return;
    // Baseline files a run stopped before its end left: this history's, and
    // named by it no more.
    if (history.found)
      history::RemoveLeftoverBaselines(*plan.file_system, history.place->path, history.header);
  }
  if (line.drop_future_baselines) DropFutureBaselines(plan);
  // The kinds are planned all the same: --check shows them.
  PlanWeekStart(plan, line.week_start);
  PlanKinds(plan, line.week_start);
  history.usable = true;
}

namespace {

// The end of a period at `info` of the history, its baseline streamed once
// however many periods it serves.
history::PeriodEnd EndAt(const history::BaselineInfo* info,
                         std::vector<history::BaselineInfo>& baselines) {
  for (std::size_t b = 0; b < baselines.size(); ++b) {
    if (baselines[b].kind == info->kind && baselines[b].previous == info->previous) {
      return history::PeriodEnd{false, b};
    }
  }
  baselines.push_back(*info);
  return history::PeriodEnd{false, baselines.size() - 1};
}

bool Streamed(const history::BaselineInfo& info,
              const std::vector<history::BaselineInfo>& baselines) {
  for (const history::BaselineInfo& streamed : baselines) {
    if (streamed.kind == info.kind && streamed.previous == info.previous) return true;
  }
  return false;
}

}  // namespace

void PlanPeriods(RunPlan& plan) {
  HistoryStep& history = plan.history;
  // --check goes on past a history it cannot use: no list of it has a span.
  if (!history.usable || !plan.scanned || plan.scanned->stop.number != 0) return;
  history.by_name = history::SortUsersByName(plan.scanned->captured);
  // Each period once, with its lists; a last period that is not complete
  // has an empty table and needs no baseline.
  std::vector<history::BaselineInfo> baselines;
  std::vector<history::PeriodRequest> requests;
  std::vector<bool> done(plan.lists.size(), false);
  const history::PeriodEnd now{true, 0};
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    // No span: the history's turn stopped before its kinds were planned
    // (--check goes on past it).
    if (done[i] || !plan.lists[i].options.period || !plan.lists[i].span) continue;
    const host::ListPeriod list_period = *plan.lists[i].options.period;
    const period::Coverage coverage = plan.lists[i].span->coverage;
    if (coverage != period::Coverage::kUnderWay && coverage != period::Coverage::kComplete) {
      continue;
    }
    history::KindRun run = history::KindIn(history.header, list_period.kind);
    run.takes = KindStep(history, list_period.kind)->takes;
    const history::KindAfter after = history::BaselinesAfter(run);
    const auto end = [&](history::KeptFrom from) {
      if (from == history::KeptFrom::kTakenNow) return now;
      return EndAt(history::OldBaseline(history.header, list_period.kind, from), baselines);
    };
    history::PeriodRequest request;
    // The period under way from the current baseline after the run; the
    // last complete one from the one before it to it.
    if (coverage == period::Coverage::kUnderWay) {
      request.from = end(after.current);
    } else {
      request.from = end(after.previous);
      request.to = end(after.current);
    }
    for (std::size_t j = i; j < plan.lists.size(); ++j) {
      if (plan.lists[j].options.period != list_period) continue;
      done[j] = true;
      request.tables.push_back({plan.lists[j].options.mode, plan.lists[j].options.table_size, j});
    }
    requests.push_back(std::move(request));
  }
  history::PeriodPass pass =
      history::RankPeriods(*plan.file_system, &history.file, baselines, history.by_name, requests);
  history.read_status = pass.read;
  history.fault = pass.fault;
  // A history replaced is first read whole: no baseline it copies or drops
  // is damaged. Those the lists read were checked by the pass.
  // In version 3 only the baseline files it removes are read so: those it
  // keeps are not copied, and are checked by each run that reads them.
  if (history.read_status.ok() && history.fault == history::Fault::kNone && history.changes &&
      history.found) {
    std::vector<history::BaselineInfo> unread;
    std::vector<history::TakenBaseline> taken;
    for (const PeriodKindStep& kind : history.kinds) {
      if (kind.takes) taken.push_back({kind.kind, history.now});
    }
    const history::HistoryPlan after = history::PlanNewHistory(
        true, history.header, taken, 0, history.week_start, {}, history.mapped.path);
    for (const history::BaselineInfo& info : history.header.baselines) {
      const bool removed = std::any_of(
          after.removed.begin(), after.removed.end(), [&](const history::BaselineInfo& gone) {
            return gone.kind == info.kind && gone.previous == info.previous;
          });
      if (history.header.version == history::kLayoutVersion && !removed) continue;
      if (!Streamed(info, baselines)) unread.push_back(info);
    }
    // Those --drop-future-baselines leaves out were the old file's too.
    unread.insert(unread.end(), history.dropped.begin(), history.dropped.end());
    history.read_status =
        history::CheckBaselines(*plan.file_system, history.file, unread, &history.fault);
  }
  history.usable = history.read_status.ok() && history.fault == history::Fault::kNone;
  StopAt(plan, history.read_status, Subsystem::kHistory);
  if (!history.read_status.ok()) return;
  if (history.fault != history::Fault::kNone) {
    StopAtBadHistory(plan);
    return;
  }
  if (pass.stop.number != 0) {
    PlanStop stop;
    stop.kind = PlanStop::Kind::kStop;
    stop.stop = RunStopOf(pass.stop);
    StopAt(plan, stop);
    return;
  }
  for (history::PeriodRanking& ranked : pass.periods) {
    for (history::PeriodTable& table : ranked.tables) {
      PlannedList& list = plan.lists[table.list];
      list.period_rows = std::move(table.rows);
      list.period_totals = ranked.totals;
    }
  }
}

namespace {

// The history after the run, and where each baseline file it writes goes:
// a name no file has, nor a bulletin of the run, nor its log.
void PlanBaselineFiles(RunPlan& plan, std::span<const platform::FileId> host_files) {
  HistoryStep& history = plan.history;
  std::vector<history::TakenBaseline> taken;
  for (const PeriodKindStep& kind : history.kinds) {
    if (kind.takes) taken.push_back({kind.kind, history.now});
  }
  history.replacement =
      history::PlanNewHistory(history.found, history.header, taken, history.by_name.now.size(),
                              history.week_start, history.dropped, history.target->path);
  // Not the history's own name either, nor its lock's, where either is
  // still to be made.
  const std::string& path = history.target->path;
  const std::string own = path.substr(path.find_last_of("/\\") + 1);
  std::vector<std::string> names = {own, own + ".lock"};
  for (history::NewBaseline& baseline : history.replacement.baselines) {
    if (!baseline.written) continue;
    for (;;) {
      const std::string name = history::NewBaselineName(*plan.file_system, history.target->path,
                                                        baseline.info.kind, history.header, names);
      if (name.empty()) {
        StopAt(plan, platform::Failure(platform::kAccessDenied, platform::Operation::kOpen),
               Subsystem::kHistory);
        return;
      }
      names.push_back(name);
      platform::BulletinTarget place = bulletin::DecideBulletinTarget(
          *plan.file_system, history::BesideHistory(history.target->path, name), host_files);
      // A bulletin or the log of that name, made or not yet, keeps it.
      bool taken_by_another =
          history.log_target && bulletin::SameBulletin(*history.log_target, place);
      for (const PlannedList& list : plan.lists) {
        taken_by_another =
            taken_by_another || (list.target && bulletin::SameBulletin(*list.target, place));
      }
      if (taken_by_another) continue;
      if (!place.status.ok() || place.write != platform::BulletinWrite::kCreate) {
        StopAt(plan,
               place.status.ok()
                   ? platform::Failure(platform::kAccessDenied, platform::Operation::kOpen)
                   : place.status,
               Subsystem::kHistory);
        return;
      }
      baseline.info.file = name;
      baseline.target = std::move(place);
      break;
    }
  }
}

}  // namespace

void PlanHistoryTarget(RunPlan& plan, PlanReader) {
  HistoryStep& history = plan.history;
  if (!history.usable) return;
  const platform::FileId host_files[] = {plan.location.config_id, plan.users.id};
  history.target =
      bulletin::DecideBulletinTarget(*plan.file_system, history.mapped.path, host_files);
  if (!history.changes) return;
  platform::Status decided = history.target->status;
  // A history is replaced whole, never written where it stands.
  if (decided.ok() && history.target->write != platform::BulletinWrite::kCreate &&
      history.target->write != platform::BulletinWrite::kReplace) {
    decided = platform::Failure(platform::kAccessDenied, platform::Operation::kOpen);
  }
  StopAt(plan, decided, Subsystem::kHistory);
  if (!decided.ok()) return;
  PlanBaselineFiles(plan, host_files);
}

void PlanHistoryWrite(RunPlan& plan) {
  const HistoryStep& history = plan.history;
  if (!history.usable || !history.changes || !history.target) return;
  StopAt(plan, history.target->stop.status, Subsystem::kHistory);
}

}  // namespace driver
