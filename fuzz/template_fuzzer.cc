// Reading any bytes as a template, and drawing a bulletin with every one
// that reads: each section stays within its bound, every line ends in
// CR LF, and a template read for one list's mode draws its bulletin alike.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"
#include "fuzz_check.h"

namespace {

std::size_t Lines(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

std::size_t SectionLines(const bulletin::TemplateSection* section) {
  return section == nullptr ? 0 : section->lines.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bulletin::ParsedTemplate parsed = bulletin::ParseTemplate(bytes);
  if (!parsed.error.ok()) {
    Check(parsed.error.line >= 1 && parsed.error.column >= 1 && !parsed.error.what.empty());
    return 0;
  }
  // A record with the longest texts and numbers a record holds.
  host::UserRecord record;
  record.bytes[host::kNameOffset] = 30;
  record.bytes[host::kLocationOffset] = 255;
  for (std::size_t i = 1; i <= 30; ++i) record.bytes[host::kNameOffset + i] = 'N';
  const double most = -1.7976931348623157e308;
  for (std::size_t offset : {host::kUploadBytesOffset, host::kDownloadBytesOffset}) {
    std::memcpy(record.bytes.data() + offset, &most, sizeof most);
  }
  std::tm time{};
  time.tm_year = 8099;
  bulletin::BulletinFacts facts{host::RankMode::kUploads,
                                65535,
                                {most, most, most, most},
                                2147483647,
                                time,
                                std::nullopt,
                                {},
                                time,
                                time};
  // Every mode, of all time and of each period, with each way a period
  // list may cover it.
  std::vector<host::ListMode> modes;
  for (host::RankMode rank : host::kEveryRankMode) {
    modes.push_back({rank, std::nullopt});
    for (host::PeriodKind kind : host::kEveryPeriodKind) {
      for (bool last : {false, true}) modes.push_back({rank, host::ListPeriod{kind, last}});
    }
  }
  const period::Coverage coverages[] = {period::Coverage::kUnderWay, period::Coverage::kComplete,
                                        period::Coverage::kNotCompleteYet,
                                        period::Coverage::kNoRunAtStart};
  for (std::size_t m = 0; m < modes.size(); ++m) {
    const host::ListMode& mode = modes[m];
    facts.mode = mode.rank;
    facts.period = mode.period;
    facts.span.coverage = coverages[m % 4];
    const bulletin::BulletinTemplate& layout = parsed.layout;
    std::string header = bulletin::HeaderLines(layout, facts);
    std::string footer = bulletin::FooterLines(layout, facts);
    Check(header.size() <= bulletin::kMostHeaderFooterBytes);
    Check(footer.size() <= bulletin::kMostHeaderFooterBytes);
    Check(Lines(header) == SectionLines(SectionFor(layout, bulletin::SectionKind::kHeader, mode)));
    const bulletin::TemplateSection* row = SectionFor(layout, bulletin::SectionKind::kRow, mode);
    Check((row == nullptr) == !CheckModeServed(layout, mode).ok());
    if (row == nullptr) continue;
    std::string text;
    bulletin::AppendRowLines(text, *row, facts, 65535, record.bytes,
                             host::RecordNumbers(record.bytes));
    Check(text.size() <= bulletin::kMostRowBytes);
    Check(Lines(text) == row->lines.size());
    // Read for this one mode (one mode an input, not to slow the search),
    // the template draws the same bulletin.
    if (m != size % modes.size()) continue;
    const host::ListMode only[] = {mode};
    bulletin::ParsedTemplate some = bulletin::ParseTemplateFor(bytes, only);
    Check(some.error.ok());
    Check(bulletin::HeaderLines(some.layout, facts) == header);
    Check(bulletin::FooterLines(some.layout, facts) == footer);
    const bulletin::TemplateSection* some_row =
        SectionFor(some.layout, bulletin::SectionKind::kRow, mode);
    Check(some_row != nullptr);
    std::string some_text;
    bulletin::AppendRowLines(some_text, *some_row, facts, 65535, record.bytes,
                             host::RecordNumbers(record.bytes));
    Check(some_text == text);
  }
  return 0;
}
