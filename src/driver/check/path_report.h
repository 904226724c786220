#ifndef MOLTNRAY_DRIVER_CHECK_PATH_REPORT_H_
#define MOLTNRAY_DRIVER_CHECK_PATH_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "driver/plan/path_look.h"
#include "platform/path_facts.h"
#include "platform/status.h"

namespace driver {

// What is at `path` that a lookup did not find a plain file there ("DIR
// exists, REST does not", "a loop of symbolic links" ...).
std::string WhatIsThere(const std::string& path, const platform::PathFacts& facts,
                        const std::vector<std::string>& case_matches);

// Why `path` could not be used, from what the system said (`status`) and
// what is there (`facts`): "error N; REASON". `case_matches` are the
// entries that match the first missing part ignoring case.
std::string WhyNotOpened(const std::string& path, const platform::Status& status,
                         const platform::PathFacts& facts,
                         const std::vector<std::string>& case_matches);

// The kind of a file that is not a plain file ("a FIFO", "a directory" ...),
// or empty for a plain file.
std::string KindText(platform::PathKind kind);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_PATH_REPORT_H_
