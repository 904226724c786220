#include "host/host_config.h"

#include <vector>

#include "host/dos_text.h"
#include "platform/environment.h"
#include "platform/error_numbers.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/run_stop.h"

namespace host {

using platform::Operation;
using platform::Subsystem;

std::string ConfigFileName(const std::string& system, const std::string& node) {
  return JoinText(JoinText(CutText(system), "\\config."), node);
}

std::string UserFileNameFromConfig(const unsigned char* block) {
  return JoinText(LengthPrefixed(block + kUserDirectoryOffset), "\\users.dat");
}

std::string LocateUserFile(const std::string& node) {
  std::string config_name =
      platform::HostPath(ConfigFileName(platform::EnvironmentValue("SYSTEM"), node));

  platform::File config;
  if (int error = platform::OpenForReading(config_name, config)) {
    platform::Stop(platform::OpenErrorNumber(error, config_name), Subsystem::kHostConfig,
                   Operation::kOpen);
  }
  std::vector<unsigned char> block(kConfigBlockSize);
  std::size_t got = 0;
  platform::CheckIo(platform::ReadFullyAt(config, block.data(), block.size(), 0, &got),
                    Subsystem::kHostConfig, Operation::kRead);
  if (got < block.size()) {
    platform::Stop(platform::kShortRead, Subsystem::kHostConfig, Operation::kRead);
  }
  std::string user_file = UserFileNameFromConfig(block.data());
  platform::CheckIo(platform::CloseFile(config), Subsystem::kHostConfig, Operation::kClose);
  return platform::HostPath(user_file);
}

}  // namespace host
