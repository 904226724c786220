#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include <string>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"
#include "bulletin/row_readback.h"
#include "host/user_file.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "platform/write_target.h"

namespace bulletin {

// How writing a bulletin went, and whose file a failure is: users.dat's
// where a row's record could not be read back, else the bulletin's.
struct WrittenBulletin {
  platform::Status status;
  bool read_back_failed = false;
};

// Writes the bulletin through `fs` to `target` (DecideBulletinTarget's decision for its
// name; a refused one stops here with its status, so does one whose
// `stop` the decision found certain), drawn by `layout` with
// `facts`: the header, one row per row of `rows` (the table, first first;
// each record read back by number once the target is opened) and the footer
// with the totals. A period list's row shows its numbers in the period, an
// all-time list's its record's own. The template serves the facts' mode.
// The bulletin is
// complete in memory before it is written; an earlier one is replaced only
// then, and a failure before leaves it as it was. A large table is read back
// on up to `threads` threads.
WrittenBulletin WriteBulletin(platform::FileSystem& fs, const platform::BulletinTarget& target,
                              const BulletinTemplate& layout, const BulletinFacts& facts,
                              host::UserFile& users, TableRows rows, int threads);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
