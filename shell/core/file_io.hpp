#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "bytes.hpp"
#include "os_file.hpp"

namespace velorane {

// The file operations act on exactly the path the scope check decided on (absolute, with
// no "." or ".." left). They never resolve it again by name: every folder on the way is
// opened from the one before it, starting at the root, without following a link, and the
// last component is used relative to the folder that was opened. A local process that
// swaps a folder for a link between the check and the use therefore cannot lead an
// operation anywhere else: the walk stops at the link.

// The new content of a file, written to a temporary file in the target's folder (opened by the
// walk above) and put in place only by commit(): the bytes are flushed to disk and the temporary
// file is renamed over the target inside that folder, so a reader sees either the old file or
// the complete new one. Dropped without a commit, or after a failed one, it removes the
// temporary file from that folder and the target stays as it was. Not thread-safe: one user at
// a time.
class FileReplacement {
 public:
  // Opens the target's folder and creates the temporary file in it; nullopt and `error` when
  // either cannot be done (a link on the way is error.linkOnPath).
  static std::optional<FileReplacement> begin(const std::filesystem::path& target, FileError& error);

  FileReplacement(FileReplacement&& other) noexcept = default;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Appends to the new content.
  std::optional<FileError> write(const std::uint8_t* data, std::size_t size);
  // Puts the new content in place. Whatever the outcome, nothing more can be written.
  std::optional<FileError> commit();
  std::uint64_t written() const { return written_; }

 private:
  FileReplacement() = default;
  void discard();
  OsFile folder_;
  OsFile file_;
  std::filesystem::path temporary_;
  std::filesystem::path name_;
  std::uint64_t written_ = 0;
};

// Creates or replaces target with the bytes in one go, as FileReplacement does.
std::optional<FileError> writeFileAtomically(const std::filesystem::path& target,
                                             const std::uint8_t* data, std::size_t size);

// A regular file opened for reading. Anything else (a folder, a named pipe, a device) is
// refused when it is opened, without waiting on it.
class ReadableFile {
 public:
  ReadableFile(ReadableFile&& other) noexcept = default;
  ReadableFile& operator=(ReadableFile&& other) noexcept = default;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  std::uint64_t size() const { return size_; }
  // The whole file; a file that has grown past maxBytes since it was opened is refused.
  std::optional<Bytes> readAll(std::size_t maxBytes, FileError& error);

 private:
  friend struct FileOpener;
  ReadableFile() = default;
  OsFile file_;
  std::uint64_t size_ = 0;
};

struct OpenedFile {
  std::optional<ReadableFile> file;
  FileError error;  // when file is empty
};
OpenedFile openRegularFile(const std::filesystem::path& file);

// Whether something other than a link is at path. A missing folder on the way is false.
struct Presence {
  bool exists = false;
  std::optional<FileError> error;
};
Presence checkPresence(const std::filesystem::path& path);

// Creates the folder; with recursive, every missing folder on the way too (an existing
// folder is then no failure).
std::optional<FileError> makeFolder(const std::filesystem::path& folder, bool recursive);

// The name of a new temporary file in the target's folder, and whether a name is of that form.
std::string temporaryName();
bool isTemporaryName(const std::string& name);

// "file too large: <size> bytes (the limit is <limit> bytes)".
std::string tooLargeText(std::uint64_t size, std::size_t limit);

}  // namespace velorane
