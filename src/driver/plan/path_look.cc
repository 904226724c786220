/*
 * Splits a path where the file system says it stops existing, so that the first missing part can
 * be looked up there ignoring case.
 */
#include "driver/plan/path_look.h"

namespace driver {

PathLook LookAtName(platform::FileSystem& fs, const std::string& path) {
  PathLook look;
  look.facts = fs.LookAtPath(path);
  if (look.facts.kind == platform::PathKind::kMissing) {
    look.case_matches =
        fs.CaseMatches(look.facts.existing, FirstMissingPart(path, look.facts.existing));
  }
  return look;
}

std::string PartsAfter(const std::string& path, const std::string& existing) {
  // Only lengths are compared, so `existing` must really be the start of `path`.
  if (existing.size() >= path.size()) return {};
  std::string rest = path.substr(existing.size());
  while (!rest.empty() && platform::IsPathSeparator(rest.front())) rest.erase(0, 1);
  return rest;
}

std::string FirstMissingPart(const std::string& path, const std::string& existing) {
  std::string rest = PartsAfter(path, existing);
  std::string::size_type end = 0;
  while (end < rest.size() && !platform::IsPathSeparator(rest[end])) ++end;
  // "/a//b/c" after "/a" leaves "b/c" and gives "b"; nothing left gives an empty string.
  return rest.substr(0, end);
}

}  // namespace driver
