/*
 * Finds a node's users.dat by way of its configuration file. LocateUserFile builds that file's
 * name from SYSTEM and the node, maps its drive and lets ReadConfig take the directory from the
 * first block and map the resulting name in turn. One UserFileLocation is filled along the way,
 * and the first failure ends the lookup with user_file still empty.
 */
#include "host/host_config.h"

#include <vector>

#include "host/dos_text.h"
#include "platform/files.h"
#include "platform/process.h"

namespace host {

std::string ConfigFileName(const std::string& system, const std::string& node) {
  return system + "\\config." + node;
}

namespace {

std::string UserDirectoryFromConfig(ConfigBlock block) {
  // The 256 bytes from 174 on end at 430, inside the block, so no length byte can lead the read
  // out of it.
  return LengthPrefixed(block.subspan<kUserDirectoryOffset, 256>());
}

// The configuration's part of the lookup: its status is whatever failed.
void ReadConfig(platform::FileSystem& fs, const DriveMap& drives, UserFileLocation& found) {
  platform::File config;
  found.status = fs.OpenForReading(found.config_path, config, &found.config_id);
  if (!found.status.ok()) return;
  std::vector<unsigned char> block(kConfigBlockSize);
  found.status = fs.ReadExactlyAt(config, block.data(), block.size(), 0);
  if (!found.status.ok()) return;
  ConfigBlock config_block(block.data(), kConfigBlockSize);
  found.directory = UserDirectoryFromConfig(config_block);
  std::string user_file = UserFileNameFromConfig(config_block);
  found.status = fs.CloseFile(config);
  if (!found.status.ok()) return;
  // An unmapped drive here leaves the status ok, since the configuration itself was read; callers
  // must look at user_file and unmapped_drive too.
  MappedName user_name = MapHostName(fs, drives, user_file);
  if (user_name.status.ok()) found.user_file = user_name.path;
  found.unmapped_drive = user_name.unmapped_drive;
}

}  // namespace

std::string UserFileNameFromConfig(ConfigBlock block) {
  return UserDirectoryFromConfig(block) + "\\users.dat";
}

std::string UserFileShownName(const std::string& directory) {
  const std::string name = directory + "\\users.dat";
  // Only the directory is tested, because the joined name has a backslash in every case.
  if (DriveLetter(directory) != 0 || directory.find('\\') != std::string::npos) return name;
  return platform::SystemSeparators(name);
}

UserFileLocation LocateUserFile(platform::FileSystem& fs, const std::string& node,
                                const DriveMap& drives) {
  UserFileLocation found;
  found.system = platform::EnvironmentValue("SYSTEM");
  MappedName config_name = MapHostName(fs, drives, ConfigFileName(found.system, node));
  found.config_path = config_name.path;
  found.status = config_name.status;
  found.unmapped_drive = config_name.unmapped_drive;
  if (found.status.ok()) ReadConfig(fs, drives, found);
  return found;
}

}  // namespace host
