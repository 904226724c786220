#ifndef MOLTNRAY_DRIVER_NAMED_FILES_H_
#define MOLTNRAY_DRIVER_NAMED_FILES_H_

#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/write_target.h"

namespace driver {

// A file of the run besides its bulletins: the template, the exclude files,
// the host's config.NODE and users.dat, the log, and the history of the
// period lists with its lock. No bulletin may be one of them, or the run
// would overwrite what it reads; the files it only reads may be one
// another, but the log and the history are files of their own.
struct NamedFile {
  // "template", "exclude file", "configuration", "users.dat", "log",
  // "history", "history's lock"
  const char* role;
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

// The one line of a wrong command line when the bulletin `bulletin_name`
// is the run's file of `role` named `name`.
std::string BulletinClashText(const std::string& bulletin_name, const char* role,
                              const std::string& name);

// The one line of a wrong command line when the program's own file of
// `role` ("log", "history", "history's lock") named `name`, of identity
// `id`, is one of the other `files`; empty when it is none.
std::string OwnFileClash(std::span<const NamedFile> files, const char* role,
                         const std::string& name, const platform::FileId& id);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_NAMED_FILES_H_
