// What the replacement does the same on every system.
#include "platform/replacement.h"

namespace platform {

Status AppendToReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (out.write != BulletinWrite::kCreate && out.write != BulletinWrite::kReplace) {
    return Failure(kAccessDenied, Operation::kWrite);
  }
  if (Status written = WritePieces(out.file, pieces); !written.ok()) return written;
  out.appended += static_cast<std::int64_t>(PiecesSize(pieces));
  return Status{};
}

}  // namespace platform
