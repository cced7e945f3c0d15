#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velorane {

enum class TitleBarStyle { Visible, Transparent, Overlay };

// A window record: every key the configuration can hold, whether or not the platform in
// use honours it. Sizes are logical pixels. std::nullopt means "not set": the host's
// default applies.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  std::optional<double> x, y;
  bool center = false;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool skipTaskbar = false;
  bool contentProtected = false;
  bool dragDropEnabled = true;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool generalAutofillEnabled = true;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  bool disableInputAccessoryView = false;
  std::string scrollBarStyle = "default";
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;

  std::optional<std::string> userAgent;
  std::optional<bool> preventOverflow;
  std::optional<std::string> windowClassname;
  std::optional<std::string> theme;
  std::optional<std::pair<double, double>> trafficLightPosition;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  std::optional<std::vector<std::string>> windowEffects;
  std::optional<std::string> parent;
  std::optional<std::string> proxyUrl;
  std::optional<bool> devtools;
  std::optional<std::string> backgroundColor;
  std::optional<std::string> backgroundThrottling;
  std::optional<std::string> dataDirectory;
  std::optional<std::string> dataStoreIdentifier;
  std::optional<std::string> activityName;
  std::optional<std::string> createdByActivityName;
  std::optional<std::string> requestedBySceneIdentifier;
};

inline constexpr const char* kAppTitle = "VELORANE : GESTION PRODUITS COSMÉTIQUES";

// The main window: "main", "index.html", 1280 x 820, at least 1100 x 700, centred,
// frameless, persistent profile, no zoom shortcuts.
WindowConfig mainWindowConfig();

}  // namespace velorane
