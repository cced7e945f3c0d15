#include "instance_election.hpp"

#include <cstddef>
#include <utility>

#include "digest.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace velorane {
namespace fs = std::filesystem;

namespace {

bool isSeparator(char16_t c, FolderRules rules) { return c == u'/' || (rules == FolderRules::Windows && c == u'\\'); }

void foldCase(std::u16string& text) {
#ifdef _WIN32
  // The system's own upper-case mapping, the same whatever the user's language.
  if (!text.empty()) {
    std::u16string folded(text.size(), u'\0');
    const int length = LCMapStringW(MAKELCID(MAKELANGID(LANG_INVARIANT, SUBLANG_NEUTRAL), SORT_DEFAULT), LCMAP_UPPERCASE, reinterpret_cast<LPCWSTR>(text.data()),
                                    int(text.size()), reinterpret_cast<LPWSTR>(folded.data()), int(folded.size()));
    if (length == int(text.size())) {
      text = std::move(folded);
      return;
    }
  }
#endif
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  }
}

// One separator between names; a trailing one dropped but for the root itself ("/", "C:\").
// A leading pair on Windows stays a pair: it opens a network share's name.
template <typename Text>
Text joinedOnce(const Text& path, FolderRules rules, typename Text::value_type separator) {
  Text out;
  out.reserve(path.size());
  std::size_t i = 0;
  if (rules == FolderRules::Windows && path.size() >= 2 && isSeparator(path[0], rules) && isSeparator(path[1], rules)) {
    out.append(2, separator);
    i = 2;
  }
  for (; i < path.size(); ++i) {
    if (isSeparator(path[i], rules)) {
      if (out.empty() || out.back() != separator) out.push_back(separator);
    } else {
      out.push_back(path[i]);
    }
  }
  const bool root = out.size() == 1 || (rules == FolderRules::Windows && out.size() == 3 && out[1] == ':');
  if (out.size() > 1 && out.back() == separator && !root) out.pop_back();
  return out;
}

}  // namespace

std::string folderKey(const fs::path& folder, FolderRules rules) {
  if (rules == FolderRules::Posix) return joinedOnce(folder.string(), rules, '/');
  // Windows names are UTF-16: the key is their little-endian bytes, folded.
  std::u16string name = joinedOnce(folder.u16string(), rules, u'\\');
  foldCase(name);
  std::string bytes;
  bytes.reserve(name.size() * 2);
  for (const char16_t c : name) {
    bytes.push_back(char(c & 0xff));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

std::string instanceServerName(const fs::path& profileDir, FolderRules rules) {
  const std::string key = folderKey(profileDir, rules);
  const auto digest = sha256(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  static const char kHex[] = "0123456789abcdef";
  std::string name = "velorane-";
  for (std::size_t i = 0; i < 16; ++i) {
    name.push_back(kHex[digest[i] >> 4]);
    name.push_back(kHex[digest[i] & 0xf]);
  }
  return name;
}

fs::path instanceLockFile(const fs::path& profileDir) { return profileDir / "velorane-instance.lock"; }

Election electInstance(const ElectionSteps& steps, const ElectionTiming& timing) {
  for (;;) {
    switch (steps.takeLock()) {
      case LockAttempt::Taken:
        return Election::Elected;
      case LockAttempt::Unavailable:
        return Election::ElectedWithoutLock;
      case LockAttempt::HeldElsewhere:
        break;
    }
    if (steps.handOver() != HandoverAttempt::Refused) return Election::HandedOver;
    if (steps.elapsedMs() >= timing.giveUpMs) return Election::NoAnswer;
    steps.pause(timing.retryMs);
  }
}

void allowForegroundWindowOf(std::int64_t pid) {
#ifdef _WIN32
  if (pid > 0) AllowSetForegroundWindow(DWORD(pid));
#else
  (void)pid;
#endif
}

}  // namespace velorane
