/*
 * Copies the value out of getenv's storage, turning an unset variable into an empty string.
 */
#include <cstdlib>

#include "platform/environment.h"

namespace platform {

std::string EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace platform
