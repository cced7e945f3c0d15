#include "store_flush.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "os_file.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A log's number from its name ("000012.log" gives 12); nullopt for any other name.
std::optional<std::uint64_t> logNumber(const std::string& name) {
  if (!endsWith(name, ".log")) return std::nullopt;
  const std::string digits = name.substr(0, name.size() - 4);
  if (digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(digits);
}

bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

// The folder's logs, older first.
std::vector<fs::path> logsOldestFirst(const fs::path& store, std::vector<std::string>& failures) {
  std::vector<std::pair<std::uint64_t, fs::path>> logs;
  std::error_code error;
  fs::directory_iterator it(store, error);
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    if (const std::optional<std::uint64_t> number = logNumber(it->path().filename().string())) {
      logs.emplace_back(*number, it->path());
    }
  }
  if (error) failures.push_back(store.string() + ": " + error.message());
  std::sort(logs.begin(), logs.end());
  std::vector<fs::path> paths;
  for (auto& log : logs) paths.push_back(std::move(log.second));
  return paths;
}

void flushOne(const fs::path& path, bool folder, StoreFlushReport& report) {
  FileError error;
  const OsFile file = openToFlush(path, folder, error);
  std::optional<FileError> failed;
  if (!file) {
    // Removed since the folder was listed: the engine does so once a log's records are in a table.
    std::error_code statusError;
    if (!fs::exists(fs::symlink_status(path, statusError))) return;
    failed = error;
  } else {
    failed = flushToDisk(file.get(), folder);
  }
  if (failed) {
    report.failures.push_back(path.string() + ": " + failed->message);
  } else {
    report.flushed.push_back(path);
  }
}

}  // namespace

StoreFlushReport flushStoreLogs(const fs::path& profileDir) {
  StoreFlushReport report;
  if (!profileDir.is_absolute()) {
    report.failures.push_back("the profile folder is not an absolute path");
    return report;
  }
  const fs::path stores = profileDir / "IndexedDB";
  if (!isFolder(stores)) return report;
  std::vector<fs::path> folders;
  std::error_code error;
  fs::directory_iterator it(stores, error);
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    if (endsWith(it->path().filename().string(), ".indexeddb.leveldb") && isFolder(it->path())) {
      folders.push_back(it->path());
    }
  }
  if (error) report.failures.push_back(stores.string() + ": " + error.message());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& store : folders) {
    for (const fs::path& log : logsOldestFirst(store, report.failures)) flushOne(log, false, report);
    flushOne(store, true, report);
  }
  return report;
}

}  // namespace velorane
