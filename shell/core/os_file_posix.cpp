#ifndef _WIN32

#include <cerrno>
#include <system_error>

#include <unistd.h>

#include "file_io.hpp"

namespace velorane {

bool isOpenNative(NativeFile file) { return file >= 0; }
void closeNative(NativeFile file) { ::close(file); }
NativeFile noNativeFile() { return -1; }

SystemErrorCode lastSystemError() { return errno; }
FileError systemError(SystemErrorCode code) { return {std::generic_category().message(code), false}; }

long long readSome(NativeFile file, std::uint8_t* into, std::size_t room, FileError& error) {
  for (;;) {
    ssize_t n = ::read(file, into, room);
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = systemError(errno);
      return -1;
    }
  }
}

long long writeSome(NativeFile file, const std::uint8_t* data, std::size_t size, FileError& error) {
  for (;;) {
    ssize_t n = ::write(file, data, size);
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = systemError(errno);
      return -1;
    }
  }
}

}  // namespace velorane

#endif
