/*
 * Forwards the calls of the FileSystem interface to the free functions of the same names, so that
 * code handed a FileSystem& reaches the real disk without knowing it. The object keeps no state of
 * its own: what must last from one call to the next lives in the File, FileLock or ReplacementFile
 * that the caller passes in. Results and statuses come back unchanged, so a change in how an error
 * is told belongs in the free functions, not here. SystemFileSystem hands out the one shared
 * instance.
 */
#include "platform/file_system.h"

#include "platform/own_files.h"

namespace platform {

namespace {

// Each call is the free function of its name: POSIX and Windows alike.
struct SystemFiles final : FileSystem {
  // The default for id stands only in the interface: a caller going through FileSystem& may leave
  // it out, one naming SystemFiles itself could not.
  Status OpenForReading(const std::string& path, File& file, FileId* id) override {
    // The platform:: is needed: inside the class the bare name finds this member first, and the
    // call would recurse without end. The same holds for the forwarders below.
    return platform::OpenForReading(path, file, id);
  }
  Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset,
                std::size_t* got) override {
    return platform::ReadAt(file, buffer, size, offset, got);
  }
  Status ReadExactlyAt(File& file, void* buffer, std::size_t size, std::int64_t offset) override {
    return platform::ReadExactlyAt(file, buffer, size, offset);
  }
  Status ReadFileUpTo(const std::string& path, std::size_t most, std::string* bytes,
                      FileId* id) override {
    return platform::ReadFileUpTo(path, most, bytes, id);
  }
  Status FileIdentity(const File& file, FileId* id) override {
    return platform::FileIdentity(file, id);
  }
  Status PathIdentity(const std::string& path, FileId* id) override {
    return platform::PathIdentity(path, id);
  }
  Status FileSize(File& file, std::int64_t* size) override {
    return platform::FileSize(file, size);
  }
  Status OpenForAppending(const std::string& path, File& file) override {
    return platform::OpenForAppending(path, file);
  }
  Status AppendOnce(File& file, std::string_view bytes) override {
    return platform::AppendOnce(file, bytes);
  }
  Status CloseFile(File& file) override { return platform::CloseFile(file); }
  std::string RealPath(const std::string& path) override { return platform::RealPath(path); }
  std::string ExistingPart(const std::string& path) override {
    return platform::ExistingPart(path);
  }
  std::string HostPath(std::string_view dos_name) override { return platform::HostPath(dos_name); }

  PathFacts LookAtPath(const std::string& path) override { return platform::LookAtPath(path); }
  std::vector<std::string> CaseMatches(const std::string& directory,
                                       const std::string& name) override {
    return platform::CaseMatches(directory, name);
  }
  std::string WorkingDirectory() override { return platform::WorkingDirectory(); }
  std::uint32_t EffectiveUser() override { return platform::EffectiveUser(); }
  ProcessRights RightsOfThisProcess() override { return platform::RightsOfThisProcess(); }
  KnownDevice DeviceOfDescriptor(int descriptor) override {
    return platform::DeviceOfDescriptor(descriptor);
  }

  TargetFacts GatherTargetFacts(const std::string& name) override {
    return platform::GatherTargetFacts(name);
  }

  // An OK status alone does not mean the lock was won: when another holder has it, the status is
  // still OK and tried->held is true, so callers must look at both.
  Status TryLockFile(const std::string& lock_path, FileLock& lock, LockTry* tried) override {
    return platform::TryLockFile(lock_path, lock, tried);
  }
  bool LockHeldNow(const std::string& lock_path, std::int64_t* holder) override {
    return platform::LockHeldNow(lock_path, holder);
  }

  // This and the next three are declared in own_files.h, which file_system.h does not itself
  // include; hence the include above.
  Status OpenForReadingWithoutLinks(const std::string& path, File& file, FileId* id) override {
    return platform::OpenForReadingWithoutLinks(path, file, id);
  }
  Status OpenForAppendingWithoutLinks(const std::string& path, File& file) override {
    return platform::OpenForAppendingWithoutLinks(path, file);
  }
  Status ListDirectory(const std::string& directory, std::vector<std::string>* names) override {
    return platform::ListDirectory(directory, names);
  }
  Status RemoveIfSame(const std::string& path, const FileId& id) override {
    return platform::RemoveIfSame(path, id);
  }

  // The replacement calls share their progress through the caller's ReplacementFile, so the same
  // object must be handed to each step of one replacement.
  Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out) override {
    return platform::BeginReplacement(target, out);
  }
  Status AppendToReplacement(ReplacementFile& out,
                             std::span<const std::string_view> pieces) override {
    return platform::AppendToReplacement(out, pieces);
  }
  Status CommitReplacement(ReplacementFile& out,
                           std::span<const std::string_view> pieces) override {
    return platform::CommitReplacement(out, pieces);
  }
  Status WriteReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) override {
    return platform::WriteReplacement(out, pieces);
  }
  Status CheckReplacementDirectory(const BulletinTarget& target) override {
    return platform::CheckReplacementDirectory(target);
  }
  Status PutReplacementInPlace(ReplacementFile& out) override {
    return platform::PutReplacementInPlace(out);
  }
  // Returns nothing, so a caller cannot learn from it whether the flush worked.
  void FlushReplacementDirectory(ReplacementFile& out) override {
    platform::FlushReplacementDirectory(out);
  }
};

}  // namespace

// The instance is built on the first call, which C++ makes happen once even when threads race for
// it. Callers get a reference and never own it.
FileSystem& SystemFileSystem() {
  static SystemFiles system;
  return system;
}

}  // namespace platform
