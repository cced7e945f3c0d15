#include "opener_service.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace velorane {

OpenerService::OpenerService(UrlCheck allowed, std::string pageScript)
    : allowed_(std::move(allowed)), pageScript_(std::move(pageScript)) {}

CommandResult OpenerService::handle(const std::string& command, const CommandRequest& req) {
  if (command != "open_url") return unknownCommand();
  if (!req.args.is_object() || !req.args.contains("url") || !req.args["url"].is_string()) {
    return CommandResult::failure("invalid argument `url`: expected a text");
  }
  const std::string url = req.args["url"].get<std::string>();
  if (!allowed_) return CommandResult::failure("Not allowed to open url " + url);
  if (std::optional<std::string> refusal = allowed_(url)) return CommandResult::failure(*refusal);
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid()) return CommandResult::failure("invalid url " + url);
  if (!QDesktopServices::openUrl(parsed)) return CommandResult::failure("Failed to open url " + url);
  return CommandResult::success(nullptr);
}

}  // namespace velorane
