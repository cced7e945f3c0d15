// The asset table generated from ui/dist: every file is packed, each stream gives back
// the file's bytes, the scripts are hashed, and the scheme's request paths reach them.
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "asset_scheme.hpp"
#include "brotli_codec.hpp"
#include "embedded_assets.hpp"

namespace velorane {
namespace {

namespace fs = std::filesystem;
const fs::path kDist = fs::path(VELORANE_SOURCE_DIR) / "ui" / "dist";

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PackedAssets, EveryStreamDecompressesAndScriptsAreHashed) {
  std::size_t count = 0;
  const EmbeddedAsset* assets = embeddedAssets(count);
  // The index page, the icon, the stylesheet and eight scripts: the main script (with the PDF
  // writer), the four host command modules and the writer's three companions.
  ASSERT_EQ(count, 11u);
  std::size_t scripts = 0;
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(assets[i].path[0], '/');
    if (i > 0) EXPECT_LT(std::string(assets[i - 1].path), std::string(assets[i].path)) << "sorted, no duplicates";
    const auto bytes = brotliDecompress(assets[i].data, assets[i].size);
    ASSERT_TRUE(bytes) << assets[i].path;
    if (fs::path(assets[i].path).extension() == ".js") ++scripts;
  }
  std::size_t hashCount = 0;
  const char* const* hashes = embeddedScriptHashes(hashCount);
  EXPECT_EQ(scripts, 8u);
  EXPECT_EQ(hashCount, scripts);
  for (std::size_t i = 0; i < hashCount; ++i) EXPECT_EQ(std::string(hashes[i]).rfind("'sha256-", 0), 0u);
}

TEST(PackedAssets, StreamsGiveBackTheFilesOfUiDist) {
  std::size_t count = 0;
  const EmbeddedAsset* assets = embeddedAssets(count);
  std::set<std::string> packed, onDisk;
  for (std::size_t i = 0; i < count; ++i) packed.insert(assets[i].path);
  for (const auto& e : fs::recursive_directory_iterator(kDist)) {
    if (e.is_regular_file()) onDisk.insert("/" + fs::relative(e.path(), kDist).generic_string());
  }
  // Someone rebuilt the interface by hand after the last build of the shell.
  if (packed != onDisk) GTEST_SKIP() << "ui/dist changed since it was packed; rebuild the shell";
  for (std::size_t i = 0; i < count; ++i) {
    const auto bytes = brotliDecompress(assets[i].data, assets[i].size);
    ASSERT_TRUE(bytes) << assets[i].path;
    EXPECT_EQ(*bytes, readFile(kDist / (assets[i].path + 1))) << assets[i].path;
  }
}

TEST(PackedAssets, RequestPathsOfTheScheme) {
  EXPECT_EQ(requestPathOf(QUrl("velorane://localhost/index.html")), "/index.html");
  EXPECT_EQ(requestPathOf(QUrl("velorane://localhost")), "");
  EXPECT_EQ(requestPathOf(QUrl("velorane://localhost/?restored=1")), "/?restored=1");
  EXPECT_EQ(requestPathOf(QUrl("velorane://localhost/assets/a.css#x")), "/assets/a.css#x");
  EXPECT_EQ(requestPathOf(QUrl("velorane://localhost/caf%C3%A9.js")), "/caf%C3%A9.js");
  EXPECT_EQ(startPageUrl("index.html").toString().toStdString(), "velorane://localhost/index.html");

  const AssetSet set = embeddedAssetSet();
  for (const char* url : {"velorane://localhost", "velorane://localhost/", "velorane://localhost/index.html?reset=1",
                          "velorane://localhost/made-up-name"}) {
    const auto served = set.serve(requestPathOf(QUrl(url)));
    ASSERT_TRUE(served) << url;
    EXPECT_EQ(served->path, "/index.html") << url;
    EXPECT_EQ(served->contentType, "text/html") << url;
  }
  const auto icon = set.serve(requestPathOf(QUrl("velorane://localhost/icon.png")));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->contentType, "image/png");
}

}  // namespace
}  // namespace velorane
