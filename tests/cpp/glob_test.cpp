// The path glob matcher and the address wildcard.
#include <gtest/gtest.h>

#include <ostream>

#include "context/glob.hpp"

namespace velorane {
namespace {

struct GlobCase {
  const char* pattern;
  const char* path;
  bool match;
};

void PrintTo(const GlobCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.path; }

class GlobTable : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobTable, Matches) {
  const GlobCase& c = GetParam();
  EXPECT_EQ(globMatch(c.pattern, c.path), c.match) << c.pattern << " vs " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GlobTable,
    ::testing::Values(
        // A folder pattern without "/**" names that folder only.
        GlobCase{"/d/app", "/d/app", true}, GlobCase{"/d/app", "/d/app/", true},
        GlobCase{"/d/app", "/d/app/x", false}, GlobCase{"/d/app", "/d/ap", false},
        GlobCase{"/d/app", "/d/apps", false},
        // "**": any number of components, none included.
        GlobCase{"/d/app/**", "/d/app", true}, GlobCase{"/d/app/**", "/d/app/x", true},
        GlobCase{"/d/app/**", "/d/app/x/y/z.txt", true}, GlobCase{"/d/app/**", "/d/apps/x", false},
        GlobCase{"/d/app/**", "/d/x", false}, GlobCase{"/d/**/z", "/d/z", true},
        GlobCase{"/d/**/z", "/d/a/b/z", true}, GlobCase{"/d/**/z", "/d/a/b/zz", false},
        // "*": any run inside one component, never across '/'.
        GlobCase{"/d/*.txt", "/d/a.txt", true}, GlobCase{"/d/*.txt", "/d/.txt", true},
        GlobCase{"/d/*.txt", "/d/a/b.txt", false}, GlobCase{"/d/*", "/d/a", true},
        GlobCase{"/d/*", "/d/a/b", false}, GlobCase{"/d/a*b*c", "/d/abxbc", true},
        GlobCase{"/d/a*b*c", "/d/abxbd", false}, GlobCase{"main", "main", true},
        GlobCase{"main", "other", false}, GlobCase{"main", "mainx", false}, GlobCase{"main", "", false},
        // Escapes make special characters literal; "?" and "[" carry no meaning here.
        GlobCase{"/d/a\\*b", "/d/a*b", true}, GlobCase{"/d/a\\*b", "/d/axb", false},
        GlobCase{"/d/\\*\\*", "/d/**", true}, GlobCase{"/d/\\*\\*", "/d/x", false},
        GlobCase{"/d/a?", "/d/a?", true}, GlobCase{"/d/a?", "/d/ab", false}));

TEST(Glob, EscapedTextMatchesOnlyItself) {
  for (const char* text : {"/tmp/a*b", "/tmp/[x]{y}?", "/tmp/back\\slash", "/tmp/**", "/plain/file.txt"}) {
    std::string pattern = escapeGlob(text);
    EXPECT_TRUE(globMatch(pattern, text)) << text;
    EXPECT_FALSE(globMatch(pattern, std::string(text) + "x")) << text;
    EXPECT_FALSE(globMatch(pattern, std::string(text) + "/child")) << text;
  }
  EXPECT_FALSE(globMatch(escapeGlob("/tmp/a*b"), "/tmp/aXb"));
  EXPECT_FALSE(globMatch(escapeGlob("/tmp/**"), "/tmp/x/y"));
}

TEST(Glob, CaseInsensitiveForWindowsPaths) {
  EXPECT_TRUE(globMatch("C:/Users/U/AppData/Local/id/EBWebView/**", "c:/users/u/appdata/local/ID/ebwebview/x", true));
  EXPECT_FALSE(globMatch("C:/Users/U/EBWebView/**", "C:/Users/U/ebwebview/x", false));
}

TEST(Wildcard, AddressPatterns) {
  struct Case { const char* pattern; const char* text; bool match; };
  const Case cases[] = {
      {"https://*", "https://example.org/a?b#c", true}, {"https://*", "https://", true},
      {"https://*", "http://example.org", false},       {"mailto:*", "mailto:a@b.mg", true},
      {"tel:*", "tel:+261340000000", true},             {"tel:*", "xtel:1", false},
      {"a*b*c", "aXbYc", true},                        {"a*b*c", "aXbY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

}  // namespace
}  // namespace velorane
