#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "authority.hpp"
#include "service.hpp"

namespace velorane {

class ByteBudget;

// A command body that arrives in pieces (see shell/qt/host_bridge.hpp): each piece goes where
// the command puts it as it comes, so the host never holds the whole body; finish() runs the
// rest of the command. Dropped unfinished, it leaves nothing behind. One user at a time.
class BodyInPieces {
 public:
  virtual ~BodyInPieces();
  // The failure's text, or nullopt; after a failure the body is of no more use.
  virtual std::optional<std::string> append(const std::uint8_t* data, std::size_t size) = 0;
  virtual CommandResult finish() = 0;
};

// A service some of whose commands can take their body in pieces.
class TakesBodyInPieces {
 public:
  virtual ~TakesBodyInPieces();
  // Checks the command and its headers as it checks them with a whole body and makes ready for
  // the pieces; null, with `failure` set to the answer, when the command cannot go on.
  virtual std::unique_ptr<BodyInPieces> openBody(const std::string& command, const CommandRequest& req,
                                                 CommandResult& failure) = 0;
};

// Largest file the file commands write or read: a shop's backup, with room to grow (a busy
// shop's file is about 110 MB a year). A body that comes in pieces costs the host a few of
// them, never the whole; a read is held whole until the page has taken it.
inline constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;  // 1 GiB
// Largest file a read returns. Measured in the real shell (bench/read_answer.mjs): byte
// answers of up to 1.5 GiB arrive whole (at 2 GiB the page's engine refuses the answer,
// without crashing), costing the host about the file's size and the page about twice; the
// page reads a backup's text piece by piece (ui/backup/format/backupReader.ts), never as one string.
inline constexpr std::size_t kMaxReadBytes = kMaxFileBytes;

// The file service "fs". Every path goes through the scope before anything is touched, and
// the operation then acts on exactly the path the scope resolved, following no link.
//   write_text_file, write_file: body = the bytes; header "path" = the path encoded as a URI
//     component (required: "missing file path"); header "options" = JSON text, anything that
//     is not a JSON object means the defaults (create or replace). The write is atomic. The
//     body may also come in pieces (openBody): the checks are the same, each piece goes to
//     the new file as it comes, and the file is put in place when the body has ended.
//   read_text_file, read_file: args {"path"} -> the file's bytes; only a regular file.
//   exists: args {"path"} -> true / false.
//   mkdir: args {"path", "options": {"recursive": bool}} -> null.
// A relative path needs a base folder, `baseDir` in the options record (the "options"
// header for the writes): "AppConfig", "AppData", "AppLocalData", "AppCache" or "AppLog".
// A path that a link has replaced since the scope check is refused as "forbidden path".
// A body above maxFileBytes (1 GiB unless given) and a file above the read limit (the
// smaller of maxReadBytes and maxFileBytes) are refused. With a budget, the bytes of every
// read are held against it until its answer is gone; a read whose document has gone
// (req.abandoned) stops waiting for its share and reads nothing. Other fs commands answer
// kUnknownCommand. Bad arguments give error texts, never a throw.
// The scope (and the budget) must outlive the service; the service itself is stateless
// and thread-safe.
class FsService : public HostService, public TakesBodyInPieces {
 public:
  explicit FsService(PathScope& scope, std::size_t maxFileBytes = kMaxFileBytes,
                     std::size_t maxReadBytes = kMaxReadBytes, ByteBudget* budget = nullptr)
      : scope_(scope),
        maxFileBytes_(maxFileBytes),
        maxReadBytes_(maxReadBytes < maxFileBytes ? maxReadBytes : maxFileBytes),
        budget_(budget) {}
  std::string name() const override { return "fs"; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;
  std::unique_ptr<BodyInPieces> openBody(const std::string& command, const CommandRequest& req,
                                         CommandResult& failure) override;

 private:
  struct WriteTarget;
  WriteTarget writeTarget(const CommandRequest& req) const;
  CommandResult write(const CommandRequest& req);
  CommandResult read(const CommandRequest& req);
  CommandResult exists(const CommandRequest& req);
  CommandResult mkdir(const CommandRequest& req);

  PathScope& scope_;
  std::size_t maxFileBytes_;
  std::size_t maxReadBytes_;
  ByteBudget* budget_;
};

}  // namespace velorane
