#ifndef MOLTNRAY_HOST_DOS_DRIVES_H_
#define MOLTNRAY_HOST_DOS_DRIVES_H_

#include <array>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace host {

// The directories that DOS drive letters stand for, as a DOS emulator maps
// them (--drive C=/srv/dosdisk).
struct DriveMap {
  std::array<std::string, 26> directories;  // A to Z; empty: not mapped
  bool any = false;                         // once one is mapped, an unmapped letter leads nowhere
};

// Adds "C=DIR" or "C:=DIR", the letter in either case. False, with the map
// unchanged, when `text` is not of that form or DIR is empty.
bool AddDriveMapping(DriveMap& drives, std::string_view text);

// A name the program takes (SYSTEM and config.NODE, the stored directory
// of users.dat, the bulletin, an exclude file, a template) as this system
// names it.
struct MappedName {
  std::string path;
  platform::Status status;  // 3, at open, for a drive without a mapping
  char unmapped_drive = 0;  // that drive's letter, upper case
};

// Only the drive: "C:\BBS" with C mapped to /srv/dosdisk is
// "/srv/dosdisk\BBS". On a mapped drive "." and ".." are taken away in the
// text first, as DOS does, and ".." never leaves the drive: "C:\..\x" and
// "C:..\x" are "/srv/dosdisk\x". With no mapping at all the name stays as
// it is.
MappedName MapDrive(const DriveMap& drives, std::string_view dos_name);

// The drive, then separators and case as every host name is matched
// (HostPath, as `fs` matches it). A name ends at a NUL.
MappedName MapHostName(platform::FileSystem& fs, const DriveMap& drives, std::string_view dos_name);

// The drive letter of a DOS name ("C:..."), upper case; 0 when it has none.
char DriveLetter(std::string_view name);

}  // namespace host

#endif  // MOLTNRAY_HOST_DOS_DRIVES_H_
