// The configuration's names from arbitrary SYSTEM values, node texts and
// configuration blocks, and their mapping onto this system's paths.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/host_config.h"
#include "platform/files.h"

// Two length bytes cut the input into a SYSTEM value, a node text and the bytes of a configuration
// block, each length cut down to what is left. The names built from them are compared with their
// expected form, and the user file's name is then mapped to a host path, which must hold no
// backslash or NUL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t system_length = data[0];
  std::size_t node_length = data[1];
  const char* text = reinterpret_cast<const char*>(data + 2);
  std::size_t available = size - 2;
  std::string system(text, system_length < available ? system_length : available);
  available -= system.size();
  std::string node(text + system.size(), node_length < available ? node_length : available);
  available -= node.size();

  std::string config_name = host::ConfigFileName(system, node);
  Check(config_name == system + "\\config." + node);

  std::vector<unsigned char> block(host::kConfigBlockSize, 0);
  const std::uint8_t* rest = data + 2 + system.size() + node.size();
  for (std::size_t i = 0; i < available && i < block.size(); ++i) {
    // Filling starts at the directory field and wraps round to the block's start, so even a short
    // input reaches the field.
    block[(host::kUserDirectoryOffset + i) % block.size()] = rest[i];
  }
  std::string user_file =
      host::UserFileNameFromConfig(host::ConfigBlock(block.data(), host::kConfigBlockSize));
  std::size_t directory = block[host::kUserDirectoryOffset];
  Check(user_file.size() == directory + 10);
  Check(user_file.compare(directory, 10, "\\users.dat") == 0);

  std::string mapped = platform::HostPath(user_file);
  Check(mapped.find('\\') == std::string::npos);
  Check(mapped.find('\0') == std::string::npos);
  platform::HostPath(config_name);
  return 0;
}
