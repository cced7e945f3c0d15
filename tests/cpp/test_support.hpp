#pragma once

#include <filesystem>
#include <map>
#include <optional>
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

// The application folders of a test under `root`, as this system lays them out: on Linux below
// a home of root/"home" (XDG defaults), on Windows a roaming and a local folder of root.
AppDirs appDirsUnder(const std::filesystem::path& root);

// The system's text for a file or folder that is not there.
std::string missingFileText();

// Makes `link` a symbolic link to `target` (a folder or a file); nullopt when done, otherwise
// why this system cannot (Windows gives links to privileged users or in developer mode only).
// Under Wine, which cannot make a Windows link, it is the host's symbolic link, which Wine
// shows as a reparse point and follows when it is opened (one that leads nowhere it does not show).
std::optional<std::string> makeLink(const std::filesystem::path& target, const std::filesystem::path& link);
#define VELORANE_LINK_OR_SKIP(target, link)                                                   \
  do {                                                                                        \
    if (const std::optional<std::string> whyNot = ::velorane::test::makeLink(target, link)) { \
      GTEST_SKIP() << *whyNot;                                                                \
    }                                                                                         \
  } while (false)

// Skips the case where links are followed although the opening asks for the link itself: the
// host's links under Wine, which follows them even with FILE_FLAG_OPEN_REPARSE_POINT (a Windows
// link opens as itself and its reparse attribute refuses it).
#ifdef _WIN32
#define VELORANE_SKIP_WHERE_LINKS_ARE_FOLLOWED()                                                     \
  do {                                                                                                \
    if (::velorane::test::runningUnderWine()) {                                                       \
      GTEST_SKIP() << "Wine follows its host's links even when asked to open the link itself";        \
    }                                                                                                 \
  } while (false)
#else
#define VELORANE_SKIP_WHERE_LINKS_ARE_FOLLOWED() \
  do {                                           \
  } while (false)
#endif

#ifdef _WIN32
// Makes `link` a junction (a mount point) to the folder `target`; nullopt when done, otherwise
// why not (Wine makes no reparse point).
std::optional<std::string> makeJunction(const std::filesystem::path& target, const std::filesystem::path& link);
bool runningUnderWine();
// Under Wine: a Windows path's name on the host, and a host shell script started (Wine gives no
// way to wait for a host program: the script leaves a sign of its end). No double quotes in it.
std::optional<std::string> hostPathOf(const std::filesystem::path& path);
bool startHostShell(const std::string& script);
#endif

// Another process holding a write lock over the whole of `file` (as the web engine locks a record
// store it has open: fcntl, or LockFileEx on Windows) until release() or the end of the object.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }
  void release();

 private:
#ifdef _WIN32
  void* process_ = nullptr;
  void* release_ = nullptr;
#else
  int pid_ = -1;
  int release_ = -1;
#endif
  bool held_ = false;
};

void writeText(const std::filesystem::path& file, const std::string& text);
std::string readText(const std::filesystem::path& file);

}  // namespace velorane::test
