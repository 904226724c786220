#ifndef MOLTNRAY_BULLETIN_BULLETIN_TEMPLATE_H_
#define MOLTNRAY_BULLETIN_BULLETIN_TEMPLATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
  kPeriod,  // the list's period in words: "this week"
  kSince,   // the date the period's list begins at
  kUntil,   // the date a complete period's list ends at
  kCovers,  // what the list covers, in words
};

inline constexpr int kNoWidth = -1;

// Text to copy, or a field: `text` is then a date or time format ("%d.%m.%Y"),
// empty for the field's own (DefaultDateFormat). Text that `gives_way` ({give_way:TEXT}) loses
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

// A list's place among a section's modes: 0 for the words without a period
// (U), then one for each period (U:day ... U:lastyear).
inline constexpr std::size_t kPeriodSlots = 9;
std::size_t PeriodSlot(const std::optional<host::ListPeriod>& period);

struct TemplateSection {
  SectionKind kind = SectionKind::kHeader;
  // Per period slot, one bit per mode (1 << RankMode). The slot without a
  // period serves its modes' lists of every period that has no section of
  // its own; a section with no bit at all serves every list without one.
  std::array<unsigned, kPeriodSlots> modes{};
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

// The most `section` can take drawn once, its CR LFs too: each field at
// its widest.
std::size_t MostSectionBytes(const TemplateSection& section);

// Reads a template file's bytes: code page 437 as they stand, or UTF-8
// after a byte-order mark. More than kMostTemplateBytes is wrong at the
// first byte past them.
ParsedTemplate ParseTemplate(std::string_view bytes);

// The same for a text known to be right, but only the lines of sections
// that could serve one of `modes` are read: the others keep their words and
// no lines, and what is wrong in their lines goes unseen. For the built-in
// template, most of whose sections a run never shows.
ParsedTemplate ParseTemplateFor(std::string_view bytes, std::span<const host::ListMode> modes);

// The format of a date field written without one: {date} 2026-12-25,
// {time} 06:05, {since} and {until} Mon 21 Dec 2026 04:30.
std::string_view DefaultDateFormat(Field field);

// The section of `kind` that serves a list of `mode`, or nullptr when there
// is none: the section of its mode and period, else of its mode, else the
// unlettered one. An all-time list never takes a section of periods alone.
const TemplateSection* SectionFor(const BulletinTemplate& layout, SectionKind kind,
                                  const host::ListMode& mode);

// Wrong when a list's mode has no row section: the error names the end of
// the file.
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

// The built-in template with the lines of the sections that lists of
// `modes` could take; for lists of all time alone, without the sections
// of period lists, which it keeps after all the others.
BulletinTemplate BuiltInTemplateFor(std::span<const host::ListMode> modes);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_TEMPLATE_H_
