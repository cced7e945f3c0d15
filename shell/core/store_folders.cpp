#include "store_folders.hpp"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "leveldb_records.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

bool isDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<fs::path> storeFolders(const fs::path& profileDir) {
  std::vector<fs::path> stores;
  if (!profileDir.is_absolute()) return stores;
  std::error_code error;
  for (fs::directory_iterator it(profileDir / "IndexedDB", error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    // A link (or, on Windows, a junction) in a store's place does not lead to one of the engine's.
    if (endsWith(it->path().filename().string(), ".leveldb") && !isLinkOrReparsePoint(it->path()) &&
        fs::is_directory(fs::symlink_status(it->path(), kindError))) {
      stores.push_back(it->path());
    }
  }
  std::sort(stores.begin(), stores.end());
  return stores;
}

std::vector<std::pair<std::uint64_t, fs::path>> numberedLogs(const fs::path& store) {
  std::vector<std::pair<std::uint64_t, fs::path>> logs;
  std::error_code error;
  for (fs::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!endsWith(name, ".log")) continue;
    const std::string number = name.substr(0, name.size() - 4);
    if (!isDigits(number) || number.size() > 19) continue;
    logs.emplace_back(std::stoull(number), it->path());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

std::optional<fs::path> currentManifest(const fs::path& store) {
  FileError error;
  const std::optional<Bytes> content = readStoreFile(store / "CURRENT", 4096, error);
  if (!content) return std::nullopt;
  std::string name(content->begin(), content->end());
  if (!name.empty() && name.back() == '\n') name.pop_back();
  if (name.rfind("MANIFEST-", 0) != 0 || !isDigits(name.substr(9))) return std::nullopt;
  return store / name;
}

std::optional<Bytes> readStoreFile(const fs::path& file, std::uint64_t maxBytes, FileError& error) {
  const OsFile opened = openStoreFile(file, false, error);
  if (!opened) return std::nullopt;
  const std::optional<std::uint64_t> size = sizeOfFile(opened.get(), error);
  if (!size) return std::nullopt;
  if (*size > maxBytes) {
    error = {"larger than " + std::to_string(maxBytes) + " bytes", false};
    return std::nullopt;
  }
  // The engine may be appending: what is read is what was there, up to the size first seen.
  Bytes bytes(static_cast<std::size_t>(*size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long long got = readSome(opened.get(), bytes.data() + done, bytes.size() - done, error);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += std::size_t(got);
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::uint64_t> highestStoreSequence(const fs::path& store) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(store, error))) return std::uint64_t(0);
  std::uint64_t highest = 0;
  std::vector<fs::path> files;
  for (const auto& log : numberedLogs(store)) files.push_back(log.second);
  // Every MANIFEST there, not only CURRENT's: the engine may be replacing one with another.
  for (fs::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind("MANIFEST-", 0) == 0) files.push_back(it->path());
  }
  for (const fs::path& file : files) {
    FileError readError;
    const std::optional<Bytes> bytes = readStoreFile(file, kMaxLogBytes, readError);
    if (!bytes) {
      // A log the engine removed meanwhile had its records put in a table first.
      std::error_code gone;
      if (!fs::exists(fs::symlink_status(file, gone))) continue;
      return std::nullopt;
    }
    const bool manifest = file.filename().string().rfind("MANIFEST-", 0) == 0;
    const std::optional<std::uint64_t> found =
        manifest ? highestSequenceInManifest(bytes->data(), bytes->size()) : highestSequenceInLog(bytes->data(), bytes->size());
    if (found) highest = std::max(highest, *found);
  }
  return highest;
}

StoreLock::StoreLock(const fs::path& store) {
  FileError error;
  file_ = openStoreFile(store / "LOCK", true, error);
  held_ = file_ && tryLockWholeFile(file_.get());
}

StoreLock::~StoreLock() {
  if (held_) unlockWholeFile(file_.get());
}

std::string localTimeText(std::int64_t epochMs, const char* format) {
  const std::time_t seconds = std::time_t(epochMs / 1000);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

std::string fileStamp(std::int64_t epochMs) { return localTimeText(epochMs, "%Y-%m-%d_%H-%M-%S"); }

fs::path freshName(const fs::path& folder, const std::string& name, const std::string& ending) {
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / (name + (n == 1 ? "" : "-" + std::to_string(n)) + ending);
    std::error_code error;
    // A folder that cannot be looked at refuses what is then written to it, too.
    if (!fs::exists(fs::symlink_status(candidate, error)) || error || n >= 1000) return candidate;
  }
}

}  // namespace velorane
