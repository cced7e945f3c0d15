#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace velorane {

// One running program per web view profile. The web engine cannot share a profile's record
// stores between two processes: the second one's page would open none of them and show an
// empty shop. So a start that finds the program already running on its profile hands over to
// it (the running window comes to the front) and ends; the one that runs holds the profile's
// lock file and answers later starts on a local server (a named pipe on Windows, a socket
// elsewhere) whose name comes from the profile's folder.

// How the system spells one folder in several ways: Windows takes either slash and ignores the
// case of letters; elsewhere names are bytes and only repeated or trailing slashes are noise.
enum class FolderRules { Posix, Windows };

#ifdef _WIN32
inline constexpr FolderRules kSystemFolderRules = FolderRules::Windows;
#else
inline constexpr FolderRules kSystemFolderRules = FolderRules::Posix;
#endif

// The bytes that name `folder` under `rules`: the same for every spelling of the folder that the
// rules make one (separators, repeated and trailing ones, and on Windows the case of letters,
// folded as the system folds it; built for another system, only ASCII letters are folded).
// Lexical: links are not followed, "." and ".." not resolved.
std::string folderKey(const std::filesystem::path& folder, FolderRules rules);

// The local server's name for the program running on the profile in `profileDir`: "velorane-"
// and 32 lower-case hexadecimal digits of the folder key's SHA-256. Short and plain, as pipe
// and socket names must be.
std::string instanceServerName(const std::filesystem::path& profileDir, FolderRules rules = kSystemFolderRules);

// The file whose lock the running program holds, inside the profile (out of the page's file
// commands' reach).
std::filesystem::path instanceLockFile(const std::filesystem::path& profileDir);

// What the running program is asked and answers, one line each.
inline constexpr const char* kShowRequest = "show\n";
inline constexpr const char* kShownAnswer = "shown\n";

enum class LockAttempt {
  Taken,          // this start now holds the profile's lock (a lock left by a dead process is taken over)
  HeldElsewhere,  // a live process holds it
  Unavailable,    // the lock file cannot be made (the folder cannot be made or written)
};

enum class HandoverAttempt {
  Answered,   // the running program brought its window to the front
  Delivered,  // the request is with it, not answered yet: its event loop is busy, it will come to it
  Refused,    // nothing listens, or the connection was dropped without an answer (a program closing)
};

// The steps of an election, as the platform edge does them.
struct ElectionSteps {
  std::function<LockAttempt()> takeLock;
  std::function<HandoverAttempt()> handOver;  // ask the lock's holder to show its window
  std::function<void(int ms)> pause;
  std::function<std::int64_t()> elapsedMs;    // since the election began
};

struct ElectionTiming {
  int retryMs = 50;       // between two rounds while the holder is not listening yet
  int giveUpMs = 10000;   // a holder that never listens: not the program, or hung
};

enum class Election {
  Elected,             // this start runs the shop
  ElectedWithoutLock,  // runs it with no lock to take: later starts are not guarded against
  HandedOver,          // the running program has the request: this start ends
  NoAnswer,            // a live process holds the lock and never answered
};

// Takes the profile's lock or hands over to whoever holds it, round after round: a holder
// starting up has its lock before its server, a holder closing drops its server before its lock.
Election electInstance(const ElectionSteps& steps, const ElectionTiming& timing = {});

// Windows brings a window to the front only for the process the user was last busy with, or for
// one that this process (the start the user just made) allows. Nothing to do elsewhere.
void allowForegroundWindowOf(std::int64_t pid);

}  // namespace velorane
