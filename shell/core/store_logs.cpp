#include "store_logs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "bytes.hpp"
#include "file_io.hpp"
#include "leveldb_log.hpp"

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
namespace fs = std::filesystem;

namespace {

// A store's logs stay far below this (the store starts a new log every few MiB); anything
// larger is not what this step knows how to read.
constexpr std::uint64_t kMaxLogBytes = std::uint64_t(256) << 20;

#ifdef _WIN32

std::string systemText(DWORD code = GetLastError()) { return "system error " + std::to_string(code); }

class OpenFile {
 public:
  explicit OpenFile(HANDLE handle) : handle_(handle) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Shares reading and writing, as the engine's own opening of these files does.
HANDLE openForWriting(const fs::path& file) {
  return CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isPlainFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The engine locks the whole LOCK file while it has the store open.
class StoreLock {
 public:
  explicit StoreLock(const fs::path& lockFile) : file_(openForWriting(lockFile)) {
    OVERLAPPED whole{};
    held_ = file_.valid() && LockFileEx(file_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                        MAXDWORD, MAXDWORD, &whole) != 0;
  }
  ~StoreLock() {
    OVERLAPPED whole{};
    if (held_) UnlockFileEx(file_.get(), 0, MAXDWORD, MAXDWORD, &whole);
  }
  bool held() const { return held_; }

 private:
  OpenFile file_;
  bool held_ = false;
};

std::optional<std::uint64_t> settleOpenLog(const fs::path& file, std::string& problem) {
  OpenFile log(openForWriting(file));
  if (!log.valid() || !isPlainFile(log.get())) {
    problem = log.valid() ? "not a plain file" : systemText();
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(log.get(), &size) == 0) {
    problem = systemText();
    return std::nullopt;
  }
  if (std::uint64_t(size.QuadPart) > kMaxLogBytes) {
    problem = "larger than " + std::to_string(kMaxLogBytes) + " bytes";
    return std::nullopt;
  }
  Bytes bytes(std::size_t(size.QuadPart));
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD got = 0;
    const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (ReadFile(log.get(), bytes.data() + done, want, &got, nullptr) == 0 || got == 0) {
      problem = got == 0 ? "shorter than its size" : systemText();
      return std::nullopt;
    }
    done += got;
  }
  const LogEnd end = scanLogEnd(bytes.data(), bytes.size());
  if (end.kind == LogEnd::Kind::Damaged) problem = "damaged before its end";
  if (end.kind != LogEnd::Kind::Unfinished) return std::nullopt;
  LARGE_INTEGER keep{};
  keep.QuadPart = LONGLONG(end.keep);
  if (SetFilePointerEx(log.get(), keep, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(log.get()) == 0 ||
      FlushFileBuffers(log.get()) == 0) {
    problem = systemText();
    return std::nullopt;
  }
  return bytes.size() - end.keep;
}

#else

std::string systemText(int code = errno) { return std::strerror(code); }

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_;
};

int openForWriting(const fs::path& file) { return ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); }

// The engine takes a write lock over the whole LOCK file (fcntl) while it has the store open.
// Locks of this kind belong to the process and go with any descriptor of the file it closes:
// the lock is released here before the engine, in this same process, takes it.
class StoreLock {
 public:
  explicit StoreLock(const fs::path& lockFile) : file_(openForWriting(lockFile)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    held_ = file_.valid() && ::fcntl(file_.get(), F_SETLK, &whole) == 0;
  }
  bool held() const { return held_; }

 private:
  OpenFile file_;
  bool held_ = false;
};

std::optional<std::uint64_t> settleOpenLog(const fs::path& file, std::string& problem) {
  OpenFile log(openForWriting(file));
  struct stat info {};
  if (!log.valid() || ::fstat(log.get(), &info) != 0) {
    problem = systemText();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = "not a plain file";
    return std::nullopt;
  }
  if (std::uint64_t(info.st_size) > kMaxLogBytes) {
    problem = "larger than " + std::to_string(kMaxLogBytes) + " bytes";
    return std::nullopt;
  }
  Bytes bytes(std::size_t(info.st_size));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::read(log.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      problem = got == 0 ? "shorter than its size" : systemText();
      return std::nullopt;
    }
    done += std::size_t(got);
  }
  const LogEnd end = scanLogEnd(bytes.data(), bytes.size());
  if (end.kind == LogEnd::Kind::Damaged) problem = "damaged before its end";
  if (end.kind != LogEnd::Kind::Unfinished) return std::nullopt;
  if (::ftruncate(log.get(), off_t(end.keep)) != 0 || ::fsync(log.get()) != 0) {
    problem = systemText();
    return std::nullopt;
  }
  return bytes.size() - end.keep;
}

#endif

bool isDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The write-ahead log the store appends to: the one with the highest number.
std::optional<fs::path> activeLog(const fs::path& store) {
  std::optional<fs::path> found;
  std::uint64_t highest = 0;
  std::error_code error;
  for (fs::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".log") != 0) continue;
    const std::string number = name.substr(0, name.size() - 4);
    if (!isDigits(number) || number.size() > 19) continue;
    const std::uint64_t value = std::stoull(number);
    if (!found || value > highest) {
      highest = value;
      found = it->path();
    }
  }
  return found;
}

// The MANIFEST that CURRENT names ("MANIFEST-000001" and a line break).
std::optional<fs::path> currentManifest(const fs::path& store) {
  OpenedFile opened = openRegularFile(store / "CURRENT");
  if (!opened.file) return std::nullopt;
  FileError error;
  const std::optional<Bytes> content = opened.file->readAll(4096, error);
  if (!content) return std::nullopt;
  std::string name(content->begin(), content->end());
  if (!name.empty() && name.back() == '\n') name.pop_back();
  if (name.rfind("MANIFEST-", 0) != 0 || !isDigits(name.substr(9))) return std::nullopt;
  return store / name;
}

}  // namespace

std::optional<std::uint64_t> settleLogFile(const fs::path& file, std::string& problem) {
  problem.clear();
  return settleOpenLog(file, problem);
}

StoreLogsReport settleStoreLogs(const fs::path& profileDir) {
  StoreLogsReport report;
  // A relative folder would be read from wherever the program was started: not its profile.
  if (!profileDir.is_absolute()) return report;
  const fs::path stores = profileDir / "IndexedDB";
  std::error_code error;
  for (fs::directory_iterator it(stores, error), end; !error && it != end; it.increment(error)) {
    const fs::path store = it->path();
    const std::string name = store.filename().string();
    std::error_code kindError;
    if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".leveldb") != 0 ||
        !fs::is_directory(fs::symlink_status(store, kindError))) {
      continue;
    }
    const StoreLock lock(store / "LOCK");
    if (!lock.held()) {
      report.leftAlone.push_back(store.string() + ": in use or without its lock file");
      continue;
    }
    for (const std::optional<fs::path>& log : {activeLog(store), currentManifest(store)}) {
      if (!log) continue;
      std::string problem;
      if (const std::optional<std::uint64_t> removed = settleLogFile(*log, problem)) {
        report.settled.push_back({*log, *removed});
      } else if (!problem.empty()) {
        report.leftAlone.push_back(log->string() + ": " + problem);
      }
    }
  }
  return report;
}

}  // namespace velorane
