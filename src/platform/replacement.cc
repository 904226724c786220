// What the replacement does the same on every system.
#include "platform/replacement.h"

namespace platform {

std::string TemporaryName(const std::string& prefix, std::uint64_t seed) {
  // One sequence for the process: each name differs from the one before,
  // whatever the seed the next call brings.
  static std::uint64_t state = 0;
  if (state == 0) state = seed | 1u;
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = prefix;
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    name += kLetters[state % (sizeof kLetters - 1)];
  }
  return name;
}

Status AppendToReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (out.write != BulletinWrite::kCreate && out.write != BulletinWrite::kReplace) {
    return Failure(kAccessDenied, Operation::kWrite);
  }
  if (Status written = WritePieces(out.file, pieces); !written.ok()) return written;
  out.appended += static_cast<std::int64_t>(PiecesSize(pieces));
  return Status{};
}

}  // namespace platform
