#include "test_support.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velorane::test {
namespace fs = std::filesystem;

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

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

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
