// The compiled command table, the command check and the opener's address scope.
#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <set>
#include <string>

#include "context/permissions.hpp"

namespace velorane {
namespace {

const Caller kMain{"main", true, "velorane://localhost"};

TEST(PermissionTable, Holds117KeysWith152GrantsAndNoDenials) {
  PermissionSet acl;
  EXPECT_EQ(acl.allowedCount(), 117u);
  EXPECT_EQ(acl.grantCount(), 152u);
  EXPECT_EQ(acl.deniedCount(), 0u);

  std::map<std::string, int> perService;
  for (const std::string& key : acl.allowedKeys()) {
    auto name = parseCommandName(key);
    ASSERT_TRUE(name) << key;
    ++perService[name->service];
    const auto* grants = acl.grantsFor(key);
    ASSERT_TRUE(grants);
    ASSERT_GE(grants->size(), 1u);
    ASSERT_LE(grants->size(), 3u);
    for (const CommandGrant& g : *grants) {
      EXPECT_EQ(g.context, ExecutionContext::Local);
      ASSERT_TRUE(g.window);
      EXPECT_EQ(g.window->text(), "main");
      // One compiled pattern serves every grant.
      EXPECT_EQ(g.window.get(), acl.grantsFor("plugin:window|close")->front().window.get());
    }
  }
  const std::map<std::string, int> expected = {
      {"app", 8},   {"event", 4},   {"image", 5},    {"menu", 22},  {"path", 8},   {"resources", 1},
      {"tray", 12}, {"webview", 6}, {"window", 34},  {"dialog", 3}, {"fs", 12},    {"opener", 2}};
  EXPECT_EQ(perService, expected);
}

TEST(PermissionTable, GrantsEveryCommandTheInterfaceSends) {
  PermissionSet acl;
  for (const char* key :
       {"plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|is_maximized",
        "plugin:window|close", "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize",
        "plugin:dialog|message", "plugin:dialog|save", "plugin:dialog|open", "plugin:fs|write_file",
        "plugin:fs|write_text_file", "plugin:fs|read_text_file", "plugin:opener|open_url",
        "plugin:webview|flush_store", "plugin:webview|store_read"}) {
    EXPECT_EQ(acl.checkCommand(key, kMain), std::nullopt) << key;
  }
}

struct AclCase {
  const char* key;
  Caller caller;
  bool allowed;
};

void PrintTo(const AclCase& c, std::ostream* os) {
  *os << c.key << " from window '" << c.caller.windowLabel << "'"
      << (c.caller.localOrigin ? "" : " of an outside page");
}

class CommandCheck : public ::testing::TestWithParam<AclCase> {};

TEST_P(CommandCheck, AllowsOrRefusesWithTheKey) {
  const AclCase& c = GetParam();
  PermissionSet acl;
  std::optional<std::string> refusal = acl.checkCommand(c.key, c.caller);
  if (c.allowed) {
    EXPECT_EQ(refusal, std::nullopt) << c.key;
  } else {
    EXPECT_EQ(refusal, "Command " + std::string(c.key) + " not allowed by ACL");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandCheck,
    ::testing::Values(
        AclCase{"plugin:window|minimize", kMain, true},
        AclCase{"plugin:menu|new", kMain, true},
        AclCase{"plugin:fs|mkdir", kMain, true},
        AclCase{"plugin:opener|reveal_item_in_dir", kMain, true},
        AclCase{"plugin:window|create", kMain, false},
        AclCase{"plugin:fs|remove", kMain, false},
        AclCase{"plugin:dialog|confirm", kMain, false},
        AclCase{"plugin:dialog|ask", kMain, false},
        AclCase{"plugin:fs|write_text_file_extra", kMain, false},
        AclCase{"plugin:nothing|here", kMain, false},
        AclCase{"plugin:window|minimize", Caller{"main", false, "https://example.org"}, false},
        AclCase{"plugin:dialog|message", Caller{"main", false, "https://example.org"}, false},
        AclCase{"plugin:window|minimize", Caller{"other", true, "velorane://localhost"}, false},
        AclCase{"plugin:fs|read_text_file", Caller{"", true, "velorane://localhost"}, false},
        AclCase{"plugin:fs|read_text_file", Caller{"Main", true, "velorane://localhost"}, false}));

TEST(FsScopeTables, AllowInOrderAndDenyPerPlatform) {
  const std::vector<std::string> allow = {
      "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG",
      "$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
      "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"};
  EXPECT_EQ(fsScopeAllowPatterns(), allow);
  EXPECT_EQ(PermissionSet().fsAllowPatterns(), allow);
  EXPECT_EQ(fsScopeDenyPatterns(Platform::Windows), std::vector<std::string>{"$APPLOCALDATA/EBWebView/**"});
  const std::vector<std::string> linux = fsScopeDenyPatterns(Platform::Linux);
  ASSERT_EQ(linux.size(), 10u);
  EXPECT_EQ(linux.front(), "$APPLOCALDATA/EBWebView/**");
  EXPECT_EQ(std::set<std::string>(linux.begin() + 1, linux.end()),
            (std::set<std::string>{"$APPLOCALDATA/CacheStorage/**", "$APPLOCALDATA/cookies",
                                   "$APPLOCALDATA/hsts-storage.sqlite", "$APPLOCALDATA/serviceworkers/**",
                                   "$APPLOCALDATA/WebKitCache/**", "$APPLOCALDATA/databases/**",
                                   "$APPLOCALDATA/localstorage/**", "$APPLOCALDATA/mediakeys/**",
                                   "$APPLOCALDATA/storage/**"}));
  EXPECT_EQ(PermissionSet(Platform::Linux).fsDenyPatterns(), linux);
}

TEST(OpenerScope, WebMailAndTelephoneAddressesOnly) {
  EXPECT_EQ(openerScopeAllowUrls(), (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  struct Case { const char* url; bool allowed; };
  const Case cases[] = {
      {"https://example.org/page?x=1", true}, {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},          {"mailto:boutique@example.mg", true},
      {"tel:+261340000000", true},            {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},         {"ftp://example.org", false},
      {"https:example.org", false},           {"", false},
      {" https://example.org", false},        {"https://exa mple.org", false},
      {"https://example.org/\n", false},      {"example.org", false},
      {"velorane://localhost/index.html", false}, {"smb://server/share", false},
  };
  for (const Case& c : cases) EXPECT_EQ(openerUrlAllowed(c.url), c.allowed) << c.url;
  EXPECT_EQ(checkOpenerUrl("file:///x"), std::optional<std::string>("Not allowed to open url file:///x"));
  EXPECT_EQ(checkOpenerUrl("tel:1"), std::nullopt);
}

TEST(OpenerScope, NoInvisibleCharactersNoEmptyAddressesNoAttachments) {
  struct Case { std::string url; bool allowed; };
  std::vector<Case> cases = {
      {"https://example.org/a?b=c#d", true},     {"mailto:a@example.mg?subject=Facture&body=x", true},
      {"https://exemple.mg/crème", true},        {"tel:+261 34", false},
      {"http://", false},                        {"https://", false},
      {"mailto:", false},                        {"tel:", false},
      {"http:///etc/passwd", false},             {"https://?q", false},
      {"mailto:a@b.mg?attach=/etc/passwd", false}, {"mailto:a@b.mg?subject=x&Attach=~/.ssh/id", false},
      {"mailto:a@b.mg?%61ttach=x", false},       {"mailto:a@b.mg?attachment=x", false},
      {"mailto:a@b.mg?attached=no", true},       {"mailto:a@b.mg?%zz=1", false},
      {"http://:80/", false},                    {"http://@/", false},
      {"https://user@:443/x", false},            {"http://[]/", false},
      {"https://a@example.org:8080/ok", true},   {"http://[::1]:8080/", true},
      {"mailto:a@b.mg&attach=/etc/passwd", false}, {"mailto:a@b.mg?subject=x%26attach%3D%2Fetc%2Fpasswd", false},
      {"mailto:a@b.mg?subject=x%2526Attachment%253D%252Fetc", false}, {"mailto:attach=/etc/passwd", false},
      {"mailto:a@b.mg?subject=attach&body=attachment", true},
      {std::string("https://a.mg/\xff"), false},  {std::string("https://a.mg/\xc0\xaf"), false},
      {std::string("https://a.mg/\xed\xa0\x80"), false}, {std::string("https://a.mg/\xe2\x80"), false},
  };
  // Each invisible character, at the start, inside and at the end.
  for (const char* c : {"\x01", "\t", "\x7f", "\xc2\x85", "\xc2\xa0", "\xc2\xad", "\xe1\x9a\x80",
                        "\xe2\x80\x8b", "\xe2\x80\x8e", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xae",
                        "\xe2\x81\xa0", "\xe2\x81\xa6", "\xe3\x80\x80", "\xef\xbb\xbf", "\xef\xbf\xb9",
                        "\xf3\xa0\x80\x81"}) {
    cases.push_back({std::string(c) + "https://example.org", false});
    cases.push_back({std::string("https://exam") + c + "ple.org", false});
    cases.push_back({std::string("mailto:a@b.mg") + c, false});
  }
  for (const Case& c : cases) EXPECT_EQ(openerUrlAllowed(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace velorane
