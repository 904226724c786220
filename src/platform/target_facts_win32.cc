#include <windows.h>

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

}  // namespace

// Names are used as they stand; links and streams are left to Windows.
TargetFacts GatherTargetFacts(const std::string& name) {
  TargetFacts facts;
  facts.given = SystemSeparators(name);
  if (facts.given.empty()) return facts;
  facts.path = facts.given;
  facts.directory = DirectoryOf(facts.path);
  facts.name = facts.path;

  DWORD attributes = ::GetFileAttributesA(facts.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.kind = FileKind::kDirectory;
    return facts;
  }
  facts.kind = FileKind::kRegular;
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
