#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "service.hpp"

namespace velorane {

// Service "webview" (a core service of the build). Of its commands the shell implements two, its
// own, and both take nothing from the page:
// - "flush_store": puts the web view profile's record stores on the disk (store_flush.hpp) and
//   answers null, or a failure naming what could not be flushed. The profile folder is the
//   shell's own, given here.
// - "store_read": the page has opened the shop's database and read it; `storeRead` does what
//   follows from that (store_keeper.hpp) and the page is answered null.
// Both run on a worker thread: they wait on the disk.
class WebviewService final : public HostService {
 public:
  explicit WebviewService(std::filesystem::path profileDir, std::function<void()> storeRead = {});
  std::string name() const override { return "webview"; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;

 private:
  const std::filesystem::path profileDir_;
  const std::function<void()> storeRead_;
};

}  // namespace velorane
