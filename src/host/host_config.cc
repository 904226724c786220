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
  return LengthPrefixed(block.subspan<kUserDirectoryOffset, 256>());
}

}  // namespace

std::string UserFileNameFromConfig(ConfigBlock block) {
  return UserDirectoryFromConfig(block) + "\\users.dat";
}

UserFileLocation LocateUserFile(const std::string& node) {
  UserFileLocation found;
  found.system = platform::EnvironmentValue("SYSTEM");
  found.config_path = platform::HostPath(ConfigFileName(found.system, node));

  platform::File config;
  found.status = platform::OpenForReading(found.config_path, config);
  if (!found.status.ok()) return found;
  found.status = platform::FileIdentity(config, &found.config_id);
  if (!found.status.ok()) return found;
  std::vector<unsigned char> block(kConfigBlockSize);
  found.status = platform::ReadExactlyAt(config, block.data(), block.size(), 0);
  if (!found.status.ok()) return found;
  ConfigBlock config_block(block.data(), kConfigBlockSize);
  found.directory = UserDirectoryFromConfig(config_block);
  std::string user_file = UserFileNameFromConfig(config_block);
  found.status = platform::CloseFile(config);
  if (!found.status.ok()) return found;
  found.user_file = platform::HostPath(user_file);
  return found;
}

}  // namespace host
