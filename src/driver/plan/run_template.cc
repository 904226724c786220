#include "driver/plan/run_template.h"

#include "bulletin/template_text.h"
#include "platform/files.h"

namespace driver {

namespace {

std::string Located(const std::string& file, const bulletin::TemplateError& error) {
  return file + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.what;
}

// A template saved as UTF-8 by an editor that adds no byte-order mark (as
// most on Linux do) is read as code page 437 all the same: its art would
// show other characters, so the sysop is told how to save it.
std::string Utf8Warning(const std::string& file, std::string_view bytes) {
  std::optional<bulletin::TextPlace> place = bulletin::Utf8WithoutMark(bytes);
  if (!place) return {};
  return file + ":" + std::to_string(place->line) + ":" + std::to_string(place->column) +
         ": the template is UTF-8 ('" + place->character +
         "' here) without a byte-order mark, so it is read as code page 437 and such "
         "characters come out as others: save it with a UTF-8 byte-order mark, or in code "
         "page 437";
}

}  // namespace

RunTemplate LoadRunTemplate(platform::FileSystem& fs, const std::optional<std::string>& name,
                            const host::DriveMap& drives, std::span<const host::ListMode> modes) {
  RunTemplate chosen;
  if (!name) {
    chosen.layout = bulletin::BuiltInTemplateFor(modes);
    return chosen;
  }
  const std::string& file = *name;
  chosen.from_file = true;
  // Named as every other file: a DOS name, in any case.
  host::MappedName mapped = host::MapHostName(fs, drives, file);
  chosen.status = mapped.status;
  if (!chosen.status.ok()) return chosen;
  chosen.path = mapped.path;
  // One byte more than a template may hold tells a longer one, and a device
  // without end (/dev/zero) is not read on.
  std::string bytes;
  chosen.status =
      fs.ReadFileUpTo(mapped.path, bulletin::kMostTemplateBytes + 1, &bytes, &chosen.file_id);
  if (!chosen.status.ok()) return chosen;
  chosen.warning = Utf8Warning(file, bytes);
  bulletin::ParsedTemplate parsed = bulletin::ParseTemplate(bytes);
  if (!parsed.error.ok()) {
    chosen.wrong = Located(file, parsed.error);
    return chosen;
  }
  // Without lists to rank, a template that none could use is wrong all the
  // same: a run in any mode stops at it.
  if (std::string unserved = bulletin::CheckSomeModeServed(parsed.layout);
      modes.empty() && !unserved.empty()) {
    chosen.wrong = file + ": " + unserved;
    return chosen;
  }
  for (const host::ListMode& mode : modes) {
    bulletin::TemplateError unserved = bulletin::CheckModeServed(parsed.layout, mode);
    if (!unserved.ok()) {
      chosen.wrong = Located(file, unserved);
      return chosen;
    }
  }
  chosen.layout = std::move(parsed.layout);
  return chosen;
}

}  // namespace driver
