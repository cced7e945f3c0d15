#pragma once

#include <filesystem>
#include <string>

#include "service.hpp"

namespace velorane {

// Service "webview" (a core service of the build). Of its commands the shell implements one,
// "flush_store": puts the web view profile's record stores on the disk (store_flush.hpp) and
// answers null, or a failure naming what could not be flushed. It takes nothing from the page:
// the profile folder is the shell's own, given here. Runs on a worker thread: a flush waits on
// the disk.
class WebviewService final : public HostService {
 public:
  explicit WebviewService(std::filesystem::path profileDir);
  std::string name() const override { return "webview"; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;

 private:
  const std::filesystem::path profileDir_;
};

}  // namespace velorane
