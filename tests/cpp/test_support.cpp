#include "test_support.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "context/shell_context.hpp"
#include "core/os_file.hpp"

namespace velorane::test {
namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

fs::path besideThisProgram(const wchar_t* name) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
    if (n == 0) return {};
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  return fs::path(self).parent_path() / name;
}

// Whether the folder lists the name: a link that leads nowhere is there too.
bool entryExists(const fs::path& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path.parent_path() / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool listed = false;
  do {
    listed = path.filename() == fs::path(found.cFileName);
  } while (!listed && FindNextFileW(search, &found));
  FindClose(search);
  return listed;
}

// Starts a program; false when it could not start. Wine hands back no handle that waits for a host
// program, so whoever starts one looks for its work.
bool start(const std::wstring& program, std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    return false;
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return true;
}

std::wstring quoted(const std::string& text) { return L"\"" + fs::u8path(text).wstring() + L"\""; }

// Wine's own export that gives a Windows path's host name; absent on Windows itself.
using UnixNameOf = char*(CDECL*)(LPCWSTR);
UnixNameOf wineUnixNameOf() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<UnixNameOf>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

std::string unixName(UnixNameOf nameOf, const fs::path& path) {
  char* name = nameOf(path.c_str());
  if (name == nullptr) return {};
  std::string s(name);
  HeapFree(GetProcessHeap(), 0, name);
  return s;
}

}  // namespace

std::optional<std::string> makeLink(const fs::path& target, const fs::path& link) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // Wine answers success here and makes nothing: the link is looked for.
  const bool made = CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
  const std::string failure = made ? "no link was made" : systemError().message;
  if (made && entryExists(link)) return std::nullopt;
  const UnixNameOf nameOf = wineUnixNameOf();
  if (nameOf == nullptr) return "this system makes no symbolic link for this user: " + failure;
  if (attributes == INVALID_FILE_ATTRIBUTES) return "Wine shows no link that leads nowhere";
  const std::string from = unixName(nameOf, target);
  const std::string to = unixName(nameOf, link);
  if (from.empty() || to.empty()) return "no host name for " + link.string();
  // Wine runs a host program as it is.
  if (!start(L"Z:\\bin\\ln", L"ln -s -- " + quoted(from) + L" " + quoted(to))) return "cannot start the host's ln";
  for (int waited = 0; waited < 10000; waited += 10) {
    if (entryExists(link)) return std::nullopt;
    Sleep(10);
  }
  return "the host's ln made no " + to;
}

std::optional<std::string> makeJunction(const fs::path& target, const fs::path& link) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return systemError().message;
  OsFile folder(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) return systemError().message;
  // A mount point's reparse data: the substitute name ("\\??\\" and the target), then the
  // printed name, each ending with a nul.
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const std::wstring printed = target.wstring();
  const std::size_t names = (substitute.size() + 1 + printed.size() + 1) * sizeof(wchar_t);
  std::vector<unsigned char> data(8 + 8 + names);
  auto put16 = [&data](std::size_t at, std::size_t value) {
    data[at] = std::uint8_t(value & 0xFF);
    data[at + 1] = std::uint8_t(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, 4);
  put16(4, data.size() - 8);
  put16(8, 0);
  put16(10, substitute.size() * sizeof(wchar_t));
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));
  put16(14, printed.size() * sizeof(wchar_t));
  std::memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), printed.c_str(),
              (printed.size() + 1) * sizeof(wchar_t));
  DWORD returned = 0;
  if (!DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(), DWORD(data.size()), nullptr, 0, &returned,
                       nullptr)) {
    const std::string why = systemError().message;
    folder.reset();
    RemoveDirectoryW(link.c_str());
    return why;
  }
  return std::nullopt;
}

bool runningUnderWine() { return wineUnixNameOf() != nullptr; }

std::optional<std::string> hostPathOf(const fs::path& path) {
  const UnixNameOf nameOf = wineUnixNameOf();
  if (nameOf == nullptr) return std::nullopt;
  std::string name = unixName(nameOf, path);
  if (name.empty()) return std::nullopt;
  return name;
}

bool startHostShell(const std::string& script) { return start(L"Z:\\bin\\sh", L"sh -c " + quoted(script)); }

LockHolder::LockHolder(const fs::path& file) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr, parentOut = nullptr, parentIn = nullptr, childOut = nullptr;
  if (!CreatePipe(&childIn, &parentOut, &inherit, 0)) return;
  if (!CreatePipe(&parentIn, &childOut, &inherit, 0)) {
    CloseHandle(childIn);
    CloseHandle(parentOut);
    return;
  }
  SetHandleInformation(parentOut, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(parentIn, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = childIn;
  start.hStdOutput = childOut;
  start.hStdError = childOut;
  const fs::path helper = besideThisProgram(L"velorane_lock_holder.exe");
  std::wstring line = L"\"" + helper.wstring() + L"\" \"" + file.wstring() + L"\"";
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child) != 0;
  CloseHandle(childIn);
  CloseHandle(childOut);
  if (started) {
    CloseHandle(child.hThread);
    process_ = child.hProcess;
  }
  release_ = parentOut;
  char held = 0;
  DWORD got = 0;
  held_ = started && ReadFile(parentIn, &held, 1, &got, nullptr) && got == 1 && held == 'y';
  CloseHandle(parentIn);
}

void LockHolder::release() {
  if (release_ != nullptr) {
    DWORD written = 0;
    WriteFile(release_, "x", 1, &written, nullptr);
    CloseHandle(release_);
    release_ = nullptr;
  }
  if (process_ != nullptr) {
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
  }
}

AppDirs appDirsUnder(const fs::path& root) {
  return windowsAppDirs(root / "Roaming" / kIdentifier, root / "Local" / kIdentifier);
}

std::string missingFileText() { return systemError(ERROR_FILE_NOT_FOUND).message; }

#else

std::optional<std::string> makeLink(const fs::path& target, const fs::path& link) {
  std::error_code error;
  if (fs::is_directory(target, error)) {
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  if (error) return error.message();
  return std::nullopt;
}

AppDirs appDirsUnder(const fs::path& root) { return appDirsFor(kIdentifier, fakeLinuxEnvironment(root / "home")); }

std::string missingFileText() { return "No such file or directory"; }

LockHolder::LockHolder(const fs::path& file) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0) return;
  if (pipe(release) != 0) {
    for (const int fd : ready) close(fd);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(file.c_str(), O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const char held = fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    char done;
    (void)!read(release[0], &done, 1);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char held = 0;
  held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
  close(ready[0]);
  release_ = release[1];
}

void LockHolder::release() {
  if (release_ >= 0) {
    (void)!write(release_, "x", 1);
    close(release_);
    release_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

#endif

LockHolder::~LockHolder() { release(); }

TempDir::TempDir() {
  std::random_device device;
  for (int attempt = 0; attempt < 32; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("velorane-test-" + std::to_string(device()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      // Resolved once, so expectations compare with what the scope resolves to.
      path_ = fs::canonical(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

#ifdef _WIN32

namespace {

// Removes a folder with everything in it, taking each link away itself: the C++ library does not
// see Windows links, and would empty the folders they lead to (or go round a loop of them).
void removeTree(const fs::path& folder) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const fs::path& path = entry.path();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && isFolder) removeTree(path);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (isFolder) {
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempDir::~TempDir() {
  const UnixNameOf nameOf = wineUnixNameOf();
  if (nameOf == nullptr) {
    removeTree(path_);
    return;
  }
  // Wine removes no link to a folder (it takes it for the folder): the host's rm does, without
  // following any link.
  const std::string name = unixName(nameOf, path_);
  if (name.empty() || !start(L"Z:\\bin\\rm", L"rm -rf -- " + quoted(name))) return;
  for (int waited = 0; waited < 10000 && GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; waited += 10) {
    Sleep(10);
  }
}

#else

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

#endif

Environment fakeLinuxEnvironment(const fs::path& home, std::map<std::string, std::string> extra) {
  Environment env;
  env.platform = Platform::Linux;
  env.vars = std::move(extra);
  env.vars["HOME"] = home.string();
  return env;
}

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace velorane::test
