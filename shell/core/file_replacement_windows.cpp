#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

#include "link_free_walk.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

void deleteByHandle(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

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

std::optional<FileReplacement> FileReplacement::begin(const fs::path& target, FileError& error) {
  if (!target.has_filename()) {
    error = systemError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  OsFile folder = openFolderPinned(target.parent_path(), error);
  if (!folder) return std::nullopt;
  OsFile file;
  std::wstring temp;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    temp = fs::u8path(temporaryName()).wstring();
    file = OsFile(CreateFileW((target.parent_path() / temp).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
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
  if (!opensAt(file.get(), target.parent_path() / temp)) {
    deleteByHandle(file.get());
    error = {kLinkOnPath, true};
    return std::nullopt;
  }
  FileReplacement replacement;
  replacement.folder_ = std::move(folder);
  replacement.file_ = std::move(file);
  replacement.temporary_ = temp;
  replacement.name_ = target.filename();
  return replacement;
}

void FileReplacement::discard() {
  if (file_) {
    // Marked for deletion, the temporary file goes when its handle closes.
    deleteByHandle(file_.get());
    file_.reset();
  }
  folder_.reset();
}

std::optional<FileError> FileReplacement::commit() {
  if (!file_) return FileError{"the file is already closed", false};
  if (!FlushFileBuffers(file_.get()) || !renameInFolder(file_.get(), folder_.get(), name_.wstring())) {
    const DWORD failure = GetLastError();
    discard();
    return systemError(failure);
  }
  file_.reset();
  discard();
  return std::nullopt;
}

}  // namespace velorane

#endif
