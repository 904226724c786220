#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include <span>
#include <string>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"
#include "host/run_state.h"
#include "host/user_file.h"
#include "platform/files.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"

namespace bulletin {

// How writing the bulletin ended.
struct BulletinResult {
  platform::Status status;     // ok: the new bulletin is in place
  bool reading_users = false;  // the failure was reading a row back from users.dat
};

// Writes the bulletin named `output_name`, drawn by `layout` with `facts`:
// the header, one row per entry of `rows` (the table, first first; each
// record read back by number once the bulletin's target is decided) and the
// footer with the totals. The template serves the facts' mode.
// What the name leads to, and how it is written, is
// platform::DecideBulletinTarget's decision; `host_files` (config.NODE and
// users.dat) are never written. The bulletin is complete in memory before it
// is written; an earlier one is replaced only then, and a failure before
// leaves it as it was. A large table is read back on up to `threads` threads.
BulletinResult WriteBulletin(const BulletinTemplate& layout, const BulletinFacts& facts,
                             const std::string& output_name, host::UserFile& users,
                             std::span<const ranking::RankEntry> rows, int threads,
                             std::span<const platform::FileId> host_files);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
