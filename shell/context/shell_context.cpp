#include "shell_context.hpp"

#include <stdexcept>

namespace velorane {
namespace {

template <typename T>
T required(std::optional<T> value, const char* what) {
  if (!value) throw std::logic_error(std::string("invalid compiled constant: ") + what);
  return std::move(*value);
}

}  // namespace

std::string Url::toString() const {
  return scheme + "://" + host + (port != 0 ? ":" + std::to_string(port) : std::string()) + path;
}

std::optional<Url> parseUrl(std::string_view text) {
  Url url;
  std::size_t sep = text.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  url.scheme = std::string(text.substr(0, sep));
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(sep + 3);
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  std::size_t colon = authority.rfind(':');
  url.host = std::string(authority.substr(0, colon));
  if (url.host.empty()) return std::nullopt;
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    url.port = static_cast<std::uint16_t>(value);
  }
  return url;
}

ShellContext buildAppContext(AssetSet assets) {
  // 1. The names as owned texts.
  std::string productName = kProductName;
  std::string version = kVersion;
  std::string identifier = kIdentifier;

  // 2. The single window record.
  std::vector<WindowConfig> windows{mainWindowConfig()};

  // 3. Development address, interface folder, bundle icons, empty tables.
  Url devUrl = required(parseUrl("http://localhost:3000/"), "development server address");
  std::filesystem::path frontendDist = "../dist";
  std::vector<std::string> bundleIcons{"icons/icon.png", "icons/icon.ico"};
  std::map<std::string, nlohmann::json> pluginSettings;

  // 4. The configuration.
  ShellConfiguration config;
  config.productName = std::move(productName);
  config.version = std::move(version);
  config.identifier = std::move(identifier);
  config.windows = std::move(windows);
  config.devUrl = std::move(devUrl);
  config.frontendDist = std::move(frontendDist);
  config.bundleIcons = std::move(bundleIcons);
  config.pluginSettings = std::move(pluginSettings);
  config.contentSecurityPolicy.reset();
  config.freezePrototype = false;
  config.assetProtocolEnabled = false;

  // 5. The asset set into a block of its own.
  auto assetBlock = std::make_unique<AssetSet>(std::move(assets));

  // 6. Package metadata.
  PackageMetadata package;
  package.name = config.productName;
  package.version = required(parseSemVer(kVersion), "version");
  package.authors = "TARKELO";
  package.description = kAppTitle;
  package.packageName = "velorane";

  // 7. The permission set (its window pattern is compiled here, once).
  auto permissions = std::make_shared<PermissionSet>(hostPlatform());

  // 8. The context.
  ShellContext context;
  context.config = std::move(config);
  context.assets = std::move(assetBlock);
  context.defaultWindowIcon = defaultWindowIcon();
  context.appIcon.reset();
  context.package = std::move(package);
  context.permissions = std::move(permissions);
  return context;
}

}  // namespace velorane
