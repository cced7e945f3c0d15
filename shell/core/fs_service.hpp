#pragma once

#include <cstddef>
#include <string>

#include "authority.hpp"
#include "service.hpp"

namespace velorane {

// Largest file body the file commands write or read.
inline constexpr std::size_t kMaxFileBytes = std::size_t(512) << 20;  // 512 MiB

// The file service "fs". Every path goes through the scope before anything is touched, and
// the operation then uses the path exactly as the scope resolved it.
//   write_text_file, write_file: body = the bytes; header "path" = the path encoded as a URI
//     component (required: "missing file path"); header "options" = JSON text, anything that
//     is not a JSON object means the defaults (create or replace). The write is atomic.
//   read_text_file, read_file: args {"path"} -> the file's bytes.
//   exists: args {"path"} -> true / false.
//   mkdir: args {"path", "options": {"recursive": bool}} -> null.
// A body or a file above maxFileBytes (512 MiB unless given) is refused. Other fs commands
// answer kUnknownCommand. Bad arguments give error texts, never a throw.
// The scope must outlive the service; the service itself is stateless and thread-safe.
class FsService : public HostService {
 public:
  explicit FsService(PathScope& scope, std::size_t maxFileBytes = kMaxFileBytes)
      : scope_(scope), maxFileBytes_(maxFileBytes) {}
  std::string name() const override { return "fs"; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;

 private:
  CommandResult write(const CommandRequest& req);
  CommandResult read(const CommandRequest& req);
  CommandResult exists(const CommandRequest& req);
  CommandResult mkdir(const CommandRequest& req);

  PathScope& scope_;
  std::size_t maxFileBytes_;
};

}  // namespace velorane
