/*
 * Detects that two names of a run lead to one file by comparing file identities, and words the
 * error line. AddNamedFile fills the list that NamedFileClash searches for a bulletin and
 * OwnFileClash for one of the program's own files. A file not yet added cannot be found, so the
 * list must be filled before it is searched.
 */
#include "driver/named_files.h"

#include <string>
#include <string_view>

#include "driver/shown_text.h"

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
    // Both must match to pass over an entry: a log "a" still clashes with a history "a" of the
    // same identity. `own_role` is a string_view, so the roles compare by text, not by pointer.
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
  // The empty identity is never read, as Clash uses just the role and name.
  return Clash(bulletin_name, NamedFile{role, name, {}}, "a bulletin");
}

std::string NamedFileClash(std::span<const NamedFile> files, const std::string& bulletin_name,
                           const platform::BulletinTarget& target) {
  if (target.write == platform::BulletinWrite::kDevice || !target.file_id.known) return {};
  // The empty role and name match no listed role, so no entry is passed over.
  const NamedFile* same = SameFile(files, target.file_id, {}, {});
  return same ? Clash(bulletin_name, *same, "a bulletin") : std::string();
}

std::string OwnFileClash(std::span<const NamedFile> files, const char* role,
                         const std::string& name, const platform::FileId& id) {
  if (!id.known) return {};
  const NamedFile* same = SameFile(files, id, role, name);
  return same ? Clash(name, *same, ("the " + std::string(role)).c_str()) : std::string();
}

}  // namespace driver
