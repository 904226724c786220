#ifndef MOLTNRAY_PLATFORM_FILE_SYSTEM_H_
#define MOLTNRAY_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/replacement.h"
#include "platform/status.h"
#include "platform/target_facts.h"
#include "platform/write_target.h"

namespace platform {

// Every question the run and --check ask of the file system, and every
// file they open, read, lock and put in place, as one value handed down to
// them: the system's (SystemFileSystem), or a test's disk in memory, which
// answers the same questions from a tree of its own and can fail where a
// test says. Each call means what the free function of the same name means
// (files.h, path_facts.h, target_facts.h, file_lock.h, own_files.h,
// replacement.h). The read pass's block reads of users.dat go through the
// UserFile that was opened through it.
//
// The one interface of the program: a disk in memory is the only other
// thing that fills it. A file opened through one is read, written and
// closed through that same one; a disk other than the system's hands out
// handles below kNoHandle, which the system never closes.
struct FileSystem {
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // files.h
  virtual Status OpenForReading(const std::string& path, File& file, FileId* id = nullptr) = 0;
  virtual Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset,
                        std::size_t* got) = 0;
  virtual Status ReadExactlyAt(File& file, void* buffer, std::size_t size, std::int64_t offset) = 0;
  virtual Status ReadFileUpTo(const std::string& path, std::size_t most, std::string* bytes,
                              FileId* id = nullptr) = 0;
  virtual Status FileIdentity(const File& file, FileId* id) = 0;
  virtual Status PathIdentity(const std::string& path, FileId* id) = 0;
  virtual Status FileSize(File& file, std::int64_t* size) = 0;
  virtual Status OpenForAppending(const std::string& path, File& file) = 0;
  virtual Status AppendOnce(File& file, std::string_view bytes) = 0;
  virtual Status CloseFile(File& file) = 0;
  virtual std::string RealPath(const std::string& path) = 0;
  virtual std::string ExistingPart(const std::string& path) = 0;
  // A host's DOS-style name as a path of this system, its case matched.
  virtual std::string HostPath(std::string_view dos_name) = 0;

  // path_facts.h
  virtual PathFacts LookAtPath(const std::string& path) = 0;
  virtual std::vector<std::string> CaseMatches(const std::string& directory,
                                               const std::string& name) = 0;
  virtual std::string WorkingDirectory() = 0;
  // The user whose rights the file operations have, and what the system
  // lets it do to others' files.
  virtual std::uint32_t EffectiveUser() = 0;
  virtual ProcessRights RightsOfThisProcess() = 0;
  virtual KnownDevice DeviceOfDescriptor(int descriptor) = 0;

  // target_facts.h
  virtual TargetFacts GatherTargetFacts(const std::string& name) = 0;

  // file_lock.h
  virtual Status TryLockFile(const std::string& lock_path, FileLock& lock, LockTry* tried) = 0;
  virtual bool LockHeldNow(const std::string& lock_path, std::int64_t* holder) = 0;

  // own_files.h
  virtual Status OpenForReadingWithoutLinks(const std::string& path, File& file,
                                            FileId* id = nullptr) = 0;
  virtual Status OpenForAppendingWithoutLinks(const std::string& path, File& file) = 0;
  virtual Status ListDirectory(const std::string& directory, std::vector<std::string>* names) = 0;
  virtual Status RemoveIfSame(const std::string& path, const FileId& id) = 0;

  // replacement.h
  virtual Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out) = 0;
  virtual Status AppendToReplacement(ReplacementFile& out,
                                     std::span<const std::string_view> pieces) = 0;
  virtual Status CommitReplacement(ReplacementFile& out,
                                   std::span<const std::string_view> pieces) = 0;
  virtual Status WriteReplacement(ReplacementFile& out,
                                  std::span<const std::string_view> pieces) = 0;
  virtual Status CheckReplacementDirectory(const BulletinTarget& target) = 0;
  virtual Status PutReplacementInPlace(ReplacementFile& out) = 0;
  virtual void FlushReplacementDirectory(ReplacementFile& out) = 0;
};

// The system's own, which the program runs on.
FileSystem& SystemFileSystem();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_SYSTEM_H_
