#include "driver/named_files.h"

#include "driver/shown_text.h"

namespace driver {

void AddNamedFile(std::vector<NamedFile>& files, const char* role, const std::string& name,
                  const platform::FileId& id) {
  if (id.known) files.push_back(NamedFile{role, name, id});
}

std::string NamedFileClash(std::span<const NamedFile> files, const std::string& bulletin_name,
                           const platform::BulletinTarget& target) {
  if (target.write == platform::BulletinWrite::kDevice || !target.file_id.known) return {};
  for (const NamedFile& file : files) {
    if (file.id != target.file_id) continue;
    return Shown(bulletin_name) + ": the same file as the " + file.role + " " + Shown(file.name) +
           "; a bulletin needs a file of its own";
  }
  return {};
}

}  // namespace driver
