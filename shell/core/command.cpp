/*
 * Splits host command names into their parts and builds the three kinds of CommandResult.
 */
#include "command.hpp"

namespace velorane {

std::optional<CommandName> parseCommandName(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  // substr clamps, so a name shorter than the prefix simply fails the comparison.
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view rest = name.substr(kPrefix.size());
  std::size_t bar = rest.find('|');
  // Rejects both a missing bar and a second one: "plugin:a|b|c" gives nullopt.
  if (bar == std::string_view::npos || rest.find('|', bar + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view service = rest.substr(0, bar);
  std::string_view command = rest.substr(bar + 1);
  if (service.empty() || command.empty()) return std::nullopt;
  // key keeps the whole original text, prefix included.
  return CommandName{std::string(service), std::string(command), std::string(name)};
}

CommandResult CommandResult::success(nlohmann::json v) {
  CommandResult r;
  r.ok = true;
  r.value = std::move(v);
  return r;
}

CommandResult CommandResult::binary(Bytes b) {
  CommandResult r;
  r.ok = true;
  r.bytes = std::move(b);
  return r;
}

CommandResult CommandResult::failure(std::string e) {
  CommandResult r;
  // ok stays false from its default, so a failure carries only its text.
  r.error = std::move(e);
  return r;
}

}  // namespace velorane
