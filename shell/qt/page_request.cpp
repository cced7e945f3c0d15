#include "page_request.hpp"

#include "digest.hpp"

namespace velorane {

namespace {

// A text member of the call record; absent or of another kind: nullopt.
std::optional<std::string> textMember(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool tooDeep(const std::string& json, std::string& error, const char* what) {
  if (!nestsDeeperThan(json, kMaxNesting)) return false;
  error = std::string("invalid ") + what + ": nested deeper than " + std::to_string(kMaxNesting) + " levels";
  return true;
}

std::string dumped(const nlohmann::json& value) {
  // Texts from the file system may hold bytes that are not UTF-8; they must not turn a
  // finished command into an exception.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool nestsDeeperThan(std::string_view json, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::optional<DecodedCall> decodeCall(const PageCall& call, std::string& error) {
  if (call.callJson.size() > kMaxCallChars || call.bodyBase64.size() > kMaxBodyBase64Chars) {
    error = "request too large";
    return std::nullopt;
  }
  // The call record itself is flat: anything nested in it is not a call.
  const nlohmann::json record =
      nestsDeeperThan(call.callJson, 1) ? nlohmann::json() : nlohmann::json::parse(call.callJson, nullptr, false);
  std::optional<std::string> cmd, argsJson, headersJson, document;
  if (record.is_object()) {
    cmd = textMember(record, "cmd");
    argsJson = textMember(record, "args");
    headersJson = textMember(record, "headers");
    document = textMember(record, "document");
  }
  if (!cmd || !argsJson || !headersJson || !document) {
    error = "invalid call: expected a record of the texts cmd, args, headers and document";
    return std::nullopt;
  }
  if (headersJson->size() > kMaxHeadersChars) {
    error = "request too large";
    return std::nullopt;
  }

  DecodedCall decoded;
  CommandRequest& req = decoded.request;
  req.name = std::move(*cmd);
  decoded.document = std::move(*document);

  if (argsJson->empty()) {
    std::optional<Bytes> body = base64Decode(call.bodyBase64);
    if (!body) {
      error = "invalid request body: not Base64";
      return std::nullopt;
    }
    req.body = std::move(*body);
  } else {
    if (!call.bodyBase64.empty()) {
      error = "invalid call: a call with arguments carries no raw bytes";
      return std::nullopt;
    }
    if (tooDeep(*argsJson, error, "arguments")) return std::nullopt;
    nlohmann::json args = nlohmann::json::parse(*argsJson, nullptr, false);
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

  if (!headersJson->empty()) {
    if (tooDeep(*headersJson, error, "headers")) return std::nullopt;
    nlohmann::json headers = nlohmann::json::parse(*headersJson, nullptr, false);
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
  return decoded;
}

Caller callerOf(const std::string& scheme, const std::string& host, int port) {
  Caller caller;
  caller.windowLabel = "main";
  caller.origin = scheme + "://" + host + (port >= 0 ? ":" + std::to_string(port) : "");
  caller.localOrigin = scheme == "velorane" && host == "localhost" && port < 0;
  return caller;
}

Caller callerOf(const Caller& page, const Caller& document) {
  Caller caller = document;
  caller.localOrigin = page.localOrigin && document.localOrigin;
  return caller;
}

std::string answerText(const CommandResult& result) {
  nlohmann::json answer = nlohmann::json::object();
  answer["ok"] = result.ok;
  if (!result.ok) {
    answer["error"] = result.error.empty() ? "command failed" : result.error;
  } else if (result.bytes && result.bytes->size() > kInlineAnswerBytes) {
    return answerText(CommandResult::failure("the answer is too large to be carried"));
  } else if (result.bytes) {
    answer["base64"] = base64Encode(result.bytes->data(), result.bytes->size());
  } else {
    answer["value"] = result.value;
  }
  return dumped(answer);
}

std::string pickupAnswerText(const std::string& token) {
  return dumped(nlohmann::json{{"ok", true}, {"pickup", token}});
}

}  // namespace velorane
