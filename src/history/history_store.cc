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
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

bool LetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     LetterOrDigit);
}

}  // namespace

platform::Status ReadBaselineRange(platform::FileSystem& fs, platform::File& file,
                                   BaselineReader& reader, std::span<BaselineEntry> out,
                                   std::size_t* got, Fault* fault) {
  return ReadBaselineChunk(fs, file, reader, out, got, fault);
}

platform::Status BeginNewHistory(platform::FileSystem& fs, const platform::BulletinTarget& target,
                                 const HistoryHeader& header, NewHistory& history) {
  history.file_system = &fs;
  history.out.temporary_prefix = HistoryTemporaryPrefix(target.path);
  if (platform::Status begun = fs.BeginReplacement(target, history.out); !begun.ok()) {
    return begun;
  }
  return WriteBaseline(history, EncodeHeader(header));
}

platform::Status WriteBaseline(NewHistory& history, std::string_view entries) {
  const std::string_view pieces[] = {entries};
  return history.file_system->AppendToReplacement(history.out, pieces);
}

platform::Status ReplaceHistoryWith(NewHistory& history, platform::File* old_file) {
  if (old_file != nullptr) {
    if (platform::Status closed = history.file_system->CloseFile(*old_file); !closed.ok())
      return closed;
  }
  return history.file_system->CommitReplacement(history.out, {});
}

std::string HistoryTemporaryPrefix(const std::string& path) {
  return "." + path.substr(NameStart(path), 200) + ".moltnray-";
}

void RemoveLeftoverTemporaries(platform::FileSystem& fs, const std::string& path) {
  const std::size_t start = NameStart(path);
  // "." for a name alone, "/" for one in the root.
  const std::string directory = start == 0 ? "." : path.substr(0, start == 1 ? 1 : start - 1);
  const std::string prefix = HistoryTemporaryPrefix(path);
  std::vector<std::string> names;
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
    fs.CloseFile(file);
    fs.RemoveIfSame(leftover, id);
  }
}

}  // namespace history
