/*
 * Puts what the plan found out about the history into lines of the report. ReportHistory goes from
 * the name to the contents and ends at the first thing that keeps the history from being used: no
 * list needs it, its name leads nowhere, it clashes, or it cannot be read or understood. Past that
 * point it tells the baselines held and taken, the files written and removed, and last what each
 * period list covers. It adds facts and warnings only and records no stop in the report.
 */
#include "driver/check/history_report.h"

#include <string>

#include "bulletin/bulletin_target.h"
#include "bulletin/date_format.h"
#include "driver/check/check_bulletin.h"
#include "driver/plan/lock_wait.h"
#include "driver/plan/plan_history.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "history/history_store.h"
#include "host/rank_mode.h"

namespace driver {

namespace {

std::string When(std::int64_t seconds) { return BaselineTimeText(seconds); }

std::string BaselineText(const history::BaselineInfo& info) {
  return std::string(host::PeriodKindWord(info.kind)) +
         (info.previous ? " (previous)" : " (current)") + " taken " + When(info.taken_at) + ", " +
         Count(static_cast<long long>(info.users), "user", "users");
}

// Reads the list's span and period without a test, so it may be called only for a list that has
// both; ReportHistory skips the lists without a span.
std::string CoversText(const PlannedList& list) {
  const period::PeriodSpan& span = *list.span;
  const std::string phrase(host::PeriodPhrase(*list.options.period));
  // What `since` stands for depends on the case: the start of the period for the first two, the
  // beginning of the history for one not complete yet, and the time of the current or too late
  // baseline for the others. `until` is read only for a complete period.
  switch (span.coverage) {
    case period::Coverage::kUnderWay:
      return phrase + ": from " + When(span.since) + " to the run";
    case period::Coverage::kComplete:
      return phrase + ": from " + When(span.since) + " to " + When(span.until);
    case period::Coverage::kNotCompleteYet:
      return phrase + " is not complete yet (the history begins " + When(span.since) +
             "): an empty table";
    case period::Coverage::kAheadOfClock:
      return phrase + ": the history is ahead of the clock (a baseline taken " + When(span.since) +
             " is of a later " + std::string(host::PeriodKindWord(list.options.period->kind)) +
             " than the run's time): an empty table";
    case period::Coverage::kNoRunAtStart:
      break;
  }
  return phrase + " had no run at its start (the current baseline is of " + When(span.since) +
         "): an empty table";
}

}  // namespace

// An early return also leaves out the plan's warnings and the lines on the lists, which come after
// the history is known to be usable.
void ReportHistory(Report& report, const CommandLine& line, const RunPlan& plan) {
  const HistoryStep& history = plan.history;
  if (!history.given) return;
  const std::string shown = Shown(history.name);
  if (!history.wanted) {
    Fact(report, "history",
         shown + " is neither read nor made: " +
             (line.run ? "no list covers a period" : "no list is given"));
    return;
  }
  // Comes before the first use of the mapped path, which means something only when the mapping
  // worked.
  if (!history.mapped.status.ok()) {
    Fact(report, "history",
         shown + " cannot be opened (" + Unmapped(history.mapped.unmapped_drive) + ")");
    return;
  }
  if (history.mapped.path != history.name) {
    Fact(report, "history path", Shown(history.mapped.path));
  }
  NoteIfRelative(report, line, "history", history.mapped.path);
  // Told after the path lines, so that the reader already knows which file the clash is about.
  if (!history.clash.empty()) {
    Fact(report, "history", history.clash);
    return;
  }
  // The lock beside it, which a run takes first.
  if (!history.waited.status.ok()) {
    // There is no return here: a failed wait for the lock gets its own line, and how the reading
    // went is still told below.
    Fact(report, "history lock", shown + ".lock: " + LockWaitWords(history.waited));
  }
  // A failed status that comes with a fault is passed on to the next test, whose words describe
  // the fault itself.
  if (!history.read_status.ok() && history.fault == history::Fault::kNone) {
    // A link of another user in the name of the history or of its lock.
    const bool planted = (history.place && !bulletin::NameResolved(*history.place) &&
                          history.place->reason == platform::TargetReason::kUntrustedLink) ||
                         (history.lock_place && !bulletin::NameResolved(*history.lock_place) &&
                          history.lock_place->reason == platform::TargetReason::kUntrustedLink);
    // For a link that is not followed the number 5 is part of the words; for other failures WhyNot
    // takes it from the read status.
    Fact(report, "history",
         shown + " cannot be read (" +
             (planted ? std::string("error 5; a symbolic link owned by another user is in the "
                                    "name of the history or of its lock, and is not followed")
                      : WhyNot(history.mapped.path, history.read_status, history.read_look)) +
             ")");
    return;
  }
  if (history.fault != history::Fault::kNone) {
    Fact(report, "history", BadHistoryText(history));
    return;
  }
  if (!history.found) {
    Fact(report, "history", shown + " is new: the run makes it");
  } else {
    // Dropped baselines are held apart from the header's, so the count adds both: two in the
    // header and one dropped give "3 baselines", followed by two baseline lines and one "history
    // drops" line.
    Fact(report, "history",
         shown + ": " +
             Count(static_cast<long long>(history.header.baselines.size() + history.dropped.size()),
                   "baseline", "baselines"));
    for (const history::BaselineInfo& info : history.header.baselines) {
      Fact(report, "history baseline", BaselineText(info));
      if (!info.file.empty()) {
        Fact(report, "history baseline file",
             Shown(history::BesideHistory(history.mapped.path, info.file)));
      }
    }
    for (const history::BaselineInfo& info : history.dropped) {
      Fact(report, "history drops", BaselineText(info) + ": taken after the run's time");
    }
  }
  for (const std::string& warning : history.warnings) Warn(report, Shown(warning));
  // `takes` is asked first, then `ahead`; when neither holds, the current baseline already belongs
  // to this period and stands.
  for (const PeriodKindStep& kind : history.kinds) {
    const std::string word(host::PeriodKindWord(kind.kind));
    Fact(report, "history takes",
         word + (kind.takes   ? ": a new baseline, of the users as the run finds them"
                 : kind.ahead ? ": no new baseline (the history is ahead of the clock)"
                              : ": no new baseline (the current one is of this " + word + ")"));
  }
  // The files a changed history is written as, in the run's order: each new
  // baseline's, the history's own, then those no longer kept removed.
  if (history.changes && history.target && history.target->status.ok()) {
    // Reached only when the history changes and its own target was decided without error;
    // otherwise no file would be written or removed.
    for (const history::NewBaseline& baseline : history.replacement.baselines) {
      // An entry that is not to be written, or that has no file name, would give a line about a
      // file the run does not write.
      if (!baseline.written || baseline.info.file.empty()) continue;
      // A null `old` marks a baseline taken from this run's users; otherwise its contents are
      // copied from the history already there.
      Fact(report, "history writes",
           Shown(history::BesideHistory(history.mapped.path, baseline.info.file)) + " (" +
               std::string(host::PeriodKindWord(baseline.info.kind)) +
               (baseline.old == nullptr ? ", taken now)" : ", copied from the history)"));
    }
    for (const history::BaselineInfo& info : history.replacement.removed) {
      Fact(report, "history removes",
           Shown(history::BesideHistory(history.mapped.path, info.file)) + " (no longer kept)");
    }
  }
  // Where a changed history cannot be replaced whole: the run's stop.
  if (const std::optional<platform::BulletinTarget>& target = history.target;
      history.changes && target && target->write != platform::BulletinWrite::kCreate &&
      target->write != platform::BulletinWrite::kReplace) {
    Fact(report, "history write", "refused: " + Shown(TellTarget(*target).history));
  } else if (history.changes && target && !target->stop.status.ok()) {
    // The way of writing is fine here, but the decision already knows that the write will fail, as
    // in another user's sticky directory.
    Fact(report, "history write", WriteStopText(*target, "history"));
  }
  // A warning and not a stop, since the holder may let go before a run starts or while it waits.
  // The process is named only when its number is above 0.
  if (history.waited.last.held) {
    const std::int64_t holder = history.waited.last.holder;
    Warn(report, shown + ".lock is held now" +
                     (holder > 0 ? " by process " + std::to_string(holder) : std::string()) +
                     ": a run waits up to " + std::to_string(history.waited.seconds) +
                     " s (--lock-wait) for it, and stops with 32 at 0008:0001 if it is "
                     "still held");
  }
  for (const PeriodKindStep& kind : history.kinds) {
    // The first day of the week matters to week baselines alone, so the line appears only when the
    // plan has a step for weeks.
    if (kind.kind != host::PeriodKind::kWeek) continue;
    Fact(report, "history weeks",
         "start on " + WeekStartWords(history.week_start) +
             (history.header.week_start == history::kWeekStartNotRecorded
                  ? ": not recorded yet, the run records it"
                  : ", as it records"));
  }
  // Counts all lists, also those without a span, so the number is the list's place in the plan:
  // with spans on the first and third, the lines read "list 1 covers" and "list 3 covers".
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    const PlannedList& list = plan.lists[i];
    if (!list.span) continue;
    Fact(report, "list " + std::to_string(i + 1) + " covers", CoversText(list));
  }
}

}  // namespace driver
