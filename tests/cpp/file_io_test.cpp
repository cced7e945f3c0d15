// The file operations under hostile file systems: named pipes, links put in place after the
// scope check, a folder swapped for a link while the operations run, and the answer budget.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <stdio.h>
#include <sys/stat.h>
#endif

#include "context/file_scope.hpp"
#include "context/shell_context.hpp"
#include "core/byte_budget.hpp"
#include "core/file_io.hpp"
#include "core/fs_service.hpp"
#include "core/link_free_walk.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

#ifdef _WIN32

// What is not a file on the disk is refused when it is opened, without waiting on it: a named
// pipe whose server waits for a client, and the devices every folder holds a name for.
TEST(FileIo, APipeOrADeviceIsRefusedAtOnce) {
  test::TempDir tmp;
  const std::wstring pipeName = L"\\\\.\\pipe\\velorane-test-" + std::to_wstring(GetCurrentProcessId());
  OsFile server(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                 nullptr));
  ASSERT_TRUE(server) << systemError().message;
  for (const fs::path& path : {fs::path(pipeName), tmp / "NUL", tmp / "CON"}) {
    const auto started = Clock::now();
    OpenedFile opened = openRegularFile(path);
    EXPECT_FALSE(opened.file) << path;
    EXPECT_FALSE(opened.error.message.empty()) << path;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << path;
  }
}

#else

TEST(FileIo, ANamedPipeIsRefusedAtOnce) {
  test::TempDir tmp;
  const fs::path fifo = tmp / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto started = Clock::now();
  OpenedFile opened = openRegularFile(fifo);
  EXPECT_FALSE(opened.file);
  EXPECT_EQ(opened.error.message, "not a regular file");
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
  EXPECT_TRUE(checkPresence(fifo).exists);
}

#endif

// `swapped` leads to the folder "outside" beside `real`, and real/file-link to the file in it.
void expectEveryOperationStopsAtTheLinks(const test::TempDir& tmp) {
  OpenedFile viaFolder = openRegularFile(tmp / "real/swapped/secret.txt");
  EXPECT_FALSE(viaFolder.file);
  EXPECT_TRUE(viaFolder.error.linkOnPath);
  EXPECT_TRUE(openRegularFile(tmp / "real/file-link").error.linkOnPath);

  std::optional<FileError> write = writeFileAtomically(tmp / "real/swapped/new.txt", bytesOf("x").data(), 1);
  ASSERT_TRUE(write);
  EXPECT_TRUE(write->linkOnPath);
  EXPECT_FALSE(fs::exists(tmp / "outside/new.txt"));
  EXPECT_TRUE(makeFolder(tmp / "real/swapped/made", true)->linkOnPath);
  EXPECT_FALSE(fs::exists(tmp / "outside/made"));
  EXPECT_TRUE(checkPresence(tmp / "real/swapped/secret.txt").error->linkOnPath);
  EXPECT_FALSE(checkPresence(tmp / "real/file-link").exists);

  // Writing over a link replaces the link itself, never its target.
  ASSERT_EQ(writeFileAtomically(tmp / "real/file-link", bytesOf("new").data(), 3), std::nullopt);
  EXPECT_EQ(test::readText(tmp / "outside/secret.txt"), "secret");
  EXPECT_EQ(test::readText(tmp / "real/file-link"), "new");
  EXPECT_FALSE(fs::is_symlink(tmp / "real/file-link"));
}

TEST(FileIo, ALinkAnywhereOnThePathStopsTheOperation) {
  test::TempDir tmp;
  fs::create_directories(tmp / "real");
  fs::create_directories(tmp / "outside");
  test::writeText(tmp / "outside/secret.txt", "secret");
  VELORANE_LINK_OR_SKIP(tmp / "outside", tmp / "real/swapped");
  VELORANE_LINK_OR_SKIP(tmp / "outside/secret.txt", tmp / "real/file-link");
  expectEveryOperationStopsAtTheLinks(tmp);
}

#ifdef _WIN32
// A junction is a reparse point of its own kind, which needs no privilege to make.
TEST(FileIo, AJunctionOnThePathStopsTheOperation) {
  test::TempDir tmp;
  fs::create_directories(tmp / "real");
  fs::create_directories(tmp / "outside");
  test::writeText(tmp / "outside/secret.txt", "secret");
  if (const std::optional<std::string> whyNot = test::makeJunction(tmp / "outside", tmp / "real/swapped")) {
    GTEST_SKIP() << (test::runningUnderWine() ? "Wine makes no junction: " : "no junction made: ") << *whyNot;
  }
  VELORANE_LINK_OR_SKIP(tmp / "outside/secret.txt", tmp / "real/file-link");
  expectEveryOperationStopsAtTheLinks(tmp);
}
#endif

TEST(FileIo, OnlyAbsoluteNormalisedPathsAreWalked) {
  test::TempDir tmp;
  fs::create_directories(tmp / "a");
  test::writeText(tmp / "x", "x");
  const std::string base = tmp.path().string();
  for (const std::string& path : {std::string("relative.txt"), base + "/a/../x", base + "/./x"}) {
    EXPECT_FALSE(openRegularFile(path).file) << path;
    EXPECT_TRUE(writeFileAtomically(path, nullptr, 0)) << path;
  }
  EXPECT_EQ(test::readText(tmp / "x"), "x");
#ifndef _WIN32
  for (const char* path : {"/tmp/../etc/passwd", "/tmp/./x"}) {
    EXPECT_FALSE(openRegularFile(path).file) << path;
    EXPECT_TRUE(writeFileAtomically(path, nullptr, 0)) << path;
  }
#endif
}

#ifdef _WIN32
// Puts a link to another folder in the folder's place and the folder back, as fast as the host
// can (Windows has no swap of two names in one step: between the two the name is missing),
// while the file service reads and writes through the folder. Nothing may come from or go to
// the other folder, and no temporary file may be left on either side.
TEST(FileIo, ASwapRacingTheOperationsNeverLeadsOutOfTheScope) {
  test::TempDir tmp;
  const AppDirs dirs = test::appDirsUnder(tmp.path());
  FileScope scope(dirs);
  FsService service(scope);
  const fs::path inside = dirs.appData / "swap";
  const fs::path parked = dirs.appData / "parked";
  const fs::path outside = tmp / "outside";
  fs::create_directories(inside);
  fs::create_directories(outside);
  test::writeText(inside / "f.txt", "inside");
  test::writeText(outside / "f.txt", "outside");
  // Windows holds a folder in which a file is being made against being moved: the swap then waits.
  // Wine does not (the host's rename ignores Windows' sharing), so a folder moves there while a
  // write is under way in it. What must hold whatever moves it is checked there too: nothing comes
  // from or goes to the other folder. An operation cut short by the move may fail, and a write's
  // temporary file, which Wine removes by its old name, may stay in the real folder: Windows
  // allows neither.
  const bool wine = test::runningUnderWine();
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper;
  if (wine) {
    const std::optional<std::string> in = test::hostPathOf(inside), park = test::hostPathOf(parked),
                                     out = test::hostPathOf(outside), stopSign = test::hostPathOf(tmp / "stop"),
                                     startSign = test::hostPathOf(tmp / "started"),
                                     enoughSign = test::hostPathOf(tmp / "enough"),
                                     count = test::hostPathOf(tmp / "swaps"), root = test::hostPathOf(tmp.path());
    ASSERT_TRUE(in && park && out && stopSign && startSign && enoughSign && count && root);
    // It stops at the sign, or once the test's folder has gone (a test that ended early). Its
    // first swap is signed so that the operations never run before the race does: a host shell
    // started late on a loaded machine would leave them nothing to race against; its eleventh
    // too, so that they go on until the race has had its rounds, however fast they are.
    const std::string swap = "mv " + *in + " " + *park + " && ln -s " + *out + " " + *in + " && rm " + *in +
                             " && mv " + *park + " " + *in;
    ASSERT_TRUE(test::startHostShell("n=0; while [ ! -e " + *stopSign + " ] && [ -d " + *root + " ]; do " + swap +
                                     " && n=$((n+1)) && { [ $n -eq 1 ] && : > " + *startSign + "; [ $n -eq 11 ] && : > " +
                                     *enoughSign + "; :; }; done; echo $n > " + *count));
    const auto startBy = Clock::now() + std::chrono::seconds(30);
    while (!fs::exists(tmp / "started") && Clock::now() < startBy) Sleep(10);
    ASSERT_TRUE(fs::exists(tmp / "started")) << "the host's swapping loop never started";
  } else {
    test::TempDir probe;
    VELORANE_LINK_OR_SKIP(outside, probe / "link");
    swapper = std::thread([&] {
      while (!stop) {
        if (!MoveFileExW(inside.c_str(), parked.c_str(), 0)) continue;  // held: a file is being made
        if (CreateSymbolicLinkW(inside.c_str(), outside.c_str(),
                                SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
          while (!RemoveDirectoryW(inside.c_str())) Sleep(0);
        }
        while (!MoveFileExW(parked.c_str(), inside.c_str(), 0)) Sleep(0);
        ++swaps;
      }
    });
  }
  int escapes = 0, served = 0;
  std::map<std::string, int> otherFailures;  // anything but the scope's refusal or the missing name
  const std::string file = (inside / "f.txt").string();
  auto note = [&](const CommandResult& r, const std::string& verb) {
    if (r.ok || r.error == "forbidden path: " + file) return;
    const std::string failed = "failed to " + verb + " " + file + ": ";
    if (r.error == failed + test::missingFileText() || r.error == failed + systemError(ERROR_PATH_NOT_FOUND).message) return;
    if (wine) return;  // a handle whose file Wine's host moved may fail at any call
    ++otherFailures[r.error];
  };
  // The host's swap is four programs in a row, so the folder stands in its place only between two
  // rounds and few reads find it; on a loaded machine 600 rounds may find it none, on an idle one
  // they may be over before ten swaps. The operations go on, within a bound, until some were
  // served and the swaps have had their rounds.
  const auto operateBy = Clock::now() + std::chrono::seconds(60);
  const auto raced = [&] { return served >= 10 && (!wine || fs::exists(tmp / "enough")); };
  for (int i = 0; i < 600 || (!raced() && Clock::now() < operateBy); ++i) {
    CommandRequest read;
    read.args = {{"path", file}};
    CommandResult r = service.handle("read_file", read);
    note(r, "read");
    if (r.ok) {
      ++served;
      if (*r.bytes != bytesOf("inside")) ++escapes;
    }
    CommandRequest write;
    write.body = bytesOf("inside");
    write.headers["path"] = file;
    note(service.handle("write_file", write), "write");
  }
  if (wine) {
    test::writeText(tmp / "stop", "");
    for (int waited = 0; waited < 20000; waited += 20) {
      const std::string text = test::readText(tmp / "swaps");
      if (!text.empty() && text.back() == '\n') {
        swaps = std::stol(text);
        break;
      }
      Sleep(20);
    }
  } else {
    stop = true;
    swapper.join();
  }
  EXPECT_GT(swaps.load(), 10);
  EXPECT_GT(served, 0);
  EXPECT_EQ(escapes, 0);
  EXPECT_TRUE(otherFailures.empty()) << otherFailures.begin()->first << " (" << otherFailures.begin()->second << "x)";
  EXPECT_EQ(test::readText(outside / "f.txt"), "outside");
  for (const fs::path& folder : {inside, outside}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (wine && folder == inside && isTemporaryName(entry.path().filename().string())) continue;
      EXPECT_EQ(entry.path().filename(), "f.txt") << "left behind: " << entry.path();
    }
  }
}

#else
// Swaps a folder and a link to another folder, atomically, as fast as it can, while the
// file service reads and writes through the folder. Nothing may come from or go to the
// other folder, and no temporary file may be left on either side.
TEST(FileIo, ASwapRacingTheOperationsNeverLeadsOutOfTheScope) {
  test::TempDir tmp;
  const AppDirs dirs = appDirsFor(kIdentifier, test::fakeLinuxEnvironment(tmp / "home"));
  FileScope scope(dirs, Platform::Linux);
  FsService service(scope);
  const fs::path inside = dirs.appData / "swap";
  const fs::path parked = dirs.appData / "parked";
  const fs::path outside = tmp / "outside";
  fs::create_directories(inside);
  fs::create_directories(outside);
  test::writeText(inside / "f.txt", "inside");
  test::writeText(outside / "f.txt", "outside");
  fs::create_directory_symlink(outside, parked);

  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      if (renameat2(AT_FDCWD, inside.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  int escapes = 0, served = 0;
  std::map<std::string, int> otherFailures;  // anything but the scope's own refusal
  const std::string file = (inside / "f.txt").string();
  auto note = [&](const CommandResult& r) {
    if (!r.ok && r.error != "forbidden path: " + file) ++otherFailures[r.error];
  };
  for (int i = 0; i < 1500; ++i) {
    CommandRequest read;
    read.args = {{"path", file}};
    CommandResult r = service.handle("read_file", read);
    note(r);
    if (r.ok) {
      ++served;
      if (*r.bytes != bytesOf("inside")) ++escapes;
    }
    CommandRequest write;
    write.body = bytesOf("inside");
    write.headers["path"] = file;
    note(service.handle("write_file", write));
  }
  stop = true;
  swapper.join();
  // Put the real folder back where it belongs before looking.
  if (fs::is_symlink(inside)) renameat2(AT_FDCWD, inside.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE);
  EXPECT_GT(swaps.load(), 100);
  EXPECT_GT(served, 0);
  EXPECT_EQ(escapes, 0);
  // However the race falls, a link met is the scope's refusal, never the system's error.
  EXPECT_TRUE(otherFailures.empty()) << otherFailures.begin()->first << " (" << otherFailures.begin()->second << "x)";
  EXPECT_EQ(test::readText(outside / "f.txt"), "outside");
  for (const fs::path& folder : {inside, outside}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename(), "f.txt") << "left behind: " << entry.path();
    }
  }
}

TEST(FileIo, ALinkSwappedBackBeforeTheLookIsStillALink) {
  // The system said "not a folder" or "a link" when the name was opened; by the time it is
  // looked at, the swap may have put a folder back.
  test::TempDir tmp;
  fs::create_directories(tmp / "folder");
  test::writeText(tmp / "file", "x");
  const int at = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(failureAt(at, "folder", ENOTDIR).linkOnPath);
  EXPECT_TRUE(failureAt(at, "folder", ELOOP).linkOnPath);
  EXPECT_TRUE(failureAt(at, "file", ELOOP).linkOnPath);
  EXPECT_FALSE(failureAt(at, "file", ENOTDIR).linkOnPath);  // a file on the way is no link
  EXPECT_EQ(failureAt(at, "file", ENOTDIR).message, "Not a directory");
  EXPECT_FALSE(failureAt(at, "missing", ENOENT).linkOnPath);
  ::close(at);
}
#endif

TEST(ByteBudget, AReservationGivenUpStopsWaiting) {
  ByteBudget budget(100);
  std::shared_ptr<const void> held = budget.reserve(100);
  std::atomic<bool> givenUp{false};
  std::atomic<bool> returned{false};
  std::shared_ptr<const void> second;
  std::thread waiting([&] {
    second = budget.reserve(50, std::shared_ptr<const std::atomic<bool>>(&givenUp, [](const std::atomic<bool>*) {}));
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(returned.load());
  const auto started = Clock::now();
  givenUp = true;
  waiting.join();
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(budget.held(), 100u);
}

TEST(ByteBudget, AReadWhoseDocumentHasGoneReadsNothing) {
  test::TempDir tmp;
  const AppDirs dirs = test::appDirsUnder(tmp.path());
  FileScope scope(dirs);
  ByteBudget budget(10);
  FsService service(scope, kMaxFileBytes, kMaxReadBytes, &budget);
  fs::create_directories(dirs.appData);
  test::writeText(dirs.appData / "a.txt", "0123456789");
  std::shared_ptr<const void> held = budget.reserve(10);
  auto gone = std::make_shared<std::atomic<bool>>(false);
  CommandRequest read;
  read.args = {{"path", (dirs.appData / "a.txt").string()}};
  read.abandoned = gone;
  CommandResult result;
  std::thread reader([&] { result = service.handle("read_file", read); });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  *gone = true;
  reader.join();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "failed to read " + (dirs.appData / "a.txt").string() + ": the page was left");
  EXPECT_EQ(budget.held(), 10u);
}

TEST(ByteBudget, TheShareOfAGoneDocumentIsFreeAtOnceWhileItsTokenLives) {
  ByteBudget budget(100);
  auto gone = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<const void> old = budget.reserve(80, gone);
  std::atomic<bool> served{false};
  std::thread next([&] {
    std::shared_ptr<const void> mine = budget.reserve(80);
    served = mine != nullptr;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(served.load());
  *gone = true;  // the document went; its answer's bytes are still held a moment
  next.join();
  EXPECT_TRUE(served.load());
  EXPECT_EQ(budget.held(), 0u);
  old.reset();
  EXPECT_EQ(budget.held(), 0u);
}

TEST(ByteBudget, AReservationWaitsForFreedBytes) {
  ByteBudget budget(100);
  std::shared_ptr<const void> first = budget.reserve(70);
  std::atomic<bool> second{false};
  std::thread waiting([&] {
    std::shared_ptr<const void> token = budget.reserve(50);
    second = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second.load());
  std::shared_ptr<const void> copy = first;
  first.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second.load()) << "the last holder has not let go yet";
  copy.reset();
  waiting.join();
  EXPECT_TRUE(second.load());
  EXPECT_EQ(budget.held(), 0u);
  // Larger than the whole budget: alone.
  { std::shared_ptr<const void> big = budget.reserve(500); EXPECT_EQ(budget.held(), 500u); }
  EXPECT_EQ(budget.held(), 0u);

  // Closing wakes a reservation that would wait for bytes never given back.
  std::shared_ptr<const void> kept = budget.reserve(90);
  std::atomic<bool> refused{false};
  std::thread late([&] { refused = budget.reserve(50) == nullptr; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  budget.close();
  late.join();
  EXPECT_TRUE(refused.load());
}

TEST(ByteBudget, EveryReadHoldsItsSizeUntilItsAnswerIsGone) {
  test::TempDir tmp;
  const AppDirs dirs = test::appDirsUnder(tmp.path());
  FileScope scope(dirs);
  ByteBudget budget(1000);
  FsService service(scope, kMaxFileBytes, kMaxReadBytes, &budget);
  test::writeText(dirs.appData / "a.txt", std::string(300, 'a'));
  CommandRequest read;
  read.args = {{"path", (dirs.appData / "a.txt").string()}};
  std::optional<CommandResult> answer = service.handle("read_text_file", read);
  ASSERT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(budget.held(), 300u);
  answer.reset();
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace velorane
