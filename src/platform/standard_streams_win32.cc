/*
 * Writes bytes straight to the process's output or error handle, looked up on each call, until
 * none are left or a write fails.
 */
#include <windows.h>

#include "platform/standard_streams.h"

namespace platform {

const std::string_view kLineEnd = "\r\n";

int WriteStandardStream(StandardStream stream, std::string_view bytes) {
  HANDLE handle =
      ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return ERROR_INVALID_HANDLE;
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    // A write may take only part, as a pipe can; the rest goes next.
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace platform
