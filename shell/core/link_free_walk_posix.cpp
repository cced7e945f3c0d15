#ifndef _WIN32

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link_free_walk.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

// A folder opened only to be walked through: no read permission needed, no link followed.
#ifdef O_PATH
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kWalkFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// The components below the root; nullopt when the path is not absolute or not normalised.
std::optional<std::vector<std::string>> componentsOf(const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  std::vector<std::string> parts;
  for (const fs::path& part : path.relative_path()) {
    std::string s = part.string();
    if (s.empty()) continue;  // a trailing separator
    if (s == "." || s == "..") return std::nullopt;
    parts.push_back(std::move(s));
  }
  return parts;
}

}  // namespace

FileError failureAt(int folder, const std::string& name, int err) {
  // Every opening here refuses to follow a link, so the system's own answers to a link are
  // read as such at once: a look afterwards could find the name swapped back already.
  // ELOOP is a link as the last component; ENOTDIR, when the name is now a folder or a link,
  // was a link (or a folder swapped away) when it was opened: the path changed meanwhile.
  if (err == ELOOP) return {kLinkOnPath, true};
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISLNK(st.st_mode) || (err == ENOTDIR && S_ISDIR(st.st_mode)))) {
    return {kLinkOnPath, true};
  }
  return systemError(err);
}

std::optional<Parent> openParent(const fs::path& path, FileError& error, int& code) {
  std::optional<std::vector<std::string>> parts = componentsOf(path);
  if (!parts) {
    code = EINVAL;
    error = {"not an absolute, normalised path", false};
    return std::nullopt;
  }
  OsFile folder(::open("/", kWalkFlags));
  if (!folder) {
    code = errno;
    error = systemError(code);
    return std::nullopt;
  }
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    OsFile next(::openat(folder.get(), (*parts)[i].c_str(), kWalkFlags));
    if (!next) {
      code = errno;
      error = failureAt(folder.get(), (*parts)[i], code);
      return std::nullopt;
    }
    folder = std::move(next);
  }
  return Parent{std::move(folder), parts->empty() ? std::string() : parts->back()};
}

OpenedFile openRegularFile(const fs::path& path) {
  FileError error;
  int code = 0;
  std::optional<Parent> parent = openParent(path, error, code);
  if (!parent) return {std::nullopt, error};
  if (parent->name.empty()) return {std::nullopt, systemError(EISDIR)};
  // Without blocking: a named pipe must not hold the read until some writer appears.
  OsFile file(::openat(parent->folder.get(), parent->name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return {std::nullopt, failureAt(parent->folder.get(), parent->name, errno)};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return {std::nullopt, systemError(errno)};
  if (S_ISDIR(info.st_mode)) return {std::nullopt, systemError(EISDIR)};
  if (!S_ISREG(info.st_mode)) return {std::nullopt, FileError{"not a regular file", false}};
  return {FileOpener::make(std::move(file), static_cast<std::uint64_t>(info.st_size)), {}};
}

Presence checkPresence(const fs::path& path) {
  FileError error;
  int code = 0;
  std::optional<Parent> parent = openParent(path, error, code);
  if (!parent) {
    if (!error.linkOnPath && (code == ENOENT || code == ENOTDIR)) return {false, std::nullopt};
    return {false, error};
  }
  if (parent->name.empty()) return {true, std::nullopt};
  struct stat st {};
  if (::fstatat(parent->folder.get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {false, std::nullopt};
    return {false, systemError(errno)};
  }
  return {!S_ISLNK(st.st_mode), std::nullopt};
}

std::optional<FileError> makeFolder(const fs::path& folder, bool recursive) {
  if (!recursive) {
    FileError error;
    int code = 0;
    std::optional<Parent> parent = openParent(folder, error, code);
    if (!parent) return error;
    if (parent->name.empty()) return systemError(EEXIST);
    if (::mkdirat(parent->folder.get(), parent->name.c_str(), 0777) != 0) {
      return failureAt(parent->folder.get(), parent->name, errno);
    }
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> parts = componentsOf(folder);
  if (!parts) return FileError{"not an absolute, normalised path", false};
  OsFile at(::open("/", kWalkFlags));
  if (!at) return systemError(errno);
  for (const std::string& part : *parts) {
    OsFile next(::openat(at.get(), part.c_str(), kWalkFlags));
    if (!next && errno == ENOENT) {
      if (::mkdirat(at.get(), part.c_str(), 0777) != 0 && errno != EEXIST) return systemError(errno);
      next = OsFile(::openat(at.get(), part.c_str(), kWalkFlags));
    }
    if (!next) return failureAt(at.get(), part, errno);
    at = std::move(next);
  }
  return std::nullopt;
}

}  // namespace velorane

#endif
