/*
 * Turns DOS names into paths on a case-sensitive file system. HostPath cuts at a NUL and changes
 * backslashes to slashes, then ResolveCase walks from left to right, building the result part by
 * part, so that each directory is listed under its already resolved name.
 */
#include <dirent.h>
#include <sys/stat.h>

#include "platform/paths.h"

namespace platform {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Uses lstat, so a symbolic link to nothing still counts as existing and is kept as written.
bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// The single entry of `directory` named `name` ignoring case, or empty.
std::string UniqueCaseMatch(const std::string& directory, const std::string& name) {
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return {};
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(listing);
  // With both "Data" and "DATA" present, "data" matches two and stays unresolved.
  return matches == 1 ? found : std::string();
}

}  // namespace

std::string ResolveCase(const std::string& path) {
  std::string resolved;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  // At the start of each turn resolved is empty or ends in a slash. With "/bbs" holding only
  // "DATA", "/bbs/data/x" grows from "/bbs/" to "/bbs/DATA/".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    std::string directory = resolved;
    std::string candidate = resolved + component;
    // An exact name wins without a listing; empty parts, from doubled or trailing slashes, pass
    // through unchanged.
    if (!component.empty() && component != "." && component != ".." && !Exists(candidate)) {
      std::string match = UniqueCaseMatch(directory, component);
      if (match.empty()) return resolved + path.substr(start);
      candidate = resolved + match;
    }
    resolved = candidate;
    if (end == path.size()) break;
    resolved += '/';
    start = end + 1;
  }
  return resolved;
}

std::string HostPath(std::string_view dos_name) {
  // A name ends at a NUL byte, as it always did when a file was opened.
  std::string path(dos_name.substr(0, dos_name.find('\0')));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return ResolveCase(path);
}

}  // namespace platform
