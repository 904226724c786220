// Decoding a user record and writing its table row, in every mode.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bulletin/bulletin_layout.h"
#include "bulletin/column_format.h"
#include "fuzz_check.h"
#include "host/user_record.h"

// Takes a row number from two bytes, low byte first, and a user record from the rest, then draws
// the record's row with the built-in template in four rank modes. The decoded name and location
// must be as long as their length bytes say, and must appear in the row as FitText cuts or pads
// them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::uint16_t row_number = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  host::UserRecord record;
  std::size_t taken = size - 2 < record.bytes.size() ? size - 2 : record.bytes.size();
  std::memcpy(record.bytes.data(), data + 2, taken);

  std::string name = host::RecordName(record.bytes);
  std::string location = host::RecordLocation(record.bytes);
  Check(name.size() == record.bytes[host::kNameOffset]);
  Check(location.size() == record.bytes[host::kLocationOffset]);

  for (host::RankMode mode : {host::RankMode::kUploads, host::RankMode::kDownloads,
                              host::RankMode::kCalls, host::RankMode::kMessages}) {
    const bulletin::BulletinTemplate& layout = bulletin::BuiltInTemplate();
    std::string row;
    bulletin::AppendRowLines(row, *bulletin::SectionFor(layout, bulletin::SectionKind::kRow, mode),
                             bulletin::BulletinFacts{mode, 10, {}, 0, {}, std::nullopt, {}, {}, {}},
                             row_number, record.bytes, host::RecordNumbers(record.bytes));
    const std::string start = "@X03  |@X07 ";
    const std::string end = " @X01|\r\n";
    Check(row.compare(0, start.size(), start) == 0);
    Check(row.size() > end.size() && row.compare(row.size() - end.size(), end.size(), end) == 0);
    // The row number's width varies, so the name is found by the mark after the number. The first
    // match counts, so a name holding the same text does not mislead the search.
    std::size_t at = row.find("@X05. @X07", start.size());
    Check(at != std::string::npos);
    at += 10;
    Check(row.compare(at, 14, bulletin::FitText(name, 14)) == 0);
    // The location starts 16 characters on: 14 of name and 2 between the columns.
    Check(row.compare(at + 16, 19, bulletin::FitText(location, 19)) == 0);
  }
  return 0;
}
