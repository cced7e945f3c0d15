// The compiled application context.
#include <gtest/gtest.h>

#include "context/shell_context.hpp"
#include "core/brotli_codec.hpp"

namespace velorane {
namespace {

ShellContext sampleContext() {
  static const Bytes index = [] {
    std::string page = "<!doctype html>";
    return brotliCompress(reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
  }();
  return buildAppContext(AssetSet({{"/index.html", index.data(), index.size()}}, {"'sha256-a'"}));
}

TEST(AppContext, ConfigurationValues) {
  ShellContext ctx = sampleContext();
  const ShellConfiguration& c = ctx.config;
  EXPECT_EQ(c.productName, "VELORANE");
  EXPECT_EQ(c.version, "1.1.0");
  EXPECT_EQ(c.identifier, "com.tarkelo.velorane");
  EXPECT_EQ(c.devUrl.scheme, "http");
  EXPECT_EQ(c.devUrl.port, 3000);
  EXPECT_EQ(c.devUrl.path, "/");
  EXPECT_EQ(c.devUrl.toString(), "http://localhost:3000/");
  EXPECT_EQ(c.frontendDist, std::filesystem::path("../dist"));
  EXPECT_EQ(c.bundleIcons, (std::vector<std::string>{"icons/icon.png", "icons/icon.ico"}));
  EXPECT_TRUE(c.pluginSettings.empty());
  EXPECT_FALSE(c.contentSecurityPolicy);
  EXPECT_FALSE(c.freezePrototype);
  EXPECT_FALSE(c.assetProtocolEnabled);
  ASSERT_EQ(c.windows.size(), 1u);
}

TEST(AppContext, MainWindowRecord) {
  const WindowConfig w = sampleContext().config.windows.at(0);
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "VELORANE : GESTION PRODUITS COSMÉTIQUES");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 820);
  EXPECT_EQ(w.minWidth, 1100);
  EXPECT_EQ(w.minHeight, 700);
  EXPECT_FALSE(w.maxWidth || w.maxHeight || w.x || w.y);
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.decorations);
  for (bool on : {w.resizable, w.maximizable, w.minimizable, w.closable, w.focus, w.focusable, w.visible,
                  w.shadow, w.dragDropEnabled, w.allowLinkPreview, w.generalAutofillEnabled}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {w.fullscreen, w.maximized, w.transparent, w.alwaysOnTop, w.alwaysOnBottom,
                   w.visibleOnAllWorkspaces, w.skipTaskbar, w.contentProtected, w.incognito,
                   w.zoomHotkeysEnabled, w.browserExtensionsEnabled, w.useHttpsScheme, w.javascriptDisabled,
                   w.hiddenTitle, w.acceptFirstMouse, w.disableInputAccessoryView}) {
    EXPECT_FALSE(off);
  }
  EXPECT_EQ(w.scrollBarStyle, "default");
  EXPECT_EQ(w.titleBarStyle, TitleBarStyle::Visible);
  EXPECT_FALSE(w.userAgent || w.preventOverflow || w.windowClassname || w.theme || w.trafficLightPosition ||
               w.tabbingIdentifier || w.additionalBrowserArgs || w.windowEffects || w.parent || w.proxyUrl ||
               w.devtools || w.backgroundColor || w.backgroundThrottling || w.dataDirectory ||
               w.dataStoreIdentifier || w.activityName || w.createdByActivityName ||
               w.requestedBySceneIdentifier);
}

TEST(AppContext, PackageIconAssetsAndPermissions) {
  ShellContext ctx = sampleContext();
  EXPECT_EQ(ctx.package.name, "VELORANE");
  EXPECT_EQ(ctx.package.authors, "TARKELO");
  EXPECT_EQ(ctx.package.description, "VELORANE : GESTION PRODUITS COSMÉTIQUES");
  EXPECT_EQ(ctx.package.packageName, "velorane");
  EXPECT_EQ(ctx.package.version, (SemVer{1, 1, 0, "", ""}));
  EXPECT_EQ(ctx.package.version.toString(), "1.1.0");

  EXPECT_EQ(ctx.defaultWindowIcon.width, 16u);
  EXPECT_EQ(ctx.defaultWindowIcon.height, 16u);
  EXPECT_EQ(ctx.defaultWindowIcon.byteCount(), 1024u);
  // Referred to in place: every view points at the same read-only bytes.
  EXPECT_EQ(ctx.defaultWindowIcon.rgba, defaultWindowIcon().rgba);
  EXPECT_FALSE(ctx.appIcon);

  ASSERT_TRUE(ctx.assets);
  EXPECT_EQ(ctx.assets->size(), 1u);
  EXPECT_EQ(ctx.assets->scriptHashes(), std::vector<std::string>{"'sha256-a'"});
  ASSERT_TRUE(ctx.assets->serve("/"));

  ASSERT_TRUE(ctx.permissions);
  EXPECT_EQ(ctx.permissions->allowedCount(), 117u);
  EXPECT_EQ(ctx.permissions->fsDenyPatterns(), fsScopeDenyPatterns(hostPlatform()));
}

TEST(SemVerParse, Table) {
  EXPECT_EQ(parseSemVer("1.1.0"), (SemVer{1, 1, 0, "", ""}));
  EXPECT_EQ(parseSemVer("10.20.30-rc.1+build.5"), (SemVer{10, 20, 30, "rc.1", "build.5"}));
  for (const char* bad : {"", "1", "1.1", "1.1.0.0", "01.1.0", "1.1.x", "1.1.0-", "1.1.0+", "1..0",
                          "1.1.0-a..b", "99999999999999999999.0.0", " 1.1.0"}) {
    EXPECT_FALSE(parseSemVer(bad)) << bad;
  }
}

TEST(UrlParse, Table) {
  auto u = parseUrl("http://localhost:3000/");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "localhost");
  for (const char* bad : {"", "localhost:3000", "ftp://x/", "http://:3000/", "http://x:0/", "http://x:70000/",
                          "http://x:3a/"}) {
    EXPECT_FALSE(parseUrl(bad)) << bad;
  }
}

}  // namespace
}  // namespace velorane
