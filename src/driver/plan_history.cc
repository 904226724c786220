#include "driver/plan_history.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin_target.h"
#include "driver/plan_stop.h"
#include "driver/run_template.h"
#include "driver/scan_stop.h"
#include "driver/shown_text.h"
#include "period/period_start.h"
#include "platform/path_facts.h"
#include "scan/period_pass.h"

namespace driver {

namespace {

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
  StopWithLine(plan, PlanStop::Kind::kBadHistory,
               BadHistoryText(plan.history.name, plan.history.fault));
}

// The kinds the lists cover, in the order of their first list, and what
// this run does with each.
void PlanKinds(RunPlan& plan, period::WeekStart week_start) {
  HistoryStep& history = plan.history;
  for (PlannedList& list : plan.lists) {
    if (!list.options.Period) continue;
    const host::PeriodKind kind = list.options.Period->kind;
    if (KindStep(history, kind) == nullptr) {
      PeriodKindStep step;
      step.kind = kind;
      step.before = KeptIn(history.header, kind);
      step.takes = period::TakesBaseline(kind, step.before, history.now, week_start);
      step.after = period::KeptAfter(kind, step.before, history.now, week_start);
      history.changes = history.changes || step.takes;
      history.kinds.push_back(step);
    }
    list.span = period::SpanOf(*list.options.Period, KindStep(history, kind)->after, week_start);
  }
}

}  // namespace

std::string BadHistoryText(const std::string& name, history::Fault fault) {
  return Shown(name) + ": " + std::string(history::FaultWords(fault)) +
         "; it is left as it is (remove it to start the period lists afresh)";
}

void PlanHistory(RunPlan& plan, const CommandLine& line, PlanReader reader, RunLog& log) {
  HistoryStep& history = plan.history;
  history.given = line.history_file.has_value();
  history.wanted = history.given && line.run && HasPeriodList(line.run->Lists);
  if (!history.wanted) return;
  history.name = *line.history_file;
  history.now = RunTime();
  // Named as every other file: a DOS name, in any case.
  history.mapped = host::MapHostName(line.drives, history.name);
  history.read = history.mapped.status;
  // The program's own file: never one the run reads, nor the log, which
  // then gets no line either. Told before anything is made beside it.
  if (history.read.ok()) {
    platform::File seen;
    if (platform::OpenForReading(history.mapped.path, seen).ok()) {
      platform::FileIdentity(seen, &history.id);
    }
  }
  std::string clash = OwnFileClash(plan.named, "history", history.name, history.id);
  if (!clash.empty()) {
    if (log.given && log.id.known && log.id == history.id) log.clash = clash;
    StopWithLine(plan, PlanStop::Kind::kWrongArgument, clash);
    return;
  }
  if (history.read.ok() && reader == PlanReader::kCheck) {
    // --check takes no lock and makes no file; where the lock file is still
    // to be made, the run makes it as it makes a new bulletin.
    const std::string lock = history.mapped.path + ".lock";
    const platform::PathKind kind = platform::LookAtPath(lock).kind;
    if (kind == platform::PathKind::kMissing) {
      const platform::FileId host_files[] = {plan.location.config_id, plan.location.user_file_id};
      platform::Status made = bulletin::DecideBulletinTarget(lock, host_files).status;
      if (!made.ok()) {
        history.read = platform::Failure(made.error_number, platform::Operation::kOpen);
      }
    } else if (IsRefusedLockKind(kind)) {
      history.waited.last.kind = kind;
      history.read = platform::Failure(platform::kAccessDenied, platform::Operation::kOpen);
      history.waited.status = history.read;
    } else {
      // Held now: a run waits for it.
      history.waited.seconds = line.lock_wait_seconds;
      history.waited.last.held = platform::LockHeldNow(lock, &history.waited.last.holder);
    }
  }
  if (history.read.ok() && reader == PlanReader::kRun) {
    history.waited =
        WaitForLock(history.mapped.path + ".lock", line.lock_wait_seconds, history.lock);
    history.read = history.waited.status;
    if (history.read.ok()) {
      platform::FileId lock_id;
      if (platform::FileIdentity(history.lock.file, &lock_id).ok()) {
        AddNamedFile(plan.named, "history's lock", history.name + ".lock", lock_id);
      }
    }
  }
  // Opened again once it is this run's turn: another run may have replaced
  // it meanwhile.
  if (history.read.ok()) {
    platform::Status opened = platform::OpenForReading(history.mapped.path, history.file);
    if (opened.ok()) {
      history.found = true;
      if (platform::FileIdentity(history.file, &history.id).ok()) {
        AddNamedFile(plan.named, "history", history.name, history.id);
      }
    } else if (opened.error_number != platform::kFileNotFound) {
      history.read = opened;
    }
  }
  StopAt(plan, history.read, Subsystem::kHistory);
  if (!history.read.ok()) return;
  CheckLog(plan, log);
  if (history.found) {
    history.read = history::ReadHistoryHeader(history.file, &history.header, &history.fault);
  }
  StopAt(plan, history.read, Subsystem::kHistory);
  if (!history.read.ok()) return;
  if (history.fault != history::Fault::kNone) {
    StopAtBadHistory(plan);
    return;
  }
  PlanKinds(plan, line.week_start);
}

namespace {

// The end of a period at `info` of the history, its baseline streamed once
// however many periods it serves.
scan::PeriodEnd EndAt(const history::BaselineInfo* info,
                      std::vector<history::BaselineInfo>& baselines) {
  for (std::size_t b = 0; b < baselines.size(); ++b) {
    if (baselines[b].kind == info->kind && baselines[b].previous == info->previous) {
      return scan::PeriodEnd{false, b};
    }
  }
  baselines.push_back(*info);
  return scan::PeriodEnd{false, baselines.size() - 1};
}

}  // namespace

void PlanPeriods(RunPlan& plan) {
  HistoryStep& history = plan.history;
  if (!history.wanted || !plan.scanned || plan.scanned->stop.number != 0) return;
  history.by_name = scan::SortUsersByName(plan.scanned->captured);
  // Each period once, with its lists; a last period that is not complete
  // has an empty table and needs no baseline.
  std::vector<history::BaselineInfo> baselines;
  std::vector<scan::PeriodRequest> requests;
  std::vector<std::vector<std::size_t>> lists_of;
  std::vector<bool> done(plan.lists.size(), false);
  const scan::PeriodEnd now{true, 0};
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    if (done[i] || !plan.lists[i].options.Period) continue;
    const host::ListPeriod list_period = *plan.lists[i].options.Period;
    const period::Coverage coverage = plan.lists[i].span->coverage;
    if (coverage != period::Coverage::kUnderWay && coverage != period::Coverage::kComplete) {
      continue;
    }
    const PeriodKindStep& kind = *KindStep(history, list_period.kind);
    const history::BaselineInfo* current =
        history::FindBaseline(history.header, list_period.kind, false);
    const history::BaselineInfo* previous =
        history::FindBaseline(history.header, list_period.kind, true);
    scan::PeriodRequest request;
    if (coverage == period::Coverage::kUnderWay) {
      request.from = kind.takes ? now : EndAt(current, baselines);
    } else {
      // From the one before the current baseline to it: the history's
      // current one and now, where this run takes a new one.
      request.from = EndAt(kind.takes ? current : previous, baselines);
      request.to = kind.takes ? now : EndAt(current, baselines);
    }
    lists_of.emplace_back();
    for (std::size_t j = i; j < plan.lists.size(); ++j) {
      if (plan.lists[j].options.Period != list_period) continue;
      done[j] = true;
      lists_of.back().push_back(j);
      request.tables.push_back({plan.lists[j].options.Mode, plan.lists[j].options.TableSize});
    }
    requests.push_back(std::move(request));
  }
  scan::PeriodPass pass = scan::RankPeriods(&history.file, baselines, history.by_name, requests);
  history.read = pass.read;
  history.fault = pass.fault;
  StopAt(plan, history.read, Subsystem::kHistory);
  if (!history.read.ok()) return;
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
  for (std::size_t p = 0; p < requests.size(); ++p) {
    for (std::size_t t = 0; t < lists_of[p].size(); ++t) {
      PlannedList& list = plan.lists[lists_of[p][t]];
      list.rows = std::move(pass.periods[p].rows[t]);
      list.row_numbers = std::move(pass.periods[p].numbers[t]);
      list.period_totals = pass.periods[p].totals;
    }
  }
}

void PlanHistoryTarget(RunPlan& plan, PlanReader reader) {
  HistoryStep& history = plan.history;
  if (!history.wanted || !history.read.ok() || plan.stop.kind == PlanStop::Kind::kBadHistory) {
    return;
  }
  const platform::FileId host_files[] = {plan.location.config_id, plan.users.id};
  history.target = bulletin::DecideBulletinTarget(history.mapped.path, host_files);
  // A bulletin of the same name would overwrite it, new or not.
  for (const PlannedList& list : plan.lists) {
    if (!list.target || !list.target->status.ok() || !history.target->status.ok() ||
        !bulletin::SameBulletin(*list.target, *history.target)) {
      continue;
    }
    StopWithLine(plan, PlanStop::Kind::kWrongArgument,
                 BulletinClashText(list.options.OutputName, "history", history.name));
    if (reader == PlanReader::kRun) return;
  }
  if (!history.changes) return;
  platform::Status decided = history.target->status;
  // A history is replaced whole, never written where it stands.
  if (decided.ok() && history.target->write != platform::BulletinWrite::kCreate &&
      history.target->write != platform::BulletinWrite::kReplace) {
    decided = platform::Failure(platform::kAccessDenied, platform::Operation::kOpen);
  }
  StopAt(plan, decided, Subsystem::kHistory);
}

}  // namespace driver
