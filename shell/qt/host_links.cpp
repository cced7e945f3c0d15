#include "host_links.hpp"

namespace velorane {

PathDecision DeferredPathScope::authorize(const std::filesystem::path& requested,
                                          std::optional<BaseFolder> base) const {
  if (target_ == nullptr) return PathDecision{{}, "file scope not ready"};
  return target_->authorize(requested, base);
}

std::optional<std::string> DeferredPathScope::grant(const std::filesystem::path& picked) {
  if (target_ == nullptr) return std::string("file scope not ready");
  return target_->grant(picked);
}

CommandResult AsyncHostService::handle(const std::string& command, const CommandRequest&) {
  return CommandResult::failure("command " + command + " answers asynchronously");
}

bool readText(const nlohmann::json& record, const char* key, QString& out, std::string& error) {
  if (!record.is_object()) return true;
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("invalid argument `") + key + "`: expected a text";
    return false;
  }
  out = QString::fromStdString(it->get<std::string>());
  return true;
}

std::optional<std::string> checkWindowLabel(const CommandRequest& req) {
  if (!req.args.is_object()) return std::nullopt;
  auto it = req.args.find("label");
  if (it == req.args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::string("invalid argument `label`: expected a text");
  if (it->get<std::string>() != "main") return "window not found: " + it->get<std::string>();
  return std::nullopt;
}

}  // namespace velorane
