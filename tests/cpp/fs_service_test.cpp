// The file service on a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <functional>

#include "context/file_scope.hpp"
#include "context/shell_context.hpp"
#include "core/fs_service.hpp"
#include "core/os_file.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;

// Percent-encodes like the page's encodeURIComponent.
std::string encodeComponent(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || std::string("-_.!~*'()").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::vector<std::string> folderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Lets every path through, to reach the file system's own failures.
class OpenScope : public PathScope {
 public:
  PathDecision authorize(const fs::path& p, std::optional<BaseFolder>) const override { return {p, {}}; }
  std::optional<std::string> grant(const fs::path&) override { return std::nullopt; }
};

class FsServiceTest : public ::testing::Test {
 protected:
  FsServiceTest() : dirs(test::appDirsUnder(tmp.path())), scope(dirs), service(scope) {
    fs::create_directories(dirs.appData);
  }

  CommandResult write(const std::string& path, const std::string& body,
                      const std::string& command = "write_text_file",
                      std::optional<std::string> options = std::string("undefined")) {
    CommandRequest req;
    req.name = "plugin:fs|" + command;
    req.body = bytesOf(body);
    req.headers["path"] = encodeComponent(path);
    if (options) req.headers["options"] = *options;
    return service.handle(command, req);
  }
  CommandResult withArgs(const std::string& command, nlohmann::json args) {
    CommandRequest req;
    req.name = "plugin:fs|" + command;
    req.args = std::move(args);
    return service.handle(command, req);
  }
  std::string D(const std::string& rel) const { return (dirs.appData / rel).string(); }
  // In the web view profile, which the file commands may not touch.
  std::string P(const std::string& rel) const { return (webViewProfileDir(dirs) / rel).string(); }
  // Outside every application folder.
  std::string outside() const { return (tmp / "outside-velorane.txt").string(); }

  test::TempDir tmp;
  AppDirs dirs;
  FileScope scope;
  FsService service;
};

TEST_F(FsServiceTest, WriteThenReadRoundTripWithAnEncodedPath) {
  const std::string path = D("sauvegarde boutique é #1.qvbackup.json");
  const std::string text = "{\n  \"appCode\": \"VELORANE\"\n}";
  CommandResult w = write(path, text);
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_TRUE(w.value.is_null());
  EXPECT_EQ(test::readText(fs::u8path(path)), text);

  CommandResult r = withArgs("read_text_file", {{"path", path}});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.bytes);
  EXPECT_EQ(*r.bytes, bytesOf(text));
}

TEST_F(FsServiceTest, BinaryWriteAndReadFile) {
  std::string pdf("%PDF-1.7\0\xff\x01 binary", 19);
  ASSERT_TRUE(write(D("doc.pdf"), pdf, "write_file").ok);
  CommandResult r = withArgs("read_file", {{"path", D("doc.pdf")}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(*r.bytes, bytesOf(pdf));
}

TEST_F(FsServiceTest, ReplaceEmptiesTheOldContentAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(write(D("f.json"), "a long first version of the file").ok);
  ASSERT_TRUE(write(D("f.json"), "short").ok);
  EXPECT_EQ(test::readText(D("f.json")), "short");
  ASSERT_TRUE(write(D("f.json"), "").ok);
  EXPECT_EQ(test::readText(D("f.json")), "");
  EXPECT_EQ(folderEntries(dirs.appData), std::vector<std::string>{"f.json"});
}

TEST_F(FsServiceTest, WriteOptionsJunkMeansDefaultsOtherModesAreRefused) {
  for (const char* junk : {"undefined", "", "{bad", "[]", "null", "42", "{}", "{\"create\":true}"}) {
    CommandResult r = write(D("o.txt"), std::string("v") + junk, "write_text_file", std::string(junk));
    EXPECT_TRUE(r.ok) << junk << ": " << r.error;
  }
  EXPECT_TRUE(write(D("o.txt"), "no header", "write_text_file", std::nullopt).ok);
  EXPECT_EQ(test::readText(D("o.txt")), "no header");
  EXPECT_EQ(write(D("o.txt"), "x", "write_text_file", std::string("{\"append\":true}")).error,
            "unsupported write option: append");
  EXPECT_EQ(write(D("o.txt"), "x", "write_text_file", std::string("{\"createNew\":true}")).error,
            "unsupported write option: createNew");
  EXPECT_EQ(test::readText(D("o.txt")), "no header");
}

TEST_F(FsServiceTest, WriteArgumentFailures) {
  CommandRequest req;
  req.body = bytesOf("x");
  EXPECT_EQ(service.handle("write_text_file", req).error, "missing file path");
  req.headers["path"] = "";
  EXPECT_EQ(service.handle("write_file", req).error, "missing file path");
  req.headers["path"] = "%zz";
  EXPECT_EQ(service.handle("write_file", req).error, "invalid file path encoding");
  req.headers.clear();
  req.headers["Path"] = encodeComponent(D("case.txt"));  // header names ignore case
  EXPECT_TRUE(service.handle("write_file", req).ok);
  req.body.reset();
  EXPECT_EQ(service.handle("write_file", req).error, "missing file contents");

  EXPECT_EQ(write(outside(), "x").error, "forbidden path: " + outside());
  EXPECT_FALSE(fs::exists(outside()));
  EXPECT_EQ(write(P("Default/x"), "x").error, "forbidden path: " + P("Default/x"));
}

TEST_F(FsServiceTest, BodyAboveTheLimitIsRefused) {
  EXPECT_EQ(kMaxFileBytes, 1073741824u);
  FsService small(scope, 16);
  CommandRequest req;
  req.headers["path"] = encodeComponent(D("big.bin"));
  req.body = Bytes(17, 'x');
  EXPECT_EQ(small.handle("write_file", req).error, "file too large: 17 bytes (the limit is 16 bytes)");
  EXPECT_FALSE(fs::exists(D("big.bin")));
  req.body = Bytes(16, 'x');
  EXPECT_TRUE(small.handle("write_file", req).ok);
  test::writeText(D("big2.bin"), std::string(17, 'y'));
  CommandRequest read;
  read.args = {{"path", D("big2.bin")}};
  EXPECT_FALSE(small.handle("read_file", read).ok);
}

TEST_F(FsServiceTest, ReadsAboveTheReadLimitAreRefusedWithTheirSize) {
  EXPECT_LE(kMaxReadBytes, kMaxFileBytes);
  FsService limited(scope, kMaxFileBytes, 16);
  test::writeText(D("seventeen.bin"), std::string(17, 'y'));
  test::writeText(D("sixteen.bin"), std::string(16, 'y'));
  EXPECT_EQ(limited.handle("read_file", CommandRequest{"", {{"path", D("seventeen.bin")}}, {}, {}, {}}).error,
            "failed to read " + D("seventeen.bin") + ": file too large: 17 bytes (the limit is 16 bytes)");
  EXPECT_TRUE(limited.handle("read_file", CommandRequest{"", {{"path", D("sixteen.bin")}}, {}, {}, {}}).ok);
}

TEST_F(FsServiceTest, ANamedPipeOrALinkIsNotRead) {
#ifndef _WIN32
  ASSERT_EQ(mkfifo(D("pipe").c_str(), 0600), 0);
  EXPECT_EQ(withArgs("read_text_file", {{"path", D("pipe")}}).error, "failed to read " + D("pipe") + ": not a regular file");
#endif
  VELORANE_LINK_OR_SKIP(tmp / "nowhere", dirs.appData / "dangling");
  EXPECT_EQ(withArgs("read_text_file", {{"path", D("dangling")}}).error, "forbidden path: " + D("dangling"));
  EXPECT_EQ(withArgs("exists", {{"path", D("dangling")}}).value, false);
}

TEST_F(FsServiceTest, RelativePathsWithTheirBaseFolder) {
  CommandResult w = write("rel.txt", "relative", "write_text_file", std::string("{\"baseDir\":\"AppData\"}"));
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_EQ(test::readText(D("rel.txt")), "relative");
  const nlohmann::json inData = {{"baseDir", "AppData"}};
  CommandResult r = withArgs("read_text_file", {{"path", "rel.txt"}, {"options", inData}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(*r.bytes, bytesOf("relative"));
  EXPECT_EQ(withArgs("exists", {{"path", "rel.txt"}, {"options", inData}}).value, true);
  CommandResult made = withArgs("mkdir", {{"path", "made/deep"}, {"options", {{"baseDir", "AppCache"}, {"recursive", true}}}});
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_TRUE(fs::is_directory(dirs.appCache / "made/deep"));

  EXPECT_EQ(withArgs("read_text_file", {{"path", "rel.txt"}}).error, "forbidden path: rel.txt");
  EXPECT_EQ(write("rel.txt", "x").error, "forbidden path: rel.txt");
  EXPECT_EQ(withArgs("exists", {{"path", "rel.txt"}, {"options", {{"baseDir", 14}}}}).error,
            "invalid arguments: baseDir must be a text");
  EXPECT_EQ(withArgs("exists", {{"path", "rel.txt"}, {"options", {{"baseDir", "Home"}}}}).error,
            "invalid arguments: unknown base folder Home");
  EXPECT_EQ(write("rel.txt", "x", "write_file", std::string("{\"baseDir\":\"Desktop\"}")).error,
            "invalid arguments: unknown base folder Desktop");
}

TEST_F(FsServiceTest, ReadAndExistsArgumentFailures) {
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {nlohmann::json(), "invalid arguments: expected an object with a path"},
      {nlohmann::json::array({1, 2}), "invalid arguments: expected an object with a path"},
      {nlohmann::json("just text"), "invalid arguments: expected an object with a path"},
      {nlohmann::json::object(), "missing file path"},
      {{{"path", nullptr}}, "missing file path"},
      {{{"path", ""}}, "missing file path"},
      {{{"path", 42}}, "invalid arguments: path must be a text"},
      {{{"path", {{"nested", true}}}}, "invalid arguments: path must be a text"},
  };
  for (const auto& [args, error] : cases) {
    for (const char* command : {"read_text_file", "read_file", "exists", "mkdir"}) {
      CommandResult r = withArgs(command, args);
      EXPECT_FALSE(r.ok) << command << " " << args.dump();
      EXPECT_EQ(r.error, error) << command << " " << args.dump();
    }
  }
  CommandResult missing = withArgs("read_text_file", {{"path", D("absent.json")}});
  EXPECT_EQ(missing.error, "failed to read " + D("absent.json") + ": " + test::missingFileText());
  EXPECT_FALSE(withArgs("read_file", {{"path", D("")}}).ok);  // a folder
  EXPECT_EQ(withArgs("read_text_file", {{"path", outside()}}).error, "forbidden path: " + outside());
}

TEST_F(FsServiceTest, ExistsAndMkdir) {
  EXPECT_EQ(withArgs("exists", {{"path", D("nope")}}).value, false);
  test::writeText(D("yes.txt"), "1");
  EXPECT_EQ(withArgs("exists", {{"path", D("yes.txt")}}).value, true);
  EXPECT_EQ(withArgs("exists", {{"path", outside()}}).error, "forbidden path: " + outside());

  std::string deep = (dirs.appCache / "a/b/c").string();
  EXPECT_FALSE(withArgs("mkdir", {{"path", deep}}).ok);  // parent missing, not recursive
  CommandResult made = withArgs("mkdir", {{"path", deep}, {"options", {{"recursive", true}}}});
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(withArgs("mkdir", {{"path", deep}, {"options", {{"recursive", true}}}}).ok);
  EXPECT_FALSE(withArgs("mkdir", {{"path", deep}}).ok);  // already there
  EXPECT_TRUE(withArgs("mkdir", {{"path", deep + "/d"}, {"options", nullptr}}).ok);

  std::string tmpTarget = (tmp / "not-app/dir").string();
  EXPECT_EQ(withArgs("mkdir", {{"path", tmpTarget}, {"options", {{"recursive", true}}}}).error,
            "forbidden path: " + tmpTarget);
  EXPECT_FALSE(fs::exists(tmpTarget));
  EXPECT_EQ(withArgs("mkdir", {{"path", deep}, {"options", "yes"}}).error,
            "invalid arguments: options must be an object");
  EXPECT_EQ(withArgs("mkdir", {{"path", deep}, {"options", {{"recursive", "yes"}}}}).error,
            "invalid arguments: options.recursive must be true or false");
}

TEST_F(FsServiceTest, UnimplementedFsCommandsSaySo) {
  EXPECT_EQ(withArgs("open", {{"path", D("x")}}).error, kUnknownCommand);
  EXPECT_EQ(withArgs("read_dir", {{"path", D("")}}).error, kUnknownCommand);
}

// A write whose body comes in pieces: opened with the same checks as a whole write.
class FsBodyInPiecesTest : public FsServiceTest {
 protected:
  std::unique_ptr<BodyInPieces> open(const std::string& path, CommandResult& failure,
                                     const std::string& command = "write_text_file",
                                     const std::string& options = "{}") {
    CommandRequest req;
    req.name = "plugin:fs|" + command;
    req.headers["path"] = encodeComponent(path);
    req.headers["options"] = options;
    return service.openBody(command, req, failure);
  }
};

TEST_F(FsBodyInPiecesTest, PiecesFillANewFileThatReplacesTheOldOneOnlyAtTheEnd) {
  test::writeText(D("b.json"), "old");
#ifndef _WIN32
  fs::permissions(D("b.json"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  CommandResult failure;
  std::unique_ptr<BodyInPieces> body = open(D("b.json"), failure);
  ASSERT_TRUE(body) << failure.error;
  for (const std::string piece : {"{\n", "  \"appCode\": ", "\"VELORANE\"\n}"}) {
    ASSERT_FALSE(body->append(bytesOf(piece).data(), piece.size()));
    EXPECT_EQ(test::readText(D("b.json")), "old");
    EXPECT_EQ(folderEntries(dirs.appData).size(), 2u);  // beside it, the new content so far
  }
  CommandResult done = body->finish();
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(test::readText(D("b.json")), "{\n  \"appCode\": \"VELORANE\"\n}");
#ifndef _WIN32
  EXPECT_EQ(fs::status(D("b.json")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  EXPECT_EQ(folderEntries(dirs.appData), std::vector<std::string>{"b.json"});
}

TEST_F(FsBodyInPiecesTest, ABodyGivenUpOrTooLargeLeavesTheOldFileAndNothingElse) {
  test::writeText(D("b.json"), "old");
  CommandResult failure;
  std::unique_ptr<BodyInPieces> body = open(D("b.json"), failure);
  ASSERT_TRUE(body);
  ASSERT_FALSE(body->append(bytesOf("new").data(), 3));
  body.reset();
  EXPECT_EQ(test::readText(D("b.json")), "old");
  EXPECT_EQ(folderEntries(dirs.appData), std::vector<std::string>{"b.json"});

  FsService small(scope, 16);
  CommandRequest req;
  req.headers["path"] = encodeComponent(D("b.json"));
  body = small.openBody("write_file", req, failure);
  ASSERT_TRUE(body);
  const Bytes ten(10, 'x');
  EXPECT_FALSE(body->append(ten.data(), ten.size()));
  EXPECT_EQ(body->append(ten.data(), ten.size()), "file too large: 20 bytes (the limit is 16 bytes)");
  body.reset();
  EXPECT_EQ(test::readText(D("b.json")), "old");
  EXPECT_EQ(folderEntries(dirs.appData), std::vector<std::string>{"b.json"});
}

TEST_F(FsBodyInPiecesTest, OpeningRefusesWhatAWholeWriteRefuses) {
  CommandResult failure;
  EXPECT_FALSE(open(outside(), failure));
  EXPECT_EQ(failure.error, "forbidden path: " + outside());
  EXPECT_FALSE(open(P("Default/x"), failure));
  EXPECT_EQ(failure.error, "forbidden path: " + P("Default/x"));
  EXPECT_FALSE(open(D("o.txt"), failure, "write_text_file", "{\"append\":true}"));
  EXPECT_EQ(failure.error, "unsupported write option: append");
  EXPECT_FALSE(open(D("missing/o.txt"), failure));
  EXPECT_EQ(failure.error, "failed to write " + D("missing/o.txt") + ": " + test::missingFileText());
  EXPECT_FALSE(open(D("o.txt"), failure, "read_text_file"));
  EXPECT_EQ(failure.error, "invalid call: this command takes no body in pieces");
  CommandRequest noPath;
  EXPECT_FALSE(service.openBody("write_file", noPath, failure));
  EXPECT_EQ(failure.error, "missing file path");
  EXPECT_EQ(folderEntries(dirs.appData), std::vector<std::string>{});
}

TEST(FsServiceFailures, FailedWriteLeavesTargetAndNoTemporaryFile) {
  test::TempDir tmp;
  OpenScope open;
  FsService service(open);
  fs::create_directories(tmp / "target-is-a-folder/inner");
  CommandRequest req;
  req.body = bytesOf("data");
  req.headers["path"] = encodeComponent((tmp / "target-is-a-folder").string());
  CommandResult r = service.handle("write_file", req);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("failed to write"), std::string::npos) << r.error;
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"target-is-a-folder"});

  req.headers["path"] = encodeComponent((tmp / "missing-folder/file.txt").string());
  EXPECT_EQ(service.handle("write_file", req).error,
            "failed to write " + (tmp / "missing-folder/file.txt").string() + ": " + test::missingFileText());

  // A body in pieces for the folder: written beside it, refused at the end, removed.
  req.headers["path"] = encodeComponent((tmp / "target-is-a-folder").string());
  CommandResult failure;
  std::unique_ptr<BodyInPieces> body = service.openBody("write_file", req, failure);
  ASSERT_TRUE(body);
  ASSERT_FALSE(body->append(req.body->data(), req.body->size()));
  CommandResult end = body->finish();
  EXPECT_NE(end.error.find("failed to write"), std::string::npos) << end.error;
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"target-is-a-folder"});
}

#ifdef _WIN32

// On Windows a file that another program has open without sharing its deletion (a PDF viewer,
// an editor, a backup tool) cannot be replaced: the write fails, the old file stays whole and the
// new content goes.
TEST(FsServiceFailures, AFileHeldOpenElsewhereRefusesTheWriteAndKeepsTheOldFile) {
  test::TempDir tmp;
  test::writeText(tmp / "keep.txt", "old");
  const fs::path target = tmp / "keep.txt";
  OsFile viewer(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(viewer);
  OpenScope open;
  FsService service(open);
  CommandRequest req;
  req.body = bytesOf("new");
  req.headers["path"] = encodeComponent(target.string());
  const CommandResult r = service.handle("write_text_file", req);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("failed to write " + target.string() + ": ", 0), 0u) << r.error;
  viewer.reset();
  EXPECT_EQ(test::readText(target), "old");
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"keep.txt"});
  // Once the other program has let go, the same write goes through.
  EXPECT_TRUE(service.handle("write_text_file", req).ok);
  EXPECT_EQ(test::readText(target), "new");
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"keep.txt"});
}

#else

// Runs fn as an unprivileged user when the tests run as the superuser, whom folder
// permissions do not bind; returns what fn returned.
std::string asUnprivilegedUser(const std::function<std::string()>& fn) {
  if (geteuid() != 0) return fn();
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string out = (setgid(65534) == 0 && setuid(65534) == 0) ? fn() : "cannot drop privileges";
    ssize_t n = ::write(fds[1], out.data(), out.size());
    _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return out;
}

TEST(FsServiceFailures, ReadOnlyFolderRefusesTheWriteAndKeepsTheOldFile) {
  test::TempDir tmp;
  fs::create_directories(tmp / "ro");
  test::writeText(tmp / "ro/keep.txt", "old");
  fs::permissions(tmp.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(tmp / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
  const fs::path target = tmp / "ro/keep.txt";
  std::string error = asUnprivilegedUser([&target] {
    OpenScope open;
    FsService service(open);
    CommandRequest req;
    req.body = bytesOf("new");
    req.headers["path"] = encodeComponent(target.string());
    return service.handle("write_text_file", req).error;
  });
  fs::permissions(tmp / "ro", fs::perms::owner_all);
  EXPECT_EQ(error, "failed to write " + target.string() + ": Permission denied");
  EXPECT_EQ(test::readText(target), "old");
  EXPECT_EQ(folderEntries(tmp / "ro"), std::vector<std::string>{"keep.txt"});
}

#endif

}  // namespace
}  // namespace velorane
