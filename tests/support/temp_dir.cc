/*
 * Gives tests a scratch directory and small file helpers. The constructor makes the directory and
 * opens its mode, and the destructor opens up the modes inside before it deletes the tree. Reading
 * and writing throw on failure, while cleanup and listing pass over errors.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory returns false for a name already taken, so a clash leads to another random
  // name and an existing directory is not adopted.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The mask keeps 48 bits, at most 12 hex digits: 14 characters of prefix, 12 digits and the
    // NUL make 27, within the 32 of the buffer.
    std::snprintf(name, sizeof name, "moltnray-test-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFULL));
    fs::path candidate = fs::temp_directory_path() / name;
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path = candidate.string();
      // Set afterwards because the umask may have cut the mode given at creation.
      fs::permissions(candidate, fs::perms::all, error);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make everything removable again, whatever a test did to it.
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // A directory is opened up before the iterator steps into it. Links are left out because the
    // change of mode would follow them to a target outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::all, ignored);
    }
  }
  fs::permissions(path, fs::perms::all, ignored);
  fs::remove_all(path, ignored);
}

// An empty file gives an empty string; only a failed open throws.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes, so the check after it also sees a late write error.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // Looks at the name itself, so a link whose target is gone still exists.
  return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (auto it = fs::directory_iterator(path, ignored); it != fs::directory_iterator();
       it.increment(ignored)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting lets two listings be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnvironment(const std::string& name) {
#ifdef _WIN32
  // On Windows an empty value removes the variable.
  _putenv_s(name.c_str(), "");
#else
  ::unsetenv(name.c_str());
#endif
}
