// Command names, the builder's registration rules and the router.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "context/permissions.hpp"
#include "core/builder.hpp"
#include "core/router.hpp"

namespace velorane {
namespace {

class FakeService : public HostService {
 public:
  FakeService(std::string name, std::string script = {}, std::string tag = {})
      : name_(std::move(name)), script_(std::move(script)), tag_(std::move(tag)) {}
  std::string name() const override { return name_; }
  std::string pageScript() const override { return script_; }
  bool runsOnMainThread(const std::string& command) const override { return command == "message"; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override {
    if (command == "throw") throw std::runtime_error("boom");
    if (command == "throw_other") throw 7;
    if (command == "save" || command == "message" || command == "minimize") {
      return CommandResult::success(nlohmann::json{{"tag", tag_}, {"command", command}, {"args", req.args}});
    }
    return unknownCommand();
  }

 private:
  std::string name_, script_, tag_;
};

TEST(CommandNames, ParseTable) {
  struct Case { const char* name; bool valid; const char* service; const char* command; };
  const Case cases[] = {
      {"plugin:fs|write_file", true, "fs", "write_file"},
      {"plugin:window|is_maximized", true, "window", "is_maximized"},
      {"fs|write_file", false, "", ""},       {"plugin:fs", false, "", ""},
      {"plugin:|x", false, "", ""},           {"plugin:fs|", false, "", ""},
      {"plugin:a|b|c", false, "", ""},        {"Plugin:fs|x", false, "", ""},
      {"", false, "", ""},                    {"save", false, "", ""},
  };
  for (const Case& c : cases) {
    auto parsed = parseCommandName(c.name);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.name;
    if (!c.valid) continue;
    EXPECT_EQ(parsed->service, c.service);
    EXPECT_EQ(parsed->command, c.command);
    EXPECT_EQ(parsed->key, c.name);
  }
}

TEST(Builder, KeepsOrderAndAReplacementTakesTheFirstPlace) {
  AppBuilder b;
  b.registerService(std::make_unique<FakeService>("dialog", "alert-script", "first"));
  b.registerService(std::make_unique<FakeService>("fs"));
  b.registerService(std::make_unique<FakeService>("opener", "link-script"));
  b.registerService(nullptr);
  ASSERT_EQ(b.services().size(), 3u);
  EXPECT_EQ(b.pageScripts(), (std::vector<std::string>{"alert-script", "link-script"}));

  b.registerService(std::make_unique<FakeService>("dialog", "second-script", "second"));
  ASSERT_EQ(b.services().size(), 3u);
  EXPECT_EQ(b.services()[0]->name(), "dialog");
  EXPECT_EQ(b.services()[1]->name(), "fs");
  EXPECT_EQ(b.services()[2]->name(), "opener");
  EXPECT_EQ(b.pageScripts(), (std::vector<std::string>{"second-script", "link-script"}));
  ASSERT_NE(b.find("dialog"), nullptr);
  EXPECT_EQ(b.find("dialog")->pageScript(), "second-script");
  EXPECT_EQ(b.find("window"), nullptr);
}

class RouterTest : public ::testing::Test {
 protected:
  RouterTest() : router(services(), acl) {}
  static std::vector<std::shared_ptr<HostService>> services() {
    return {std::make_shared<FakeService>("dialog"), std::make_shared<FakeService>("window"),
            std::make_shared<FakeService>("fs")};
  }
  CommandRequest request(const std::string& name, Caller caller = {"main", true, "velorane://localhost"}) {
    CommandRequest r;
    r.name = name;
    r.args = {{"label", "main"}};
    r.caller = std::move(caller);
    return r;
  }
  PermissionSet acl;
  CommandRouter router;
};

TEST_F(RouterTest, ClassifiesEveryKindOfRequest) {
  struct Case { const char* name; Caller caller; CommandRouter::Route route; std::string error; };
  const Caller main{"main", true, "velorane://localhost"};
  const Case cases[] = {
      {"plugin:dialog|message", main, CommandRouter::Route::MainThread, ""},
      {"plugin:dialog|save", main, CommandRouter::Route::Worker, ""},
      {"x", main, CommandRouter::Route::NotFound, "Command x not found"},
      {"save_backup", main, CommandRouter::Route::NotFound, "Command save_backup not found"},
      {"plugin:dialog", main, CommandRouter::Route::NotFound, "Command plugin:dialog not found"},
      {"plugin:window|create", main, CommandRouter::Route::Refused,
       "Command plugin:window|create not allowed by ACL"},
      {"plugin:dialog|message", Caller{"other", true, ""}, CommandRouter::Route::Refused,
       "Command plugin:dialog|message not allowed by ACL"},
      {"plugin:dialog|message", Caller{"main", false, "https://example.org"}, CommandRouter::Route::Refused,
       "Command plugin:dialog|message not allowed by ACL"},
      {"plugin:menu|new", main, CommandRouter::Route::NotFound,
       "Command plugin:menu|new is not implemented by this shell"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(router.classify(request(c.name, c.caller), &error), c.route) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  EXPECT_EQ(router.classify(request("x"), nullptr), CommandRouter::Route::NotFound);
}

TEST_F(RouterTest, DispatchAnswersResultsAndErrorTextsNeverThrows) {
  CommandResult ok = router.dispatch(request("plugin:window|minimize"));
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.value["command"], "minimize");
  EXPECT_EQ(ok.value["args"]["label"], "main");

  EXPECT_EQ(router.dispatch(request("x")).error, "Command x not found");
  EXPECT_EQ(router.dispatch(request("plugin:fs|remove")).error, "Command plugin:fs|remove not allowed by ACL");
  EXPECT_EQ(router.dispatch(request("plugin:menu|new")).error,
            "Command plugin:menu|new is not implemented by this shell");
  // Granted, the service exists, but it does not implement the command.
  EXPECT_EQ(router.dispatch(request("plugin:fs|read_dir")).error,
            "Command plugin:fs|read_dir is not implemented by this shell");
}

TEST(RouterThrowing, ExceptionsOfAServiceBecomeTexts) {
  // An authority that lets everything through, to reach the throwing commands.
  struct AllowAll : CommandAuthority {
    std::optional<std::string> checkCommand(const std::string&, const Caller&) const override { return std::nullopt; }
  } allowAll;
  CommandRouter router({std::make_shared<FakeService>("window")}, allowAll);
  CommandRequest r;
  r.name = "plugin:window|throw";
  EXPECT_EQ(router.dispatch(r).error, "Command plugin:window|throw failed: boom");
  r.name = "plugin:window|throw_other";
  EXPECT_EQ(router.dispatch(r).error, "Command plugin:window|throw_other failed");
}

}  // namespace
}  // namespace velorane
