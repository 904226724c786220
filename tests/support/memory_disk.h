#ifndef MOLTNRAY_TESTS_SUPPORT_MEMORY_DISK_H_
#define MOLTNRAY_TESTS_SUPPORT_MEMORY_DISK_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

// A POSIX file system held in memory, for tests that make a run's plan
// without a disk: a tree of directories, files, symbolic links, hard
// links, FIFOs, sockets and devices, each with its mode and owner, looked
// at as one running user (with or without root's rights), and faults put
// where a test wants them: a read that fails at an offset, a disk that is
// full, a rename that is refused, a lock that another process holds. It
// answers the questions platform::FileSystem asks as a Linux system would
// answer them from such a tree; what the program makes of the answers is
// left to the program.
//
// Paths are absolute, or relative to `working_directory`. Every call is
// taken one at a time, so that the read pass's threads may share it.
struct MemoryDisk final : platform::FileSystem {
  enum class Kind {
    kRegular,
    kDirectory,
    kLink,
    kFifo,
    kSocket,
    kCharacterDevice,
    kBlockDevice,
  };

  struct Node {
    Kind kind = Kind::kRegular;
    std::uint32_t mode = 0644;  // permission bits, 07777
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::string bytes;                             // a regular file's
    std::map<std::string, std::uint64_t> entries;  // a directory's, by name
    std::string target;                            // a link's
    platform::KnownDevice device = platform::KnownDevice::kNone;
  };

  // A read of the file at `path` (as it is when read) whose range holds
  // byte `offset` fails with `error_number`, as a bad sector would.
  struct ReadFault {
    std::string path;
    std::int64_t offset = 0;
    int error_number = platform::kReadFault;
  };

  // The rename that would put a new file at `path` fails with `error_number`.
  struct RenameFault {
    std::string path;
    int error_number = platform::kAccessDenied;
  };

  MemoryDisk();

  // The running user and group, and what they may do to others' files.
  // User 0 reads, writes and searches everything (as root does).
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  platform::ProcessRights rights{true, true};
  // Runs as `id` and `group_id`, with root's rights for user 0 and none
  // for any other.
  void RunAs(std::uint32_t id, std::uint32_t group_id);
  // On: names are looked up ignoring ASCII case, as on a FAT disk.
  bool ignores_case = false;
  std::string working_directory = "/";
  std::vector<ReadFault> read_faults;
  std::vector<RenameFault> refused_renames;
  // Bytes that can still be written (new or added); none: no limit. A write
  // that does not fit writes nothing and is kDiskFull.
  std::optional<std::int64_t> free_bytes;
  // Locks of these paths are held by another process (its id, 0: unknown).
  std::map<std::string, std::int64_t> locks_held;

  // Making the tree: each makes what `path` names in its existing
  // directory, owned by `owner` (none: the running user).
  void AddDirectory(const std::string& path, std::uint32_t mode = 0755,
                    std::optional<std::uint32_t> owner = {});
  void AddFile(const std::string& path, std::string_view bytes, std::uint32_t mode = 0644,
               std::optional<std::uint32_t> owner = {});
  void AddFile(const std::string& path, std::span<const unsigned char> bytes,
               std::uint32_t mode = 0644, std::optional<std::uint32_t> owner = {});
  void AddLink(const std::string& path, const std::string& target,
               std::optional<std::uint32_t> owner = {});
  void AddHardLink(const std::string& path, const std::string& existing);
  void AddSpecial(const std::string& path, Kind kind, std::uint32_t mode = 0666,
                  std::optional<std::uint32_t> owner = {},
                  platform::KnownDevice device = platform::KnownDevice::kNone);

  // Looking at it afterwards: what `path` leads to, links followed; none
  // where nothing is there.
  const Node* Find(const std::string& path);
  std::optional<std::string> BytesOf(const std::string& path);
  // The names in the directory `path`.
  std::vector<std::string> NamesIn(const std::string& path);
  int renames = 0;  // new files put in place

  // platform::FileSystem
  platform::Status OpenForReading(const std::string& path, platform::File& file,
                                  platform::FileId* id = nullptr) override;
  platform::Status ReadAt(platform::File& file, void* buffer, std::size_t size, std::int64_t offset,
                          std::size_t* got) override;
  platform::Status ReadExactlyAt(platform::File& file, void* buffer, std::size_t size,
                                 std::int64_t offset) override;
  platform::Status ReadFileUpTo(const std::string& path, std::size_t most, std::string* bytes,
                                platform::FileId* id = nullptr) override;
  platform::Status FileIdentity(const platform::File& file, platform::FileId* id) override;
  platform::Status PathIdentity(const std::string& path, platform::FileId* id) override;
  platform::Status FileSize(platform::File& file, std::int64_t* size) override;
  platform::Status OpenForAppending(const std::string& path, platform::File& file) override;
  platform::Status AppendOnce(platform::File& file, std::string_view bytes) override;
  platform::Status CloseFile(platform::File& file) override;
  std::string RealPath(const std::string& path) override;
  std::string ExistingPart(const std::string& path) override;
  std::string HostPath(std::string_view dos_name) override;
  platform::PathFacts LookAtPath(const std::string& path) override;
  std::vector<std::string> CaseMatches(const std::string& directory,
                                       const std::string& name) override;
  std::string WorkingDirectory() override;
  std::uint32_t EffectiveUser() override;
  platform::ProcessRights RightsOfThisProcess() override;
  platform::KnownDevice DeviceOfDescriptor(int descriptor) override;
  platform::TargetFacts GatherTargetFacts(const std::string& name) override;
  platform::Status TryLockFile(const std::string& lock_path, platform::FileLock& lock,
                               platform::LockTry* tried) override;
  bool LockHeldNow(const std::string& lock_path, std::int64_t* holder) override;
  platform::Status OpenForReadingWithoutLinks(const std::string& path, platform::File& file,
                                              platform::FileId* id = nullptr) override;
  platform::Status OpenForAppendingWithoutLinks(const std::string& path,
                                                platform::File& file) override;
  platform::Status ListDirectory(const std::string& directory,
                                 std::vector<std::string>* names) override;
  platform::Status RemoveIfSame(const std::string& path, const platform::FileId& id) override;
  platform::Status BeginReplacement(const platform::BulletinTarget& target,
                                    platform::ReplacementFile& out) override;
  platform::Status AppendToReplacement(platform::ReplacementFile& out,
                                       std::span<const std::string_view> pieces) override;
  platform::Status CommitReplacement(platform::ReplacementFile& out,
                                     std::span<const std::string_view> pieces) override;
  platform::Status WriteReplacement(platform::ReplacementFile& out,
                                    std::span<const std::string_view> pieces) override;
  platform::Status CheckReplacementDirectory(const platform::BulletinTarget& target) override;
  platform::Status PutReplacementInPlace(platform::ReplacementFile& out) override;
  void FlushReplacementDirectory(platform::ReplacementFile&) override {}

  // What the walk of a name found; public for the implementation's helpers.
  struct Walked;
  struct OpenFile {
    std::uint64_t node = 0;
    bool writes = false;
  };

 private:
  std::uint64_t Make(const std::string& path, Node node);
  Walked Walk(const std::string& path, bool follow_last, bool match_case, bool refuse_links);
  bool May(const Node& node, int want) const;
  platform::Status Open(std::uint64_t node, bool writes, platform::File& file);
  OpenFile* Opened(const platform::File& file);
  platform::Status OpenFound(const Walked& found, platform::File& file, platform::FileId* id);
  platform::Status Append(std::uint64_t node, std::string_view bytes);
  platform::Status OpenToAppend(const std::string& path, platform::File& file, bool refuse_links);
  std::uint64_t LinkCount(std::uint64_t node) const;
  std::string Absolute(const std::string& path) const;

  std::recursive_mutex mutex_;
  std::map<std::uint64_t, Node> nodes_;
  std::uint64_t next_node_ = 2;  // 1 is the root
  std::map<platform::NativeHandle, OpenFile> open_;
  platform::NativeHandle next_handle_ = platform::kNoHandle - 1;
};

#endif  // MOLTNRAY_TESTS_SUPPORT_MEMORY_DISK_H_
