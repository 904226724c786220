#ifndef MOLTNRAY_DRIVER_PLAN_RUN_TEMPLATE_H_
#define MOLTNRAY_DRIVER_PLAN_RUN_TEMPLATE_H_

#include <optional>
#include <span>
#include <string>

#include "bulletin/bulletin_template.h"
#include "host/dos_drives.h"
#include "host/rank_mode.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"

namespace driver {

// The template of a run's bulletins: the built-in one, or the file given
// with --template.
struct RunTemplate {
  bool from_file = false;
  std::string path;  // the file's name as this system names it
  // The file's, or the built-in one's sections for the lists' modes.
  bulletin::BulletinTemplate layout;
  platform::Status status;   // reading the file failed: a stop, as an exclude file's
  platform::FileId file_id;  // of the file read
  std::string wrong;         // "FILE:LINE:COLUMN: what is wrong"; empty when right
  // "FILE:LINE:COLUMN: ..." of a file that is likely not what it is read
  // as; the run goes on. Empty when there is nothing to say.
  std::string warning;
};

// Reads `file` (none: the built-in template; a DOS name is mapped by
// `drives`) and checks that it serves each of the lists' `modes`; without
// modes (a --check that ranks no list), that it serves some mode.
RunTemplate LoadRunTemplate(platform::FileSystem& fs, const std::optional<std::string>& file,
                            const host::DriveMap& drives, std::span<const host::ListMode> modes);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_RUN_TEMPLATE_H_
