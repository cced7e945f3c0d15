#include "webview_service.hpp"

#include <utility>

#include "store_flush.hpp"

namespace velorane {

WebviewService::WebviewService(std::filesystem::path profileDir) : profileDir_(std::move(profileDir)) {}

CommandResult WebviewService::handle(const std::string& command, const CommandRequest&) {
  if (command != "flush_store") return unknownCommand();
  const StoreFlushReport report = flushStoreLogs(profileDir_);
  if (report.failures.empty()) return CommandResult::success();
  std::string text = "store not flushed: ";
  for (std::size_t i = 0; i < report.failures.size(); ++i) text += (i > 0 ? "; " : "") + report.failures[i];
  return CommandResult::failure(text);
}

}  // namespace velorane
