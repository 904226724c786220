/*
 * Puts into words why a path could not be used, from facts about it gathered beforehand. The
 * results are fragments without a capital or a full stop, as callers set them into longer lines.
 * WhyNotOpened puts the error number before the words of WhatIsThere, which takes the noun for a
 * special file from KindText.
 */
#include "driver/check/path_report.h"

#include "driver/words/shown_text.h"

namespace driver {

std::string KindText(platform::PathKind kind) {
  using platform::PathKind;
  switch (kind) {
    case PathKind::kDirectory:
      return "a directory";
    case PathKind::kFifo:
      return "a FIFO";
    case PathKind::kSocket:
      return "a socket";
    case PathKind::kCharacterDevice:
      return "a character device";
    case PathKind::kBlockDevice:
      return "a block device";
    // Other kinds, a regular file among them, have no noun here. WhatIsThere asks only for the
    // five kinds above, so its "it is " is always followed by one.
    default:
      return {};
  }
}

std::string WhyNotOpened(const std::string& path, const platform::Status& status,
                         const platform::PathFacts& facts,
                         const std::vector<std::string>& case_matches) {
  // With error number 3 and a path of which no part exists, this reads "error 3; nothing of it
  // exists".
  return "error " + std::to_string(status.error_number) + "; " +
         WhatIsThere(path, facts, case_matches);
}

std::string WhatIsThere(const std::string& path, const platform::PathFacts& facts,
                        const std::vector<std::string>& case_matches) {
  using platform::PathKind;
  std::string text;
  switch (facts.kind) {
    case PathKind::kMissing: {
      // Only two or more matches make the name ambiguous; with one or none the words fall back to
      // which part of the path is missing.
      if (case_matches.size() > 1) {
        std::string names;
        for (const std::string& match : case_matches) {
          // The separator goes before each name but the first: "TOP.TXT, top.txt".
          names += (names.empty() ? "" : ", ") + Shown(match);
        }
        return text + std::to_string(case_matches.size()) + " names in " +
               Shown(facts.existing.empty() ? "." : facts.existing) + " match " +
               Shown(FirstMissingPart(path, facts.existing)) + " ignoring case (" + names +
               "): none is used, as which one is meant is unclear";
      }
      if (facts.existing.empty()) return text + "nothing of it exists";
      return text + Shown(facts.existing) + " exists, " + Shown(PartsAfter(path, facts.existing)) +
             " does not";
    }
    case PathKind::kDanglingLink:
      return text + "it is a symbolic link to a file that does not exist";
    case PathKind::kNotADirectory:
      // An empty `existing` leaves no part to name, so the words stay general.
      if (facts.existing.empty()) return text + "a part of it is a file, not a directory";
      return text + Shown(facts.existing) + " is a file, not a directory";
    case PathKind::kNotSearchable:
      if (facts.existing.empty()) return text + "this user may not search a directory on the way";
      return text + "this user may not search the directory " + Shown(facts.existing);
    case PathKind::kLinkLoop:
      return text + "a loop of symbolic links";
    case PathKind::kRegularFile:
      if (!facts.readable) return text + "this user may not read it";
      // The file is there and readable, so the facts hold no cause and only the refusal itself can
      // be told.
      return text + "the system refused it";
    case PathKind::kDirectory:
    case PathKind::kFifo:
    case PathKind::kSocket:
    case PathKind::kCharacterDevice:
    case PathKind::kBlockDevice: {
      std::string kind = "it is " + KindText(facts.kind);
      // Joins on without a comma: "it is a FIFO this user may not read".
      if (!facts.readable) kind += " this user may not read";
      return text + kind;
    }
    case PathKind::kUnknown:
      break;
  }
  // Reached for an unknown kind. This number is the one kept with the facts, apart from the error
  // number that WhyNotOpened puts in front.
  return text + "the system would not say more (system error " +
         std::to_string(facts.system_error) + ")";
}

}  // namespace driver
