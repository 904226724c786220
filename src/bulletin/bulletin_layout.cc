#include "bulletin/bulletin_layout.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <vector>

#include "bulletin/column_format.h"
#include "bulletin/date_format.h"

namespace bulletin {

namespace {

constexpr const char* kLineEnd = "\r\n";

// The user a row shows; none in the header and the footer.
struct RowFacts {
  std::uint16_t number;
  host::UserRecordBytes record;
  const host::UserNumbers& numbers;
};

// A count right-aligned in `width`, wider when it needs more.
void AppendCount(std::string& out, std::int64_t value, int width) {
  char room[24];
  std::to_chars_result end = std::to_chars(room, room + sizeof room, value);
  std::string_view digits(room, static_cast<std::size_t>(end.ptr - room));
  if (width != kNoWidth && digits.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits.size(), ' ');
  }
  out += digits;
}

void AppendAmount(std::string& out, double value, int width) {
  // The column is one wider than FormatBytes's width: the space before.
  if (width == kNoWidth) return AppendGroupedNumber(out, value);
  AppendBytes(out, value, static_cast<std::int16_t>(width - 1));
}

void AppendText(std::string& out, std::string_view text, int width) {
  if (width == kNoWidth) {
    out += text;
  } else {
    AppendFitText(out, text, width);
  }
}

void AppendDate(std::string& out, const TemplatePiece& piece, const std::tm& time) {
  out += FormatDate(piece.text.empty() ? DefaultDateFormat(piece.field) : piece.text, time);
}

// A period list's since and until, where it has them; an all-time list has
// neither, a period not complete yet no until, one whose history is ahead
// of the clock neither.
void AppendSpanDate(std::string& out, const TemplatePiece& piece, const BulletinFacts& facts) {
  if (!facts.period || facts.span.coverage == period::Coverage::kAheadOfClock) return;
  if (piece.field == Field::kSince) return AppendDate(out, piece, facts.since);
  if (facts.span.coverage == period::Coverage::kComplete) AppendDate(out, piece, facts.until);
}

// What the list covers, as the built-in footer says it: "since Mon 21 Dec
// 2026 04:30", "21 Dec 04:30 to 28 Dec 04:30", "last week is not complete
// yet", "the history is ahead of the clock" (as the run's warning says);
// nothing for all time.
std::string CoversText(const BulletinFacts& facts) {
  if (!facts.period) return {};
  std::string phrase(host::PeriodPhrase(*facts.period));
  switch (facts.span.coverage) {
    case period::Coverage::kUnderWay:
      return "since " + FormatDate(DefaultDateFormat(Field::kSince), facts.since);
    case period::Coverage::kComplete:
      return FormatDate("%d %b %H:%M", facts.since) + " to " +
             FormatDate("%d %b %H:%M", facts.until);
    case period::Coverage::kNotCompleteYet:
      return phrase + " is not complete yet";
    case period::Coverage::kAheadOfClock:
      return "the history is ahead of the clock";
    case period::Coverage::kNoRunAtStart:
      break;
  }
  return phrase + " had no run at its start";
}

// Only a row section holds a user's fields: the template's reader sees to
// that, so `row` is there whenever one is asked for.
void AppendField(std::string& out, const TemplatePiece& piece, const BulletinFacts& facts,
                 const RowFacts* row) {
  const scan::RunTotals& totals = facts.totals;
  int width = piece.width;
  auto number = [row](host::UserNumber which) { return host::NumberOf(row->numbers, which); };
  switch (piece.field) {
    case Field::kName:
      return AppendText(out, host::RecordName(row->record), width);
    case Field::kLocation:
      return AppendText(out, host::RecordLocation(row->record), width);
    case Field::kCount:
      return AppendCount(out, facts.table_size, width);
    case Field::kRank:
      return AppendCount(out, row->number, width);
    case Field::kUsers:
      return AppendCount(out, facts.users, width);
    case Field::kFirst:
      return AppendAmount(out, number(host::KeyOf(facts.mode)), width);
    case Field::kSecond:
      return AppendAmount(out, number(host::CompanionOf(facts.mode)), width);
    case Field::kUploaded:
      return AppendAmount(out, number(host::UserNumber::kUploadBytes), width);
    case Field::kDownloaded:
      return AppendAmount(out, number(host::UserNumber::kDownloadBytes), width);
    case Field::kCalls:
      return AppendAmount(out, number(host::UserNumber::kCalls), width);
    case Field::kMessages:
      return AppendAmount(out, number(host::UserNumber::kMessages), width);
    case Field::kTotalUploaded:
      return AppendAmount(out, totals.UploadBytes, width);
    case Field::kTotalDownloaded:
      return AppendAmount(out, totals.DownloadBytes, width);
    case Field::kTotalCalls:
      return AppendAmount(out, totals.Calls, width);
    case Field::kTotalMessages:
      return AppendAmount(out, totals.Messages, width);
    case Field::kDate:
    case Field::kTime:
      return AppendDate(out, piece, facts.time);
    case Field::kPeriod:
      return AppendText(out, facts.period ? host::PeriodPhrase(*facts.period) : "", width);
    case Field::kSince:
    case Field::kUntil:
      return AppendSpanDate(out, piece, facts);
    case Field::kCovers:
      return AppendText(out, CoversText(facts), width);
  }
}

// A line with text that gives way: its fields first, to learn how far they
// write beyond their widths; then that many characters less of the giving
// text, from the right end of the last such piece on.
void AppendGivingLine(std::string& out, const TemplateLine& line, const BulletinFacts& facts,
                      const RowFacts* row) {
  std::vector<std::string> fields(line.pieces.size());
  std::size_t beyond = 0;
  for (std::size_t i = 0; i < line.pieces.size(); ++i) {
    const TemplatePiece& piece = line.pieces[i];
    if (!piece.is_field) continue;
    AppendField(fields[i], piece, facts, row);
    // A date has a format, never a width.
    std::size_t width = static_cast<std::size_t>(piece.width);
    if (piece.width != kNoWidth && fields[i].size() > width) beyond += fields[i].size() - width;
  }
  std::vector<std::size_t> kept(line.pieces.size());
  for (std::size_t i = line.pieces.size(); i-- > 0;) {
    const TemplatePiece& piece = line.pieces[i];
    if (!piece.gives_way) continue;
    std::size_t given = std::min(beyond, piece.text.size());
    kept[i] = piece.text.size() - given;
    beyond -= given;
  }
  for (std::size_t i = 0; i < line.pieces.size(); ++i) {
    const TemplatePiece& piece = line.pieces[i];
    if (piece.is_field) {
      out += fields[i];
    } else {
      out.append(piece.text, 0, piece.gives_way ? kept[i] : piece.text.size());
    }
  }
}

void AppendSection(std::string& out, const TemplateSection* section, const BulletinFacts& facts,
                   const RowFacts* row) {
  if (section == nullptr) return;
  for (const TemplateLine& line : section->lines) {
    if (line.gives_way) {
      AppendGivingLine(out, line, facts, row);
    } else {
      for (const TemplatePiece& piece : line.pieces) {
        if (piece.is_field) {
          AppendField(out, piece, facts, row);
        } else {
          out += piece.text;
        }
      }
    }
    out += kLineEnd;
  }
}

}  // namespace

host::ListMode ListModeOf(const BulletinFacts& facts) { return {facts.mode, facts.period}; }

bool ShowsRunTime(const BulletinTemplate& layout, const host::ListMode& mode) {
  for (SectionKind kind : {SectionKind::kHeader, SectionKind::kRow, SectionKind::kFooter}) {
    const TemplateSection* section = SectionFor(layout, kind, mode);
    if (section == nullptr) continue;
    for (const TemplateLine& line : section->lines) {
      for (const TemplatePiece& piece : line.pieces) {
        if (piece.is_field && (piece.field == Field::kDate || piece.field == Field::kTime)) {
          return true;
        }
      }
    }
  }
  return false;
}

std::string HeaderLines(const BulletinTemplate& layout, const BulletinFacts& facts) {
  std::string text;
  AppendSection(text, SectionFor(layout, SectionKind::kHeader, ListModeOf(facts)), facts, nullptr);
  return text;
}

std::string FooterLines(const BulletinTemplate& layout, const BulletinFacts& facts) {
  std::string text;
  AppendSection(text, SectionFor(layout, SectionKind::kFooter, ListModeOf(facts)), facts, nullptr);
  return text;
}

void AppendRowLines(std::string& out, const TemplateSection& row, const BulletinFacts& facts,
                    std::uint16_t row_number, host::UserRecordBytes record,
                    const host::UserNumbers& numbers) {
  RowFacts user{row_number, record, numbers};
  AppendSection(out, &row, facts, &user);
}

}  // namespace bulletin
