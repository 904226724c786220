#ifndef MOLTNRAY_PLATFORM_PATHS_H_
#define MOLTNRAY_PLATFORM_PATHS_H_

#include <string>
#include <string_view>

namespace platform {

// A name built from the host's DOS-style texts (SYSTEM, the node, the
// configuration's directory) as a path on this system: backslashes become
// slashes and each part is matched case-insensitively (see ResolveCase).
std::string HostPath(std::string_view dos_name);

// Each component that does not exist as written is replaced by the one
// entry of its directory that matches it ignoring ASCII case, if there is
// exactly one; otherwise the rest of the path is kept as written.
std::string ResolveCase(const std::string& path);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_PATHS_H_
