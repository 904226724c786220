#ifndef MOLTNRAY_DRIVER_CHECK_BULLETIN_H_
#define MOLTNRAY_DRIVER_CHECK_BULLETIN_H_

#include <optional>
#include <span>
#include <string>

#include "driver/check_report.h"
#include "driver/command_line.h"
#include "platform/files.h"
#include "platform/write_target.h"

namespace driver {

// What a run would do with the bulletin's name, decided by the code the
// run uses, which writes nothing: its lines, and the stop a run would meet
// there. Nothing when its drive has no mapping.
std::optional<platform::BulletinTarget> CheckBulletin(Report& report, const CommandLine& line,
                                                      const std::string& name,
                                                      std::span<const platform::FileId> host_files);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_BULLETIN_H_
