#include "store_keeper.hpp"

#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "file_io.hpp"
#include "os_file.hpp"
#include "store_folders.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

const std::string kLevelDb = ".leveldb";
const std::string kBlob = ".blob";

// Beside a copy's store folder: the highest sequence number it holds, so that a start does not read
// the copy's logs again to know it.
const char* const kSequenceFile = "sequence";

struct Places {
  fs::path indexedDb;
  std::string origin;
  fs::path store() const { return indexedDb / (origin + kLevelDb); }
  fs::path blob() const { return indexedDb / (origin + kBlob); }
  fs::path kept() const { return indexedDb / (origin + ".kept"); }
  fs::path pending() const { return indexedDb / (origin + ".kept-new"); }
  fs::path making() const { return indexedDb / (origin + ".kept-making"); }
  fs::path old() const { return indexedDb / (origin + ".kept-old"); }
  // The store folder inside a copy.
  fs::path storeIn(const fs::path& copy) const { return copy / (origin + kLevelDb); }
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

bool isPlainFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

bool isDigits(const std::string& text) { return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos; }

// The origins that have a store or a copy under IndexedDB.
std::set<std::string> originsIn(const fs::path& indexedDb) {
  std::set<std::string> origins;
  std::error_code error;
  for (fs::directory_iterator it(indexedDb, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!isFolder(it->path())) continue;
    for (const std::string& suffix : {kLevelDb, std::string(".kept"), std::string(".kept-new")}) {
      if (endsWith(name, suffix)) origins.insert(name.substr(0, name.size() - suffix.size()));
    }
  }
  return origins;
}

std::optional<std::string> removeFolder(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) return folder.string() + ": " + error.message();
  return std::nullopt;
}

std::optional<std::string> moveFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) return from.string() + " → " + to.string() + ": " + error.message();
  return std::nullopt;
}

// Puts a folder's entries (new names, renames) on the disk.
void flushFolder(const fs::path& folder) {
  FileError error;
  const OsFile opened = openToFlush(folder, true, error);
  if (opened) (void)flushToDisk(opened.get(), true);
}

enum class Kind { Table, Changing, Other };

// Tables are written once and only ever removed; the logs, the MANIFEST and CURRENT change.
Kind kindOf(const std::string& name) {
  const auto numbered = [&](const std::string& ending) {
    return endsWith(name, ending) && isDigits(name.substr(0, name.size() - ending.size()));
  };
  if (numbered(".ldb") || numbered(".sst")) return Kind::Table;
  if (numbered(".log") || name == "CURRENT" || (name.rfind("MANIFEST-", 0) == 0 && isDigits(name.substr(9)))) return Kind::Changing;
  return Kind::Other;
}

// Puts a copy on the disk: the files it wrote and every folder's entries. Done once the page has
// read the store, off the start's path, before the copy may replace the one of the start before.
// The linked files are the engine's own, which it put on the disk when it wrote them (and may
// have open: they are not opened here).
std::optional<std::string> flushTree(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!isPlainFile(it->path()) || (kindOf(name) != Kind::Changing && name != kSequenceFile)) continue;
    FileError failed;
    const OsFile file = openToFlush(it->path(), false, failed);
    std::optional<FileError> flushed = file ? flushToDisk(file.get(), false) : std::optional<FileError>(failed);
    if (flushed) return it->path().string() + ": " + flushed->message;
  }
  if (error) return folder.string() + ": " + error.message();
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (isFolder(it->path())) flushFolder(it->path());
  }
  flushFolder(folder);
  return std::nullopt;
}

// A new file of a copy; put on the disk later, by flushTree.
std::optional<std::string> writeCopy(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) return file.string() + ": not written";
  return std::nullopt;
}

std::optional<std::string> makeFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::create_directory(folder, error) || error) return folder.string() + ": " + (error ? error.message() : "already there");
  return std::nullopt;
}

// Every plain file of `from` and of the folders in it, linked into `to`.
std::optional<std::string> linkTree(const fs::path& from, const fs::path& to) {
  if (std::optional<std::string> failed = makeFolder(to)) return failed;
  std::error_code error;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    const fs::path target = to / it->path().filename();
    if (isFolder(it->path())) {
      if (std::optional<std::string> failed = linkTree(it->path(), target)) return failed;
    } else if (isPlainFile(it->path())) {
      if (std::optional<FileError> failed = makeHardLink(it->path(), target)) return it->path().string() + ": " + failed->message;
    }
  }
  if (error) return from.string() + ": " + error.message();
  return std::nullopt;
}

// The copy at a start, before the engine opens the store: nothing put on the disk yet, so that the
// start does not wait on it (see flushTree). `sequence`: the store's, as this start found it.
std::optional<std::string> copyStore(const Places& at, const fs::path& into, std::uint64_t sequence) {
  if (std::optional<std::string> failed = makeFolder(into)) return failed;
  const std::string number = std::to_string(sequence);
  if (std::optional<std::string> failed = writeCopy(into / kSequenceFile, Bytes(number.begin(), number.end()))) return failed;
  const fs::path store = at.storeIn(into);
  if (std::optional<std::string> failed = makeFolder(store)) return failed;
  std::error_code error;
  for (fs::directory_iterator it(at.store(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!isPlainFile(it->path())) continue;
    const Kind kind = kindOf(name);
    if (kind == Kind::Table) {
      if (std::optional<FileError> failed = makeHardLink(it->path(), store / name)) return it->path().string() + ": " + failed->message;
    } else if (kind == Kind::Changing) {
      FileError readError;
      const std::optional<Bytes> bytes = readStoreFile(it->path(), kMaxLogBytes, readError);
      if (!bytes) return it->path().string() + ": " + readError.message;
      if (std::optional<std::string> failed = writeCopy(store / name, *bytes)) return failed;
    }
  }
  if (error) return at.store().string() + ": " + error.message();
  if (isFolder(at.blob())) {
    if (std::optional<std::string> failed = linkTree(at.blob(), into / (at.origin + kBlob))) return failed;
  }
  return std::nullopt;
}

// The highest sequence number of a copy, or nullopt when it is not there or cannot be read.
std::optional<std::uint64_t> copySequence(const Places& at, const fs::path& copy) {
  if (!isFolder(copy)) return std::nullopt;
  FileError error;
  if (const std::optional<Bytes> noted = readStoreFile(copy / kSequenceFile, 32, error)) {
    const std::string number(noted->begin(), noted->end());
    if (!number.empty() && number.size() < 20 && number.find_first_not_of("0123456789") == std::string::npos) return std::stoull(number);
  }
  return highestStoreSequence(at.storeIn(copy));
}

// Moves the copies named into a new "<origin>.saved-<when>", each under its own name there.
std::optional<fs::path> saveCopies(const Places& at, std::int64_t nowMs, const std::vector<std::pair<fs::path, std::string>>& copies,
                                   std::vector<std::string>& lines) {
  const fs::path saved = freshName(at.indexedDb, at.origin + ".saved-" + fileStamp(nowMs), "");
  if (std::optional<std::string> failed = makeFolder(saved)) {
    lines.push_back("copy of the record store not saved: " + *failed);
    return std::nullopt;
  }
  for (const auto& [copy, name] : copies) {
    if (std::optional<std::string> failed = flushTree(copy)) lines.push_back("copy of the record store not put on the disk: " + *failed);
    if (std::optional<std::string> failed = moveFolder(copy, saved / name)) lines.push_back("copy of the record store not saved: " + *failed);
  }
  flushFolder(saved);
  flushFolder(at.indexedDb);
  lines.push_back("the record store " + at.store().string() + " holds less than its copy: the copy is kept in " + saved.string());
  return saved;
}

// Whether the store, which the engine has open, holds less than `reference`. The engine may be
// replacing a log or its MANIFEST by a new one meanwhile, which a look can miss whole: only a store
// found below on every one of a few looks, some time apart, is below.
std::optional<bool> runningStoreBelow(const fs::path& store, std::uint64_t reference) {
  constexpr int kLooks = 3;
  for (int look = 0; look < kLooks; ++look) {
    if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<std::uint64_t> now = highestStoreSequence(store);
    if (!now) return std::nullopt;
    if (*now >= reference) return false;
  }
  return true;
}

}  // namespace

StoreKeeper::StoreKeeper(fs::path profileDir) : profileDir_(std::move(profileDir)) {}

KeepReport StoreKeeper::atStart(std::int64_t nowMs, const std::set<fs::path>& repaired) {
  const std::lock_guard<std::mutex> guard(mutex_);
  KeepReport report;
  if (!profileDir_.is_absolute()) return report;
  const fs::path indexedDb = profileDir_ / "IndexedDB";
  for (const std::string& origin : originsIn(indexedDb)) {
    const Places at{indexedDb, origin};
    // A store another process has open is changing: neither judged nor copied.
    std::optional<StoreLock> lock;
    if (isFolder(at.store())) {
      lock.emplace(at.store());
      if (!lock->held() && isPlainFile(at.store() / "LOCK")) {
        report.lines.push_back("record store not copied: " + at.store().string() + " is in use");
        continue;
      }
    }
    for (const fs::path& leftover : {at.making(), at.old()}) {
      if (!isFolder(leftover)) continue;
      if (std::optional<std::string> failed = removeFolder(leftover)) report.lines.push_back("leftover copy not removed: " + *failed);
    }
    const std::optional<std::uint64_t> now = highestStoreSequence(at.store());
    if (!now) {
      report.lines.push_back("record store not copied: " + at.store().string() + " could not be read");
      continue;
    }
    // A copy with records the store no longer has is never dropped.
    std::vector<std::pair<fs::path, std::string>> ahead;
    const std::optional<std::uint64_t> unread = copySequence(at, at.pending());
    if (unread && *unread > *now) {
      ahead.emplace_back(at.pending(), "unread-start");
    } else if (isFolder(at.pending())) {
      if (std::optional<std::string> failed = removeFolder(at.pending())) report.lines.push_back("earlier copy not removed: " + *failed);
    }
    const std::optional<std::uint64_t> lastRead = copySequence(at, at.kept());
    if (lastRead && *lastRead > *now) ahead.emplace_back(at.kept(), "last-read-start");
    if (!ahead.empty()) {
      if (std::optional<fs::path> saved = saveCopies(at, nowMs, ahead, report.lines)) {
        report.saved.push_back({at.store(), *saved, repaired.count(at.store()) == 0});
      }
    }
    if (!isFolder(at.store())) continue;
    if (std::optional<std::string> failed = copyStore(at, at.making(), *now)) {
      report.lines.push_back("no copy kept of the record store: " + *failed);
      (void)removeFolder(at.making());
      continue;
    }
    if (std::optional<std::string> failed = moveFolder(at.making(), at.pending())) {
      report.lines.push_back("no copy kept of the record store: " + *failed);
      (void)removeFolder(at.making());
      continue;
    }
    copiedAtStart_.insert(origin);
  }
  return report;
}

KeepReport StoreKeeper::confirmRead(std::int64_t nowMs) {
  const std::lock_guard<std::mutex> guard(mutex_);
  KeepReport report;
  if (confirmed_ || !profileDir_.is_absolute()) return report;
  confirmed_ = true;
  const fs::path indexedDb = profileDir_ / "IndexedDB";
  for (const std::string& origin : originsIn(indexedDb)) {
    const Places at{indexedDb, origin};
    const bool copied = copiedAtStart_.count(origin) > 0 && isFolder(at.pending());
    const std::optional<std::uint64_t> reference = copySequence(at, copied ? at.pending() : at.kept());
    if (!reference) continue;
    const std::optional<bool> below = runningStoreBelow(at.store(), *reference);
    if (!below) {
      report.lines.push_back("record store copy left as it was: " + at.store().string() + " could not be read");
      continue;
    }
    if (*below) {
      std::vector<std::pair<fs::path, std::string>> copies;
      if (copied) copies.emplace_back(at.pending(), "this-start");
      if (isFolder(at.kept())) copies.emplace_back(at.kept(), "last-read-start");
      if (std::optional<fs::path> saved = saveCopies(at, nowMs, copies, report.lines)) report.saved.push_back({at.store(), *saved, true});
      continue;
    }
    if (!copied) continue;
    if (std::optional<std::string> failed = flushTree(at.pending())) {
      report.lines.push_back("record store copy not replaced: " + *failed);
      continue;
    }
    // The old copy aside, the new one in its place, then the old one removed: a stop in between
    // leaves the old one aside and this start's copy, which the page has read, in its place or
    // still pending; the next start judges that one and removes the old.
    if (isFolder(at.kept())) {
      if (std::optional<std::string> failed = moveFolder(at.kept(), at.old())) {
        report.lines.push_back("record store copy not replaced: " + *failed);
        continue;
      }
    }
    if (std::optional<std::string> failed = moveFolder(at.pending(), at.kept())) {
      report.lines.push_back("record store copy not replaced: " + *failed);
      (void)moveFolder(at.old(), at.kept());
      continue;
    }
    flushFolder(indexedDb);
    // On Windows a table the engine has open cannot lose a name: what stays goes at the next start.
    if (isFolder(at.old())) (void)removeFolder(at.old());
  }
  return report;
}

}  // namespace velorane
