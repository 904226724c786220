// The built-in bulletin, written as a sysop's template file holds it; the
// program prints it with --print-template. Code page 437: \xB7 is a box
// corner, \xA9 a reversed "not" sign; \x01 alone on the last line is the
// host's end-of-display control.
#include "bulletin/bulletin_template.h"

namespace bulletin {

namespace {

// These 24 characters must stay the exact start of kBuiltIn: PlainBuiltInTemplateText skips that
// many without comparing them.
constexpr std::string_view kTitle = "MoltnRay's own bulletin.";

// Each title line is 77 visible characters long, so its last run of underscores makes up for the
// noun: 15 after Uploaders, 17 after Callers and Posters, 13 after Downloaders. The twelve
// underscores in give_way absorb a wide count: 65535 in {count:2} is three over and leaves nine.
// The header without letters serves downloads, as U, C and M have their own. A hex escape takes in
// every hex digit after it, so the character behind \xB7 must not be one; here it is an @.
constexpr char kBuiltIn[] =
    "MoltnRay's own bulletin. Lines before the first section are comments.\n"
    "\n"
    "A section starts with a line %%header, %%row or %%footer, optionally followed\n"
    "by one space and mode letters (U, D, C, M); one without letters serves every\n"
    "mode that has no section of its own. The header is written once, the row once\n"
    "a ranked user, the footer once; every line ends in CR LF.\n"
    "\n"
    "Fields: {name} {location} (cut or padded to a width), {count} {rank} {users},\n"
    "{first} {second} (the ranked value and its companion), {uploaded} {downloaded}\n"
    "{calls} {messages}, {total_uploaded} {total_downloaded} {total_calls}\n"
    "{total_messages}, {date} {time} or {date:%d.%m.%Y}. {name:14} is 14 wide,\n"
    "{first:16} right-aligned in 16. {{ and }} are { and }. {give_way:____} is\n"
    "____, less one character from its right end for each one that the line's\n"
    "fields write beyond their widths, so the line keeps its width.\n"
    "%%header U\n"
    "@X07\n"
    "@X0F  @X07.  __@X03_@X07_@X03{give_way:____________} __ _@X02\xB7@X65T@X56h@X65e TOP {count:2}"
    " Be@X56st Uploader@X65s@X56!@X02\xB7@X03_ __ _______________  @X07.\n"
    "@X07 _@X03|__\\                                                                   "
    "@X01/@X03__@X01|@X03_\n"
    "@X03  |     @X07U@X06s@X05ername@X06.....   @X07L@X06o@X05cation@X06..........."
    "   @X07U@X06L @X05Bytes@X06.....   @X07D@X06L @X05Bytes@X06..... @X01|\n"
    "@X07 -@X03|-------------------------------------------------------------------------"
    "@X01|@X03-\n"
    "%%header C\n"
    "@X07\n"
    "@X0F  @X07.  __@X03_@X07_@X03{give_way:____________} __ _@X02\xB7@X65T@X56h@X65e TOP {count:2}"
    " Be@X56st Caller@X65s@X56!@X02\xB7@X03_ __ _________________  @X07.\n"
    "@X07 _@X03|__\\                                                                   "
    "@X01/@X03__@X01|@X03_\n"
    "@X03  |     @X07U@X06s@X05ername@X06.....   @X07L@X06o@X05cation@X06..........."
    "   @X07C@X06a@X05lls@X06........   @X07M@X06e@X05ssages@X06..... @X01|\n"
    "@X07 -@X03|-------------------------------------------------------------------------"
    "@X01|@X03-\n"
    "%%header M\n"
    "@X07\n"
    "@X0F  @X07.  __@X03_@X07_@X03{give_way:____________} __ _@X02\xB7@X65T@X56h@X65e TOP {count:2}"
    " Be@X56st Poster@X65s@X56!@X02\xB7@X03_ __ _________________  @X07.\n"
    "@X07 _@X03|__\\                                                                   "
    "@X01/@X03__@X01|@X03_\n"
    "@X03  |     @X07U@X06s@X05ername@X06.....   @X07L@X06o@X05cation@X06..........."
    "   @X07M@X06e@X05ssages@X06.....   @X07C@X06a@X05lls@X06........ @X01|\n"
    "@X07 -@X03|-------------------------------------------------------------------------"
    "@X01|@X03-\n"
    "%%header\n"
    "@X07\n"
    "@X0F  @X07.  __@X03_@X07_@X03{give_way:____________} __ _@X02\xB7@X65T@X56h@X65e TOP {count:2}"
    " Be@X56st Downloader@X65s@X56!@X02\xB7@X03_ __ _____________  @X07.\n"
    "@X07 _@X03|__\\                                                                   "
    "@X01/@X03__@X01|@X03_\n"
    "@X03  |     @X07U@X06s@X05ername@X06.....   @X07L@X06o@X05cation@X06..........."
    "   @X07D@X06L @X05Bytes@X06.....   @X07U@X06L @X05Bytes@X06..... @X01|\n"
    "@X07 -@X03|-------------------------------------------------------------------------"
    "@X01|@X03-\n"
    "%%row\n"
    "@X03  |@X07 {rank:2}@X05. @X07{name:14}  {location:19}{first:16}{second:16} @X01|\n"
    "%%footer\n"
    " @X07-@X03|@X07--@X03-@X07-@X03----@X01-@X03---@X01-@X03--@X01-@X03-@X01"
    "--------------------------------------------------------|-\n"
    "  @X03|   @X07Total Ul.Bytes@X05: @X06[@X07{total_uploaded:15}@X06]   @X07Total Dl.Bytes"
    "@X05: @X06[@X07{total_downloaded:15}@X06].@X01|\n"
    " @X06_@X03|@X06____  @X07Total Calls@X05: @X06[@X07{total_calls:15}@X06]   @X07Total "
    "Messages@X05: @X06[@X07{total_messages:15}@X06]!@X01|\n"
    " @X07_@X03|__ @X06/__ _                                                               "
    "@X07_@X03_@X01|@X03_\n"
    "@X03  `-@X06\\__/@X03------------------------------------------------------@X07 MoltnRay "
    "@X05\xA9@X03 --'\n"
    "\x01\n";

// The plain comparisons also hold for bytes from 0x80 up, such as the box corner, which are
// negative where char is signed; std::isxdigit must not be given those.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

// Copies the built-in text byte for byte, but with another title and without the colour codes.
// Fields and section lines stay, so the result still has the template's form.
std::string PlainBuiltInTemplateText() {
  std::string_view text = BuiltInTemplateText();
  std::string plain = "MoltnRay's own bulletin, without colour codes.";
  for (std::size_t at = kTitle.size(); at < text.size(); ++at) {
    // The bound is tested before the digits are read: a text ending in @X0 fails it and is copied
    // as it stands, as is an @X before anything but two hex digits.
    bool code = text.compare(at, 2, "@X") == 0 && at + 3 < text.size() &&
                IsHexDigit(text[at + 2]) && IsHexDigit(text[at + 3]);
    if (code) {
      // Three here and one from the loop pass the four characters of a code, so @X65T@X56h comes
      // out as Th and a line holding just @X07 as an empty one.
      at += 3;
    } else {
      plain += text[at];
    }
  }
  return plain;
}

// The array's size counts the closing NUL, which is left out. The array lasts as long as the
// program, and so does the view.
std::string_view BuiltInTemplateText() { return std::string_view(kBuiltIn, sizeof kBuiltIn - 1); }

// All callers share one const layout that lives until the program ends. If several threads come
// first at once, one reads the text while the others wait.
const BulletinTemplate& BuiltInTemplate() {
  // Read once, on first use; the text is known to be right (a test reads it).
  static const BulletinTemplate layout = ParseTemplate(BuiltInTemplateText()).layout;
  return layout;
}

}  // namespace bulletin
