#include "host/dos_drives.h"

#include "platform/files.h"

namespace host {

namespace {

char UpperLetter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return c;
  return 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

char DriveLetter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  return UpperLetter(name[0]);
}

bool AddDriveMapping(DriveMap& drives, std::string_view text) {
  std::string_view::size_type equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  std::string_view letter = text.substr(0, equals);
  std::string_view directory = text.substr(equals + 1);
  if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
  if (letter.size() != 1 || UpperLetter(letter[0]) == 0 || directory.empty()) return false;
  // "/srv/dosdisk/" and "/srv/dosdisk" are the same place; the root stays.
  while (directory.size() > 1 && IsSeparator(directory.back())) directory.remove_suffix(1);
  drives.directories[static_cast<std::size_t>(UpperLetter(letter[0]) - 'A')] = directory;
  drives.any = true;
  return true;
}

MappedName MapDrive(const DriveMap& drives, std::string_view dos_name) {
  dos_name = dos_name.substr(0, dos_name.find('\0'));
  MappedName mapped;
  char letter = DriveLetter(dos_name);
  if (!drives.any || letter == 0) {
    mapped.path = dos_name;
    return mapped;
  }
  const std::string& directory = drives.directories[static_cast<std::size_t>(letter - 'A')];
  if (directory.empty()) {
    mapped.path = dos_name;
    mapped.status = platform::Failure(platform::kPathNotFound, platform::Operation::kOpen);
    mapped.unmapped_drive = letter;
    return mapped;
  }
  std::string_view rest = dos_name.substr(2);
  mapped.path = directory;
  // "C:BBS" is BBS in the drive's current directory: its root here.
  if (!rest.empty() && !IsSeparator(rest.front()) && !IsSeparator(directory.back())) {
    mapped.path += '\\';
  }
  if (!rest.empty() && IsSeparator(rest.front()) && IsSeparator(directory.back())) {
    rest.remove_prefix(1);
  }
  mapped.path += rest;
  return mapped;
}

MappedName MapHostName(const DriveMap& drives, std::string_view dos_name) {
  MappedName mapped = MapDrive(drives, dos_name);
  if (mapped.status.ok()) mapped.path = platform::HostPath(mapped.path);
  return mapped;
}

}  // namespace host
