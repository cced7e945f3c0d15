// Decoding of the page's calls and encoding of the answers: outside input that must
// become either a request or an error text, never a crash or an exception.
#include <gtest/gtest.h>

#include <ostream>

#include "page_request.hpp"

namespace velorane {
namespace {

const Caller kLocal = callerOf("velorane", "localhost", -1);

struct BadCall {
  const char* name;
  PageCall call;
  const char* error;
};

void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

class BadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, AnswerAnErrorText) {
  std::string error;
  EXPECT_FALSE(requestOf(GetParam().call, kLocal, error).has_value());
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    PageRequest, BadCalls,
    ::testing::Values(
        BadCall{"not_json", {"plugin:app|name", "{oops", "", "{}"}, "not JSON"},
        BadCall{"args_list", {"plugin:app|name", "[1,2]", "", "{}"}, "expected a JSON record"},
        BadCall{"args_text", {"plugin:app|name", "\"x\"", "", "{}"}, "expected a JSON record"},
        BadCall{"body_not_base64", {"plugin:fs|write_file", "", "@@@", "{}"}, "not Base64"},
        BadCall{"body_unpadded", {"plugin:fs|write_file", "", "YQ", "{}"}, "not Base64"},
        BadCall{"headers_not_json", {"plugin:fs|write_file", "", "", "{"}, "invalid headers"},
        BadCall{"headers_list", {"plugin:fs|write_file", "", "", "[]"}, "invalid headers"},
        BadCall{"header_number", {"plugin:fs|write_file", "", "", "{\"path\":5}"}, "invalid header `path`"}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

TEST(PageRequest, OversizedCallsAreRefusedBeforeDecoding) {
  std::string error;
  EXPECT_FALSE(requestOf({"plugin:fs|write_file", "", std::string(kMaxBodyBase64Chars + 4, 'A'), "{}"}, kLocal, error));
  EXPECT_EQ(error, "request too large");
  error.clear();
  EXPECT_FALSE(requestOf({"plugin:app|name", std::string(kMaxArgsChars + 1, ' '), "", "{}"}, kLocal, error));
  EXPECT_EQ(error, "request too large");
  error.clear();
  EXPECT_FALSE(requestOf({"plugin:app|name", "{}", "", std::string(kMaxHeadersChars + 1, ' ')}, kLocal, error));
  EXPECT_EQ(error, "request too large");
}

TEST(PageRequest, DecodesArgumentsBodyAndHeaders) {
  std::string error;
  auto req = requestOf({"plugin:fs|write_file", "", "AAH/", "{\"path\":\"%2Ftmp%2Fa\",\"options\":\"{}\"}"}, kLocal, error);
  ASSERT_TRUE(req) << error;
  EXPECT_EQ(req->name, "plugin:fs|write_file");
  ASSERT_TRUE(req->body);
  EXPECT_EQ(*req->body, (Bytes{0x00, 0x01, 0xff}));
  EXPECT_EQ(req->headers.at("path"), "%2Ftmp%2Fa");
  EXPECT_TRUE(req->args.is_object());

  auto empty = requestOf({"plugin:fs|write_file", "", "", "{}"}, kLocal, error);
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->body) << "an empty body is still a body";
  EXPECT_TRUE(empty->body->empty());

  auto args = requestOf({"plugin:window|minimize", "{\"label\":\"main\"}", "", ""}, kLocal, error);
  ASSERT_TRUE(args);
  EXPECT_FALSE(args->body);
  EXPECT_EQ(args->args["label"], "main");
  auto null = requestOf({"plugin:window|minimize", "null", "", "{}"}, kLocal, error);
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->args.is_object());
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

TEST(PageAnswer, ValuesBytesAndFailures) {
  const PageAnswer value = answerOf(CommandResult::success(nlohmann::json{{"a", 1}}));
  EXPECT_TRUE(value.ok);
  EXPECT_EQ(value.valueJson, "{\"a\":1}");
  EXPECT_EQ(answerOf(CommandResult::success()).valueJson, "null");

  const PageAnswer bytes = answerOf(CommandResult::binary(Bytes{'h', 'i'}));
  EXPECT_EQ(bytes.valueJson, "") << "a byte answer carries no JSON";
  EXPECT_EQ(bytes.bytesBase64, "aGk=");
  EXPECT_EQ(answerOf(CommandResult::binary(Bytes{})).valueJson, "");

  // A text that is not UTF-8 (a file name from the disk) must not throw while encoding.
  const PageAnswer odd = answerOf(CommandResult::success(std::string("caf\xe9")));
  EXPECT_TRUE(odd.ok);
  EXPECT_FALSE(odd.valueJson.empty());

  const PageAnswer failed = answerOf(CommandResult::failure("forbidden path: /x"));
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "forbidden path: /x");
  EXPECT_FALSE(answerOf(CommandResult::failure("")).error.empty());
}

}  // namespace
}  // namespace velorane
