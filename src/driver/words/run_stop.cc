/*
 * Keeps the program's own output out of the host's files and reports stops under that rule.
 * KeepStreamsOffHostFiles compares both standard streams with the host files and records the
 * matches in shared flags; StreamFor reads those flags for each later write. Until it has run,
 * both streams count as usable. The abort message is prepared in the same step, so that it follows
 * the same choice of stream.
 */
#include "driver/words/run_stop.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/process.h"

namespace driver {

namespace {

// Standard output, standard error: open on a host file.
bool on_host_file[2] = {false, false};

// Anything other than standard output shares slot 1, the one for standard error.
int Index(platform::StandardStream stream) {
  return stream == platform::StandardStream::kOutput ? 0 : 1;
}

}  // namespace

void KeepStreamsOffHostFiles(std::span<const platform::FileId> host_files) {
  for (platform::StandardStream stream :
       {platform::StandardStream::kOutput, platform::StandardStream::kError}) {
    if (platform::IsOneOf(platform::StandardStreamIdentity(stream), host_files)) {
      on_host_file[Index(stream)] = true;
    }
  }
  // This must come after the loop, because it picks its stream from the flags just set.
  EndAbortsAsInternalFailures();
}

// With standard error on a host file, a request for it yields standard output; with both on host
// files the result is empty.
std::optional<platform::StandardStream> StreamFor(platform::StandardStream wanted) {
  if (!on_host_file[Index(wanted)]) return wanted;
  platform::StandardStream other = wanted == platform::StandardStream::kOutput
                                       ? platform::StandardStream::kError
                                       : platform::StandardStream::kOutput;
  if (!on_host_file[Index(other)]) return other;
  return std::nullopt;
}

platform::Status WriteOffHostFiles(platform::StandardStream wanted, std::string_view bytes) {
  std::optional<platform::StandardStream> stream = StreamFor(wanted);
  // With no usable stream the bytes are dropped and a default status is returned, without a write
  // being tried.
  if (!stream) return platform::Status{};
  return platform::WriteStandardStream(*stream, bytes);
}

StopMessage FormatStopMessage(const RunStop& stop) {
  StopMessage message{};
  int length = std::snprintf(message.text, sizeof message.text, "Runtime error %03d at %04X:%04X.",
                             stop.number, static_cast<unsigned>(stop.subsystem),
                             static_cast<unsigned>(stop.operation));
  message.length = length > 0 ? static_cast<std::size_t>(length) : 0;
  return message;
}

void EndAbortsAsInternalFailures() {
  StopMessage message =
      FormatStopMessage(RunStop{kInternalFailure, Subsystem::kDriver, Operation::kNone});
  // Nothing allocated: memory may be short when the streams are looked at.
  char line[sizeof message.text + 2];
  std::memcpy(line, message.text, message.length);
  std::memcpy(line + message.length, platform::kLineEnd.data(), platform::kLineEnd.size());
  // The stream is chosen now, not at the abort, so flags set later would need another call.
  platform::EndOwnAbortsWith(kInternalFailure,
                             std::string_view(line, message.length + platform::kLineEnd.size()),
                             StreamFor(platform::StandardStream::kOutput));
}

void WriteStopMessage(const RunStop& stop) {
  StopMessage message = FormatStopMessage(stop);
  // The two extra bytes leave room for the line end after the text.
  char line[sizeof message.text + 2];
  std::memcpy(line, message.text, message.length);
  std::memcpy(line + message.length, platform::kLineEnd.data(), platform::kLineEnd.size());
  // Nothing can be done if this fails.
  WriteOffHostFiles(platform::StandardStream::kOutput,
                    std::string_view(line, message.length + platform::kLineEnd.size()));
}

}  // namespace driver
