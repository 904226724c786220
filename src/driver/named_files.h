#ifndef MOLTNRAY_DRIVER_NAMED_FILES_H_
#define MOLTNRAY_DRIVER_NAMED_FILES_H_

#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/write_target.h"

namespace driver {

// A file of the run besides its bulletins: the template, the exclude files,
// the host's config.NODE and users.dat, and the log. No bulletin may be one
// of them, or the run would overwrite what it reads; the files it only
// reads may be one another, but the log is a file of its own.
struct NamedFile {
  const char* role;  // "template", "exclude file", "configuration", "users.dat", "log"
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

// The one line of a wrong command line when the log `log_name`, of
// identity `log_id`, is one of the other `files`; empty when it is none.
std::string LogClash(std::span<const NamedFile> files, const std::string& log_name,
                     const platform::FileId& log_id);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_NAMED_FILES_H_
