#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assets.hpp"
#include "default_icon.hpp"
#include "permissions.hpp"
#include "semver.hpp"
#include "window_config.hpp"

namespace velorane {

inline constexpr const char* kProductName = "VELORANE";
inline constexpr const char* kVersion = "1.1.0";
inline constexpr const char* kIdentifier = "com.tarkelo.velorane";

// A parsed absolute http(s) address: scheme://host:port/path.
struct Url {
  std::string scheme, host;
  std::uint16_t port = 0;
  std::string path;
  std::string toString() const;
};
std::optional<Url> parseUrl(std::string_view text);

struct PackageMetadata {
  std::string name;
  std::string authors;
  std::string description;
  std::string packageName;
  SemVer version;
};

struct ShellConfiguration {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  Url devUrl;                             // not used by the running shell
  std::filesystem::path frontendDist;     // not used by the running shell
  std::vector<std::string> bundleIcons;   // packaging input only
  std::map<std::string, nlohmann::json> pluginSettings;  // empty: no service takes settings
  std::optional<std::string> contentSecurityPolicy;       // none
  bool freezePrototype = false;
  bool assetProtocolEnabled = false;  // no scheme serves local files to the page
};

// The compiled application context, built once at start and read-only afterwards (except
// the file scope's run-time grants, which live outside it).
struct ShellContext {
  ShellConfiguration config;
  std::unique_ptr<AssetSet> assets;
  IconView defaultWindowIcon;
  std::optional<IconView> appIcon;  // none
  PackageMetadata package;
  std::shared_ptr<PermissionSet> permissions;
};

// Assembles the context from the compiled-in values and the given asset set, which moves
// into the context. Depends on nothing of the machine. The parses of constant texts
// cannot fail with the values given; if one ever did, std::logic_error is thrown, a fatal
// error of the context-building thread.
ShellContext buildAppContext(AssetSet assets);

}  // namespace velorane
