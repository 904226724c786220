#ifndef MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
#define MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_

#include <cstddef>
#include <string>

#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"
#include "bulletin/row_readback.h"
#include "host/user_file.h"
#include "platform/file_system.h"
#include "platform/replacement.h"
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

// Several bulletins at once: each begun on the run's own thread in list
// order (its new file made, nothing else changed), written on a thread of
// its own (drawn and flushed to its file, nothing put in place), then put
// in place on the run's thread in list order. Only a new file renamed over
// the bulletin's name is written so (WrittenBeside); a bulletin rewritten in
// place, a device, a stream or one whose target's decision stops the run
// is written at its turn alone by WriteBulletin. A bulletin not put in
// place leaves nothing behind when it goes.
struct BesideBulletin {
  platform::ReplacementFile out;
  WrittenBulletin written;  // how it went so far
};

bool WrittenBeside(const platform::BulletinTarget& target);

// False (`bulletin.written` says why) when it stops here.
bool BeginBesideBulletin(platform::FileSystem& fs, const platform::BulletinTarget& target,
                         BesideBulletin& bulletin);

// Touches nothing of the run's but `bulletin` (users.dat is only read), so
// different ones may be written at once. Throws std::bad_alloc as
// WriteBulletin does.
void WriteBesideBulletin(platform::FileSystem& fs, BesideBulletin& bulletin,
                         const BulletinTemplate& layout, const BulletinFacts& facts,
                         host::UserFile& users, TableRows rows, int threads);

// Puts one written without a failure in place; its directory is flushed
// by platform::FileSystem::FlushReplacementDirectory after. One begun
// before its turn (`begun_early`: not the first of those written beside one
// another) has its directory checked once more first, as at its begin.
void PutBesideBulletinInPlace(platform::FileSystem& fs, const platform::BulletinTarget& target,
                              BesideBulletin& bulletin, bool begun_early);

// The most memory drawing the bulletin takes: what is held of it whole
// before it is written.
std::size_t DrawnBytesAtMost(const BulletinTemplate& layout, const BulletinFacts& facts,
                             TableRows rows);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_WRITER_H_
