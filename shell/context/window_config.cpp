#include "window_config.hpp"

namespace velorane {

WindowConfig mainWindowConfig() {
  WindowConfig w;
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = kAppTitle;
  w.width = 1280;
  w.height = 820;
  w.minWidth = 1100;
  w.minHeight = 700;
  w.maxWidth.reset();
  w.maxHeight.reset();
  w.x.reset();
  w.y.reset();
  w.center = true;
  w.decorations = false;  // the interface draws its own title bar
  w.resizable = true;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.focus = true;
  w.focusable = true;
  w.visible = true;
  w.shadow = true;
  w.fullscreen = false;
  w.maximized = false;
  w.transparent = false;
  w.alwaysOnTop = false;
  w.alwaysOnBottom = false;
  w.visibleOnAllWorkspaces = false;
  w.skipTaskbar = false;
  w.contentProtected = false;
  w.dragDropEnabled = true;
  w.incognito = false;  // the interface's data must survive a restart
  w.zoomHotkeysEnabled = false;
  w.browserExtensionsEnabled = false;
  w.useHttpsScheme = false;
  w.javascriptDisabled = false;
  w.allowLinkPreview = true;
  w.generalAutofillEnabled = true;
  w.hiddenTitle = false;
  w.acceptFirstMouse = false;
  w.disableInputAccessoryView = false;
  w.scrollBarStyle = "default";
  w.titleBarStyle = TitleBarStyle::Visible;
  return w;
}

}  // namespace velorane
