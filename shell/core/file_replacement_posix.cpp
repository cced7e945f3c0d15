#ifndef _WIN32

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link_free_walk.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

void syncFolder(int folder) {
  // Makes the rename itself durable. The file's bytes are already on disk, so a folder that
  // cannot be flushed does not make the write fail.
  OsFile readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable) (void)::fsync(readable.get());
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(const fs::path& target, FileError& error) {
  int code = 0;
  std::optional<Parent> parent = openParent(target, error, code);
  if (!parent) return std::nullopt;
  if (parent->name.empty()) {
    error = systemError(EISDIR);
    return std::nullopt;
  }
  const int folder = parent->folder.get();
  std::string temp;
  OsFile file;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    temp = temporaryName();
    file = OsFile(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file && errno != EEXIST) {
      error = systemError(errno);
      return std::nullopt;
    }
  }
  if (!file) {
    error = systemError(EEXIST);
    return std::nullopt;
  }
  // A replaced file keeps its permission bits.
  struct stat existing {};
  if (::fstatat(folder, parent->name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(file.get(), existing.st_mode & 07777);
  }
  FileReplacement replacement;
  replacement.folder_ = std::move(parent->folder);
  replacement.file_ = std::move(file);
  replacement.temporary_ = temp;
  replacement.name_ = parent->name;
  return replacement;
}

void FileReplacement::discard() {
  if (file_) {
    file_.reset();
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  }
  folder_.reset();
}

std::optional<FileError> FileReplacement::commit() {
  if (!file_) return FileError{"the file is already closed", false};
  int err = 0;
  if (::fsync(file_.get()) != 0) err = errno;
  if (::close(file_.release()) != 0 && err == 0) err = errno;
  if (err == 0 && ::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    discard();
    return systemError(err);
  }
  syncFolder(folder_.get());
  discard();
  return std::nullopt;
}

}  // namespace velorane

#endif
