#ifndef MOLTNRAY_TESTS_SUPPORT_TEMP_DIR_H_
#define MOLTNRAY_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <vector>

// A fresh directory in the system's temporary directory ($TMPDIR or /tmp),
// open to every user so that runs under another uid can reach it; removed
// with everything in it.
struct TempDir {
  std::string path;
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> ListDirectory(const std::string& path);

// This process's environment, for code that reads it.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

#endif  // MOLTNRAY_TESTS_SUPPORT_TEMP_DIR_H_
