#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

#include "link_free_walk.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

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
  return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool opensAt(NativeFile h, const fs::path& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return false;
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n + 1);
  }
  return samePath(comparable(buffer), comparable(path.wstring()));
}

bool attributesOf(NativeFile h, unsigned long& attributes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

OsFile openFolderPinned(const fs::path& folder, FileError& error) {
  OsFile h(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    error = systemError();
    return h;
  }
  unsigned long attributes = 0;
  if (!attributesOf(h.get(), attributes)) {
    error = systemError();
    return OsFile();
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !opensAt(h.get(), folder)) {
    error = {kLinkOnPath, true};
    return OsFile();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = systemError(ERROR_DIRECTORY);
    return OsFile();
  }
  return h;
}

OpenedFile openRegularFile(const fs::path& path) {
  OsFile h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) return {std::nullopt, systemError()};
  unsigned long attributes = 0;
  if (!attributesOf(h.get(), attributes)) return {std::nullopt, systemError()};
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !opensAt(h.get(), path)) {
    return {std::nullopt, FileError{kLinkOnPath, true}};
  }
  LARGE_INTEGER size{};
  if (GetFileType(h.get()) != FILE_TYPE_DISK || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !GetFileSizeEx(h.get(), &size)) {
    return {std::nullopt, FileError{"not a regular file", false}};
  }
  return {FileOpener::make(std::move(h), static_cast<std::uint64_t>(size.QuadPart)), {}};
}

Presence checkPresence(const fs::path& path) {
  OsFile h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {false, std::nullopt};
    return {false, systemError(code)};
  }
  unsigned long attributes = 0;
  if (!attributesOf(h.get(), attributes)) return {false, systemError()};
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {false, std::nullopt};
  if (!opensAt(h.get(), path)) return {false, FileError{kLinkOnPath, true}};
  return {true, std::nullopt};
}

std::optional<FileError> makeFolder(const fs::path& folder, bool recursive) {
  std::vector<fs::path> missing;
  fs::path at = folder;
  if (recursive) {
    for (;;) {
      Presence p = checkPresence(at);
      if (p.error) return p.error;
      if (p.exists || at == at.parent_path()) break;
      missing.push_back(at);
      at = at.parent_path();
    }
  } else {
    missing.push_back(folder);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    FileError error;
    OsFile parent = openFolderPinned(it->parent_path(), error);
    if (!parent) return error;
    if (!CreateDirectoryW(it->c_str(), nullptr)) {
      DWORD code = GetLastError();
      if (!(recursive && code == ERROR_ALREADY_EXISTS)) return systemError(code);
    }
    OsFile made = openFolderPinned(*it, error);
    if (!made) return error;
  }
  return std::nullopt;
}

}  // namespace velorane

#endif
