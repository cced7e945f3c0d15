#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "command.hpp"

namespace velorane {

// Limits of one call from the page; beyond them the call is answered with an error
// instead of being decoded (the page's messages are outside input).
inline constexpr std::size_t kMaxCallChars = std::size_t(16) << 20;
inline constexpr std::size_t kMaxBodyBase64Chars = std::size_t(256) << 20;
inline constexpr std::size_t kMaxHeadersChars = std::size_t(64) << 10;
// Arrays and records nested deeper than this in a call's arguments or headers are refused.
// The interface's deepest record (a dialog's filters) has four levels; a reader of nested
// values that recurses (the transport's own JSON reader stops at 1,024) must never meet
// one deep enough to exhaust its stack.
inline constexpr int kMaxNesting = 64;
// Byte answers up to this size travel inside the answer as Base64; larger ones wait in the
// host until the page fetches them, once, as plain bytes from the shell's own origin.
inline constexpr std::size_t kInlineAnswerBytes = std::size_t(1) << 20;

// One call as it arrives over the channel (see shell/page/host-channel.js for the format).
struct PageCall {
  std::string callJson;         // {cmd, args, headers, document}
  std::string_view bodyBase64;  // the raw bytes of a call whose args are ""
};

// What a call decodes to: the request for the router (without its caller) and the address
// of the document that sent it.
struct DecodedCall {
  CommandRequest request;
  std::string document;
};

// Decodes a call. Any malformed part gives nullopt and the error text the page receives.
std::optional<DecodedCall> decodeCall(const PageCall& call, std::string& error);

// Whether JSON text nests arrays and records deeper than maxDepth.
bool nestsDeeperThan(std::string_view json, int maxDepth);

// Who is calling, from one address: only the shell's own origin counts as local.
Caller callerOf(const std::string& scheme, const std::string& host, int port);
// From both addresses a call carries: the page's as the host sees it when the call arrives,
// and the one its document gives. Local only when both are the shell's own origin, so a
// call is never credited to a document it did not come from.
Caller callerOf(const Caller& page, const Caller& document);

// The answer as it goes back to the page, as JSON text. A byte answer above
// kInlineAnswerBytes cannot go this way: its bytes wait for the page under a pickup token,
// and pickupAnswerText names it.
std::string answerText(const CommandResult& result);
std::string pickupAnswerText(const std::string& token);

}  // namespace velorane
