#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "file_io.hpp"

namespace velorane {

bool isOpenNative(NativeFile file) { return file != INVALID_HANDLE_VALUE && file != nullptr; }
void closeNative(NativeFile file) { CloseHandle(file); }
NativeFile noNativeFile() { return INVALID_HANDLE_VALUE; }

SystemErrorCode lastSystemError() { return GetLastError(); }

FileError systemError(SystemErrorCode code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = n != 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return {message, false};
}

namespace {

// At most 1 GiB a call: the system's counts are 32 bits wide.
DWORD chunkOf(std::size_t size) { return size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size); }

}  // namespace

long long readSome(NativeFile file, std::uint8_t* into, std::size_t room, FileError& error) {
  DWORD got = 0;
  if (ReadFile(file, into, chunkOf(room), &got, nullptr)) return got;
  error = systemError();
  return -1;
}

long long writeSome(NativeFile file, const std::uint8_t* data, std::size_t size, FileError& error) {
  DWORD done = 0;
  if (WriteFile(file, data, chunkOf(size), &done, nullptr)) return done;
  error = systemError();
  return -1;
}

OsFile openToFlush(const std::filesystem::path& path, bool folder, FileError& error) {
  // Flushing needs write access. Every kind of sharing: the engine has the file open, and may
  // rename or remove it meanwhile. A folder opens only with backup semantics.
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  OsFile file(CreateFileW(path.c_str(), folder ? FILE_READ_ATTRIBUTES : GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!file) {
    error = systemError();
    return file;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == 0) {
    error = systemError();
    return OsFile();
  }
  const bool isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || isFolder != folder ||
      (!folder && GetFileType(file.get()) != FILE_TYPE_DISK)) {
    error = {folder ? "not a folder" : "not a plain file", false};
    return OsFile();
  }
  return file;
}

bool isLinkOrReparsePoint(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<FileError> flushToDisk(NativeFile file, bool folder) {
  // NTFS journals a folder's entries itself; a folder handle has nothing to flush.
  if (folder) return std::nullopt;
  if (FlushFileBuffers(file)) return std::nullopt;
  return systemError();
}

OsFile openStoreFile(const std::filesystem::path& path, bool change, FileError& error) {
  // Every kind of sharing, as the engine's own opening of these files allows it.
  OsFile file(CreateFileW(path.c_str(), GENERIC_READ | (change ? GENERIC_WRITE : 0),
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    error = systemError();
    return file;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == 0) {
    error = systemError();
    return OsFile();
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    error = {"not a plain file", false};
    return OsFile();
  }
  return file;
}

std::optional<std::uint64_t> sizeOfFile(NativeFile file, FileError& error) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) == 0) {
    error = systemError();
    return std::nullopt;
  }
  return std::uint64_t(size.QuadPart);
}

std::optional<std::int64_t> lastWriteTimeMs(NativeFile file) {
  FILETIME written{};
  if (GetFileTime(file, nullptr, nullptr, &written) == 0) return std::nullopt;
  // 100 ns ticks since 1601.
  const std::int64_t ticks = (std::int64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return (ticks - 116444736000000000LL) / 10000;
}

std::optional<FileError> cutFileAt(NativeFile file, std::uint64_t size) {
  LARGE_INTEGER keep{};
  keep.QuadPart = LONGLONG(size);
  if (SetFilePointerEx(file, keep, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0 || FlushFileBuffers(file) == 0) {
    return systemError();
  }
  return std::nullopt;
}

std::optional<FileError> makeHardLink(const std::filesystem::path& existing, const std::filesystem::path& newName) {
  const DWORD attributes = GetFileAttributesW(existing.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return systemError();
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return FileError{"not a plain file", false};
  if (CreateHardLinkW(newName.c_str(), existing.c_str(), nullptr) == 0) return systemError();
  return std::nullopt;
}

bool tryLockWholeFile(NativeFile file) {
  OVERLAPPED whole{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

void unlockWholeFile(NativeFile file) {
  OVERLAPPED whole{};
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
}

}  // namespace velorane

#endif
