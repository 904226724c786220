#ifndef MOLTNRAY_HOST_HOST_CONFIG_H_
#define MOLTNRAY_HOST_HOST_CONFIG_H_

#include <cstddef>
#include <span>
#include <string>

#include "host/dos_drives.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"

namespace host {

// The node's configuration file: the directory of the user file is a
// length-prefixed string at byte 174 of its first 10000 bytes.
inline constexpr std::size_t kConfigBlockSize = 10000;
inline constexpr std::size_t kUserDirectoryOffset = 174;

using ConfigBlock = std::span<const unsigned char, kConfigBlockSize>;

// SYSTEM + "\config." + node, as the host writes it; whole, however long.
std::string ConfigFileName(const std::string& system, const std::string& node);

// The user file's DOS name from a whole configuration block: its directory
// (up to 255 characters) + "\users.dat".
std::string UserFileNameFromConfig(ConfigBlock block);

// users.dat's name in the configuration's `directory` (as stored) as the
// run's lines show it: joined with a backslash to a DOS name (a drive
// letter or a backslash in it), with this system's separator to a path of
// this system ("/srv/bbs/users.dat").
std::string UserFileShownName(const std::string& directory);

// What the lookup of a node's user file found.
struct UserFileLocation {
  std::string system;             // SYSTEM as used
  std::string config_path;        // config.NODE as this system names it
  platform::FileId config_id;     // never to be written as the bulletin
  std::string directory;          // the configuration's directory of users.dat, as stored
  std::string user_file;          // users.dat as this system names it; empty on failure
  platform::FileId user_file_id;  // its identity, when the caller has looked it up
  platform::Status status;        // a failure to open, read or close the configuration: kConfig
  // A drive without a mapping: config.NODE's (then `status` is 3) or, with
  // `user_file` empty, that of users.dat.
  char unmapped_drive = 0;
};

// Reads SYSTEM and the node's configuration; DOS drive letters in both
// names are mapped by `drives`.
UserFileLocation LocateUserFile(platform::FileSystem& fs, const std::string& node,
                                const DriveMap& drives = {});

}  // namespace host

#endif  // MOLTNRAY_HOST_HOST_CONFIG_H_
