#include "history/history_update.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "history/kept_baselines.h"
#include "platform/own_files.h"
#include "platform/path_facts.h"
#include "platform/replacement.h"

namespace history {

namespace {

// Entries encoded and written this many at a time.
constexpr std::size_t kChunkEntries = 16384;

const TakenBaseline* Taken(std::span<const TakenBaseline> taken, host::PeriodKind kind) {
  for (const TakenBaseline& baseline : taken) {
    if (baseline.kind == kind) return &baseline;
  }
  return nullptr;
}

std::span<const BaselineEntry> NowEntries(const UsersByName& users, std::size_t first) {
  const std::size_t end = std::min(users.now.size(), first + kChunkEntries);
  return std::span(users.now).subspan(first, end - first);
}

std::uint64_t ChecksumOfNow(const UsersByName& users) {
  Checksum checksum;
  std::string bytes;
  for (std::size_t first = 0; first < users.now.size(); first += kChunkEntries) {
    bytes.clear();
    EncodeEntries(NowEntries(users, first), &bytes);
    AddBytes(checksum, bytes);
  }
  return checksum.value;
}

platform::Status Append(platform::ReplacementFile& out, std::string_view bytes) {
  const std::string_view pieces[] = {bytes};
  return platform::AppendToReplacement(out, pieces);
}

platform::Status WriteNow(platform::ReplacementFile& out, const UsersByName& users) {
  std::string bytes;
  for (std::size_t first = 0; first < users.now.size(); first += kChunkEntries) {
    bytes.clear();
    EncodeEntries(NowEntries(users, first), &bytes);
    if (platform::Status written = Append(out, bytes); !written.ok()) return written;
  }
  return platform::Status{};
}

// The baseline read through and checked, its bytes appended to `out` as
// they are read (none: only checked).
platform::Status ReadThrough(platform::ReplacementFile* out, platform::File& old_file,
                             const BaselineInfo& info, Fault* fault) {
  BaselineReader reader = StartBaseline(info);
  std::vector<BaselineEntry> entries(kChunkEntries);
  for (;;) {
    std::size_t got = 0;
    platform::Status status = ReadBaselineChunk(old_file, reader, entries, &got, fault);
    if (!status.ok() || *fault != Fault::kNone || got == 0) return status;
    if (out == nullptr) continue;
    // The entries' bytes as read, checked as they were decoded.
    const std::string_view bytes(reinterpret_cast<const char*>(reader.bytes.data()),
                                 got * kEntrySize);
    if (platform::Status written = Append(*out, bytes); !written.ok()) return written;
  }
}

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

std::string HistoryTemporaryPrefix(const std::string& path) {
  return "." + path.substr(NameStart(path), 200) + ".moltnray-";
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const std::size_t start = NameStart(path);
  // "." for a name alone, "/" for one in the root.
  const std::string directory = start == 0 ? "." : path.substr(0, start == 1 ? 1 : start - 1);
  const std::string prefix = HistoryTemporaryPrefix(path);
  std::vector<std::string> names;
  if (!platform::ListDirectory(directory, &names).ok()) return;
  for (const std::string& name : names) {
    if (!IsTemporaryName(name, prefix)) continue;
    const std::string leftover = path.substr(0, start) + name;
    // Nothing but a file of data is opened: no FIFO, no device.
    if (platform::LookAtPath(leftover).kind != platform::PathKind::kRegularFile) continue;
    platform::File file;
    platform::FileId id;
    if (!platform::OpenForReadingWithoutLinks(leftover, file, &id).ok()) continue;
    bool marked = false;
    if (!ReadMark(file, &marked).ok() || !marked) continue;
    platform::CloseFile(file);
    platform::RemoveIfSame(leftover, id);
  }
}

platform::Status CheckBaselines(platform::File& old_file, std::span<const BaselineInfo> baselines,
                                Fault* fault) {
  *fault = Fault::kNone;
  for (const BaselineInfo& info : baselines) {
    platform::Status read = ReadThrough(nullptr, old_file, info, fault);
    if (!read.ok() || *fault != Fault::kNone) return read;
  }
  return platform::Status{};
}

platform::Status ReplaceHistory(const platform::BulletinTarget& target, platform::File* old_file,
                                const HistoryHeader& old_header,
                                std::span<const TakenBaseline> taken, const UsersByName& by_name,
                                std::uint32_t week_start, Fault* fault) {
  *fault = Fault::kNone;
  std::vector<KeptBaseline> baselines;
  for (host::PeriodKind kind : host::kEveryPeriodKind) {
    KindRun run = KindIn(old_header, kind);
    BaselineInfo info;
    if (const TakenBaseline* now = Taken(taken, kind)) {
      run.takes = true;
      info.kind = kind;
      info.taken_at = now->taken_at;
      info.users = by_name.now.size();
      info.checksum = ChecksumOfNow(by_name);
    }
    AppendKept(old_header, kind, BaselinesAfter(run), info, &baselines);
  }
  HistoryHeader header;
  for (const KeptBaseline& baseline : baselines) header.baselines.push_back(baseline.info);
  header.week_start = week_start;

  platform::ReplacementFile out;
  out.temporary_prefix = HistoryTemporaryPrefix(target.path);
  if (platform::Status begun = platform::BeginReplacement(target, out); !begun.ok()) return begun;
  if (platform::Status written = Append(out, EncodeHeader(header)); !written.ok()) {
    return written;
  }
  for (const KeptBaseline& baseline : baselines) {
    platform::Status written = baseline.old == nullptr
                                   ? WriteNow(out, by_name)
                                   : ReadThrough(&out, *old_file, *baseline.old, fault);
    if (!written.ok() || *fault != Fault::kNone) return written;
  }
  // Read through: closed before the new one takes its name, as Windows
  // renames nothing over a file that is open.
  if (old_file != nullptr) {
    if (platform::Status closed = platform::CloseFile(*old_file); !closed.ok()) return closed;
  }
  return platform::CommitReplacement(out, {});
}

}  // namespace history
