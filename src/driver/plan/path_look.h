#ifndef MOLTNRAY_DRIVER_PLAN_PATH_LOOK_H_
#define MOLTNRAY_DRIVER_PLAN_PATH_LOOK_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_facts.h"

namespace driver {

// What is at a name whose file a step could not use, looked at once the
// step failed, for --check to say why: the run itself needs no more than
// the system's error number.
struct PathLook {
  platform::PathFacts facts;
  // Where the name stops existing: the entries there that match its first
  // missing part ignoring case.
  std::vector<std::string> case_matches;
};

// Looks at `path`, opening and changing nothing.
PathLook LookAtName(platform::FileSystem& fs, const std::string& path);

// The part of `path` after its leading part `existing`, without the
// separators between them.
std::string PartsAfter(const std::string& path, const std::string& existing);

// The first part of `path` after `existing`, its leading part.
std::string FirstMissingPart(const std::string& path, const std::string& existing);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_PATH_LOOK_H_
