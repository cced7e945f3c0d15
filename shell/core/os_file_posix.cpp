#ifndef _WIN32

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_io.hpp"

namespace velorane {

bool isOpenNative(NativeFile file) { return file >= 0; }
void closeNative(NativeFile file) { ::close(file); }
NativeFile noNativeFile() { return -1; }

SystemErrorCode lastSystemError() { return errno; }
FileError systemError(SystemErrorCode code) { return {std::generic_category().message(code), false}; }

namespace {

// The system call again while a signal interrupts it: its count, or -1 with `error`.
template <typename Call>
long long retriedOnInterrupt(Call call, FileError& error) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = systemError(errno);
      return -1;
    }
  }
}

}  // namespace

long long readSome(NativeFile file, std::uint8_t* into, std::size_t room, FileError& error) {
  return retriedOnInterrupt([&] { return ::read(file, into, room); }, error);
}

long long writeSome(NativeFile file, const std::uint8_t* data, std::size_t size, FileError& error) {
  return retriedOnInterrupt([&] { return ::write(file, data, size); }, error);
}

OsFile openToFlush(const std::filesystem::path& path, bool folder, FileError& error) {
  // Non-blocking: a named pipe put in a file's place is refused below, not waited on.
  OsFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (folder ? O_DIRECTORY : 0)));
  if (!file) {
    error = systemError(errno);
    return file;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    error = systemError(errno);
    return OsFile();
  }
  if (!(folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode))) {
    error = {folder ? "not a folder" : "not a plain file", false};
    return OsFile();
  }
  return file;
}

bool isLinkOrReparsePoint(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

std::optional<FileError> flushToDisk(NativeFile file, bool folder) {
  // A file's own data is enough for a log the engine appends to (its size is part of that data);
  // a folder's entries need the full sync.
  for (;;) {
    if ((folder ? ::fsync(file) : ::fdatasync(file)) == 0) return std::nullopt;
    if (errno != EINTR) return systemError(errno);
  }
}

OsFile openStoreFile(const std::filesystem::path& path, bool change, FileError& error) {
  // Non-blocking: a named pipe put in a file's place is refused below, not waited on.
  OsFile file(::open(path.c_str(), (change ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0) {
    error = systemError(errno);
    return OsFile();
  }
  if (!S_ISREG(info.st_mode)) {
    error = {"not a plain file", false};
    return OsFile();
  }
  return file;
}

std::optional<std::uint64_t> sizeOfFile(NativeFile file, FileError& error) {
  struct stat info {};
  if (::fstat(file, &info) != 0) {
    error = systemError(errno);
    return std::nullopt;
  }
  return std::uint64_t(info.st_size);
}

std::optional<std::int64_t> lastWriteTimeMs(NativeFile file) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return std::nullopt;
  return std::int64_t(info.st_mtim.tv_sec) * 1000 + std::int64_t(info.st_mtim.tv_nsec / 1000000);
}

std::optional<FileError> cutFileAt(NativeFile file, std::uint64_t size) {
  if (::ftruncate(file, off_t(size)) != 0) return systemError(errno);
  for (;;) {
    if (::fsync(file) == 0) return std::nullopt;
    if (errno != EINTR) return systemError(errno);
  }
}

std::optional<FileError> makeHardLink(const std::filesystem::path& existing, const std::filesystem::path& newName) {
  struct stat info {};
  if (::lstat(existing.c_str(), &info) != 0) return systemError(errno);
  if (!S_ISREG(info.st_mode)) return FileError{"not a plain file", false};
  // Without AT_SYMLINK_FOLLOW: a link swapped in meanwhile would be linked itself, never followed.
  if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, newName.c_str(), 0) != 0) return systemError(errno);
  return std::nullopt;
}

namespace {

bool setWholeLock(int file, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  return ::fcntl(file, F_SETLK, &whole) == 0;
}

}  // namespace

bool tryLockWholeFile(NativeFile file) { return setWholeLock(file, F_WRLCK); }
void unlockWholeFile(NativeFile file) { (void)setWholeLock(file, F_UNLCK); }

}  // namespace velorane

#endif
