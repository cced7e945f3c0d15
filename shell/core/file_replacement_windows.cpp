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

// Renames the opened file to `name` inside the opened folder, replacing what is there. The native
// call takes the new name relative to the folder's handle; the Win32 SetFileInformationByHandle
// first turns every name into a full path below the process's current folder, which then no
// longer names the handle (the rename fails, "The parameter is incorrect"). On failure the
// thread's last error says why.
bool renameInFolder(HANDLE file, HANDLE folder, const std::wstring& name) {
  struct IoStatus {
    union {
      LONG status;
      void* pointer;
    };
    ULONG_PTR information;
  };
  using SetInformation = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  using StatusToError = ULONG(NTAPI*)(LONG);
  constexpr int kFileRenameInformation = 10;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto setInformation = ntdll == nullptr ? nullptr
      : reinterpret_cast<SetInformation>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
  const auto statusToError = ntdll == nullptr ? nullptr
      : reinterpret_cast<StatusToError>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  if (setInformation == nullptr || statusToError == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  // The same layout as the native FILE_RENAME_INFORMATION; the buffer's zeros end the name.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = folder;
  info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  IoStatus io{};
  const LONG status = setInformation(file, &io, info, ULONG(buffer.size()), kFileRenameInformation);
  if (status < 0) {
    SetLastError(statusToError(status));
    return false;
  }
  return true;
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
