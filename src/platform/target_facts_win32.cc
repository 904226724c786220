#include <windows.h>

#include "platform/path_facts.h"
#include "platform/process.h"
#include "platform/target_facts.h"

namespace platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of("\\/:");
  if (slash == std::string::npos) return ".";
  if (path[slash] == ':') return path.substr(0, slash + 1);
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// 0 when this user may add a file to `directory`, else the error: the
// directory is opened for that access alone, which the system grants or
// refuses as it would the new file, and nothing is made.
int AddFileError(const std::string& directory) {
  HANDLE opened = ::CreateFileA(directory.c_str(), FILE_ADD_FILE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  ::CloseHandle(opened);
  return 0;
}

// The facts of a name that does not exist: its directory must, for a new
// file to be made there.
void NoteMissing(TargetFacts& facts, DWORD error) {
  if (error != ERROR_FILE_NOT_FOUND) {
    // A missing or non-directory part on the way (ERROR_PATH_NOT_FOUND,
    // ERROR_DIRECTORY), or what the system said instead.
    facts.lookup = SystemFailure(static_cast<int>(error), Operation::kOpen);
    if (facts.lookup.error_number == kPathNotFound) facts.looked = LookAtPath(facts.given);
    return;
  }
  DWORD directory = ::GetFileAttributesA(facts.directory.c_str());
  if (directory == INVALID_FILE_ATTRIBUTES || (directory & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    facts.lookup = Failure(kPathNotFound, Operation::kOpen);
    facts.looked = LookAtPath(facts.given);
    return;
  }
  if (int refused = AddFileError(facts.directory); refused != 0) {
    facts.directory_write_error = ErrorNumber(refused, Operation::kOpen);
    facts.directory_write_denied = refused == ERROR_ACCESS_DENIED;
  }
}

}  // namespace

// Names are used as they stand; links and streams are left to Windows.
TargetFacts GatherTargetFacts(const std::string& name) {
  TargetFacts facts;
  facts.rights = RightsOfThisProcess();
  facts.given = SystemSeparators(name);
  if (facts.given.empty()) return facts;
  facts.given_exists = ExistingPart(facts.given) == facts.given;
  facts.path_exists = facts.given_exists;
  facts.path = facts.given;
  facts.directory = DirectoryOf(facts.path);
  facts.name = facts.path;

  DWORD attributes = ::GetFileAttributesA(facts.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    NoteMissing(facts, ::GetLastError());
    return facts;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.kind = FileKind::kDirectory;
    facts.found = PathKind::kDirectory;
    return facts;
  }
  facts.kind = FileKind::kRegular;
  // As a look at the path tells it: what is no directory is a file.
  facts.found = PathKind::kRegularFile;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    facts.file_write_error = 5;
    return facts;
  }
  // Opened for its attributes only: nothing is written or locked.
  File existing;
  existing.handle = ::CreateFileA(facts.path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing.handle == INVALID_HANDLE_VALUE) {
    existing.handle = kNoHandle;
    facts.file_lookup = SystemFailure(static_cast<int>(::GetLastError()), Operation::kOpen);
    return facts;
  }
  if (::GetFileType(existing.handle) != FILE_TYPE_DISK) {
    facts.kind = FileKind::kOtherDevice;
    return facts;
  }
  if (!FileIdentity(existing, &facts.file_id).ok()) facts.file_id = FileId{};
  return facts;
}

}  // namespace platform
