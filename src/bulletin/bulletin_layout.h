#ifndef MOLTNRAY_BULLETIN_BULLETIN_LAYOUT_H_
#define MOLTNRAY_BULLETIN_BULLETIN_LAYOUT_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "bulletin/bulletin_template.h"
#include "host/rank_mode.h"
#include "host/user_record.h"
#include "period/period_span.h"
#include "scan/run_totals.h"

// The renderer of templates: a bulletin's lines from its template and the
// facts of its list. The "@X" colour codes are the host's and are copied as
// they stand.
namespace bulletin {

// What every line of one bulletin may show.
struct BulletinFacts {
  host::RankMode mode = host::RankMode::kUploads;
  std::uint16_t table_size = 0;
  scan::RunTotals totals;
  std::int64_t users = 0;  // records in users.dat
  std::tm time{};          // the run's local time
  // The list's period, none for all time, and what it covers: the span,
  // and its since and until in the run's local time.
  std::optional<host::ListPeriod> period;
  period::PeriodSpan span;
  std::tm since{};
  std::tm until{};
};

// The list's mode whole, as its sections are chosen by.
host::ListMode ListModeOf(const BulletinFacts& facts);

// True when a bulletin of `mode` shows the run's date or time somewhere.
bool ShowsRunTime(const BulletinTemplate& layout, const host::ListMode& mode);

// The header's and the footer's lines, each ended by CR LF; empty when the
// template has no such section for the mode.
std::string HeaderLines(const BulletinTemplate& layout, const BulletinFacts& facts);
std::string FooterLines(const BulletinTemplate& layout, const BulletinFacts& facts);

// Adds the row section's lines for one user to `out`. `record` is the
// user's record as read from users.dat, which gives the name and the
// location; `numbers` are the ones the row shows (host::RecordNumbers of
// the record for an all-time list, what the user did in the period for a
// period list).
void AppendRowLines(std::string& out, const TemplateSection& row, const BulletinFacts& facts,
                    std::uint16_t row_number, host::UserRecordBytes record,
                    const host::UserNumbers& numbers);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_LAYOUT_H_
