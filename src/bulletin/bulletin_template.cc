#include "bulletin/bulletin_template.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "bulletin/date_format.h"
#include "bulletin/template_text.h"
#include "platform/decimal.h"

namespace bulletin {

namespace {

struct FieldName {
  std::string_view name;
  Field field;
  bool row_only;  // a user's, shown only in a row
};

constexpr FieldName kFields[] = {
    {"name", Field::kName, true},
    {"location", Field::kLocation, true},
    {"count", Field::kCount, false},
    {"rank", Field::kRank, true},
    {"users", Field::kUsers, false},
    {"first", Field::kFirst, true},
    {"second", Field::kSecond, true},
    {"uploaded", Field::kUploaded, true},
    {"downloaded", Field::kDownloaded, true},
    {"calls", Field::kCalls, true},
    {"messages", Field::kMessages, true},
    {"total_uploaded", Field::kTotalUploaded, false},
    {"total_downloaded", Field::kTotalDownloaded, false},
    {"total_calls", Field::kTotalCalls, false},
    {"total_messages", Field::kTotalMessages, false},
    {"date", Field::kDate, false},
    {"time", Field::kTime, false},
    {"period", Field::kPeriod, false},
    {"since", Field::kSince, false},
    {"until", Field::kUntil, false},
    {"covers", Field::kCovers, false},
};

// The widest a field's width may be: a text of the host holds 255
// characters.
constexpr int kMostWidth = 255;
// The most one conversion of a date or time gives: %F of a year of 11
// characters and its month and day.
constexpr std::size_t kMostConversionBytes = 20;
// The longest a count or an amount comes out at any width it overflows.
constexpr std::size_t kMostCountBytes = 20;
constexpr std::size_t kMostAmountBytes = 16;
// An amount without a width is never scaled: a double's 309 digits, their
// commas and a sign.
constexpr std::size_t kMostGroupedBytes = 412;

bool IsDateField(Field field) {
  return field == Field::kDate || field == Field::kTime || field == Field::kSince ||
         field == Field::kUntil;
}

bool IsTextField(Field field) {
  return field == Field::kName || field == Field::kLocation || field == Field::kPeriod ||
         field == Field::kCovers;
}

bool IsCountField(Field field) {
  return field == Field::kCount || field == Field::kRank || field == Field::kUsers;
}

std::size_t MostFieldBytes(const TemplatePiece& piece) {
  std::size_t width = piece.width == kNoWidth ? 0 : static_cast<std::size_t>(piece.width);
  if (IsDateField(piece.field)) {
    std::string_view format = piece.text.empty() ? DefaultDateFormat(piece.field) : piece.text;
    std::size_t most = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
      bool conversion = format[i] == '%' && i + 1 < format.size();
      most += conversion ? kMostConversionBytes : 1;
      if (conversion) ++i;
    }
    return most;
  }
  if (IsTextField(piece.field)) return piece.width == kNoWidth ? 255 : width;
  if (IsCountField(piece.field)) return std::max(width, kMostCountBytes);
  return piece.width == kNoWidth ? kMostGroupedBytes : std::max(width, kMostAmountBytes);
}

unsigned ModeBit(host::RankMode mode) { return 1u << static_cast<unsigned>(mode); }

const char* SectionWord(SectionKind kind) {
  switch (kind) {
    case SectionKind::kHeader:
      return "%%header";
    case SectionKind::kRow:
      return "%%row";
    case SectionKind::kFooter:
      break;
  }
  return "%%footer";
}

// Where `c` is next in `text` from `from` on, or the text's end. memchr:
// a template is read at each run, most of it art without a brace or an
// end of line.
std::size_t NextOf(std::string_view text, char c, std::size_t from) {
  if (from >= text.size()) return text.size();
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found == nullptr ? text.size()
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The template's lines, ended by CR LF, LF or CR; a last line without an
// end counts.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t cr = NextOf(text, '\r', 0);
  std::size_t lf = NextOf(text, '\n', 0);
  while (start < text.size()) {
    std::size_t end = std::min(cr, lf);
    lines.push_back(text.substr(start, end - start));
    if (end == text.size()) break;
    start = end + (end == cr && lf == end + 1 ? 2 : 1);
    if (cr < start) cr = NextOf(text, '\r', start);
    if (lf < start) lf = NextOf(text, '\n', start);
  }
  return lines;
}

// Where the byte at `offset` stands: its line, as SplitLines counts them,
// and its column, in characters where the text is UTF-8 as the other
// errors count them.
TemplateError PlaceOfByte(std::string_view text, std::size_t offset, bool utf8, std::string what) {
  int line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    bool ends =
        text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    if (!ends) continue;
    ++line;
    line_start = i + 1;
  }
  int column = 1;
  for (std::size_t i = line_start; i < offset; ++i) {
    bool continuation = utf8 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation) ++column;
  }
  // The middle of a character is that character's column.
  if (utf8 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80 && column > 1) --column;
  return {line, column, std::move(what)};
}

struct Reader {
  BulletinTemplate layout;
  TemplateError error;
  int line_number = 0;
  // Per section kind: the modes of each period slot that a section claims
  // already, and whether one serves every mode.
  std::array<std::array<unsigned, kPeriodSlots>, 3> claimed{};
  std::array<bool, 3> every{};
  std::string text;  // a line's art, as it is read

  bool Fail(std::size_t at, std::string what) {
    error = {line_number, static_cast<int>(at) + 1, std::move(what)};
    return false;
  }
};

bool Unlettered(const TemplateSection& section) {
  return std::all_of(section.modes.begin(), section.modes.end(),
                     [](unsigned modes) { return modes == 0; });
}

// The section's words after its name, each mode letters and, after a colon,
// a period ("UC", "M:lastweek"), separated by single spaces. `rest` starts
// with the space after the name, which stands at `at`.
bool ReadSectionWords(Reader& reader, std::string_view rest, std::size_t at,
                      TemplateSection& section) {
  std::size_t i = 1;
  while (i < rest.size()) {
    unsigned letters = 0;
    for (; i < rest.size() && rest[i] != ' ' && rest[i] != ':'; ++i) {
      std::optional<host::RankMode> mode = host::ModeOfLetter(rest[i]);
      if (!mode) {
        return reader.Fail(
            at + i, std::string("a section is for mode letters U, D, C, M, not '") + rest[i] + "'");
      }
      letters |= ModeBit(*mode);
    }
    if (letters == 0 && i < rest.size() && rest[i] == ':') {
      return reader.Fail(at + i, "a period follows mode letters, as in U:week");
    }
    if (letters == 0) {
      return reader.Fail(at + i, "a section is for mode letters U, D, C, M, not ' '");
    }
    std::optional<host::ListPeriod> period;
    if (i < rest.size() && rest[i] == ':') {
      std::size_t start = i + 1;
      std::size_t end = std::min(rest.find(' ', start), rest.size());
      std::string_view word = rest.substr(start, end - start);
      period = host::PeriodOfWord(word);
      if (!period) {
        return reader.Fail(at + start,
                           "a section's period is day, week, month, year, lastday, lastweek, "
                           "lastmonth or lastyear, not '" +
                               std::string(word) + "'");
      }
      i = end;
    }
    section.modes[PeriodSlot(period)] |= letters;
    if (i < rest.size()) ++i;  // the space before the next word
  }
  return true;
}

// A section line: "%%row", or "%%row" and one space and its words.
// Returns false after an error; `*out` is empty for any other line.
bool ReadSectionLine(Reader& reader, std::string_view line, std::optional<TemplateSection>* out) {
  out->reset();
  if (!line.starts_with("%%")) return true;  // most lines: art
  for (SectionKind kind : {SectionKind::kHeader, SectionKind::kRow, SectionKind::kFooter}) {
    std::string_view word = SectionWord(kind);
    if (line.substr(0, word.size()) != word) continue;
    std::string_view rest = line.substr(word.size());
    if (!rest.empty() && rest[0] != ' ') return true;  // "%%rows" is art
    TemplateSection section;
    section.kind = kind;
    section.line_number = reader.line_number;
    if (!ReadSectionWords(reader, rest, word.size(), section)) return false;
    if (!rest.empty() && Unlettered(section)) {
      return reader.Fail(word.size() + 1, "a space after the section's name needs mode letters");
    }
    *out = std::move(section);
    return true;
  }
  return true;
}

bool ReadFormat(Reader& reader, std::string_view format, std::size_t at, TemplatePiece& piece) {
  if (format.empty() || format[0] != '%') {
    return reader.Fail(at, "a date or time format begins with %, as in {date:%d.%m.%Y}");
  }
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 == format.size() || !IsDateConversion(format[i + 1])) {
      return reader.Fail(
          at + i, "a date or time format knows no '" + std::string(format.substr(i, 2)) + "'");
    }
    ++i;
  }
  piece.text = std::string(format);
  return true;
}

bool ReadWidth(Reader& reader, std::string_view digits, std::size_t at, TemplatePiece& piece) {
  std::optional<std::uint64_t> width =
      platform::ParseDigits(digits, 10, static_cast<std::uint64_t>(kMostWidth));
  if (!width) {
    return reader.Fail(at, "a width is a number from 0 to " + std::to_string(kMostWidth) +
                               ", not '" + std::string(digits) + "'");
  }
  piece.width = static_cast<int>(*width);
  return true;
}

// The word of a run of text that gives way to wide fields.
constexpr std::string_view kGiveWay = "give_way";

// `{` at `open`, `}` at `close`.
bool ReadField(Reader& reader, std::string_view line, std::size_t open, std::size_t close,
               SectionKind kind, TemplateLine& out) {
  std::string_view inside = line.substr(open + 1, close - open - 1);
  std::size_t colon = inside.find(':');
  std::string_view name = inside.substr(0, colon);
  if (name == kGiveWay) {
    if (colon == std::string_view::npos || colon + 1 == inside.size()) {
      return reader.Fail(open, "{give_way:TEXT} needs the text that gives way");
    }
    TemplatePiece piece;
    piece.text = std::string(inside.substr(colon + 1));
    piece.gives_way = true;
    out.pieces.push_back(std::move(piece));
    out.gives_way = true;
    return true;
  }
  const FieldName* known = nullptr;
  for (const FieldName& field : kFields) {
    if (field.name == name) known = &field;
  }
  if (known == nullptr) {
    return reader.Fail(open, "no field is called {" + std::string(name) + "}");
  }
  if (known->row_only && kind != SectionKind::kRow) {
    return reader.Fail(open, "{" + std::string(name) + "} is a user's: only a %%row line shows it");
  }
  TemplatePiece piece;
  piece.is_field = true;
  piece.field = known->field;
  if (colon != std::string_view::npos) {
    std::string_view option = inside.substr(colon + 1);
    std::size_t at = open + 1 + colon + 1;
    bool read = IsDateField(piece.field) ? ReadFormat(reader, option, at, piece)
                                         : ReadWidth(reader, option, at, piece);
    if (!read) return false;
  }
  out.pieces.push_back(std::move(piece));
  return true;
}

// The text read so far, as one piece of just its size; `text` keeps its
// room for the next.
void AddText(TemplateLine& out, std::string& text) {
  if (text.empty()) return;
  TemplatePiece piece;
  piece.text = text;
  out.pieces.push_back(std::move(piece));
  text.clear();
}

bool ReadLine(Reader& reader, std::string_view line, SectionKind kind, TemplateLine& out) {
  std::string& text = reader.text;
  text.clear();
  // A field and the art after it for each brace: the pieces' room at once.
  std::size_t braces = 0;
  for (std::size_t at = NextOf(line, '{', 0); at < line.size(); at = NextOf(line, '{', at + 1)) {
    ++braces;
  }
  out.pieces.reserve(2 * braces + 1);
  std::size_t at = 0;
  std::size_t open = NextOf(line, '{', 0);
  std::size_t close_brace = NextOf(line, '}', 0);
  while (at < line.size()) {
    // Art up to the next brace goes in at once: most of a line is art.
    if (open < at) open = NextOf(line, '{', at);
    if (close_brace < at) close_brace = NextOf(line, '}', at);
    std::size_t brace = std::min(open, close_brace);
    text.append(line, at, brace - at);
    at = brace;
    if (at == line.size()) break;
    char c = line[at];
    bool doubled = at + 1 < line.size() && line[at + 1] == c;
    if (doubled) {
      text += c;
      at += 2;
      continue;
    }
    if (c == '}') return reader.Fail(at, "a '}' that closes no '{' (write }} for a '}')");
    if (close_brace == line.size()) {
      return reader.Fail(at, "a '{' without its '}' (write {{ for a '{')");
    }
    AddText(out, text);
    if (!ReadField(reader, line, at, close_brace, kind, out)) return false;
    at = close_brace + 1;
  }
  AddText(out, text);
  return true;
}

// The period of a slot; none for slot 0.
std::optional<host::ListPeriod> PeriodOfSlot(std::size_t slot) {
  for (host::PeriodKind kind : host::kEveryPeriodKind) {
    for (bool last : {false, true}) {
      host::ListPeriod period{kind, last};
      if (PeriodSlot(period) == slot) return period;
    }
  }
  return std::nullopt;
}

// A list's mode as a section writes it: "U", "U:week".
std::string ModeWord(host::RankMode mode, const std::optional<host::ListPeriod>& period) {
  std::string word(1, host::ModeLetter(mode));
  if (period) word += ":" + std::string(host::PeriodWord(*period));
  return word;
}

// The error of a section that claims a mode an earlier one has: the first
// such mode of the first such section.
bool FailSecondSection(Reader& reader, const TemplateSection& section) {
  for (const TemplateSection& earlier : reader.layout.sections) {
    if (earlier.kind != section.kind) continue;
    for (std::size_t slot = 0; slot < kPeriodSlots; ++slot) {
      unsigned both = earlier.modes[slot] & section.modes[slot];
      for (host::RankMode mode : host::kEveryRankMode) {
        if ((both & ModeBit(mode)) != 0) {
          return reader.Fail(0, std::string("a second ") + SectionWord(section.kind) +
                                    " section for mode " + ModeWord(mode, PeriodOfSlot(slot)));
        }
      }
    }
  }
  return false;
}

bool AddSection(Reader& reader, TemplateSection section) {
  reader.line_number = section.line_number;
  const auto kind = static_cast<std::size_t>(section.kind);
  if (Unlettered(section)) {
    if (reader.every[kind]) {
      return reader.Fail(
          0, std::string("a second ") + SectionWord(section.kind) + " section for every mode");
    }
    reader.every[kind] = true;
  }
  for (std::size_t slot = 0; slot < kPeriodSlots; ++slot) {
    if ((reader.claimed[kind][slot] & section.modes[slot]) != 0) {
      return FailSecondSection(reader, section);
    }
  }
  for (std::size_t slot = 0; slot < kPeriodSlots; ++slot) {
    reader.claimed[kind][slot] |= section.modes[slot];
  }
  reader.layout.sections.push_back(std::move(section));
  return true;
}

bool CheckSizes(Reader& reader) {
  for (const TemplateSection& section : reader.layout.sections) {
    std::size_t most = MostSectionBytes(section);
    std::size_t bound = section.kind == SectionKind::kRow ? kMostRowBytes : kMostHeaderFooterBytes;
    if (most > bound) {
      reader.line_number = section.line_number;
      return reader.Fail(0, "this section can take " + std::to_string(most) +
                                " bytes, more than the " + std::to_string(bound) + " it may");
    }
  }
  return true;
}

// Whether SectionFor could choose `section` for one of `modes`.
bool MayServe(const TemplateSection& section, std::span<const host::ListMode> modes) {
  if (Unlettered(section)) return true;
  for (const host::ListMode& mode : modes) {
    const unsigned bit = ModeBit(mode.rank);
    if ((section.modes[0] & bit) != 0) return true;
    if (mode.period && (section.modes[PeriodSlot(mode.period)] & bit) != 0) return true;
  }
  return false;
}

// `only`: the modes whose sections' lines are read; nullptr: every one.
ParsedTemplate Parse(std::string_view bytes, const std::span<const host::ListMode>* only) {
  Reader reader;
  bool utf8 = bytes.starts_with(kUtf8ByteOrderMark);
  if (utf8) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  if (bytes.size() + (utf8 ? kUtf8ByteOrderMark.size() : 0) > kMostTemplateBytes) {
    std::size_t past = kMostTemplateBytes - (utf8 ? kUtf8ByteOrderMark.size() : 0);
    return {{},
            PlaceOfByte(bytes, past, utf8,
                        "longer than the " + std::to_string(kMostTemplateBytes) +
                            " bytes a template may hold")};
  }
  std::vector<std::string_view> lines = SplitLines(bytes);
  reader.layout.line_count = static_cast<int>(lines.size());
  std::optional<TemplateSection> current;
  bool reading = true;  // the current section's lines
  for (std::size_t i = 0; i < lines.size(); ++i) {
    reader.line_number = static_cast<int>(i) + 1;
    std::string converted;
    std::string_view line = lines[i];
    if (utf8) {
      Cp437Line cp437 = Cp437FromUtf8Line(line);
      if (cp437.bad_column > 0) {
        reader.Fail(static_cast<std::size_t>(cp437.bad_column - 1), cp437.what);
        return {{}, reader.error};
      }
      converted = std::move(cp437.bytes);
      line = converted;
    }
    std::optional<TemplateSection> next;
    if (!ReadSectionLine(reader, line, &next)) return {{}, reader.error};
    if (next) {
      if (current && !AddSection(reader, std::move(*current))) return {{}, reader.error};
      current = std::move(next);
      reading = only == nullptr || MayServe(*current, *only);
      continue;
    }
    if (!current) continue;  // before the first section: a comment
    if (!reading) continue;
    TemplateLine read;
    if (!ReadLine(reader, line, current->kind, read)) return {{}, reader.error};
    current->lines.push_back(std::move(read));
  }
  if (current) {
    if (!AddSection(reader, std::move(*current))) return {{}, reader.error};
  }
  if (!CheckSizes(reader)) return {{}, reader.error};
  return {std::move(reader.layout), {}};
}

}  // namespace

ParsedTemplate ParseTemplate(std::string_view bytes) { return Parse(bytes, nullptr); }

ParsedTemplate ParseTemplateFor(std::string_view bytes, std::span<const host::ListMode> modes) {
  return Parse(bytes, &modes);
}

std::size_t PeriodSlot(const std::optional<host::ListPeriod>& period) {
  if (!period) return 0;
  return static_cast<std::size_t>(period->kind) * 2 - (period->last ? 0 : 1);
}

std::string_view DefaultDateFormat(Field field) {
  switch (field) {
    case Field::kDate:
      return "%F";
    case Field::kTime:
      return "%R";
    default:
      break;
  }
  return "%a %d %b %Y %H:%M";
}

const TemplateSection* SectionFor(const BulletinTemplate& layout, SectionKind kind,
                                  const host::ListMode& mode) {
  unsigned bit = ModeBit(mode.rank);
  const TemplateSection* of_mode = nullptr;
  const TemplateSection* every = nullptr;
  for (const TemplateSection& section : layout.sections) {
    if (section.kind != kind) continue;
    if (mode.period && (section.modes[PeriodSlot(mode.period)] & bit) != 0) return &section;
    if ((section.modes[0] & bit) != 0) of_mode = &section;
    if (Unlettered(section)) every = &section;
  }
  return of_mode != nullptr ? of_mode : every;
}

TemplateError CheckModeServed(const BulletinTemplate& layout, const host::ListMode& mode) {
  if (SectionFor(layout, SectionKind::kRow, mode) != nullptr) return {};
  return {layout.line_count + 1, 1,
          "no %%row section for mode " + ModeWord(mode.rank, mode.period)};
}

std::string CheckSomeModeServed(const BulletinTemplate& layout) {
  for (const TemplateSection& section : layout.sections) {
    if (section.kind == SectionKind::kRow) return {};
  }
  return "no %%row section: a run in any mode stops here";
}

std::size_t MostSectionBytes(const TemplateSection& section) {
  std::size_t most = 0;
  for (const TemplateLine& line : section.lines) {
    most += 2;
    for (const TemplatePiece& piece : line.pieces) {
      most += piece.is_field ? MostFieldBytes(piece) : piece.text.size();
    }
  }
  return most;
}

}  // namespace bulletin
