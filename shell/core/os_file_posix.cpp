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

}  // namespace velorane

#endif
