#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "command.hpp"

namespace velorane {

// Limits of one call from the page; beyond them the call is answered with an error
// instead of being decoded (the page's messages are outside input).
inline constexpr std::size_t kMaxArgsChars = std::size_t(16) << 20;
inline constexpr std::size_t kMaxBodyBase64Chars = std::size_t(256) << 20;
inline constexpr std::size_t kMaxHeadersChars = std::size_t(64) << 10;

// One call as it arrives over the channel (see shell/page/host.js for the format).
struct PageCall {
  std::string command;
  std::string argsJson;  // "" when the call carries a raw body
  std::string bodyBase64;
  std::string headersJson;
};

// Decodes a call into a request for the router. Any malformed part gives nullopt and
// the error text the page receives.
std::optional<CommandRequest> requestOf(const PageCall& call, const Caller& caller, std::string& error);

// Who is calling, from the address of the page the call came from: only the shell's
// own origin counts as local.
Caller callerOf(const std::string& scheme, const std::string& host, int port);

// The answer as it goes back to the page.
struct PageAnswer {
  bool ok = false;
  std::string valueJson;  // "" for a byte answer
  std::string bytesBase64;
  std::string error;
};
PageAnswer answerOf(const CommandResult& result);

}  // namespace velorane
