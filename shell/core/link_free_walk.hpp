#pragma once

// The walk that reaches a checked path without following a link (see file_io.hpp), for the
// modules that read and write files. Not part of the file operations' interface.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "file_io.hpp"

namespace velorane {

// Makes a ReadableFile of a file the walk has opened.
struct FileOpener {
  static ReadableFile make(OsFile file, std::uint64_t size);
};

#ifdef _WIN32

// Windows has no folder-relative opening in its public file API. Each operation opens what
// it acts on without following a final link, then compares the opened object's real path
// with the path that was checked; a folder that holds a new file stays opened without
// delete sharing (it cannot be renamed meanwhile) and the rename names that folder's
// handle, not a path.

// Whether the opened object is the one the checked path names.
bool opensAt(NativeFile h, const std::filesystem::path& path);
bool attributesOf(NativeFile h, unsigned long& attributes);
// The folder itself, held so that it cannot be renamed while a file is made in it.
OsFile openFolderPinned(const std::filesystem::path& folder, FileError& error);

#else

// The folder that holds the path's last component, opened by the walk from the root, and
// that component's name ("" for the root itself).
struct Parent {
  OsFile folder;
  std::string name;
};
// `code` receives the system's error.
std::optional<Parent> openParent(const std::filesystem::path& path, FileError& error, int& code);

// Why something inside an opened folder could not be opened: a link there means the path
// was changed after it was checked.
FileError failureAt(int folder, const std::string& name, int err);

#endif

}  // namespace velorane
