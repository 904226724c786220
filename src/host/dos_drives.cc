#include "host/dos_drives.h"

#include <vector>

#include "platform/files.h"

namespace host {

namespace {

char UpperLetter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return c;
  return 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The part of a name after its drive with each "." and ".." taken away as
// DOS takes them: ".." goes up one directory, never above the drive's root.
// What is left keeps its separators as written. Links are the lookup's
// business, later.
std::string WithinDrive(std::string_view rest) {
  struct Part {
    std::string_view separators;
    std::string_view name;
  };
  std::vector<Part> kept;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t name_start = at;
    while (name_start < rest.size() && IsSeparator(rest[name_start])) ++name_start;
    std::size_t name_end = name_start;
    while (name_end < rest.size() && !IsSeparator(rest[name_end])) ++name_end;
    std::string_view name = rest.substr(name_start, name_end - name_start);
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!name.empty() && name != ".") {
      kept.push_back({rest.substr(at, name_start - at), name});
    }
    at = name_end;
  }
  std::string within;
  for (const Part& part : kept) {
    within += part.separators;
    within += part.name;
  }
  std::size_t last_name = rest.find_last_not_of("\\/");
  std::size_t first_name = rest.find_first_not_of("\\/");
  if (kept.empty()) {
    // "C:\.." is the root, "C:\", as "C:.." is "C:".
    return std::string(rest.substr(0, first_name));
  }
  // A name that ends in separators keeps them.
  if (last_name != std::string_view::npos) within += rest.substr(last_name + 1);
  return within;
}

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
  const std::string within = WithinDrive(dos_name.substr(2));
  std::string_view rest = within;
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

MappedName MapHostName(platform::FileSystem& fs, const DriveMap& drives,
                       std::string_view dos_name) {
  MappedName mapped = MapDrive(drives, dos_name);
  if (mapped.status.ok()) mapped.path = fs.HostPath(mapped.path);
  return mapped;
}

}  // namespace host
