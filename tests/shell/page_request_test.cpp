// Decoding of the page's calls and encoding of the answers: outside input that must
// become either a request or an error text, never a crash or an exception.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "page_request.hpp"

namespace velorane {
namespace {

const Caller kLocal = callerOf("velorane", "localhost", -1);
const char* const kDocument = "velorane://localhost/index.html";

// A call as host-channel.js sends it.
struct Call {
  std::string json;
  std::string body;
  PageCall page() const { return PageCall{json, body}; }
};

Call call(const std::string& cmd, const std::string& args, const std::string& headers, std::string body = "") {
  return {nlohmann::json{{"cmd", cmd}, {"args", args}, {"headers", headers}, {"document", kDocument}}.dump(),
          std::move(body)};
}

std::string nested(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

struct BadCall {
  const char* name;
  Call call;
  const char* error;
};

void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

class BadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, AnswerAnErrorText) {
  std::string error;
  EXPECT_FALSE(decodeCall(GetParam().call.page(), error).has_value());
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    PageRequest, BadCalls,
    ::testing::Values(
        BadCall{"not_json", call("plugin:app|name", "{oops", "{}"), "not JSON"},
        BadCall{"args_list", call("plugin:app|name", "[1,2]", "{}"), "expected a JSON record"},
        BadCall{"args_text", call("plugin:app|name", "\"x\"", "{}"), "expected a JSON record"},
        BadCall{"args_nested_too_deep", call("plugin:app|name", "{\"a\":" + nested(kMaxNesting) + "}", ""),
                "nested deeper than 64 levels"},
        BadCall{"args_nested_far_too_deep", call("plugin:app|name", "{\"a\":" + nested(100000) + "}", ""),
                "nested deeper than 64 levels"},
        BadCall{"headers_nested_too_deep", call("plugin:fs|write_file", "", nested(kMaxNesting + 1)), "invalid headers"},
        BadCall{"body_not_base64", call("plugin:fs|write_file", "", "{}", "@@@"), "not Base64"},
        BadCall{"body_unpadded", call("plugin:fs|write_file", "", "{}", "YQ"), "not Base64"},
        BadCall{"body_beside_arguments", call("plugin:app|name", "{}", "", "AAAA"), "carries no raw bytes"},
        BadCall{"headers_not_json", call("plugin:fs|write_file", "", "{"), "invalid headers"},
        BadCall{"headers_list", call("plugin:fs|write_file", "", "[]"), "invalid headers"},
        BadCall{"header_number", call("plugin:fs|write_file", "", "{\"path\":5}"), "invalid header `path`"},
        BadCall{"call_not_json", Call{"{\"cmd\":", ""}, "invalid call"},
        BadCall{"call_a_list", Call{"[\"plugin:app|name\",\"{}\",\"\",\"x\"]", ""}, "invalid call"},
        BadCall{"call_missing_document", Call{"{\"cmd\":\"plugin:app|name\",\"args\":\"{}\",\"headers\":\"\"}", ""},
                "invalid call"},
        BadCall{"call_cmd_a_number", Call{"{\"cmd\":5,\"args\":\"{}\",\"headers\":\"\",\"document\":\"x\"}", ""},
                "invalid call"},
        BadCall{"call_args_a_record",
                Call{"{\"cmd\":\"plugin:app|name\",\"args\":{},\"headers\":\"\",\"document\":\"x\"}", ""},
                "invalid call"},
        BadCall{"call_nested", Call{"{\"cmd\":\"a\",\"args\":\"{}\",\"headers\":\"\",\"document\":\"x\",\"x\":" +
                                        nested(5000) + "}",
                                    ""},
                "invalid call"}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

TEST(PageRequest, OversizedCallsAreRefusedBeforeDecoding) {
  std::string error;
  EXPECT_FALSE(decodeCall(call("plugin:fs|write_file", "", "{}", std::string(kMaxBodyBase64Chars + 4, 'A')).page(), error));
  EXPECT_EQ(error, "request too large");
  error.clear();
  EXPECT_FALSE(decodeCall(call("plugin:app|name", std::string(kMaxCallChars + 1, ' '), "{}").page(), error));
  EXPECT_EQ(error, "request too large");
  error.clear();
  EXPECT_FALSE(decodeCall(call("plugin:app|name", "{}", std::string(kMaxHeadersChars + 1, ' ')).page(), error));
  EXPECT_EQ(error, "request too large");
}

TEST(PageRequest, DecodesArgumentsBodyAndHeaders) {
  std::string error;
  auto req = decodeCall(call("plugin:fs|write_file", "", "{\"path\":\"%2Ftmp%2Fa\",\"options\":\"{}\"}", "AAH/").page(), error);
  ASSERT_TRUE(req) << error;
  EXPECT_EQ(req->request.name, "plugin:fs|write_file");
  EXPECT_EQ(req->document, kDocument);
  ASSERT_TRUE(req->request.body);
  EXPECT_EQ(*req->request.body, (Bytes{0x00, 0x01, 0xff}));
  EXPECT_EQ(req->request.headers.at("path"), "%2Ftmp%2Fa");
  EXPECT_TRUE(req->request.args.is_object());

  auto empty = decodeCall(call("plugin:fs|write_file", "", "{}").page(), error);
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->request.body) << "an empty body is still a body";
  EXPECT_TRUE(empty->request.body->empty());

  auto args = decodeCall(call("plugin:window|minimize", "{\"label\":\"main\"}", "").page(), error);
  ASSERT_TRUE(args);
  EXPECT_FALSE(args->request.body);
  EXPECT_EQ(args->request.args["label"], "main");
  auto null = decodeCall(call("plugin:window|minimize", "null", "{}").page(), error);
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->request.args.is_object());
  // Deep, but within the limit.
  EXPECT_TRUE(decodeCall(call("plugin:app|name", "{\"a\":" + nested(kMaxNesting - 1) + "}", "").page(), error)) << error;
}

TEST(PageRequest, TheCommandKeyArrivesExactlyAsSent) {
  for (const std::string& key : std::vector<std::string>{"\xef\xbb\xbfplugin:fs|exists", "plugin:fs|exists\xef\xbb\xbf",
                                                        " plugin:fs|exists", std::string("plugin:fs|exists\0", 17),
                                                        "plugin:fs|\xe2\x80\x8b" "exists"}) {
    std::string error;
    auto req = decodeCall(call(key, "{}", "").page(), error);
    ASSERT_TRUE(req) << error;
    EXPECT_EQ(req->request.name, key);
  }
}

TEST(PageRequest, NestingIsCountedOutsideTexts) {
  EXPECT_FALSE(nestsDeeperThan("{\"a\":\"[[[[[[\"}", 1));
  EXPECT_FALSE(nestsDeeperThan("{\"a\\\"[[[\":1}", 1));
  EXPECT_TRUE(nestsDeeperThan("{\"a\":[1]}", 1));
  EXPECT_FALSE(nestsDeeperThan("[[]][[]]", 2));
  EXPECT_TRUE(nestsDeeperThan("[[[]]]", 2));
}

TEST(PageRequest, OnlyTheShellsOwnOriginIsLocal) {
  EXPECT_TRUE(kLocal.localOrigin);
  EXPECT_EQ(kLocal.origin, "velorane://localhost");
  EXPECT_EQ(kLocal.windowLabel, "main");
  EXPECT_FALSE(callerOf("https", "localhost", -1).localOrigin);
  EXPECT_FALSE(callerOf("velorane", "example.com", -1).localOrigin);
  EXPECT_FALSE(callerOf("velorane", "localhost", 8080).localOrigin);
  EXPECT_FALSE(callerOf("", "", -1).localOrigin);
}

TEST(PageRequest, ACallIsLocalOnlyWhenThePageAndItsDocumentBothAre) {
  const Caller foreign = callerOf("https", "example.org", -1);
  EXPECT_TRUE(callerOf(kLocal, kLocal).localOrigin);
  EXPECT_FALSE(callerOf(kLocal, foreign).localOrigin) << "a foreign document while the page still shows ours";
  EXPECT_FALSE(callerOf(foreign, kLocal).localOrigin) << "our old document after the page moved on";
  EXPECT_EQ(callerOf(kLocal, foreign).origin, "https://example.org");
}

TEST(PageAnswer, ValuesBytesAndFailures) {
  auto parsed = [](const CommandResult& r) { return nlohmann::json::parse(answerText(r)); };
  EXPECT_EQ(parsed(CommandResult::success(nlohmann::json{{"a", 1}})), (nlohmann::json{{"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(parsed(CommandResult::success()), (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(parsed(CommandResult::binary(Bytes{'h', 'i'})), (nlohmann::json{{"ok", true}, {"base64", "aGk="}}));
  EXPECT_EQ(parsed(CommandResult::binary(Bytes{})), (nlohmann::json{{"ok", true}, {"base64", ""}}));
  EXPECT_EQ(nlohmann::json::parse(pickupAnswerText("0123")), (nlohmann::json{{"ok", true}, {"pickup", "0123"}}));
  // Bytes too large for a message never travel in one.
  EXPECT_EQ(parsed(CommandResult::binary(Bytes(kInlineAnswerBytes + 1)))["ok"], false);

  // A text that is not UTF-8 (a file name from the disk) must not throw while encoding.
  EXPECT_EQ(parsed(CommandResult::success(std::string("caf\xe9")))["ok"], true);
  EXPECT_EQ(parsed(CommandResult::failure("forbidden path: /x")),
            (nlohmann::json{{"ok", false}, {"error", "forbidden path: /x"}}));
  EXPECT_FALSE(parsed(CommandResult::failure(""))["error"].get<std::string>().empty());
  // A key as sent comes back exactly in its refusal, whatever it holds.
  EXPECT_EQ(parsed(CommandResult::failure("Command \xef\xbb\xbfplugin:x|y not allowed by ACL"))["error"],
            "Command \xef\xbb\xbfplugin:x|y not allowed by ACL");
}

}  // namespace
}  // namespace velorane
