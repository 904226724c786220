#include "bulletin/bulletin_layout.h"

#include <cstdio>
#include <utility>

#include "bulletin/column_format.h"

namespace bulletin {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Code page 437: 0xB7 is a box corner, 0xA9 a reversed "not" sign.
constexpr const char* kHeaderTitleArt =
    "@X0F  @X07.  __@X03_@X07_@X03____________ __ _@X02\xB7@X65T@X56h@X65e";
constexpr const char* kHeaderUploadersArt =
    " Be@X56st Uploader@X65s@X56!@X02\xB7@X03_ __ _______________  @X07.";
// Each word's art takes or gives the rule's underscores, so the line keeps
// its width.
constexpr const char* kHeaderDownloadersArt =
    " Be@X56st Downloader@X65s@X56!@X02\xB7@X03_ __ _____________  @X07.";
constexpr const char* kHeaderCallersArt =
    " Be@X56st Caller@X65s@X56!@X02\xB7@X03_ __ _________________  @X07.";
constexpr const char* kHeaderPostersArt =
    " Be@X56st Poster@X65s@X56!@X02\xB7@X03_ __ _________________  @X07.";
constexpr const char* kHeaderColumnsStart =
    "@X03  |     @X07U@X06s@X05ername@X06.....   @X07L@X06o@X05cation@X06...........";
constexpr const char* kHeaderUploadColumns =
    "   @X07U@X06L @X05Bytes@X06.....   @X07D@X06L @X05Bytes@X06..... @X01|";
constexpr const char* kHeaderDownloadColumns =
    "   @X07D@X06L @X05Bytes@X06.....   @X07U@X06L @X05Bytes@X06..... @X01|";
constexpr const char* kHeaderCallColumns =
    "   @X07C@X06a@X05lls@X06........   @X07M@X06e@X05ssages@X06..... @X01|";
constexpr const char* kHeaderMessageColumns =
    "   @X07M@X06e@X05ssages@X06.....   @X07C@X06a@X05lls@X06........ @X01|";
constexpr const char* kHeaderRule =
    "@X07 -@X03|--------------------------------------------------------------------"
    "-----@X01|@X03-";

constexpr const char* kFooterRule =
    " @X07-@X03|@X07--@X03-@X07-@X03----@X01-@X03---@X01-@X03--@X01-@X03-@X01"
    "--------------------------------------------------------|-";
constexpr const char* kFooterSignature =
    "@X03  `-@X06\\__/@X03"
    "------------------------------------------------------"
    "@X07 MoltnRay @X05\xA9@X03 --'";
// The host's end-of-display control.
constexpr const char* kEndOfDisplay = "\x01";

// A number right-aligned in two characters, wider when it needs more.
std::string Counter(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2u", value);
  return text;
}

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

}  // namespace

std::string HeaderLines(host::RankMode mode, std::uint16_t table_size) {
  const char* art = kHeaderDownloadersArt;
  const char* columns = kHeaderDownloadColumns;
  if (mode == host::RankMode::kUploads) {
    art = kHeaderUploadersArt;
    columns = kHeaderUploadColumns;
  } else if (mode == host::RankMode::kCalls) {
    art = kHeaderCallersArt;
    columns = kHeaderCallColumns;
  } else if (mode == host::RankMode::kMessages) {
    art = kHeaderPostersArt;
    columns = kHeaderMessageColumns;
  }
  std::string text;
  text += "@X07";
  text += kLineEnd;
  text += kHeaderTitleArt;
  text += " TOP ";
  text += Counter(table_size);
  text += art;
  text += kLineEnd;
  text += "@X07 _@X03|__\\" + Spaces(52) + Spaces(15) + "@X01/@X03__@X01|@X03_";
  text += kLineEnd;
  text += kHeaderColumnsStart;
  text += columns;
  text += kLineEnd;
  text += kHeaderRule;
  text += kLineEnd;
  return text;
}

std::string RowLine(host::RankMode mode, std::uint16_t row_number, host::UserRecordBytes record) {
  double first = host::RecordDownloadBytes(record);
  double second = host::RecordUploadBytes(record);
  if (mode == host::RankMode::kUploads) {
    std::swap(first, second);
  } else if (mode == host::RankMode::kCalls) {
    first = host::RecordCalls(record);
    second = host::RecordMessages(record);
  } else if (mode == host::RankMode::kMessages) {
    first = host::RecordMessages(record);
    second = host::RecordCalls(record);
  }
  std::string text = "@X03  |@X07 ";
  text += Counter(row_number);
  text += "@X05. @X07";
  text += FitText(host::RecordName(record), 14);
  text += "  ";
  text += FitText(host::RecordLocation(record), 19);
  text += FormatBytes(first, 15);
  text += FormatBytes(second, 15);
  text += " @X01|";
  text += kLineEnd;
  return text;
}

std::string FooterLines(const host::RunTotals& totals) {
  std::string text;
  text += kFooterRule;
  text += kLineEnd;
  text += "  @X03|   @X07Total Ul.Bytes@X05: @X06[@X07" + FormatBytes(totals.UploadBytes, 14) +
          "@X06]   @X07Total Dl.Bytes@X05: @X06[@X07" + FormatBytes(totals.DownloadBytes, 14) +
          "@X06].@X01|";
  text += kLineEnd;
  text += " @X06_@X03|@X06____  @X07Total Calls@X05: @X06[@X07" + FormatBytes(totals.Calls, 14) +
          "@X06]   @X07Total Messages@X05: @X06[@X07" + FormatBytes(totals.Messages, 14) +
          "@X06]!@X01|";
  text += kLineEnd;
  text += " @X07_@X03|__ @X06/__ _" + Spaces(48) + Spaces(15) + "@X07_@X03_@X01|@X03_";
  text += kLineEnd;
  text += kFooterSignature;
  text += kLineEnd;
  text += kEndOfDisplay;
  text += kLineEnd;
  return text;
}

}  // namespace bulletin
