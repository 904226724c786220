#ifndef MOLTNRAY_DRIVER_NAMED_FILES_H_
#define MOLTNRAY_DRIVER_NAMED_FILES_H_

#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/write_target.h"

namespace driver {

// A file the command line names for the run to use besides its bulletins:
// the template and the exclude files. No bulletin may be one of them, or
// the run would overwrite what it reads; they may be one another.
struct NamedFile {
  const char* role;  // "template", "exclude file"
  std::string name;  // as given
  platform::FileId id;
};

// Adds the file to the run's named files once it has been read; one whose
// identity is not known clashes with nothing.
void AddNamedFile(std::vector<NamedFile>& files, const char* role, const std::string& name,
                  const platform::FileId& id);

// The one line of a wrong command line when the bulletin `bulletin_name`,
// decided as `target`, is one of `files`; empty when it is none. A FIFO or
// a device may be both: writing it overwrites no file.
std::string NamedFileClash(std::span<const NamedFile> files, const std::string& bulletin_name,
                           const platform::BulletinTarget& target);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_NAMED_FILES_H_
