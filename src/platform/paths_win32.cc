#include "platform/paths.h"

namespace platform {

// Windows takes the host's DOS names as they are: backslashes are its own
// separators and its file names ignore case.
std::string HostPath(std::string_view dos_name) {
  return std::string(dos_name.substr(0, dos_name.find('\0')));
}

std::string ResolveCase(const std::string& path) { return path; }

}  // namespace platform
