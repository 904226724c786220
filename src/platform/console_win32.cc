#include <windows.h>

#include <string>

#include "platform/console.h"
#include "platform/error_numbers.h"
#include "platform/run_stop.h"
#include "platform/signals.h"

namespace platform {

namespace {

int WriteAllTo(DWORD which, std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return ERROR_INVALID_HANDLE;
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace

void ConsoleLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  CheckIo(WriteAllTo(STD_ERROR_HANDLE, line), Subsystem::kDriver, Operation::kWrite);
  if (BreakRequested()) {
    CheckIo(WriteAllTo(STD_ERROR_HANDLE, "^C\r\n"), Subsystem::kDriver, Operation::kWrite);
    throw UserBreak{};
  }
}

void WriteStopMessage(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAllTo(STD_OUTPUT_HANDLE, line);
}

}  // namespace platform
