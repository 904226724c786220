#ifndef MOLTNRAY_PLATFORM_ENVIRONMENT_H_
#define MOLTNRAY_PLATFORM_ENVIRONMENT_H_

#include <string>

namespace platform {

// The value of an environment variable, matched by exact name; empty when
// it is not set.
std::string EnvironmentValue(const std::string& name);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_ENVIRONMENT_H_
