#ifndef MOLTNRAY_PLATFORM_OWN_FILES_H_
#define MOLTNRAY_PLATFORM_OWN_FILES_H_

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"

// The program's own files besides its bulletins (the log, the history, its
// lock, the history's leftover temporaries), opened by the name their
// decision found (bulletin::DecideBulletinTarget): a path with no symbolic
// link left in it. On POSIX each part of it is opened in turn without
// following a link, so that a link put in its way since the decision is
// refused (5), never followed. Windows follows no links (see TargetFacts):
// the names are opened as they stand.
namespace platform {

// As OpenForReading (without waiting; a directory is 5; a missing file 2,
// a missing directory 3), following no link.
Status OpenForReadingWithoutLinks(const std::string& path, File& file, FileId* id = nullptr);

// As OpenForAppending (made when missing, 0666 less the umask; never cut;
// a FIFO without a reader not waited for), following no link.
Status OpenForAppendingWithoutLinks(const std::string& path, File& file);

// The names in `directory` ("." and ".." left out).
Status ListDirectory(const std::string& directory, std::vector<std::string>* names);

// Removes the file `path`, following no link, when it is still the file
// `id` (a link or another file put in its place is left alone).
Status RemoveIfSame(const std::string& path, const FileId& id);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_OWN_FILES_H_
