/*
 * Keeps a history on disk as one small file with baseline files beside it. To write, a Begin
 * function starts a temporary and puts in its head, WriteBaseline appends, and PutInPlace or
 * ReplaceHistoryWith commits. To read, CheckBaselineFiles records the identity of each file the
 * header names, and ReadBaselineRange compares it when it opens the file again. The cleanup
 * functions find leftovers by the same name rules the writers use, so the two must change
 * together. Faults in the data come back in `*fault` with an ok status, so callers test both.
 */
#include "history/history_store.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/own_files.h"
#include "platform/path_facts.h"

namespace history {

namespace {

// Where the last part of a path begins (Windows takes either separator).
std::size_t NameStart(const std::string& path) {
  // In "a/b.HST" the last separator is at 1, so the name starts at 2. A path that ends in a
  // separator has an empty name.
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

bool LetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The directory a name beside the history's is in: "." for a name alone,
// "/" for one in the root.
std::string DirectoryOf(const std::string& path) {
  // "/x.HST" has its name at 1 and keeps the "/"; "dir/x.HST" has it at 4 and gives "dir", without
  // the separator.
  const std::size_t start = NameStart(path);
  return start == 0 ? "." : path.substr(0, start == 1 ? 1 : start - 1);
}

// The start of the history's baseline files' names: "MOLTNRAY." and the
// case of the kind's letter.
struct BaselineStem {
  std::string stem;
  bool lower = false;
};

BaselineStem StemOf(const std::string& history_path) {
  const std::string name = history_path.substr(NameStart(history_path));
  BaselineStem out;
  // With no '.' find gives npos, so the minimum is 8, and substr stops at the end of a shorter
  // name.
  out.stem = name.substr(0, std::min<std::size_t>(name.find('.'), 8));
  // Set before the case is judged below: a name such as ".HST" gets an upper case stem, and so an
  // upper case letter.
  if (out.stem.empty()) out.stem = "MRH";
  // Only what every file system takes in a name: "every kind.hst" gives
  // "every_ki.W00".
  for (char& c : out.stem) {
    if (!LetterOrDigit(c) && c != '-') c = '_';
  }
  // Judged on the cut stem, after other characters became '_'. A stem with both cases, or with no
  // letters at all such as "2024", counts as upper case.
  const bool any_lower =
      std::any_of(out.stem.begin(), out.stem.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const bool any_upper =
      std::any_of(out.stem.begin(), out.stem.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  out.lower = any_lower && !any_upper;
  out.stem += '.';
  return out;
}

char KindLetter(host::PeriodKind kind) {
  switch (kind) {
    case host::PeriodKind::kDay:
      return 'D';
    case host::PeriodKind::kWeek:
      return 'W';
    case host::PeriodKind::kMonth:
      return 'M';
    case host::PeriodKind::kYear:
      break;
  }
  // The year leaves the switch and returns here, so that every path through the function gives a
  // letter.
  return 'Y';
}

// Whether `name` is one NewBaselineName gives, of any kind, in any case.
bool IsBaselineName(const std::string& name, const BaselineStem& stem) {
  // The exact length comes first: it keeps the three indexes after the stem within the name.
  if (name.size() != stem.stem.size() + 3) return false;
  if (!platform::EqualIgnoringCase(std::string_view(name).substr(0, stem.stem.size()), stem.stem)) {
    return false;
  }
  // Clearing bit 0x20 makes an ASCII letter upper case: 'w' (0x77) becomes 'W' (0x57).
  const char kind = static_cast<char>(name[stem.stem.size()] & ~0x20);
  return (kind == 'D' || kind == 'W' || kind == 'M' || kind == 'Y') &&
         IsDigit(name[stem.stem.size() + 1]) && IsDigit(name[stem.stem.size() + 2]);
}

bool NamedBy(const HistoryHeader& header, const std::string& name) {
  // Case is ignored so that a file listed in another case than the header records still counts as
  // named, and is not taken for a leftover.
  return std::any_of(
      header.baselines.begin(), header.baselines.end(),
      [&](const BaselineInfo& info) { return platform::EqualIgnoringCase(info.file, name); });
}

// The start of the file at `path`, opened following no link, when it is a
// regular file: at most `size` bytes; its identity and size too.
platform::Status ReadStart(platform::FileSystem& fs, const std::string& path, std::size_t size,
                           std::string* bytes, platform::FileId* id, std::int64_t* file_size) {
  bytes->clear();
  platform::File file;
  // The identity is taken from the file that was opened, so it belongs to the bytes read below
  // even if the name is given to another file later.
  if (platform::Status opened = fs.OpenForReadingWithoutLinks(path, file, id); !opened.ok()) {
    return opened;
  }
  if (platform::Status sized = fs.FileSize(file, file_size); !sized.ok()) return sized;
  // Room for the most that is wanted, then cut to what came: a file shorter than `size` gives a
  // shorter string, not one padded with zeros.
  bytes->resize(size);
  std::size_t got = 0;
  platform::Status read = fs.ReadAt(file, bytes->data(), size, 0, &got);
  bytes->resize(got);
  return read;
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  // Unlike baseline names, the prefix is compared with its case. The length test also keeps the
  // iterator arithmetic below in range.
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     LetterOrDigit);
}

}  // namespace

std::string BesideHistory(const std::string& history_path, const std::string& file) {
  // The directory part keeps its separator as it was written; a history given by name alone gives
  // `file` alone.
  return history_path.substr(0, NameStart(history_path)) + file;
}

std::string NewBaselineName(platform::FileSystem& fs, const std::string& history_path,
                            host::PeriodKind kind, const HistoryHeader& header,
                            std::span<const std::string> taken) {
  const BaselineStem stem = StemOf(history_path);
  std::vector<std::string> names;
  fs.ListDirectory(DirectoryOf(history_path), &names);
  // These names, and those of the header, count even where the listing shows no such file, so a
  // name already given out or recorded is not used twice.
  names.insert(names.end(), taken.begin(), taken.end());
  for (const BaselineInfo& info : header.baselines) names.push_back(info.file);
  // Setting bit 0x20 makes the letter lower case: 'W' (0x57) becomes 'w' (0x77).
  const char letter = static_cast<char>(KindLetter(kind) | (stem.lower ? 0x20 : 0));
  for (int n = 0; n < 100; ++n) {
    // For n = 7 the digits are "07", so IsBaselineName can count on exactly two.
    const std::string name =
        stem.stem + letter + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    const bool used = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
      return platform::EqualIgnoringCase(other, name);
    });
    if (!used) return name;
  }
  return "";
}

platform::Status CheckBaselineFiles(platform::FileSystem& fs, HistoryHeader& header, Fault* fault,
                                    std::size_t* at, std::uint64_t* end) {
  *fault = Fault::kNone;
  for (std::size_t b = 0; b < header.baselines.size(); ++b) {
    BaselineInfo& info = header.baselines[b];
    *at = b;
    const platform::PathKind kind = fs.LookAtPath(info.path).kind;
    if (kind == platform::PathKind::kMissing) {
      *fault = Fault::kMissingBaseline;
      // The status is ok here: it tells of failed calls only, and what is wrong with the baseline
      // is in `*fault`. `*at` was set first, so it names the baseline in either case.
      return platform::Status{};
    }
    // Nothing but a file of data is opened: no FIFO, no device.
    if (kind != platform::PathKind::kRegularFile) {
      *fault = Fault::kForeignBaseline;
      return platform::Status{};
    }
    std::string start;
    std::int64_t size = 0;
    if (platform::Status read =
            ReadStart(fs, info.path, kBaselineHeaderSize, &start, &info.id, &size);
        !read.ok()) {
      return read;
    }
    *fault = CheckBaselineHeader(start, size, header, info, end);
    if (*fault != Fault::kNone) return platform::Status{};
  }
  return platform::Status{};
}

platform::Status ReadBaselineRange(platform::FileSystem& fs, platform::File& file,
                                   BaselineReader& reader, std::span<BaselineEntry> out,
                                   std::size_t* got, Fault* fault) {
  // No file name means the baseline's entries are in the history's own file, so they are read from
  // `file` and `reader.own` stays unused.
  if (reader.baseline.file.empty()) return ReadBaselineChunk(fs, file, reader, out, got, fault);
  *got = 0;
  *fault = Fault::kNone;
  // Opened at the first range and kept in the reader, so later calls go straight to the read.
  if (reader.own.handle == platform::kNoHandle) {
    platform::FileId id;
    if (platform::Status opened =
            fs.OpenForReadingWithoutLinks(reader.baseline.path, reader.own, &id);
        !opened.ok()) {
      return opened;
    }
    // Compared once, right after the open; from then on the handle stays with this file whatever
    // happens to its name. A caller must stop at the fault, since a further call would find the
    // handle open and not compare again.
    if (!(id == reader.baseline.id)) {
      *fault = Fault::kForeignBaseline;
      return platform::Status{};
    }
  }
  return ReadBaselineChunk(fs, reader.own, reader, out, got, fault);
}

platform::Status BeginNewHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                 const HistoryHeader& header, NewHistory& history) {
  history.file_system = &fs;
  // Set before the replacement is begun, so that the temporary bears the name
  // RemoveLeftoverTemporaries looks for.
  history.out.temporary_prefix = HistoryTemporaryPrefix(target.path);
  if (platform::Status begun = fs.BeginReplacement(target, history.out); !begun.ok()) {
    return begun;
  }
  return WriteBaseline(history, EncodeDirectory(header));
}

platform::Status BeginBaselineFile(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                   const std::string& history_path, const std::string& header,
                                   NewHistory& file) {
  file.file_system = &fs;
  // Taken from the history's path, not from `target`: RemoveLeftoverBaselines builds its prefix
  // from the history's path and would not find a temporary named after the baseline file.
  file.out.temporary_prefix = HistoryTemporaryPrefix(history_path);
  if (platform::Status begun = fs.BeginReplacement(target, file.out); !begun.ok()) {
    return begun;
  }
  return WriteBaseline(file, header);
}

platform::Status PutInPlace(NewHistory& file) {
  return file.file_system->CommitReplacement(file.out, {});
}

void RemoveBaselineFile(platform::FileSystem& fs, const BaselineInfo& info) {
  // Without a path or a known identity nothing shows that the file is the one meant, so it is
  // left.
  if (info.path.empty() || !info.id.known) return;
  fs.RemoveIfSame(info.path, info.id);
}

platform::Status WriteBaseline(NewHistory& history, std::string_view entries) {
  const std::string_view pieces[] = {entries};
  return history.file_system->AppendToReplacement(history.out, pieces);
}

platform::Status ReplaceHistoryWith(NewHistory& history, platform::File* old_file) {
  if (old_file != nullptr) {
    // Closed only once nothing more is to be read from it: if the commit then fails, the old
    // history keeps its name but `old_file` is no longer open.
    if (platform::Status closed = history.file_system->CloseFile(*old_file); !closed.ok())
      return closed;
  }
  return history.file_system->CommitReplacement(history.out, {});
}

std::string HistoryTemporaryPrefix(const std::string& path) {
  // The longest name is 1 + 200 + 10 bytes and the six random characters, 217 in all.
  return "." + path.substr(NameStart(path), 200) + ".moltnray-";
}

void RemoveLeftoverTemporaries(platform::FileSystem& fs, const std::string& path) {
  const std::size_t start = NameStart(path);
  const std::string directory = DirectoryOf(path);
  const std::string prefix = HistoryTemporaryPrefix(path);
  std::vector<std::string> names;
  // Cleaning up is optional: with no listing there is nothing to go by, and the run goes on.
  if (!fs.ListDirectory(directory, &names).ok()) return;
  for (const std::string& name : names) {
    if (!IsTemporaryName(name, prefix)) continue;
    const std::string leftover = path.substr(0, start) + name;
    // Nothing but a file of data is opened: no FIFO, no device.
    if (fs.LookAtPath(leftover).kind != platform::PathKind::kRegularFile) continue;
    platform::File file;
    platform::FileId id;
    if (!fs.OpenForReadingWithoutLinks(leftover, file, &id).ok()) continue;
    bool marked = false;
    if (!ReadMark(fs, file, &marked).ok() || !marked) continue;
    // Closed before the removal, since Windows may refuse to remove a file that is open. The
    // identity then makes sure that the name still leads to the file whose mark was read.
    fs.CloseFile(file);
    fs.RemoveIfSame(leftover, id);
  }
}

void RemoveLeftoverBaselines(platform::FileSystem& fs, const std::string& path,
                             const HistoryHeader& header) {
  // `header` must be the directory as read from disk: with the right identity but an empty list of
  // baselines, files still in use would pass for leftovers.
  const BaselineStem stem = StemOf(path);
  const std::string prefix = HistoryTemporaryPrefix(path);
  std::vector<std::string> names;
  if (!fs.ListDirectory(DirectoryOf(path), &names).ok()) return;
  for (const std::string& name : names) {
    // Two kinds of leftover: a baseline file put in place that no history came to name, and a
    // baseline's temporary never renamed.
    const bool leftover_name =
        (IsBaselineName(name, stem) && !NamedBy(header, name)) || IsTemporaryName(name, prefix);
    if (!leftover_name) continue;
    const std::string leftover = BesideHistory(path, name);
    if (fs.LookAtPath(leftover).kind != platform::PathKind::kRegularFile) continue;
    std::string start;
    platform::FileId id;
    std::int64_t size = 0;
    if (!ReadStart(fs, leftover, kBaselineHeaderSize, &start, &id, &size).ok()) continue;
    // The name alone does not prove the owner: MOLTNRAY.HST and MOLTNRAY.OLD have the same stem
    // "MOLTNRAY.", so their baseline files look alike. The identity in the file's header tells
    // them apart.
    if (!IsBaselineOf(start, header.identity)) continue;
    fs.RemoveIfSame(leftover, id);
  }
}

}  // namespace history
