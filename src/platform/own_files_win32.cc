/*
 * Opens, lists and removes files by name through Win32 calls, reporting failures as Status values.
 * The openers hand straight on to the general ones, and removal first compares the identity that
 * OpenForReading reports.
 */
#include <windows.h>

#include "platform/own_files.h"
#include "platform/process.h"

namespace platform {

// Windows follows no links for these names (see TargetFacts): they are
// opened as they stand.
Status OpenForReadingWithoutLinks(const std::string& path, File& file, FileId* id) {
  return OpenForReading(path, file, id);
}

Status OpenForAppendingWithoutLinks(const std::string& path, File& file) {
  return OpenForAppending(path, file);
}

Status ListDirectory(const std::string& directory, std::vector<std::string>* names) {
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return SystemFailure(static_cast<int>(::GetLastError()), Operation::kOpen);
  }
  // Cleared only once the search is open, so a failure leaves the list as it was. FindFirstFileA
  // has already delivered the first entry.
  names->clear();
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names->push_back(name);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return Status{};
}

Status RemoveIfSame(const std::string& path, const FileId& id) {
  FileId seen;
  {
    // The block ends this File's life before DeleteFileA runs.
    File file;
    if (Status opened = OpenForReading(path, file, &seen); !opened.ok()) return opened;
  }
  if (seen != id) return Failure(kAccessDenied, Operation::kOpen);
  if (!::DeleteFileA(path.c_str())) {
    return SystemFailure(static_cast<int>(::GetLastError()), Operation::kOpen);
  }
  return Status{};
}

}  // namespace platform
