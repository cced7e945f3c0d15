#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWebChannel;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace velorane {

class AnswerPickup;
class AssetSchemeHandler;
class HostBridge;
struct HostInterface;

// What the window creation takes from the context's window record.
struct WindowSettings {
  QString title;
  QSize size;
  QSize minimumSize;
  QSize maximumSize;  // empty: no largest size
  bool center = true;
  bool decorations = false;
  bool resizable = true;
  bool focus = true;
  bool visible = true;
  bool maximized = false;
  bool zoomHotkeys = false;
  bool incognito = false;
  QUrl startPage;
  QString profileDir;  // the web view profile: $APPLOCALDATA/EBWebView
  QImage icon;         // refers to the context's bytes in place
};

// Keeps zoom shortcuts away from the web view when they are off, and gives a window
// without a system frame its resize border (the web view covers every pixel of it).
class WindowInputGuard : public QObject {
 public:
  WindowInputGuard(QWidget* window, const WindowSettings& settings, QObject* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool belongsToWindow(QObject* watched) const;
  Qt::Edges edgesAt(const QPoint& globalPos) const;
  void showResizeCursor(Qt::Edges edges);

  QPointer<QWidget> window_;
  bool zoomHotkeys_;
  bool resizeBorder_;
  bool overrideCursor_ = false;
};

// The main window with its web view, page, profile and channel, torn down in the order
// the web engine needs (view, page, profile). When the page's process dies (a crash, the
// system ending it for memory), the interface is loaded again instead of leaving the
// window blank.
class MainWindowStack {
 public:
  MainWindowStack();
  ~MainWindowStack();
  MainWindowStack(const MainWindowStack&) = delete;
  MainWindowStack& operator=(const MainWindowStack&) = delete;

  // The window, shown and given the focus as the settings say, without its page yet: at once
  // at start, whatever the page has to wait for.
  void showWindow(const WindowSettings& settings);
  // Until the page comes: the window says why it is not there yet, and what comes next.
  void showWaitingLine(const QString& line, const QString& detail);
  // The profile, the page and its view, in the window that showWindow made. nullopt when
  // created, else the error for "Failed to setup app". The bridge factory receives the page so
  // that calls are checked against its address.
  std::optional<std::string> openPage(const WindowSettings& settings, AssetSchemeHandler& scheme,
                                      const HostInterface& hostInterface,
                                      const std::vector<std::string>& serviceScripts, AnswerPickup* pickup,
                                      const std::function<std::unique_ptr<HostBridge>(QWebEnginePage*)>& makeBridge);
  QWidget* window() const { return window_.get(); }
  bool hasProfile() const { return profile_ != nullptr; }
  // A later start asked for the window: restored if minimised, raised and given the focus.
  void bringToFront();
  // The window, its view and page, the channel and the bridge; the profile stays.
  void closePage();
  // Everything, the profile last.
  void shutDown();

  // The shortest time between two reloads after the page's process died: a page that dies
  // again at once is not loaded in a tight loop.
  static constexpr int kReloadSpacingMs = 3000;

 private:
  void reloadAfterCrash(const QUrl& startPage, AnswerPickup* pickup);

  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<HostBridge> bridge_;
  std::unique_ptr<QWebChannel> channel_;
  std::unique_ptr<QWebEnginePage> page_;
  std::unique_ptr<QWidget> window_;  // holds the view, or the waiting line before it
  QPointer<QWidget> waiting_;
  QPointer<QWidget> textureChild_;
  std::unique_ptr<WindowInputGuard> guard_;
  qint64 lastCrashReload_ = 0;  // ms since the epoch
};

}  // namespace velorane
