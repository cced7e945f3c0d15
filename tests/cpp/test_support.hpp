#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "context/app_dirs.hpp"

namespace velorane::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

// A Linux environment with HOME = home and the given extra variables (XDG_*), nothing else.
Environment fakeLinuxEnvironment(const std::filesystem::path& home,
                                 std::map<std::string, std::string> extra = {});

// Another process holding a write lock over the whole of `file` (fcntl, as the web engine locks
// a record store it has open) until release() or the end of the object.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }
  void release();

 private:
  int pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

void writeText(const std::filesystem::path& file, const std::string& text);
std::string readText(const std::filesystem::path& file);

}  // namespace velorane::test
