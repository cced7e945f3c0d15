#include "page_request.hpp"

#include "digest.hpp"

namespace velorane {

std::optional<CommandRequest> requestOf(const PageCall& call, const Caller& caller, std::string& error) {
  if (call.argsJson.size() > kMaxArgsChars || call.bodyBase64.size() > kMaxBodyBase64Chars ||
      call.headersJson.size() > kMaxHeadersChars) {
    error = "request too large";
    return std::nullopt;
  }
  CommandRequest req;
  req.name = call.command;
  req.caller = caller;

  if (call.argsJson.empty()) {
    std::optional<Bytes> body = base64Decode(call.bodyBase64);
    if (!body) {
      error = "invalid request body: not Base64";
      return std::nullopt;
    }
    req.body = std::move(*body);
  } else {
    nlohmann::json args = nlohmann::json::parse(call.argsJson, nullptr, false);
    if (args.is_discarded()) {
      error = "invalid arguments: not JSON";
      return std::nullopt;
    }
    if (args.is_null()) args = nlohmann::json::object();
    if (!args.is_object()) {
      error = "invalid arguments: expected a JSON record";
      return std::nullopt;
    }
    req.args = std::move(args);
  }

  if (!call.headersJson.empty()) {
    nlohmann::json headers = nlohmann::json::parse(call.headersJson, nullptr, false);
    if (headers.is_discarded() || !(headers.is_object() || headers.is_null())) {
      error = "invalid headers: expected a JSON record";
      return std::nullopt;
    }
    if (headers.is_object()) {
      for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (!it.value().is_string()) {
          error = "invalid header `" + it.key() + "`: expected a text";
          return std::nullopt;
        }
        req.headers[it.key()] = it.value().get<std::string>();
      }
    }
  }
  return req;
}

Caller callerOf(const std::string& scheme, const std::string& host, int port) {
  Caller caller;
  caller.windowLabel = "main";
  caller.origin = scheme + "://" + host + (port >= 0 ? ":" + std::to_string(port) : "");
  caller.localOrigin = scheme == "velorane" && host == "localhost" && port < 0;
  return caller;
}

PageAnswer answerOf(const CommandResult& result) {
  PageAnswer answer;
  answer.ok = result.ok;
  if (!result.ok) {
    answer.error = result.error.empty() ? "command failed" : result.error;
    return answer;
  }
  if (result.bytes) {
    answer.bytesBase64 = base64Encode(result.bytes->data(), result.bytes->size());
  } else {
    // Texts from the file system may hold bytes that are not UTF-8; they must not
    // turn a finished command into an exception.
    answer.valueJson = result.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return answer;
}

}  // namespace velorane
