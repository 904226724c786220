/*
 * Keeps a file system in memory that answers the platform's file calls, with owners, modes, links,
 * limited space and chosen failures. Files are numbered nodes, and directories map names to those
 * numbers; Walk turns a path into nodes, and most of the rest builds on its result. An open gives
 * a handle for a node, not for a name, so it outlives a rename or removal. A new bulletin begins
 * as a node without a name, is filled, and gets its name at the commit. The mutex is recursive
 * because methods that hold it call others that take it.
 */
#include "support/memory_disk.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <utility>

#include "platform/target_facts.h"

namespace {

using Kind = MemoryDisk::Kind;
using platform::Failure;
using platform::Operation;
using platform::Status;

// The number the system gives the memory disk's device in every FileId.
constexpr std::uint64_t kDevice = 0x6d656d;
constexpr std::uint64_t kRoot = 1;
// The kernel's own limit on links followed in one name.
constexpr int kMostLinks = 40;
// Made files get 0666 less this umask.
constexpr std::uint32_t kUmask = 022;

constexpr int kRead = 4;
constexpr int kWrite = 2;
constexpr int kSearch = 1;

// Cuts at each slash and keeps empty parts, so that a trailing slash still shows: "/a/b/" gives
// "a", "b" and "". Walk skips the empty part, but "b" is then not the last name and so must exist
// and be a directory.
std::deque<std::string> Split(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!path.empty() && path[0] == '/') parts.pop_front();
  return parts;
}

platform::PathKind PathKindOf(Kind kind) {
  switch (kind) {
    case Kind::kRegular:
      return platform::PathKind::kRegularFile;
    case Kind::kDirectory:
      return platform::PathKind::kDirectory;
    case Kind::kFifo:
      return platform::PathKind::kFifo;
    case Kind::kSocket:
      return platform::PathKind::kSocket;
    case Kind::kCharacterDevice:
      return platform::PathKind::kCharacterDevice;
    case Kind::kBlockDevice:
      return platform::PathKind::kBlockDevice;
    case Kind::kLink:
      break;
  }
  return platform::PathKind::kUnknown;
}

platform::FileKind FileKindOf(Kind kind) {
  switch (kind) {
    case Kind::kRegular:
      return platform::FileKind::kRegular;
    case Kind::kDirectory:
      return platform::FileKind::kDirectory;
    case Kind::kBlockDevice:
      return platform::FileKind::kBlockDevice;
    default:
      return platform::FileKind::kOtherDevice;
  }
}

platform::FileId IdOf(std::uint64_t node) { return platform::FileId{kDevice, node, true}; }

Status OpenFailure(int error_number) { return Failure(error_number, Operation::kOpen); }

}  // namespace

// A place the walk reached: the names from the root, and each one's node
// (0 for a last name that is missing).
struct MemoryDisk::Walked {
  // kMissing is for a name before the last, or for an empty path or link target. A missing last
  // name is no stop but `exists` false, because a caller may want to create it.
  enum class Stop { kNone, kMissing, kNotADirectory, kNotSearchable, kLoop, kLink };
  Stop stop = Stop::kNone;
  std::string existing;  // where a failed walk stopped finding things
  std::vector<std::string> parts;
  std::vector<std::uint64_t> nodes;
  bool exists = true;  // false: only the last name is missing
  std::vector<platform::LinkFacts> links;
  int links_followed = 0;

  bool ok() const { return stop == Stop::kNone; }
  bool found() const { return ok() && exists; }
  // An empty list is the root itself, which has no name. For "/a/b" the nodes are those of a and
  // b, so parent() is a's; with one name the parent is the root.
  std::uint64_t node() const { return nodes.empty() ? kRoot : nodes.back(); }
  std::uint64_t parent() const { return nodes.size() < 2 ? kRoot : nodes[nodes.size() - 2]; }
  std::string Path(std::size_t count) const {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) path += "/" + parts[i];
    return path.empty() ? "/" : path;
  }
  std::string Path() const { return Path(parts.size()); }
  std::string Directory() const { return Path(parts.empty() ? 0 : parts.size() - 1); }
  // The error number an open of this name gets.
  int OpenError() const {
    switch (stop) {
      case Stop::kNone:
        return exists ? 0 : platform::kFileNotFound;
      case Stop::kNotSearchable:
      case Stop::kLink:
        return platform::kAccessDenied;
      default:
        return platform::kPathNotFound;
    }
  }
};

namespace {

struct Rules {
  bool follow_last = true;
  bool match_case = false;    // a missing name matched ignoring case, where one entry does
  bool refuse_links = false;  // any link stops the walk
};

}  // namespace

MemoryDisk::MemoryDisk() {
  Node root;
  root.kind = Kind::kDirectory;
  root.mode = 0755;
  nodes_[kRoot] = std::move(root);
}

// Sets whom the permission checks judge from now on, and who owns nodes made later without an
// explicit owner; nodes already made keep theirs. It overwrites `rights`, so a different mix must
// be set after this call.
void MemoryDisk::RunAs(std::uint32_t id, std::uint32_t group_id) {
  user = id;
  group = group_id;
  rights = id == 0 ? platform::ProcessRights{true, true} : platform::ProcessRights{};
}

std::string MemoryDisk::Absolute(const std::string& path) const {
  if (path.empty() || path[0] == '/') return path;
  return working_directory + "/" + path;
}

// The first class that fits decides alone, as in POSIX: with mode 0640 a member of the group gets
// digit 4, so reading passes and writing fails. An owner whose own digit is 0 is refused even if
// the digit for others is 7.
bool MemoryDisk::May(const Node& node, int want) const {
  if (user == 0) return true;
  std::uint32_t bits = node.mode & 07;
  if (node.owner == user) {
    bits = (node.mode >> 6) & 07;
  } else if (node.group == group) {
    bits = (node.mode >> 3) & 07;
  }
  return (bits & static_cast<std::uint32_t>(want)) == static_cast<std::uint32_t>(want);
}

namespace {

// The entry `name` of `directory`: as written, or ignoring case where the
// disk does or the walk asks (exactly one such entry).
const std::pair<const std::string, std::uint64_t>* Entry(const MemoryDisk::Node& directory,
                                                         const std::string& name,
                                                         bool ignoring_case) {
  // The exact spelling wins. If a directory holds "Foo" and "FOO", "Foo" finds itself, while "foo"
  // matches both and so finds nothing.
  auto exact = directory.entries.find(name);
  if (exact != directory.entries.end()) return &*exact;
  if (!ignoring_case) return nullptr;
  const std::pair<const std::string, std::uint64_t>* match = nullptr;
  for (const auto& entry : directory.entries) {
    if (!platform::EqualIgnoringCase(entry.first, name)) continue;
    if (match != nullptr) return nullptr;
    match = &entry;
  }
  return match;
}

}  // namespace

// Resolves a path name by name. `place` holds the real names and nodes reached so far; `walk`
// collects what the nested walks into link targets share: the reason for a stop, the facts of the
// links and their count. The caller must hold the mutex, and must check the result before it uses
// the nodes, because a failed walk does not reach the end of the path.
MemoryDisk::Walked MemoryDisk::Walk(const std::string& path, bool follow_last, bool match_case,
                                    bool refuse_links) {
  const Rules rules{follow_last, match_case, refuse_links};
  Walked walk;
  // Walks `parts` on from the directory `place` reached; `final`: they end
  // the whole name.
  auto walk_on = [&](auto& self, Walked& place, std::deque<std::string> parts, bool final) -> bool {
    while (!parts.empty()) {
      std::string part = std::move(parts.front());
      parts.pop_front();
      // In a link's target the final part is last only if the link itself ended the whole name,
      // which `final` carries down.
      const bool last = parts.empty() && final;
      if (part.empty() || part == ".") continue;
      // The names in `place` are real ones, with links already replaced, so ".." after a link goes
      // up from the directory it led to. At the root it stays there.
      if (part == "..") {
        if (!place.parts.empty()) {
          place.parts.pop_back();
          place.nodes.pop_back();
        }
        continue;
      }
      const Node& directory = nodes_.at(place.node());
      if (!May(directory, kSearch)) {
        walk.stop = Walked::Stop::kNotSearchable;
        walk.existing = place.Path();
        return false;
      }
      const auto* entry = Entry(directory, part, ignores_case || rules.match_case);
      if (entry == nullptr) {
        if (!last) {
          walk.stop = Walked::Stop::kMissing;
          walk.existing = place.Path();
          return false;
        }
        // The missing name is kept with node 0, so that a caller can make it: parent() is the
        // directory and parts.back() the name.
        place.parts.push_back(part);
        place.nodes.push_back(0);
        place.exists = false;
        return true;
      }
      const Node& node = nodes_.at(entry->second);
      if (node.kind == Kind::kLink && rules.refuse_links) {
        walk.stop = Walked::Stop::kLink;
        return false;
      }
      if (node.kind != Kind::kLink || (last && !rules.follow_last)) {
        // The stored spelling is kept, not the one asked for, so Path() is right even when the
        // match ignored case.
        place.parts.push_back(entry->first);
        place.nodes.push_back(entry->second);
        if (!last && node.kind != Kind::kDirectory) {
          walk.stop = Walked::Stop::kNotADirectory;
          walk.existing = place.Path();
          return false;
        }
        continue;
      }
      // The count spans nested targets, so a link that leads to itself ends here at the 41st link
      // instead of recursing without end.
      if (++walk.links_followed > kMostLinks) {
        walk.stop = Walked::Stop::kLoop;
        return false;
      }
      // A relative target starts from the directory that holds the link, which is where `place`
      // still stands; an absolute one starts from the root.
      Walked leads_to = place;
      if (!node.target.empty() && node.target[0] == '/') {
        leads_to.parts.clear();
        leads_to.nodes.clear();
      }
      // Passing `last` on lets a target's final name be missing only if the link ends the whole
      // path. A nested walk that fails has set its own stop, so kMissing below is for an empty
      // target.
      if (node.target.empty() || !self(self, leads_to, Split(node.target), last)) {
        if (walk.ok()) walk.stop = Walked::Stop::kMissing;
        return false;
      }
      // Added after the nested walk, so in a chain from a to b to a file, b's facts come before
      // a's. Both give the file's owner as the one led to, since `leads_to` is the end of the
      // chain.
      platform::LinkFacts facts;
      facts.owner = node.owner;
      facts.leads_to_existing = leads_to.exists;
      if (leads_to.exists) facts.leads_to_owner = nodes_.at(leads_to.node()).owner;
      walk.links.push_back(facts);
      place.parts = std::move(leads_to.parts);
      place.nodes = std::move(leads_to.nodes);
      place.exists = leads_to.exists;
      if (last) return true;
      if (nodes_.at(place.node()).kind != Kind::kDirectory) {
        walk.stop = Walked::Stop::kNotADirectory;
        walk.existing = place.Path();
        return false;
      }
    }
    return true;
  };
  Walked place;
  if (path.empty()) {
    walk.stop = Walked::Stop::kMissing;
    return walk;
  }
  walk_on(walk_on, place, Split(Absolute(path)), true);
  // The stop was recorded in `walk` and the position in `place`, so they are joined here. A failed
  // walk can still have `exists` true, so `exists` means something only together with ok().
  place.stop = walk.stop;
  place.existing = walk.existing;
  place.links = std::move(walk.links);
  place.links_followed = walk.links_followed;
  return place;
}

// Puts a prepared node at a path whose directory exists and whose last name does not; a dangling
// link there counts as a name. No write permission is needed, but the walk still asks search
// permission for the current user. A failure throws, so a wrong setup does not pass unnoticed.
std::uint64_t MemoryDisk::Make(const std::string& path, Node node) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked found = Walk(path, false, false, false);
  if (!found.ok() || found.exists) throw std::runtime_error("memory disk: cannot make " + path);
  const std::uint64_t id = next_node_++;
  nodes_[id] = std::move(node);
  nodes_.at(found.parent()).entries[found.parts.back()] = id;
  return id;
}

void MemoryDisk::AddDirectory(const std::string& path, std::uint32_t mode,
                              std::optional<std::uint32_t> owner) {
  Node node;
  node.kind = Kind::kDirectory;
  node.mode = mode;
  node.owner = owner.value_or(user);
  // An explicit owner's number serves as the group too, here and in the other methods that take an
  // owner: owner 7 gives group 7.
  node.group = owner.value_or(group);
  Make(path, std::move(node));
}

void MemoryDisk::AddFile(const std::string& path, std::string_view bytes, std::uint32_t mode,
                         std::optional<std::uint32_t> owner) {
  Node node;
  // The bytes are not charged to `free_bytes`, which counts only what is written through the file
  // calls.
  node.bytes = bytes;
  node.mode = mode;
  node.owner = owner.value_or(user);
  node.group = owner.value_or(group);
  Make(path, std::move(node));
}

void MemoryDisk::AddFile(const std::string& path, std::span<const unsigned char> bytes,
                         std::uint32_t mode, std::optional<std::uint32_t> owner) {
  AddFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode,
          owner);
}

void MemoryDisk::AddLink(const std::string& path, const std::string& target,
                         std::optional<std::uint32_t> owner) {
  Node node;
  node.kind = Kind::kLink;
  node.mode = 0777;
  node.target = target;
  node.owner = owner.value_or(user);
  node.group = owner.value_or(group);
  Make(path, std::move(node));
}

void MemoryDisk::AddHardLink(const std::string& path, const std::string& existing) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  // Neither walk follows a last link, so a link given as `existing` gets the second name itself,
  // not what it leads to. Both names then share one node: a write through one shows in the other.
  Walked to = Walk(existing, false, false, false);
  Walked at = Walk(path, false, false, false);
  if (!to.found() || !at.ok() || at.exists) {
    throw std::runtime_error("memory disk: cannot link " + path);
  }
  nodes_.at(at.parent()).entries[at.parts.back()] = to.node();
}

void MemoryDisk::AddSpecial(const std::string& path, Kind kind, std::uint32_t mode,
                            std::optional<std::uint32_t> owner, platform::KnownDevice device) {
  Node node;
  node.kind = kind;
  node.mode = mode;
  node.owner = owner.value_or(user);
  node.group = owner.value_or(group);
  node.device = device;
  Make(path, std::move(node));
}

const MemoryDisk::Node* MemoryDisk::Find(const std::string& path) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked found = Walk(path, true, false, false);
  return found.found() ? &nodes_.at(found.node()) : nullptr;
}

std::optional<std::string> MemoryDisk::BytesOf(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return std::nullopt;
  return node->bytes;
}

std::vector<std::string> MemoryDisk::NamesIn(const std::string& path) {
  std::vector<std::string> names;
  ListDirectory(path, &names);
  return names;
}

// Nodes hold no count, so it is taken from the entries of the whole disk. A directory with one
// name and two subdirectories counts 1 + 1 + 2 = 4. A node with no name left would give 0 and is
// reported as 1.
std::uint64_t MemoryDisk::LinkCount(std::uint64_t node) const {
  std::uint64_t count = 0;
  for (const auto& [id, each] : nodes_) {
    for (const auto& entry : each.entries) count += entry.second == node ? 1 : 0;
  }
  // A directory is named by its own "." too, and by each subdirectory's "..".
  const Node& it = nodes_.at(node);
  if (it.kind == Kind::kDirectory) {
    ++count;
    for (const auto& entry : it.entries) {
      count += nodes_.at(entry.second).kind == Kind::kDirectory ? 1 : 0;
    }
  }
  return std::max<std::uint64_t>(count, 1);
}

// Checks nothing: the callers judge permission first. Later calls go by the handle and `writes`,
// so a change of mode or user does not affect a file already open.
platform::Status MemoryDisk::Open(std::uint64_t node, bool writes, platform::File& file) {
  // Below kNoHandle: the system never closes a number of ours.
  const platform::NativeHandle handle = next_handle_--;
  open_[handle] = OpenFile{node, writes};
  platform::File opened;
  opened.handle = handle;
  file = std::move(opened);
  return Status{};
}

MemoryDisk::OpenFile* MemoryDisk::Opened(const platform::File& file) {
  auto it = open_.find(file.handle);
  return it == open_.end() ? nullptr : &it->second;
}

platform::Status MemoryDisk::OpenFound(const Walked& found, platform::File& file,
                                       platform::FileId* id) {
  if (int error = found.OpenError(); error != 0) return OpenFailure(error);
  const Node& node = nodes_.at(found.node());
  if (node.kind == Kind::kDirectory || !May(node, kRead)) {
    return OpenFailure(platform::kAccessDenied);
  }
  if (id != nullptr) *id = IdOf(found.node());
  return Open(found.node(), false, file);
}

platform::Status MemoryDisk::OpenForReading(const std::string& path, platform::File& file,
                                            platform::FileId* id) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  return OpenFound(Walk(path, true, false, false), file, id);
}

platform::Status MemoryDisk::OpenForReadingWithoutLinks(const std::string& path,
                                                        platform::File& file,
                                                        platform::FileId* id) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  return OpenFound(Walk(path, false, false, true), file, id);
}

platform::Status MemoryDisk::ReadAt(platform::File& file, void* buffer, std::size_t size,
                                    std::int64_t offset, std::size_t* got) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  *got = 0;
  const OpenFile* opened = Opened(file);
  if (opened == nullptr) return Failure(platform::kGeneralFailure, Operation::kRead);
  // A fault hits a read that covers its offset: with a fault at 4096, a read of 4096 bytes from 0
  // passes, since it ends at 4095, and the next one, from 4096, fails. The fault's path is walked
  // at each read, so it applies to the file that has the name now.
  for (const ReadFault& fault : read_faults) {
    Walked at = Walk(fault.path, true, false, false);
    if (at.found() && at.node() == opened->node && offset <= fault.offset &&
        fault.offset < offset + static_cast<std::int64_t>(size)) {
      return Failure(fault.error_number, Operation::kRead);
    }
  }
  const Node& node = nodes_.at(opened->node);
  // A negative offset reads from the start. At or past the end, and for anything but a regular
  // file, the read succeeds with `*got` 0, which is how the end is told.
  const std::size_t at = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
  if (node.kind == Kind::kRegular && at < node.bytes.size()) {
    *got = std::min(size, node.bytes.size() - at);
    std::memcpy(buffer, node.bytes.data() + at, *got);
  }
  return Status{};
}

platform::Status MemoryDisk::ReadExactlyAt(platform::File& file, void* buffer, std::size_t size,
                                           std::int64_t offset) {
  std::size_t got = 0;
  Status read = ReadAt(file, buffer, size, offset, &got);
  if (read.ok() && got < size) return Failure(platform::kShortRead, Operation::kRead);
  return read;
}

platform::Status MemoryDisk::ReadFileUpTo(const std::string& path, std::size_t most,
                                          std::string* bytes, platform::FileId* id) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  platform::File file;
  if (Status opened = OpenForReading(path, file, id); !opened.ok()) return opened;
  // A file longer than `most` is cut without a sign. The handle is closed before the status is
  // looked at, so a failed read leaves none open, and `*bytes` is set only on success.
  std::string read(most, '\0');
  std::size_t got = 0;
  Status status = ReadAt(file, read.data(), most, 0, &got);
  CloseFile(file);
  if (!status.ok()) return status;
  read.resize(got);
  *bytes = std::move(read);
  return Status{};
}

// Answers for the node that was opened, even if its name has since gone to another file;
// PathIdentity answers for what the name leads to now. Comparing the two shows a replacement.
platform::Status MemoryDisk::FileIdentity(const platform::File& file, platform::FileId* id) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  const OpenFile* opened = Opened(file);
  if (opened == nullptr) return Failure(platform::kGeneralFailure, Operation::kStatus);
  *id = IdOf(opened->node);
  return Status{};
}

platform::Status MemoryDisk::PathIdentity(const std::string& path, platform::FileId* id) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked found = Walk(path, true, false, false);
  if (int error = found.OpenError(); error != 0) return Failure(error, Operation::kStatus);
  *id = IdOf(found.node());
  return Status{};
}

platform::Status MemoryDisk::FileSize(platform::File& file, std::int64_t* size) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  const OpenFile* opened = Opened(file);
  if (opened == nullptr) return Failure(platform::kGeneralFailure, Operation::kStatus);
  *size = static_cast<std::int64_t>(nodes_.at(opened->node).bytes.size());
  return Status{};
}

// Writes a piece whole or not at all: with 10 bytes free, 6 are taken and leave 4, then a piece of
// 5 fails and the 4 stay free. Without `free_bytes` the disk has no limit.
platform::Status MemoryDisk::Append(std::uint64_t id, std::string_view bytes) {
  Node& node = nodes_.at(id);
  if (node.device == platform::KnownDevice::kAlwaysFull) {
    return Failure(platform::kDiskFull, Operation::kWrite);
  }
  if (node.kind != Kind::kRegular) return Status{};
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (free_bytes && *free_bytes < size) return Failure(platform::kDiskFull, Operation::kWrite);
  if (free_bytes) *free_bytes -= size;
  node.bytes += bytes;
  return Status{};
}

platform::Status MemoryDisk::OpenToAppend(const std::string& path, platform::File& file,
                                          bool refuse_links) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked found = Walk(path, !refuse_links, false, refuse_links);
  if (!found.ok()) return OpenFailure(found.OpenError());
  if (!found.exists) {
    // The parent comes from the walk's result, so opening through a dangling link makes the file
    // where the link points, unless links are refused.
    Node& directory = nodes_.at(found.parent());
    if (!May(directory, kWrite)) return OpenFailure(platform::kAccessDenied);
    Node made;
    made.mode = 0666 & ~kUmask;
    made.owner = user;
    made.group = group;
    const std::uint64_t id = next_node_++;
    nodes_[id] = std::move(made);
    directory.entries[found.parts.back()] = id;
    return Open(id, true, file);
  }
  const Node& node = nodes_.at(found.node());
  if (node.kind == Kind::kDirectory || !May(node, kWrite)) {
    return OpenFailure(platform::kAccessDenied);
  }
  return Open(found.node(), true, file);
}

platform::Status MemoryDisk::OpenForAppending(const std::string& path, platform::File& file) {
  return OpenToAppend(path, file, false);
}

platform::Status MemoryDisk::OpenForAppendingWithoutLinks(const std::string& path,
                                                          platform::File& file) {
  return OpenToAppend(path, file, true);
}

platform::Status MemoryDisk::AppendOnce(platform::File& file, std::string_view bytes) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  const OpenFile* opened = Opened(file);
  if (opened == nullptr || !opened->writes) {
    return Failure(platform::kAccessDenied, Operation::kWrite);
  }
  return Append(opened->node, bytes);
}

platform::Status MemoryDisk::CloseFile(platform::File& file) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  open_.erase(file.handle);
  file.handle = platform::kNoHandle;
  return Status{};
}

std::string MemoryDisk::RealPath(const std::string& path) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked found = Walk(path, true, false, false);
  return found.found() ? found.Path() : std::string();
}

std::string MemoryDisk::ExistingPart(const std::string& path) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  std::string part = path;
  // A name is there when it is, a dangling link too.
  while (!part.empty() && !Walk(part, false, false, false).found()) {
    // Drops the last name each time round: if only "/a" exists, "/a/b/c" becomes "/a/b" and then
    // "/a". A slash at the very start is kept, so "/x" becomes "/" and not an empty path.
    std::string::size_type slash = part.find_last_of('/');
    if (slash == std::string::npos) return {};
    part.resize(slash == 0 ? 1 : slash);
    if (part == "/") break;
  }
  return part;
}

std::string MemoryDisk::HostPath(std::string_view dos_name) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  const std::string path = platform::SystemSeparators(dos_name);
  // Each name that is not there as written is the one entry of its
  // directory that matches it ignoring case, if there is one.
  if (path.empty() || Walk(path, false, false, false).found()) return path;
  // `resolved` is the part already settled, as text, with a slash at its end while names follow.
  // If the disk has "/data/REPORT.TXT", "/Data/report.txt" settles "data" first and then looks for
  // the file in "/data/".
  std::string resolved = path[0] == '/' ? "/" : "";
  std::deque<std::string> parts = Split(path);
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    std::string candidate = resolved + part;
    if (!part.empty() && part != "." && part != ".." &&
        !Walk(candidate, false, false, false).found()) {
      std::vector<std::string> matches = CaseMatches(resolved.empty() ? "." : resolved, part);
      if (matches.size() != 1) {
        std::string rest = part;
        for (const std::string& after : parts) rest += "/" + after;
        return resolved + rest;
      }
      candidate = resolved + matches.front();
    }
    resolved = candidate;
    if (!parts.empty()) resolved += '/';
  }
  return resolved;
}

platform::PathFacts MemoryDisk::LookAtPath(const std::string& path) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  platform::PathFacts facts;
  if (path.empty()) {
    facts.kind = platform::PathKind::kMissing;
    return facts;
  }
  Walked found = Walk(path, true, false, false);
  if (found.found()) {
    const Node& node = nodes_.at(found.node());
    facts.kind = PathKindOf(node.kind);
    facts.existing = path;
    facts.readable = May(node, kRead);
    facts.writable = May(node, kWrite);
    facts.owner_known = true;
    facts.owner = node.owner;
    facts.sticky = node.kind == Kind::kDirectory && (node.mode & 01000) != 0;
    facts.device = node.device;
    return facts;
  }
  switch (found.stop) {
    case Walked::Stop::kNone:
    case Walked::Stop::kMissing:
    case Walked::Stop::kLink: {
      // A second walk that does not follow the last link tells a dangling link from a missing
      // name. A dangling link in the middle of the path is kMissing, with the link itself as the
      // existing part.
      Walked itself = Walk(path, false, false, false);
      if (itself.found() && nodes_.at(itself.node()).kind == Kind::kLink) {
        facts.kind = platform::PathKind::kDanglingLink;
        facts.existing = path;
      } else {
        facts.kind = platform::PathKind::kMissing;
        facts.existing = ExistingPart(path);
      }
      break;
    }
    case Walked::Stop::kLoop:
      facts.kind = platform::PathKind::kLinkLoop;
      break;
    case Walked::Stop::kNotADirectory:
      facts.kind = platform::PathKind::kNotADirectory;
      facts.existing = found.existing;
      break;
    case Walked::Stop::kNotSearchable:
      facts.kind = platform::PathKind::kNotSearchable;
      facts.existing = found.existing;
      break;
  }
  return facts;
}

std::vector<std::string> MemoryDisk::CaseMatches(const std::string& directory,
                                                 const std::string& name) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  std::vector<std::string> matches;
  Walked found = Walk(directory.empty() ? "." : directory, true, false, false);
  if (!found.found()) return matches;
  const Node& node = nodes_.at(found.node());
  // Listing needs read permission on the directory, while reaching a known name in it needs only
  // search permission, so a name can be there and yet give no match here.
  if (node.kind != Kind::kDirectory || !May(node, kRead)) return matches;
  for (const auto& entry : node.entries) {
    if (platform::EqualIgnoringCase(entry.first, name)) matches.push_back(entry.first);
  }
  return matches;
}

std::string MemoryDisk::WorkingDirectory() { return working_directory; }

std::uint32_t MemoryDisk::EffectiveUser() { return user; }

platform::ProcessRights MemoryDisk::RightsOfThisProcess() { return rights; }

platform::KnownDevice MemoryDisk::DeviceOfDescriptor(int) { return platform::KnownDevice::kNone; }

platform::TargetFacts MemoryDisk::GatherTargetFacts(const std::string& name) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  platform::TargetFacts facts;
  facts.user = user;
  facts.given = platform::SystemSeparators(name);
  if (facts.given.empty()) return facts;
  // The standard streams are the process's own: open, and written to but
  // for standard input.
  if (int descriptor = platform::DescriptorOfStreamName(facts.given); descriptor >= 0) {
    facts.descriptor = descriptor;
    facts.descriptor_open = descriptor <= 2;
    facts.descriptor_writable = descriptor == 1 || descriptor == 2;
    facts.kind = platform::FileKind::kOtherDevice;
    return facts;
  }
  Walked found = Walk(facts.given, true, true, false);
  facts.links = found.links;
  // A missing last name is no failure here; only a broken way to it is. For kPathNotFound the
  // reason is then looked up, since several of the walk's stops share that number.
  if (!found.ok()) {
    facts.lookup =
        OpenFailure(found.stop == Walked::Stop::kNotSearchable ? platform::kAccessDenied
                                                               : platform::kPathNotFound);
    if (facts.lookup.error_number == platform::kPathNotFound)
      facts.looked = LookAtPath(facts.given);
    return facts;
  }
  if (found.parts.empty()) {
    facts.ends_in_directory_name = true;
    return facts;
  }
  // ExistingPart gives its argument back unchanged only if the name is there without the looser
  // matching of the walk above. So this is false for a file found under another spelling on a disk
  // that heeds case, and true for a dangling link, although `path_exists` is not set for one.
  facts.given_exists = ExistingPart(facts.given) == facts.given;
  facts.path = found.Path();
  facts.directory = found.Directory();
  facts.name = found.parts.back();
  const Node& directory = nodes_.at(found.parent());
  facts.directory_id = IdOf(found.parent());
  facts.directory_owner = directory.owner;
  facts.directory_sticky = (directory.mode & 01000) != 0;
  // Refusals from here on are recorded as facts and not returned as a failure, so the remaining
  // facts are still gathered.
  if (!May(directory, kWrite)) {
    facts.directory_write_error = platform::kAccessDenied;
    facts.directory_write_denied = true;
  }
  if (!found.exists) return facts;
  facts.path_exists = true;
  const Node& node = nodes_.at(found.node());
  facts.kind = FileKindOf(node.kind);
  facts.found = PathKindOf(node.kind);
  facts.device = node.device;
  facts.rights = rights;
  if (!May(node, kRead)) facts.read_error = platform::kAccessDenied;
  facts.file_id = IdOf(found.node());
  facts.link_count = LinkCount(found.node());
  facts.mode = node.mode & 07777;
  facts.owner = node.owner;
  facts.group = node.group;
  if (!May(node, kWrite)) facts.file_write_error = platform::kAccessDenied;
  return facts;
}

// Locks of others are the entries of `locks_held`, a holder for each real path; this method reads
// them and enters none. A missing lock file is made, as an open with O_CREAT does, before the lock
// is looked up. A lock held elsewhere is a success with `tried->held` set and `lock` untouched.
platform::Status MemoryDisk::TryLockFile(const std::string& lock_path, platform::FileLock& lock,
                                         platform::LockTry* tried) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  *tried = platform::LockTry{};
  Walked found = Walk(lock_path, false, false, false);
  if (!found.ok()) return OpenFailure(found.OpenError());
  if (found.exists) {
    const Node& node = nodes_.at(found.node());
    // A link as its last name is not followed: the open fails as ELOOP does.
    if (node.kind == Kind::kLink) return OpenFailure(platform::kPathNotFound);
    if (node.kind != Kind::kRegular) {
      tried->kind = PathKindOf(node.kind);
      return OpenFailure(platform::kAccessDenied);
    }
    if (!May(node, kRead) && !May(node, kWrite)) return OpenFailure(platform::kAccessDenied);
  } else {
    Node& directory = nodes_.at(found.parent());
    if (!May(directory, kWrite)) return OpenFailure(platform::kAccessDenied);
    Node made;
    made.mode = 0666 & ~kUmask;
    made.owner = user;
    made.group = group;
    const std::uint64_t id = next_node_++;
    nodes_[id] = std::move(made);
    directory.entries[found.parts.back()] = id;
    // The walk recorded 0 for the missing name; without the new number here found.node() would
    // give 0 below, which is no node.
    found.nodes.back() = id;
  }
  if (auto other = locks_held.find(found.Path()); other != locks_held.end()) {
    tried->held = true;
    tried->holder = other->second;
    return Status{};
  }
  platform::FileLock taken;
  Open(found.node(), false, taken.file);
  lock = std::move(taken);
  return Status{};
}

bool MemoryDisk::LockHeldNow(const std::string& lock_path, std::int64_t* holder) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  *holder = 0;
  Walked found = Walk(lock_path, false, false, false);
  if (!found.found() || nodes_.at(found.node()).kind != Kind::kRegular) return false;
  auto other = locks_held.find(found.Path());
  if (other == locks_held.end()) return false;
  *holder = other->second;
  return true;
}

platform::Status MemoryDisk::ListDirectory(const std::string& directory,
                                           std::vector<std::string>* names) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  names->clear();
  Walked found = Walk(directory, true, false, false);
  if (!found.found()) return OpenFailure(platform::kPathNotFound);
  const Node& node = nodes_.at(found.node());
  if (node.kind != Kind::kDirectory) return OpenFailure(platform::kPathNotFound);
  if (!May(node, kRead)) return OpenFailure(platform::kAccessDenied);
  for (const auto& entry : node.entries) names->push_back(entry.first);
  return Status{};
}

platform::Status MemoryDisk::RemoveIfSame(const std::string& path, const platform::FileId& id) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked found = Walk(path, false, false, true);
  // Nothing to remove counts as done: a missing name, a link anywhere in the path, or another file
  // that has taken the name since `id` was read.
  if (!found.found() || IdOf(found.node()) != id) return Status{};
  Node& directory = nodes_.at(found.parent());
  if (!May(directory, kWrite)) return OpenFailure(platform::kAccessDenied);
  // Only the name goes. The node stays, so an open handle and other hard links still reach its
  // bytes.
  directory.entries.erase(found.parts.back());
  return Status{};
}

// Opens what the bulletin will be written to, by the kind of write chosen in `target`. Writes in
// place or to a device open the file itself; create and replace make a new node and leave the old
// file alone until CommitReplacement. A stream gets only its descriptor, and a refused target
// gives its own status.
platform::Status MemoryDisk::BeginReplacement(const platform::BulletinTarget& target,
                                              platform::ReplacementFile& out) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  out.write = target.write;
  switch (target.write) {
    case platform::BulletinWrite::kRefused:
      return target.status;
    case platform::BulletinWrite::kStream:
      out.descriptor = target.descriptor;
      return Status{};
    case platform::BulletinWrite::kInPlace:
    case platform::BulletinWrite::kDevice: {
      Walked found = Walk(target.path, true, false, false);
      // The path is walked again and must still lead to the file the target was settled on; a name
      // that has changed hands meanwhile is refused. The directory of a new file is checked by
      // identity below for the same reason.
      if (!found.found() || IdOf(found.node()) != target.file_id) {
        return OpenFailure(platform::kAccessDenied);
      }
      if (!May(nodes_.at(found.node()), kWrite)) return OpenFailure(platform::kAccessDenied);
      return Open(found.node(), true, out.file);
    }
    case platform::BulletinWrite::kCreate:
    case platform::BulletinWrite::kReplace:
      break;
  }
  Walked directory = Walk(target.directory, true, false, false);
  if (!directory.found() || IdOf(directory.node()) != target.directory_id) {
    return OpenFailure(platform::kAccessDenied);
  }
  if (!May(nodes_.at(directory.node()), kWrite)) return OpenFailure(platform::kAccessDenied);
  // Made without a name, as O_TMPFILE makes it: nothing is left of it
  // unless it is put in place.
  Node made;
  made.mode = 0666 & ~kUmask;
  made.owner = user;
  made.group = group;
  if (target.write == platform::BulletinWrite::kReplace) {
    // The mode recorded in the target is kept, with its special bits. The owner and group are kept
    // only if the user may give files away; otherwise, or with a negative owner, the file stays
    // the maker's.
    made.mode = target.mode & 07777;
    if ((user == 0 || rights.give_files_away) && target.owner >= 0) {
      made.owner = static_cast<std::uint32_t>(target.owner);
      made.group = static_cast<std::uint32_t>(target.group);
    }
  }
  out.mode = made.mode;
  out.owner = made.owner;
  out.group = made.group;
  out.name = target.name;
  out.unnamed = true;
  const std::uint64_t id = next_node_++;
  nodes_[id] = std::move(made);
  // The directory is held open as a node, so the commit enters the name in this very directory
  // whatever its path leads to later.
  Open(directory.node(), false, out.directory);
  return Open(id, true, out.file);
}

platform::Status MemoryDisk::AppendToReplacement(platform::ReplacementFile& out,
                                                 std::span<const std::string_view> pieces) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  const OpenFile* opened = Opened(out.file);
  if (opened == nullptr) return Failure(platform::kAccessDenied, Operation::kWrite);
  for (std::string_view piece : pieces) {
    // A failure part way leaves the earlier pieces written and counted: of pieces of 5, 8 and 4
    // bytes with 10 free, the first is written, the second fails, and `appended` has grown by 5.
    if (Status written = Append(opened->node, piece); !written.ok()) return written;
    out.appended += static_cast<std::int64_t>(piece.size());
  }
  return Status{};
}

// The steps of CommitReplacement: the bytes, then the name.
platform::Status MemoryDisk::WriteReplacement(platform::ReplacementFile& out,
                                              std::span<const std::string_view> pieces) {
  // Only a new file is put in place by a later step. The other kinds write straight to their
  // destination, so they are refused here and in PutReplacementInPlace.
  if (out.write != platform::BulletinWrite::kCreate &&
      out.write != platform::BulletinWrite::kReplace) {
    return Failure(platform::kAccessDenied, Operation::kWrite);
  }
  return AppendToReplacement(out, pieces);
}

platform::Status MemoryDisk::CheckReplacementDirectory(const platform::BulletinTarget& target) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  Walked directory = Walk(target.directory, true, false, false);
  if (!directory.found() || IdOf(directory.node()) != target.directory_id) {
    return OpenFailure(platform::kAccessDenied);
  }
  return Status{};
}

platform::Status MemoryDisk::PutReplacementInPlace(platform::ReplacementFile& out) {
  if (out.write != platform::BulletinWrite::kCreate &&
      out.write != platform::BulletinWrite::kReplace) {
    return Failure(platform::kAccessDenied, Operation::kRename);
  }
  return CommitReplacement(out, {});
}

// Finishes each kind of write: a stream needs nothing here, a file in place gets its new bytes, a
// device gets the pieces, and a new file gets the pieces and then its name. A failure returns with
// the handles still open, and for a new file the old bulletin is then untouched.
platform::Status MemoryDisk::CommitReplacement(platform::ReplacementFile& out,
                                               std::span<const std::string_view> pieces) {
  std::lock_guard<std::recursive_mutex> held(mutex_);
  if (out.write == platform::BulletinWrite::kStream) return Status{};
  const OpenFile* opened = Opened(out.file);
  if (opened == nullptr) return Failure(platform::kAccessDenied, Operation::kWrite);
  const std::uint64_t file = opened->node;
  if (out.write == platform::BulletinWrite::kInPlace) {
    // Joined first so that room can be judged before the old bytes go: a file of 100 bytes that
    // becomes 130 with 20 free needs 30 more, is refused and keeps its 100. A file that shrinks
    // gives nothing back to `free_bytes`.
    std::string whole;
    for (std::string_view piece : pieces) whole += piece;
    Node& node = nodes_.at(file);
    const auto grows =
        static_cast<std::int64_t>(whole.size()) - static_cast<std::int64_t>(node.bytes.size());
    if (free_bytes && grows > *free_bytes) return Failure(platform::kDiskFull, Operation::kWrite);
    if (free_bytes && grows > 0) *free_bytes -= grows;
    node.bytes = std::move(whole);
    return CloseFile(out.file);
  }
  for (std::string_view piece : pieces) {
    if (Status written = Append(file, piece); !written.ok()) return written;
  }
  if (out.write == platform::BulletinWrite::kDevice) return CloseFile(out.file);

  const OpenFile* in = Opened(out.directory);
  if (in == nullptr) return Failure(platform::kAccessDenied, Operation::kRename);
  Node& directory = nodes_.at(in->node);
  std::string directory_path;
  // The directory's path, for the faults named by path.
  auto path_of = [&](auto& self, std::uint64_t at, const std::string& path) -> bool {
    if (at == in->node) {
      directory_path = path.empty() ? "/" : path;
      return true;
    }
    // Goes down through directories only, not links, so the path found is the real one, and a
    // fault must be given by that path to match.
    for (const auto& entry : nodes_.at(at).entries) {
      const Node& child = nodes_.at(entry.second);
      if (child.kind == Kind::kDirectory && self(self, entry.second, path + "/" + entry.first)) {
        return true;
      }
    }
    return false;
  };
  path_of(path_of, kRoot, "");
  const std::string path =
      (directory_path == "/" ? std::string() : directory_path) + "/" + out.name;
  for (const RenameFault& fault : refused_renames) {
    if (fault.path == path) return Failure(fault.error_number, Operation::kRename);
  }
  // In a sticky directory only the owner of a file, of the directory, or
  // one with the right to act as any owner renames over it.
  if (auto there = directory.entries.find(out.name);
      there != directory.entries.end() && (directory.mode & 01000) != 0 && user != 0 &&
      !rights.act_as_any_owner && directory.owner != user &&
      nodes_.at(there->second).owner != user) {
    return Failure(platform::kAccessDenied, Operation::kRename);
  }
  // Until this line the name leads to the old file, and after it to the whole new one. The old
  // node loses only this name; its other hard links keep it.
  directory.entries[out.name] = file;
  ++renames;
  CloseFile(out.directory);
  return CloseFile(out.file);
}
