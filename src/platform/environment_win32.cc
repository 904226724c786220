/*
 * Fetches a variable in two calls: size, then value.
 */
#include <windows.h>

#include "platform/environment.h"

namespace platform {

std::string EnvironmentValue(const std::string& name) {
  DWORD size = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  DWORD length = ::GetEnvironmentVariableA(name.c_str(), value.data(), size);
  // `length` leaves out the ending null; one not below `size` means the value grew between the
  // calls.
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace platform
