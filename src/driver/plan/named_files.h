#ifndef MOLTNRAY_DRIVER_PLAN_NAMED_FILES_H_
#define MOLTNRAY_DRIVER_PLAN_NAMED_FILES_H_

#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/target_facts.h"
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

// Where a name of the run leads as it stands, looked at without opening or
// making anything: the file there, or the name a file made for it would
// get. The log's table holds one for every file the run names, so that the
// log gets no byte when it is one of them, whatever stops the run.
struct FilePlace {
  const char* role = "";  // as NamedFile's, or "bulletin"
  std::string name;       // as given
  platform::FileId id;    // the file there, or the descriptor's
  // None there: the directory it would be made in and its name in it
  // (where the system tells no directory's identity, the whole path).
  platform::FileId directory_id;
  std::string entry;
  bool device = false;  // a FIFO or a device: writing it overwrites no file
};

// The place of `facts`, gathered for the name `name` of `role`.
FilePlace PlaceOf(const char* role, const std::string& name, const platform::TargetFacts& facts);

// The one line of a wrong command line when the log at `log` is one of the
// run's `files`; empty when it is none. A bulletin's is worded as when a
// bulletin is another of the run's files.
std::string LogClash(std::span<const FilePlace> files, const FilePlace& log);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_NAMED_FILES_H_
