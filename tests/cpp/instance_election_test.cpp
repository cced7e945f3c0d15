// One running program per profile: the local server's name that every start derives from the
// profile's folder, and the election between starts that come together.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/instance_election.hpp"

namespace velorane {
namespace {

bool isPlainName(const std::string& name) {
  if (name.rfind("velorane-", 0) != 0 || name.size() != 9 + 32) return false;
  for (std::size_t i = 9; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

struct Spellings {
  const char* first;
  const char* second;
  FolderRules rules;
  bool sameFolder;
};

class ServerName : public ::testing::TestWithParam<Spellings> {};

TEST_P(ServerName, IsOneForEverySpellingOfOneFolder) {
  const Spellings& s = GetParam();
  const std::string first = instanceServerName(s.first, s.rules);
  const std::string second = instanceServerName(s.second, s.rules);
  EXPECT_TRUE(isPlainName(first)) << first;
  EXPECT_EQ(first == second, s.sameFolder) << s.first << " / " << s.second;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ServerName,
    ::testing::Values(
        Spellings{"/home/ny/.local/share/com.tarkelo.velorane/EBWebView", "/home/ny/.local/share/com.tarkelo.velorane/EBWebView/",
                  FolderRules::Posix, true},
        Spellings{"/home/ny//.local/share/com.tarkelo.velorane/EBWebView", "/home/ny/.local/share/com.tarkelo.velorane/EBWebView",
                  FolderRules::Posix, true},
        // Names are bytes on Linux: two folders.
        Spellings{"/home/ny/EBWebView", "/home/ny/ebwebview", FolderRules::Posix, false},
        Spellings{"/home/ny/EBWebView", "/home/ra/EBWebView", FolderRules::Posix, false},
        // Windows takes either slash and ignores case.
        Spellings{"C:\\Users\\Ny\\AppData\\Local\\com.tarkelo.velorane\\EBWebView",
                  "c:/users/ny/appdata/local/COM.TARKELO.VELORANE/ebwebview", FolderRules::Windows, true},
        Spellings{"C:\\Users\\Ny\\AppData\\Local\\com.tarkelo.velorane\\EBWebView\\",
                  "C:\\Users\\Ny\\\\AppData\\Local\\com.tarkelo.velorane\\EBWebView", FolderRules::Windows, true},
        Spellings{"C:\\Users\\Ny\\EBWebView", "D:\\Users\\Ny\\EBWebView", FolderRules::Windows, false},
        Spellings{"C:\\Users\\Ny\\EBWebView", "C:\\Users\\Ra\\EBWebView", FolderRules::Windows, false},
        // A network share keeps its leading pair: it is not the folder of a drive's root.
        Spellings{"\\\\serveur\\profils\\EBWebView", "//SERVEUR/profils/ebwebview", FolderRules::Windows, true},
        Spellings{"\\\\serveur\\profils\\EBWebView", "\\serveur\\profils\\EBWebView", FolderRules::Windows, false}));

TEST(FolderKey, KeepsTheRootAndFoldsOnlyUnderWindowsRules) {
  EXPECT_EQ(folderKey("/", FolderRules::Posix), "/");
  EXPECT_EQ(folderKey("/home/ny/", FolderRules::Posix), "/home/ny");
  // A drive's root keeps its separator; the key is the folded name's UTF-16 bytes.
  EXPECT_EQ(folderKey("c:/", FolderRules::Windows), std::string("C\0:\0\\\0", 6));
  EXPECT_EQ(folderKey("c:\\Profil\\", FolderRules::Windows), folderKey("C:\\PROFIL", FolderRules::Windows));
}

#ifdef _WIN32
TEST(FolderKey, FoldsLettersBeyondAsciiAsWindowsDoes) {
  const std::filesystem::path lower(L"C:\\Users\\\u00e9lodie\\AppData\\Local\\com.tarkelo.velorane\\EBWebView");
  const std::filesystem::path upper(L"C:\\USERS\\\u00c9LODIE\\APPDATA\\LOCAL\\COM.TARKELO.VELORANE\\EBWEBVIEW");
  EXPECT_EQ(instanceServerName(lower), instanceServerName(upper));
  EXPECT_NE(instanceServerName(lower), instanceServerName(L"C:\\Users\\elodie\\AppData\\Local\\com.tarkelo.velorane\\EBWebView"));
}
#endif

TEST(InstanceLockFile, LiesInsideTheProfile) {
  const std::filesystem::path profile = std::filesystem::path("profile") / "EBWebView";
  EXPECT_EQ(instanceLockFile(profile).parent_path(), profile);
}

// A scripted election: each round's lock and handover results in turn, a clock that the
// pauses move on.
struct Script {
  std::deque<LockAttempt> locks;
  std::deque<HandoverAttempt> handovers;
  std::int64_t now = 0;
  int handoverCalls = 0;
  std::vector<int> pauses;

  ElectionSteps steps() {
    ElectionSteps s;
    s.takeLock = [this] {
      const LockAttempt a = locks.empty() ? LockAttempt::HeldElsewhere : locks.front();
      if (!locks.empty()) locks.pop_front();
      return a;
    };
    s.handOver = [this] {
      ++handoverCalls;
      const HandoverAttempt a = handovers.empty() ? HandoverAttempt::Refused : handovers.front();
      if (!handovers.empty()) handovers.pop_front();
      return a;
    };
    s.pause = [this](int ms) {
      pauses.push_back(ms);
      now += ms;
    };
    s.elapsedMs = [this] { return now; };
    return s;
  }
};

struct ElectionCase {
  const char* what;
  std::vector<LockAttempt> locks;
  std::vector<HandoverAttempt> handovers;
  Election outcome;
  int handoverCalls;
};

class Elections : public ::testing::TestWithParam<ElectionCase> {};

TEST_P(Elections, EndAsTheRunningProgramAnswers) {
  const ElectionCase& c = GetParam();
  Script script;
  script.locks.assign(c.locks.begin(), c.locks.end());
  script.handovers.assign(c.handovers.begin(), c.handovers.end());
  const ElectionTiming timing;
  EXPECT_EQ(electInstance(script.steps(), timing), c.outcome) << c.what;
  EXPECT_EQ(script.handoverCalls, c.handoverCalls) << c.what;
  for (const int ms : script.pauses) EXPECT_EQ(ms, timing.retryMs);
}

using L = LockAttempt;
using H = HandoverAttempt;

INSTANTIATE_TEST_SUITE_P(
    Rounds, Elections,
    ::testing::Values(
        ElectionCase{"the first start: the lock is free", {L::Taken}, {}, Election::Elected, 0},
        ElectionCase{"the program runs and answers", {L::HeldElsewhere}, {H::Answered}, Election::HandedOver, 1},
        ElectionCase{"the program runs, busy: the request waits for it", {L::HeldElsewhere}, {H::Delivered},
                     Election::HandedOver, 1},
        ElectionCase{"the holder has its lock, not yet its server", {L::HeldElsewhere, L::HeldElsewhere, L::HeldElsewhere},
                     {H::Refused, H::Refused, H::Answered}, Election::HandedOver, 3},
        ElectionCase{"the holder is closing: its server went, then its lock", {L::HeldElsewhere, L::Taken},
                     {H::Refused}, Election::Elected, 1},
        ElectionCase{"no lock can be made here", {L::Unavailable}, {}, Election::ElectedWithoutLock, 0}));

TEST(Election, GivesUpOnAHolderThatNeverListens) {
  Script script;  // the lock stays held, nothing ever answers
  const ElectionTiming timing;
  EXPECT_EQ(electInstance(script.steps(), timing), Election::NoAnswer);
  EXPECT_GE(script.now, timing.giveUpMs);
  EXPECT_LT(script.now, timing.giveUpMs + timing.retryMs);
}

}  // namespace
}  // namespace velorane
