// Lookup rules, per-request decompression, content types and script hashes of the assets.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assets.hpp"
#include "core/brotli_codec.hpp"

namespace velorane {
namespace {

// Compressed streams kept alive for the whole test program, as the packed ones are.
struct Store {
  std::vector<std::unique_ptr<Bytes>> blobs;
  std::vector<EmbeddedAsset> entries;
  void add(const char* path, const std::string& content) {
    blobs.push_back(std::make_unique<Bytes>(
        brotliCompress(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())));
    entries.push_back({path, blobs.back()->data(), blobs.back()->size()});
  }
  void addCorrupt(const char* path) {
    blobs.push_back(std::make_unique<Bytes>(Bytes{0x1b, 0xff, 0x00, 0x42, 0x13, 0x37}));
    entries.push_back({path, blobs.back()->data(), blobs.back()->size()});
  }
};

const Store& sample() {
  static const Store store = [] {
    Store s;
    s.add("/index.html", "<!doctype html><div id=\"root\"></div>");
    s.add("/icon.png", std::string("\x89PNG\r\n\x1a\n", 8));
    s.add("/assets/index-iQWovlJO.js", "console.log('main')");
    s.add("/assets/index-8nIpmMNT.css", "body{}");
    s.add("/about.html", "about");
    s.add("/docs/index.html", "docs");
    s.add("/a b.js", "spaced");
    s.addCorrupt("/broken.js");
    s.addCorrupt("/report");
    s.add("/report.html", "report");
    return s;
  }();
  return store;
}

AssetSet sampleSet() { return AssetSet(sample().entries, {"'sha256-x'"}); }

struct LookupCase {
  const char* name;
  const char* url;
  std::optional<std::string> served;  // stored path, nullopt: not found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class AssetLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, ServesTheExpectedStoredFile) {
  const LookupCase& c = GetParam();
  std::optional<ServedAsset> got = sampleSet().serve(c.url);
  if (!c.served) {
    EXPECT_FALSE(got) << "served " << got->path;
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->path, *c.served);
  EXPECT_EQ(got->contentType, contentTypeFor(*c.served));
  EXPECT_FALSE(got->body.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AssetLookup,
    ::testing::Values(
        LookupCase{"bare_origin", "", "/index.html"},
        LookupCase{"root", "/", "/index.html"},
        LookupCase{"query_only", "?restored=123", "/index.html"},
        LookupCase{"index_with_restored_marker", "/index.html?restored=1712345678901", "/index.html"},
        LookupCase{"root_with_reset_marker", "/?reset=1", "/index.html"},
        LookupCase{"no_leading_slash", "index.html", "/index.html"},
        LookupCase{"stylesheet_with_fragment", "/assets/index-8nIpmMNT.css#section", "/assets/index-8nIpmMNT.css"},
        LookupCase{"stylesheet_query_and_fragment", "/assets/index-8nIpmMNT.css?v=2#x", "/assets/index-8nIpmMNT.css"},
        LookupCase{"fragment_before_query", "/icon.png#top?x=1", "/icon.png"},
        LookupCase{"main_script", "/assets/index-iQWovlJO.js", "/assets/index-iQWovlJO.js"},
        LookupCase{"made_up_root_name", "/made-up-name", "/index.html"},
        LookupCase{"made_up_nested_name", "/x/y/z.js", "/index.html"},
        LookupCase{"html_fallback", "/about", "/about.html"},
        LookupCase{"html_fallback_trailing_slash", "/about/", "/about.html"},
        LookupCase{"index_fallback", "/docs", "/docs/index.html"},
        LookupCase{"index_fallback_trailing_slash", "/docs/", "/docs/index.html"},
        LookupCase{"percent_encoded_space", "/a%20b.js", "/a b.js"},
        LookupCase{"percent_encoded_slash", "/assets%2Findex-8nIpmMNT.css", "/assets/index-8nIpmMNT.css"},
        LookupCase{"malformed_escape_not_found", "/%zz", std::nullopt},
        LookupCase{"truncated_escape_not_found", "/about%4", std::nullopt},
        LookupCase{"escape_in_query_is_ignored", "/about?q=%zz", "/about.html"},
        LookupCase{"double_leading_slash", "//assets/index-8nIpmMNT.css", "/index.html"},
        LookupCase{"double_inner_slash", "/assets//index-8nIpmMNT.css", "/index.html"},
        LookupCase{"corrupt_stream_counts_as_missing", "/broken.js", "/index.html"},
        LookupCase{"corrupt_stream_falls_back_to_html", "/report", "/report.html"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(AssetSetServe, DecompressesTheStoredBytesAndResolveSkipsDecompression) {
  AssetSet set = sampleSet();
  EXPECT_EQ(set.size(), sample().entries.size());
  auto css = set.serve("/assets/index-8nIpmMNT.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(std::string(css->body.begin(), css->body.end()), "body{}");
  // resolve names the stored path without decompressing, so it does not see the damage.
  EXPECT_EQ(set.resolve("/broken.js"), std::optional<std::string>("/broken.js"));
  EXPECT_EQ(set.resolve("/nothing"), std::optional<std::string>("/index.html"));
  EXPECT_EQ(set.scriptHashes(), std::vector<std::string>{"'sha256-x'"});
}

TEST(AssetSetServe, NotFoundWhenTheIndexPageItselfIsMissingOrCorrupt) {
  Store s;
  s.addCorrupt("/index.html");
  s.add("/icon.png", "png");
  AssetSet set(s.entries, {});
  EXPECT_FALSE(set.serve("/made-up"));
  EXPECT_FALSE(set.serve("/"));
  EXPECT_TRUE(set.serve("/icon.png"));
  EXPECT_FALSE(AssetSet({}, {}).serve("/"));
}

TEST(AssetCandidates, TriesThePathThenHtmlThenIndexThenTheIndexPage) {
  EXPECT_EQ(assetCandidates("/a/b/?x"),
            (std::vector<std::string>{"/a/b", "/a/b.html", "/a/b/index.html", "/index.html"}));
  EXPECT_TRUE(assetCandidates("/bad%").empty());
}

TEST(ContentTypes, ByExtension) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/index.html", "text/html"},           {"/assets/index-iQWovlJO.js", "text/javascript"},
      {"/assets/index-8nIpmMNT.css", "text/css"}, {"/icon.png", "image/png"},
      {"/data.json", "application/json"},     {"/logo.svg", "image/svg+xml"},
      {"/PAGE.HTML", "text/html"},            {"/blob.bin", "application/octet-stream"},
      {"/noextension", "application/octet-stream"}, {"/a.js.map", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
}

TEST(ScriptHashes, KnownDigestsInByteOrderOfPathsScriptsOnly) {
  auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  EXPECT_EQ(scriptHash(Bytes{}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(scriptHash(bytes("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  std::vector<std::string> hashes = scriptHashesOf({
      {"/assets/\xC3\xA9.js", bytes(std::string(55, 'x'))},  // 0xC3 sorts after every ASCII byte
      {"/assets/a.js", bytes("abc")},
      {"/assets/index-8nIpmMNT.css", bytes("body{}")},
      {"/assets/B.js", Bytes{}},  // 'B' (0x42) before 'a' (0x61)
  });
  EXPECT_EQ(hashes, (std::vector<std::string>{
                        "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='",
                        "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='",
                        "'sha256-1eKFaDzU78AtAhpcYgFGlJWJAQBdb3HongmJ+sd+QHI='"}));
}

}  // namespace
}  // namespace velorane
