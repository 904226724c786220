#ifndef MOLTNRAY_BULLETIN_MODE_CHANGE_STOP_H_
#define MOLTNRAY_BULLETIN_MODE_CHANGE_STOP_H_

#include "platform/replacement.h"
#include "platform/status.h"

namespace bulletin {

// Whether the new bulletin's permission bits not taking stops its write:
// ok where the write goes on. A file system that has no such change (a FAT
// disk through FUSE) never stops it, nor one that refuses it but keeps no
// Unix modes anyway (msdos, vfat, exfat); a refusal anywhere else is 5, and
// any other failure its own number.
platform::Status ModeChangeStop(const platform::ModeChange& change);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_MODE_CHANGE_STOP_H_
