/*
 * Detects when two names in one run lead to the same file, and words the one-line message for it;
 * an empty string means no clash. Files with a known identity are gathered through AddNamedFile,
 * and bulletins and the program's own files are checked against that list. The log is compared by
 * place instead, so that names of files not made yet can clash too. Where several entries match,
 * the message names the earliest.
 */
#include "driver/plan/named_files.h"

#include <string>
#include <string_view>

#include "driver/words/shown_text.h"

namespace driver {

void AddNamedFile(std::vector<NamedFile>& files, const char* role, const std::string& name,
                  const platform::FileId& id) {
  if (id.known) files.push_back(NamedFile{role, name, id});
}

namespace {

// The first of `files` that is `id`, the entry of `own_role` named
// `own_name` aside; none when there is none.
const NamedFile* SameFile(std::span<const NamedFile> files, const platform::FileId& id,
                          std::string_view own_role, const std::string& own_name) {
  for (const NamedFile& file : files) {
    if (file.id != id) continue;
    // Role and name must both match for an entry to be passed over, so the same file listed under
    // another role or name still clashes.
    if (file.role == own_role && file.name == own_name) continue;
    return &file;
  }
  return nullptr;
}

std::string Clash(const std::string& name, const NamedFile& file, const char* needs) {
  return Shown(name) + ": the same file as the " + file.role + " " + Shown(file.name) + "; " +
         needs + " needs a file of its own";
}

}  // namespace

std::string BulletinClashText(const std::string& bulletin_name, const char* role,
                              const std::string& name) {
  return Clash(bulletin_name, NamedFile{role, name, {}}, "a bulletin");
}

std::string NamedFileClash(std::span<const NamedFile> files, const std::string& bulletin_name,
                           const platform::BulletinTarget& target) {
  if (target.write == platform::BulletinWrite::kDevice || !target.file_id.known) return {};
  const NamedFile* same = SameFile(files, target.file_id, {}, {});
  return same ? Clash(bulletin_name, *same, "a bulletin") : std::string();
}

std::string OwnFileClash(std::span<const NamedFile> files, const char* role,
                         const std::string& name, const platform::FileId& id) {
  if (!id.known) return {};
  const NamedFile* same = SameFile(files, id, role, name);
  // For the role "log" the message ends "the log needs a file of its own".
  return same ? Clash(name, *same, ("the " + std::string(role)).c_str()) : std::string();
}

FilePlace PlaceOf(const char* role, const std::string& name, const platform::TargetFacts& facts) {
  FilePlace place;
  place.role = role;
  place.name = name;
  // A name that leads nowhere is the same as nothing: it gets no file.
  if (!facts.lookup.ok()) return place;
  const bool there = facts.descriptor >= 0 || facts.kind != platform::FileKind::kMissing;
  if (there) {
    // After a failed lookup both the identity and the entry stay unset, and SamePlace finds no
    // match between two such places.
    if (facts.file_lookup.ok()) place.id = facts.file_id;
    place.device = facts.kind == platform::FileKind::kOtherDevice;
    return place;
  }
  if (!facts.directory_lookup.ok() || facts.ends_in_directory_name) return place;
  place.directory_id = facts.directory_id;
  // Without a directory identity the last name alone would make /a/LOG and /b/LOG look like one
  // file, so the whole path stands in.
  place.entry = facts.directory_id.known ? facts.name : facts.path;
  return place;
}

namespace {

// As two bulletins are one: the same file, or the same new name (ignoring
// case, as the host's names do) in the same directory.
bool SamePlace(const FilePlace& a, const FilePlace& b) {
  if (a.device || b.device) return false;
  // Once either file exists, identity alone decides, which also catches hard links with different
  // names.
  if (a.id.known || b.id.known) return a.id == b.id;
  return !a.entry.empty() && a.directory_id == b.directory_id &&
         platform::EqualIgnoringCase(a.entry, b.entry);
}

}  // namespace

std::string LogClash(std::span<const FilePlace> files, const FilePlace& log) {
  for (const FilePlace& file : files) {
    if (!SamePlace(file, log)) continue;
    if (std::string_view(file.role) == "bulletin") {
      return BulletinClashText(file.name, "log", log.name);
    }
    return Clash(log.name, NamedFile{file.role, file.name, {}}, "the log");
  }
  return {};
}

}  // namespace driver
