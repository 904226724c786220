#ifndef MOLTNRAY_BULLETIN_BULLETIN_TEMPLATE_H_
#define MOLTNRAY_BULLETIN_BULLETIN_TEMPLATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/rank_mode.h"

// A bulletin's art as the sysop draws it: sections of lines (the header
// once, the row once per ranked user, the footer once) in which {FIELD} and
// {FIELD:W} stand for the run's numbers and texts.
namespace bulletin {

enum class Field : std::uint8_t {
  kName,
  kLocation,
  kCount,   // the table's size
  kRank,    // the row's number
  kUsers,   // records in users.dat
  kFirst,   // the ranked value
  kSecond,  // its companion
  kUploaded,
  kDownloaded,
  kCalls,
  kMessages,
  kTotalUploaded,
  kTotalDownloaded,
  kTotalCalls,
  kTotalMessages,
  kDate,
  kTime,
  kPeriod,  // a period list's period in words: "this week"
  kSince,   // when its period began (a date, formatted as {date} is)
  kUntil,   // when a complete period ended
  kCovers,  // what its period covers, in words, as the built-in footer says it
};

inline constexpr int kNoWidth = -1;

// Text to copy, or a field: `text` is then a date or time format ("%d.%m.%Y"),
// empty for the plain one. Text that `gives_way` ({give_way:TEXT}) loses
// characters from its right end, one for each character that the line's
// fields write beyond their widths, so that the line keeps its width.
struct TemplatePiece {
  bool is_field = false;
  Field field = Field::kName;
  int width = kNoWidth;
  std::string text;
  bool gives_way = false;
};

// One bulletin line, written with CR LF after it.
struct TemplateLine {
  std::vector<TemplatePiece> pieces;
  bool gives_way = false;  // some piece gives way
};

enum class SectionKind : std::uint8_t { kHeader, kRow, kFooter };

// The periods a section may name: (kind - 1) * 2, plus 1 for the last
// complete one.
inline constexpr std::size_t kPeriodSlots = 8;
std::size_t PeriodSlot(host::ListPeriod period);

struct TemplateSection {
  SectionKind kind = SectionKind::kHeader;
  // One bit per mode (1 << RankMode) that the section serves whatever the
  // period, and per period slot the modes it serves in that period; none
  // at all: it serves every list without a section of its own.
  unsigned modes = 0;
  std::array<unsigned, kPeriodSlots> period_modes{};
  int line_number = 0;  // of the section's first line
  std::vector<TemplateLine> lines;
};

struct BulletinTemplate {
  std::vector<TemplateSection> sections;
  int line_count = 0;
};

// Where a template is wrong: line and column from 1 (line 0: nothing wrong).
struct TemplateError {
  int line = 0;
  int column = 0;
  std::string what;

  bool ok() const { return line == 0; }
};

struct ParsedTemplate {
  BulletinTemplate layout;
  TemplateError error;
};

// The most a template file holds, and the most one rendered row or the
// header and footer together can take: they bound the bulletin, which is
// built whole in memory.
inline constexpr std::size_t kMostTemplateBytes = 64 * 1024;
inline constexpr std::size_t kMostRowBytes = 4096;
inline constexpr std::size_t kMostHeaderFooterBytes = 256 * 1024;

// Reads a template file's bytes: code page 437 as they stand, or UTF-8
// after a byte-order mark. More than kMostTemplateBytes is wrong at the
// first byte past them.
ParsedTemplate ParseTemplate(std::string_view bytes);

// The section of `kind` that serves a list of `mode`: the one of its mode
// and period, else of its mode, else the one without letters; nullptr when
// there is none.
const TemplateSection* SectionFor(const BulletinTemplate& layout, SectionKind kind,
                                  const host::ListMode& mode);

// Wrong when a mode has no row section: the error names the end of the file.
TemplateError CheckModeServed(const BulletinTemplate& layout, const host::ListMode& mode);

// What is wrong with a template that has no row section at all, which no
// run can use whatever its modes; empty when it has one.
std::string CheckSomeModeServed(const BulletinTemplate& layout);

// The built-in bulletin, as a template file holds it.
std::string_view BuiltInTemplateText();

// The built-in bulletin without its colour codes ("@X" and two hexadecimal
// digits), for callers whose terminal shows none; its art and its closing
// 0x01 are kept.
std::string PlainBuiltInTemplateText();

// The built-in template, read once.
const BulletinTemplate& BuiltInTemplate();

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_TEMPLATE_H_
