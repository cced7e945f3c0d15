#include "webview_service.hpp"

#include <utility>

#include "store_flush.hpp"

namespace velorane {

WebviewService::WebviewService(std::filesystem::path profileDir, std::function<void()> storeRead)
    : profileDir_(std::move(profileDir)), storeRead_(std::move(storeRead)) {}

CommandResult WebviewService::handle(const std::string& command, const CommandRequest&) {
  if (command == "store_read") {
    if (storeRead_) storeRead_();
    return CommandResult::success();
  }
  if (command != "flush_store") return unknownCommand();
  const StoreFlushReport report = flushStoreLogs(profileDir_);
  if (report.failures.empty()) return CommandResult::success();
  std::string text = "store not flushed: ";
  for (std::size_t i = 0; i < report.failures.size(); ++i) text += (i > 0 ? "; " : "") + report.failures[i];
  return CommandResult::failure(text);
}

}  // namespace velorane
