/*
 * Answers the same path questions from a file's attributes and from fixed values where this system
 * has nothing to ask. LookAtPath tells only directories from regular files and leaves the owner
 * unknown.
 */
#include <windows.h>

#include "platform/files.h"
#include "platform/path_facts.h"

namespace platform {

PathFacts LookAtPath(const std::string& path) {
  PathFacts facts;
  // An empty name never reaches the system; it is treated as a path not found. Errors other than
  // those tested below leave the kind at kUnknown, with the code in system_error.
  DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = path.empty() ? ERROR_PATH_NOT_FOUND : ::GetLastError();
    facts.system_error = static_cast<int>(error);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      facts.kind = PathKind::kMissing;
      facts.existing = ExistingPart(path);
    } else if (error == ERROR_ACCESS_DENIED) {
      facts.kind = PathKind::kNotSearchable;
    }
    return facts;
  }
  facts.existing = path;
  facts.kind =
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory : PathKind::kRegularFile;
  facts.readable = true;
  facts.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  return facts;
}

KnownDevice DeviceOfDescriptor(int) { return KnownDevice::kNone; }

int DescriptorOfStreamName(const std::string&) { return -1; }

std::vector<std::string> CaseMatches(const std::string&, const std::string&) { return {}; }

std::string WorkingDirectory() {
  char buffer[MAX_PATH + 1];
  DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
  // When the buffer is too small the call returns the size it needs, which is above MAX_PATH, and
  // no usable path.
  if (length == 0 || length > MAX_PATH) return {};
  return std::string(buffer, length);
}

bool IsAbsolutePath(const std::string& path) {
  // Two equal separators start a network name. "C:\x" is absolute, but "C:x" and "\x" are not:
  // they depend on the current directory or drive.
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[0] == path[1]) return true;
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::uint32_t EffectiveUser() { return 0; }

std::string UserName(std::int64_t) { return {}; }

// Windows has no sticky directories and no such owners' rights to tell.
ProcessRights RightsOfThisProcess() { return ProcessRights{true, true}; }

}  // namespace platform
