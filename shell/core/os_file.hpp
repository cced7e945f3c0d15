#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace velorane {

// Why a file operation failed.
struct FileError {
  std::string message;
  // A component was a link when the operation reached it: the path no longer leads where
  // the scope check saw it lead, so the caller treats it as outside the scope.
  bool linkOnPath = false;
};

// The system's own handle of an opened file or folder: a HANDLE on Windows, a descriptor
// elsewhere. What the file operations share across the two systems is written against it.
#ifdef _WIN32
using NativeFile = void*;
using SystemErrorCode = unsigned long;
#else
using NativeFile = int;
using SystemErrorCode = int;
#endif

bool isOpenNative(NativeFile file);
void closeNative(NativeFile file);
NativeFile noNativeFile();

// An opened file or folder, closed when dropped.
class OsFile {
 public:
  OsFile() : file_(noNativeFile()) {}
  explicit OsFile(NativeFile file) : file_(file) {}
  ~OsFile() { reset(); }
  OsFile(OsFile&& other) noexcept : file_(other.release()) {}
  OsFile& operator=(OsFile&& other) noexcept {
    if (this != &other) {
      reset();
      file_ = other.release();
    }
    return *this;
  }
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  explicit operator bool() const { return isOpenNative(file_); }
  NativeFile get() const { return file_; }
  NativeFile release() { return std::exchange(file_, noNativeFile()); }
  void reset() {
    if (isOpenNative(file_)) closeNative(file_);
    file_ = noNativeFile();
  }

 private:
  NativeFile file_;
};

// The error the last failed system call left (errno, or GetLastError on Windows).
SystemErrorCode lastSystemError();
FileError systemError(SystemErrorCode code);
inline FileError systemError() { return systemError(lastSystemError()); }

// Reads what is there, at most `room` bytes: the count, 0 at the end, or -1 with `error`.
long long readSome(NativeFile file, std::uint8_t* into, std::size_t room, FileError& error);
// Writes some of the bytes: the count written, or -1 with `error`.
long long writeSome(NativeFile file, const std::uint8_t* data, std::size_t size, FileError& error);

// Opens a file, or with `folder` a folder, only to put what was written to it on the disk. A link
// at the end of the path is not followed (the opening fails), and nothing is created; the file is
// shared with whoever else has it open, and may be removed meanwhile.
OsFile openToFlush(const std::filesystem::path& path, bool folder, FileError& error);
// Puts what was written to the opened file on the disk (fdatasync, FlushFileBuffers); for a
// folder, its entries (fsync; nothing on Windows, where the file system journals them itself).
std::optional<FileError> flushToDisk(NativeFile file, bool folder);

// Whether path is a link or, on Windows, any other reparse point (a junction): the C++ library
// does not tell every kind apart there. The path itself, not what it leads to.
bool isLinkOrReparsePoint(const std::filesystem::path& path);

// The answer of an operation that met a link where the checked path had a folder or file.
inline constexpr const char* kLinkOnPath = "a link replaced part of the path";

}  // namespace velorane
