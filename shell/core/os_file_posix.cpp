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

}  // namespace velorane

#endif
