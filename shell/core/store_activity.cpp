#include "store_activity.hpp"

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velorane {
namespace fs = std::filesystem;

std::vector<StoreFileLook> lookAtStores(const fs::path& profileDir) {
  std::vector<StoreFileLook> look;
  const fs::path stores = profileDir / "IndexedDB";
  std::error_code error;
  for (fs::directory_iterator store(stores, error), end; !error && store != end; store.increment(error)) {
    if (!store->is_directory(error) || store->path().extension() != ".leveldb") continue;
    std::error_code inner;
    for (fs::directory_iterator file(store->path(), inner); !inner && file != end; file.increment(inner)) {
      std::error_code sizeError;
      const std::uintmax_t size = file->is_regular_file(sizeError) ? file->file_size(sizeError) : 0;
      // A file gone between the listing and its size is a change like any other.
      look.push_back({(store->path().filename() / file->path().filename()).generic_string(), sizeError ? 0 : size});
    }
  }
  std::sort(look.begin(), look.end(), [](const StoreFileLook& a, const StoreFileLook& b) { return a.name < b.name; });
  return look;
}

namespace {

bool lockHeldElsewhere(const fs::path& lockFile) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  OVERLAPPED whole{};
  const bool free = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) != 0;
  if (free) UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
  return !free;
#else
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // Asks who would stand in the way of the engine's write lock, without taking it.
  const bool held = ::fcntl(fd, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
  ::close(fd);
  return held;
#endif
}

}  // namespace

bool storesHeldElsewhere(const fs::path& profileDir) {
  // The page's key-value storage is held until the closing run's profile goes, after its record
  // stores: a page started before would keep that storage in memory and lose what it writes there.
  if (lockHeldElsewhere(profileDir / "Local Storage" / "leveldb" / "LOCK")) return true;
  std::error_code error;
  for (fs::directory_iterator store(profileDir / "IndexedDB", error), end; !error && store != end; store.increment(error)) {
    if (store->path().extension() == ".leveldb" && lockHeldElsewhere(store->path() / "LOCK")) return true;
  }
  return false;
}

std::int64_t processCpuMs() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& t) { return (std::int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000;  // 100 ns ticks
#else
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  const auto ms = [](const timeval& t) { return std::int64_t(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
#endif
}

bool keepWaiting(const EngineCloseWait& wait, int elapsedMs, int quietForMs) {
  if (elapsedMs >= wait.capMs) return false;
  return elapsedMs < wait.graceMs || quietForMs < wait.quietMs;
}

}  // namespace velorane
