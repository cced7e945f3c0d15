#include "file_io.hpp"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velorane {
namespace {

std::string randomSuffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> pick;
  constexpr char kHex[] = "0123456789abcdef";
  unsigned long long v = pick(device);
  std::string s;
  for (int i = 0; i < 16; ++i, v >>= 4) s += kHex[v & 15];
  return s;
}

// Short on purpose: a name built from the target's own name could pass the name length limit.
std::filesystem::path tempPathBeside(const std::filesystem::path& target) {
  return target.parent_path() / (".velorane-" + randomSuffix() + ".tmp");
}

std::string tooLarge(std::size_t limit) {
  return "file too large (the limit is " + std::to_string(limit) + " bytes)";
}

#ifdef _WIN32

std::string lastError() {
  DWORD code = GetLastError();
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = n != 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

#else

std::string errnoText(int err) { return std::generic_category().message(err); }

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int& err) {
  while (size > 0) {
    std::size_t chunk = size > (std::size_t(1) << 30) ? (std::size_t(1) << 30) : size;
    ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void syncFolder(const std::filesystem::path& folder) {
  // Makes the rename itself durable. The file's bytes are already on disk, so a folder that
  // cannot be opened or flushed does not make the write fail.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

#endif

}  // namespace

#ifdef _WIN32

std::optional<std::string> writeFileAtomically(const std::filesystem::path& target,
                                               const std::uint8_t* data, std::size_t size) {
  std::filesystem::path temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = tempPathBeside(target);
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return lastError();
  }
  if (h == INVALID_HANDLE_VALUE) return lastError();
  std::string failure;
  while (size > 0 && failure.empty()) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) {
      failure = lastError();
      break;
    }
    data += written;
    size -= written;
  }
  if (failure.empty() && !FlushFileBuffers(h)) failure = lastError();
  if (!CloseHandle(h) && failure.empty()) failure = lastError();
  if (failure.empty() &&
      !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = lastError();
  }
  if (!failure.empty()) {
    DeleteFileW(temp.c_str());
    return failure;
  }
  return std::nullopt;
}

ReadOutcome readWholeFile(const std::filesystem::path& file, std::size_t maxBytes) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {std::nullopt, lastError()};
  Bytes bytes;
  std::uint8_t buf[64 * 1024];
  std::string failure;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      failure = lastError();
      break;
    }
    if (got == 0) break;
    if (bytes.size() + got > maxBytes) {
      failure = tooLarge(maxBytes);
      break;
    }
    bytes.insert(bytes.end(), buf, buf + got);
  }
  CloseHandle(h);
  if (!failure.empty()) return {std::nullopt, failure};
  return {std::move(bytes), {}};
}

#else

std::optional<std::string> writeFileAtomically(const std::filesystem::path& target,
                                               const std::uint8_t* data, std::size_t size) {
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = tempPathBeside(target);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errnoText(errno);
  }
  if (fd < 0) return errnoText(EEXIST);

  int err = 0;
  struct stat existing {};
  // A replaced file keeps its permission bits.
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(fd, existing.st_mode & 07777);
  }
  bool ok = writeAll(fd, data, size, err);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return errnoText(err);
  }
  syncFolder(target.parent_path());
  return std::nullopt;
}

ReadOutcome readWholeFile(const std::filesystem::path& file, std::size_t maxBytes) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, errnoText(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    int err = errno;
    ::close(fd);
    return {std::nullopt, errnoText(err)};
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {std::nullopt, errnoText(EISDIR)};
  }
  if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return {std::nullopt, tooLarge(maxBytes)};
  }
  Bytes bytes;
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return {std::nullopt, errnoText(err)};
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      return {std::nullopt, tooLarge(maxBytes)};
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return {std::move(bytes), {}};
}

#endif

}  // namespace velorane
