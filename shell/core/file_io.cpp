/*
 * Writes files by atomic replacement and reads, probes and creates paths so that what is touched
 * is the path that was checked. On POSIX every path is walked from the root one component at a
 * time with openat, never following a link. On Windows each object is opened without following a
 * final link, and its real path is compared with the checked one. FileReplacement writes into a
 * randomly named temporary beside the target, renames it over the target on commit, and deletes it
 * on discard or destruction. writeFileAtomically runs begin, write and commit in that order.
 */
#include "file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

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

// Sixteen hex digits from one 64-bit draw, lowest nibble first, using a fresh random_device on
// each call.
std::string randomSuffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> pick;
  constexpr char kHex[] = "0123456789abcdef";
  unsigned long long v = pick(device);
  std::string s;
  // Each step takes the low four bits and shifts them out: v = 0x2F gives "f2" followed by
  // fourteen '0's.
  for (int i = 0; i < 16; ++i, v >>= 4) s += kHex[v & 15];
  return s;
}

// Short on purpose: a name built from the target's own name could pass the name length limit.
std::string temporaryName() { return ".velorane-" + randomSuffix() + ".tmp"; }

// Error text used together with the linkOnPath flag whenever a link, or a real path that differs
// from the checked one, is found.
const char* const kLinkOnPath = "a link replaced part of the path";

}  // namespace

// Shared by both platforms' readAll: size 300 with limit 256 gives "file too large: 300 bytes (the
// limit is 256 bytes)".
std::string tooLargeText(std::uint64_t size, std::size_t limit) {
  return "file too large: " + std::to_string(size) + " bytes (the limit is " + std::to_string(limit) + " bytes)";
}

#ifdef _WIN32

// Windows has no folder-relative opening in its public file API. Each operation opens what
// it acts on without following a final link, then compares the opened object's real path
// with the path that was checked; a folder that holds a new file stays opened without
// delete sharing (it cannot be renamed meanwhile) and the rename names that folder's
// handle, not a path.
namespace {

// The system allocates the message text, which is freed with LocalFree; trailing line breaks are
// stripped, and a code without a message becomes "error <code>".
std::string lastErrorText(DWORD code = GetLastError()) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = n != 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// System errors never set the link flag.
FileError systemError(DWORD code = GetLastError()) { return {lastErrorText(code), false}; }

// A move-only owner of a Windows handle. Both INVALID_HANDLE_VALUE and null count as empty, so
// reset never closes either.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  // release passes the raw handle to FileReplacement or ReadableFile, which close it themselves
  // from then on.
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  void reset() {
    if (*this) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

std::wstring comparable(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

bool samePath(const std::wstring& a, const std::wstring& b) {
  // An ordinal comparison with case ignored (the TRUE argument).
  return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the opened object is the one the checked path names.
bool opensAt(HANDLE h, const fs::path& path) {
  // Starts at MAX_PATH. When the name does not fit, the call returns the size it needs, and the
  // loop retries with one more character of room.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A final name that cannot be read counts as not being the checked path.
    if (n == 0) return false;
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n + 1);
  }
  return samePath(comparable(buffer), comparable(path.wstring()));
}

bool attributesOf(HANDLE h, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

// The folder itself, held so that it cannot be renamed while a file is made in it.
Handle openFolderPinned(const fs::path& folder, FileError& error) {
  // Sharing read and write but not delete keeps the folder from being renamed or removed while it
  // is held. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all, and
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target.
  Handle h(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    error = systemError();
    return h;
  }
  DWORD attributes = 0;
  if (!attributesOf(h.get(), attributes)) {
    error = systemError();
    return Handle();
  }
  // A link is refused before the folder test, so a link to a folder is reported as a link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !opensAt(h.get(), folder)) {
    error = {kLinkOnPath, true};
    return Handle();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = systemError(ERROR_DIRECTORY);
    return Handle();
  }
  return h;
}

void deleteByHandle(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  // Marks the object to go on its last close; the result is ignored.
  SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// The name is relative to RootDirectory, the pinned folder handle, and ReplaceIfExists overwrites
// an existing target. The struct already holds the first character of FileName, so the buffer has
// room for the whole name.
bool renameInFolder(HANDLE file, HANDLE folder, const std::wstring& name) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = folder;
  info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(buffer.size())) != 0;
}

}  // namespace

// Pins the target's folder, creates a fresh temporary there with no sharing and DELETE access, and
// checks that the temporary really sits where it was asked to be.
std::optional<FileReplacement> FileReplacement::begin(const fs::path& target, FileError& error) {
  if (!target.has_filename()) {
    error = systemError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  Handle folder = openFolderPinned(target.parent_path(), error);
  if (!folder) return std::nullopt;
  Handle file;
  std::wstring temp;
  // Tries up to 16 random names. Only a name clash is retried; any other error ends the attempt at
  // once.
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    temp = fs::u8path(temporaryName()).wstring();
    // CREATE_NEW fails on an existing name instead of opening it, and share mode 0 keeps anyone
    // else from opening the temporary.
    file = Handle(CreateFileW((target.parent_path() / temp).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file && GetLastError() != ERROR_FILE_EXISTS) {
      error = systemError();
      return std::nullopt;
    }
  }
  if (!file) {
    error = systemError();
    return std::nullopt;
  }
  // A temporary that landed elsewhere is deleted through its handle before the request is refused.
  if (!opensAt(file.get(), target.parent_path() / temp)) {
    deleteByHandle(file.get());
    error = {kLinkOnPath, true};
    return std::nullopt;
  }
  FileReplacement replacement;
  // Ownership of both handles moves to the replacement, and the Handle wrappers let go without
  // closing.
  replacement.folder_ = folder.release();
  replacement.file_ = file.release();
  // Only the final name is kept; the rename resolves it against the pinned folder.
  replacement.name_ = target.filename();
  return replacement;
}

// The moved-from object is left with null handles, so its destructor does nothing.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::exchange(other.folder_, nullptr)),
      file_(std::exchange(other.file_, nullptr)),
      name_(std::move(other.name_)),
      written_(other.written_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    // The object's own pending temporary and folder go first, so assignment never leaves a
    // temporary behind.
    discard();
    folder_ = std::exchange(other.folder_, nullptr);
    file_ = std::exchange(other.file_, nullptr);
    name_ = std::move(other.name_);
    written_ = other.written_;
  }
  return *this;
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  if (file_ != nullptr) {
    // Marked for deletion, the temporary file goes when its handle closes.
    deleteByHandle(file_);
    CloseHandle(file_);
    file_ = nullptr;
  }
  if (folder_ != nullptr) {
    CloseHandle(folder_);
    folder_ = nullptr;
  }
}

std::optional<FileError> FileReplacement::write(const std::uint8_t* data, std::size_t size) {
  if (file_ == nullptr) return FileError{"the file is already closed", false};
  while (size > 0) {
    // At most 1 GiB per call, as WriteFile takes a DWORD count. A short write advances by the
    // bytes done, and the loop continues.
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(file_, data, chunk, &done, nullptr)) return systemError();
    data += done;
    size -= done;
    written_ += done;
  }
  return std::nullopt;
}

std::optional<FileError> FileReplacement::commit() {
  if (file_ == nullptr) return FileError{"the file is already closed", false};
  if (!FlushFileBuffers(file_) || !renameInFolder(file_, folder_, name_.wstring())) {
    // Read before discard, whose calls would overwrite the last error.
    const DWORD failure = GetLastError();
    discard();
    return systemError(failure);
  }
  // The temporary now carries the target's name. Closing it before discard keeps discard from
  // marking the renamed file for deletion.
  CloseHandle(file_);
  file_ = nullptr;
  discard();
  return std::nullopt;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), size_(other.size_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    size_ = other.size_;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

// Refuses by the measured size up front and again while reading, so a file that grew since it was
// opened still cannot pass maxBytes.
std::optional<Bytes> ReadableFile::readAll(std::size_t maxBytes, FileError& error) {
  if (size_ > maxBytes) {
    error = {tooLargeText(size_, maxBytes), false};
    return std::nullopt;
  }
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(size_));
  std::uint8_t buf[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle_, buf, sizeof buf, &got, nullptr)) {
      error = systemError();
      return std::nullopt;
    }
    // A read of zero bytes marks the end of the file.
    if (got == 0) break;
    if (bytes.size() + got > maxBytes) {
      error = {tooLargeText(bytes.size() + got, maxBytes), false};
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buf, buf + got);
  }
  return bytes;
}

struct FileOpener {
  // Builds a ReadableFile around an already opened handle and its measured size.
  static ReadableFile make(HANDLE h, std::uint64_t size) {
    ReadableFile f;
    f.handle_ = h;
    f.size_ = size;
    return f;
  }
};

// Opens for reading and refuses a final link or a real path that differs. It then requires a disk
// file that is not a folder and records its size.
OpenedFile openRegularFile(const fs::path& path) {
  Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) return {std::nullopt, systemError()};
  DWORD attributes = 0;
  if (!attributesOf(h.get(), attributes)) return {std::nullopt, systemError()};
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !opensAt(h.get(), path)) {
    return {std::nullopt, FileError{kLinkOnPath, true}};
  }
  LARGE_INTEGER size{};
  // Devices, pipes and folders all give "not a regular file".
  if (GetFileType(h.get()) != FILE_TYPE_DISK || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !GetFileSizeEx(h.get(), &size)) {
    return {std::nullopt, FileError{"not a regular file", false}};
  }
  return {FileOpener::make(h.release(), static_cast<std::uint64_t>(size.QuadPart)), {}};
}

// Probes with attribute access only and full sharing. A missing file, or a missing folder on the
// way, counts as absent, and so does a link at the end. A real path that differs anywhere else is
// a link on the path.
Presence checkPresence(const fs::path& path) {
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {false, std::nullopt};
    return {false, systemError(code)};
  }
  DWORD attributes = 0;
  if (!attributesOf(h.get(), attributes)) return {false, systemError()};
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {false, std::nullopt};
  if (!opensAt(h.get(), path)) return {false, FileError{kLinkOnPath, true}};
  return {true, std::nullopt};
}

// Collects the missing folders from the deepest up to the first existing one, then creates them
// top-down. Each is created inside its pinned parent and then reopened pinned, which checks that
// it is a real folder. With C:\a existing and C:\a\b\c asked for, missing holds c then b, and b is
// made before c.
std::optional<FileError> makeFolder(const fs::path& folder, bool recursive) {
  std::vector<fs::path> missing;
  fs::path at = folder;
  if (recursive) {
    for (;;) {
      Presence p = checkPresence(at);
      if (p.error) return p.error;
      // A path equal to its own parent is the root, where the climb must stop.
      if (p.exists || at == at.parent_path()) break;
      missing.push_back(at);
      at = at.parent_path();
    }
  } else {
    missing.push_back(folder);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    FileError error;
    Handle parent = openFolderPinned(it->parent_path(), error);
    if (!parent) return error;
    if (!CreateDirectoryW(it->c_str(), nullptr)) {
      DWORD code = GetLastError();
      // In recursive mode, a folder that appeared meanwhile is accepted.
      if (!(recursive && code == ERROR_ALREADY_EXISTS)) return systemError(code);
    }
    Handle made = openFolderPinned(*it, error);
    if (!made) return error;
  }
  return std::nullopt;
}

#else

namespace {

// The message for an errno value, taken from the standard generic category.
std::string errnoText(int err) { return std::generic_category().message(err); }
FileError systemError(int err) { return {errnoText(err), false}; }

// A move-only owner of a file descriptor; any negative value counts as empty.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A folder opened only to be walked through: no read permission needed, no link followed.
#ifdef O_PATH
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
// Without O_PATH a folder has to be readable to be walked.
constexpr int kWalkFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// Why something inside an opened folder could not be opened: a link there means the path
// was changed after it was checked.
FileError failureAt(int folder, const std::string& name, int err) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return {kLinkOnPath, true};
  }
  return systemError(err);
}

// The components below the root; nullopt when the path is not absolute or not normalised.
std::optional<std::vector<std::string>> componentsOf(const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  std::vector<std::string> parts;
  for (const fs::path& part : path.relative_path()) {
    std::string s = part.string();
    if (s.empty()) continue;  // a trailing separator
    if (s == "." || s == "..") return std::nullopt;
    parts.push_back(std::move(s));
  }
  return parts;
}

// The folder that holds the path's last component, opened by the walk from the root, and
// that component's name ("" for the root itself). `code` receives the system's error.
struct Parent {
  Fd folder;
  std::string name;
};

// Starts at "/" and opens each component but the last, each relative to the folder before it.
// "/a/b/c" opens a, then b, and returns b's descriptor with the name "c". The root itself comes
// back with an empty name.
std::optional<Parent> openParent(const fs::path& path, FileError& error, int& code) {
  std::optional<std::vector<std::string>> parts = componentsOf(path);
  if (!parts) {
    code = EINVAL;
    error = {"not an absolute, normalised path", false};
    return std::nullopt;
  }
  Fd folder(::open("/", kWalkFlags));
  if (!folder) {
    code = errno;
    error = systemError(code);
    return std::nullopt;
  }
  // Stops before the last component, and an empty list skips the loop without underflow.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    Fd next(::openat(folder.get(), (*parts)[i].c_str(), kWalkFlags));
    if (!next) {
      code = errno;
      error = failureAt(folder.get(), (*parts)[i], code);
      return std::nullopt;
    }
    folder = std::move(next);
  }
  return Parent{std::move(folder), parts->empty() ? std::string() : parts->back()};
}

// Retries after EINTR and continues after short writes, at most 1 GiB per call.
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

// The folder is reopened readable because a walk descriptor opened with O_PATH cannot be flushed.
void syncFolder(int folder) {
  // Makes the rename itself durable. The file's bytes are already on disk, so a folder that
  // cannot be flushed does not make the write fail.
  Fd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable) (void)::fsync(readable.get());
}

}  // namespace

// Walks to the target's folder and creates an exclusive temporary there without following links.
// An existing regular target's mode is copied onto the temporary.
std::optional<FileReplacement> FileReplacement::begin(const fs::path& target, FileError& error) {
  int code = 0;
  std::optional<Parent> parent = openParent(target, error, code);
  if (!parent) return std::nullopt;
  // An empty name means the target is "/" itself.
  if (parent->name.empty()) {
    error = systemError(EISDIR);
    return std::nullopt;
  }
  const int folder = parent->folder.get();
  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    temp = temporaryName();
    // O_CREAT with O_EXCL fails on any existing entry, a link included, so the file opened is
    // always a new one. The 0666 mode is still reduced by the umask.
    file = Fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file && errno != EEXIST) {
      error = systemError(errno);
      return std::nullopt;
    }
  }
  // Sixteen clashes in a row are reported as EEXIST.
  if (!file) {
    error = systemError(EEXIST);
    return std::nullopt;
  }
  // A replaced file keeps its permission bits.
  struct stat existing {};
  // A link or a missing target leaves the temporary with its default mode. The copy keeps the
  // permission bits together with the setuid, setgid and sticky bits, and its failure is ignored.
  if (::fstatat(folder, parent->name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(file.get(), existing.st_mode & 07777);
  }
  FileReplacement replacement;
  // The walked folder stays open, so commit renames within that folder rather than by path.
  replacement.folder_ = parent->folder.release();
  replacement.file_ = file.release();
  replacement.temporary_ = std::move(temp);
  replacement.name_ = parent->name;
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      file_(std::exchange(other.file_, -1)),
      temporary_(std::move(other.temporary_)),
      name_(std::move(other.name_)),
      written_(other.written_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    discard();
    folder_ = std::exchange(other.folder_, -1);
    file_ = std::exchange(other.file_, -1);
    temporary_ = std::move(other.temporary_);
    name_ = std::move(other.name_);
    written_ = other.written_;
  }
  return *this;
}

FileReplacement::~FileReplacement() { discard(); }

// Closes the temporary and unlinks it by name inside the held folder. After a successful commit
// file_ is already -1, so the renamed target is kept.
void FileReplacement::discard() {
  if (file_ >= 0) {
    ::close(file_);
    file_ = -1;
    ::unlinkat(folder_, temporary_.c_str(), 0);
  }
  if (folder_ >= 0) {
    ::close(folder_);
    folder_ = -1;
  }
}

std::optional<FileError> FileReplacement::write(const std::uint8_t* data, std::size_t size) {
  if (file_ < 0) return FileError{"the file is already closed", false};
  int err = 0;
  if (!writeAll(file_, data, size, err)) return systemError(err);
  // Counted only once the whole block went out.
  written_ += size;
  return std::nullopt;
}

std::optional<FileError> FileReplacement::commit() {
  if (file_ < 0) return FileError{"the file is already closed", false};
  int err = 0;
  // The content is flushed before the rename, so the name points at bytes already on disk.
  if (::fsync(file_) != 0) err = errno;
  // file_ is cleared before the close, so discard never closes it a second time.
  const int file = std::exchange(file_, -1);
  // A close error is kept only if fsync did not already fail.
  if (::close(file) != 0 && err == 0) err = errno;
  if (err == 0 && ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlinkat(folder_, temporary_.c_str(), 0);
    discard();
    return systemError(err);
  }
  // Reached only after a successful rename; discard then just closes the folder.
  syncFolder(folder_);
  discard();
  return std::nullopt;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Reads into a buffer of the measured size, then keeps reading in 64 KiB steps in case the file
// grew, with maxBytes enforced on the total.
std::optional<Bytes> ReadableFile::readAll(std::size_t maxBytes, FileError& error) {
  if (size_ > maxBytes) {
    error = {tooLargeText(size_, maxBytes), false};
    return std::nullopt;
  }
  // Repeats a read cut short by a signal. Any other failure stores its text in error and returns
  // -1.
  auto readSome = [this, &error](std::uint8_t* into, std::size_t room) -> ssize_t {
    for (;;) {
      ssize_t n = ::read(fd_, into, room);
      if (n >= 0 || errno != EINTR) {
        if (n < 0) error = systemError(errno);
        return n;
      }
    }
  };
  Bytes bytes(static_cast<std::size_t>(size_));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t n = readSome(bytes.data() + filled, bytes.size() - filled);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  if (filled < size_) return bytes;  // it shrank since it was measured
  // It may have grown since it was measured: take what follows, up to the limit.
  std::uint8_t buf[64 * 1024];
  for (;;) {
    ssize_t n = readSome(buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // With limit 100, 80 measured bytes and 30 more appearing, 80 + 30 > 100 refuses with the size
    // 110.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = {tooLargeText(bytes.size() + static_cast<std::size_t>(n), maxBytes), false};
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  return bytes;
}

struct FileOpener {
  static ReadableFile make(int fd, std::uint64_t size) {
    ReadableFile f;
    f.fd_ = fd;
    f.size_ = size;
    return f;
  }
};

// Walks to the parent and opens the last name without following a link. fstat on the opened
// descriptor then decides the type, so the type check and the read concern one object.
OpenedFile openRegularFile(const fs::path& path) {
  FileError error;
  int code = 0;
  std::optional<Parent> parent = openParent(path, error, code);
  if (!parent) return {std::nullopt, error};
  if (parent->name.empty()) return {std::nullopt, systemError(EISDIR)};
  // Without blocking: a named pipe must not hold the read until some writer appears.
  Fd file(::openat(parent->folder.get(), parent->name.c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // A link at the last name fails under O_NOFOLLOW and becomes the link error through failureAt.
  if (!file) return {std::nullopt, failureAt(parent->folder.get(), parent->name, errno)};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return {std::nullopt, systemError(errno)};
  if (S_ISDIR(info.st_mode)) return {std::nullopt, systemError(EISDIR)};
  if (!S_ISREG(info.st_mode)) return {std::nullopt, FileError{"not a regular file", false}};
  // O_NONBLOCK stays set on the descriptor, which does not change reads of a regular file.
  return {FileOpener::make(file.release(), static_cast<std::uint64_t>(info.st_size)), {}};
}

// A missing or non-folder component on the way counts as absent, and so does a link at the end. A
// link inside the walk is an error, and "/" always exists.
Presence checkPresence(const fs::path& path) {
  FileError error;
  int code = 0;
  std::optional<Parent> parent = openParent(path, error, code);
  if (!parent) {
    // The link flag is tested first because failureAt reports a link with that flag whatever the
    // errno was.
    if (!error.linkOnPath && (code == ENOENT || code == ENOTDIR)) return {false, std::nullopt};
    return {false, error};
  }
  if (parent->name.empty()) return {true, std::nullopt};
  struct stat st {};
  if (::fstatat(parent->folder.get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {false, std::nullopt};
    return {false, systemError(errno)};
  }
  return {!S_ISLNK(st.st_mode), std::nullopt};
}

std::optional<FileError> makeFolder(const fs::path& folder, bool recursive) {
  // Non-recursive: the parent must already exist, an existing entry fails in mkdirat, and "/"
  // itself gives EEXIST.
  if (!recursive) {
    FileError error;
    int code = 0;
    std::optional<Parent> parent = openParent(folder, error, code);
    if (!parent) return error;
    if (parent->name.empty()) return systemError(EEXIST);
    if (::mkdirat(parent->folder.get(), parent->name.c_str(), 0777) != 0) {
      return failureAt(parent->folder.get(), parent->name, errno);
    }
    return std::nullopt;
  }
  // Recursive: walks every component, creating the missing ones, and opens each without following
  // links, so an existing link stops the walk with the link error.
  std::optional<std::vector<std::string>> parts = componentsOf(folder);
  if (!parts) return FileError{"not an absolute, normalised path", false};
  Fd at(::open("/", kWalkFlags));
  if (!at) return systemError(errno);
  for (const std::string& part : *parts) {
    Fd next(::openat(at.get(), part.c_str(), kWalkFlags));
    if (!next && errno == ENOENT) {
      // EEXIST means the entry appeared between the failed open and mkdirat; the next open decides
      // whether it is a folder.
      if (::mkdirat(at.get(), part.c_str(), 0777) != 0 && errno != EEXIST) return systemError(errno);
      next = Fd(::openat(at.get(), part.c_str(), kWalkFlags));
    }
    if (!next) return failureAt(at.get(), part, errno);
    at = std::move(next);
  }
  return std::nullopt;
}

#endif

// Begin, one write, then commit. When the write fails, the replacement's destructor removes the
// temporary and the target is left as it was.
std::optional<FileError> writeFileAtomically(const fs::path& target, const std::uint8_t* data, std::size_t size) {
  FileError error;
  std::optional<FileReplacement> replacement = FileReplacement::begin(target, error);
  if (!replacement) return error;
  if (std::optional<FileError> failed = replacement->write(data, size)) return failed;
  return replacement->commit();
}

}  // namespace velorane
