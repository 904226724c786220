#ifndef MOLTNRAY_HOST_HOST_CONFIG_H_
#define MOLTNRAY_HOST_HOST_CONFIG_H_

#include <cstddef>
#include <string>

namespace host {

// The node's configuration file: the directory of the user file is a
// length-prefixed string at byte 174 of its first 10000 bytes.
inline constexpr std::size_t kConfigBlockSize = 10000;
inline constexpr std::size_t kUserDirectoryOffset = 174;

// SYSTEM + "\config." + node, as the host writes it.
std::string ConfigFileName(const std::string& system, const std::string& node);

// The user file's DOS name from a whole configuration block.
std::string UserFileNameFromConfig(const unsigned char* block);

// The path of the node's user file on this system. Every failure to read
// the configuration stops the run.
std::string LocateUserFile(const std::string& node);

}  // namespace host

#endif  // MOLTNRAY_HOST_HOST_CONFIG_H_
