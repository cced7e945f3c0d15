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

// The record stores' own files, opened where the web engine keeps them: an existing plain file
// (a link at the end of the path is not followed, and anything but a plain file is refused), shared
// with every other opener, which may write, rename or remove it meanwhile. `change`: opened to
// be changed in place as well as read.
OsFile openStoreFile(const std::filesystem::path& path, bool change, FileError& error);
std::optional<std::uint64_t> sizeOfFile(NativeFile file, FileError& error);
// When the file's bytes were last written, in milliseconds since 1970 (UTC).
std::optional<std::int64_t> lastWriteTimeMs(NativeFile file);
// Cuts the opened file to its first `size` bytes and puts it on the disk.
std::optional<FileError> cutFileAt(NativeFile file, std::uint64_t size);
// A second name for an existing plain file (a hard link: both names hold the same bytes, which
// stay on the disk until both are removed). Refused when `newName` exists, or when `existing` is
// a link; on the same volume only.
std::optional<FileError> makeHardLink(const std::filesystem::path& existing, const std::filesystem::path& newName);
// The lock the web engine takes over the whole of a store's LOCK file while it has the store
// open (fcntl's write lock, LockFileEx), taken without waiting: whether it was. It goes when
// unlockWholeFile is called or the file is closed (on POSIX systems, any descriptor of the file
// this process closes).
bool tryLockWholeFile(NativeFile file);
void unlockWholeFile(NativeFile file);

// Whether path is a link or, on Windows, any other reparse point (a junction): the C++ library
// does not tell every kind apart there. The path itself, not what it leads to.
bool isLinkOrReparsePoint(const std::filesystem::path& path);

// The answer of an operation that met a link where the checked path had a folder or file.
inline constexpr const char* kLinkOnPath = "a link replaced part of the path";

}  // namespace velorane
