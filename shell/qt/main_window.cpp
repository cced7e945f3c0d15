#include "main_window.hpp"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QQuickWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include "answer_pickup.hpp"
#include "asset_scheme.hpp"
#include "french_locale.hpp"
#include "host_bridge.hpp"
#include "page_scripts.hpp"
#include "waiting_panel.hpp"

namespace velorane {

namespace {

constexpr int kResizeBorder = 6;  // logical pixels

bool isZoomKey(const QKeyEvent* key) {
  if (!key->modifiers().testFlag(Qt::ControlModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
    case Qt::Key_0:
      return true;
    default:
      return false;
  }
}

Qt::CursorShape cursorFor(Qt::Edges edges) {
  const bool left = edges.testFlag(Qt::LeftEdge), right = edges.testFlag(Qt::RightEdge);
  const bool top = edges.testFlag(Qt::TopEdge), bottom = edges.testFlag(Qt::BottomEdge);
  if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
  if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
  if (left || right) return Qt::SizeHorCursor;
  return Qt::SizeVerCursor;
}

}  // namespace

WindowInputGuard::WindowInputGuard(QWidget* window, const WindowSettings& settings, QObject* parent)
    : QObject(parent),
      window_(window),
      zoomHotkeys_(settings.zoomHotkeys),
      resizeBorder_(!settings.decorations && settings.resizable) {}

bool WindowInputGuard::belongsToWindow(QObject* watched) const {
  if (!window_ || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  return widget == window_ || window_->isAncestorOf(widget);
}

Qt::Edges WindowInputGuard::edgesAt(const QPoint& globalPos) const {
  Qt::Edges edges;
  if (!resizeBorder_ || !window_ || window_->isMaximized() || window_->isFullScreen()) return edges;
  const QRect r = window_->geometry();
  if (!r.contains(globalPos)) return edges;
  if (globalPos.x() < r.left() + kResizeBorder) edges |= Qt::LeftEdge;
  if (globalPos.x() > r.right() - kResizeBorder) edges |= Qt::RightEdge;
  if (globalPos.y() < r.top() + kResizeBorder) edges |= Qt::TopEdge;
  if (globalPos.y() > r.bottom() - kResizeBorder) edges |= Qt::BottomEdge;
  return edges;
}

void WindowInputGuard::showResizeCursor(Qt::Edges edges) {
  if (edges) {
    const QCursor cursor(cursorFor(edges));
    if (overrideCursor_) {
      QGuiApplication::changeOverrideCursor(cursor);
    } else {
      QGuiApplication::setOverrideCursor(cursor);
      overrideCursor_ = true;
    }
  } else if (overrideCursor_) {
    QGuiApplication::restoreOverrideCursor();
    overrideCursor_ = false;
  }
}

bool WindowInputGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel:
      if (!zoomHotkeys_ && belongsToWindow(watched) &&
          static_cast<QWheelEvent*>(event)->modifiers().testFlag(Qt::ControlModifier)) {
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      if (!zoomHotkeys_ && belongsToWindow(watched) && isZoomKey(static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::MouseMove:
      if (resizeBorder_ && belongsToWindow(watched)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton) showResizeCursor(edgesAt(mouse->globalPosition().toPoint()));
      }
      break;
    case QEvent::MouseButtonPress:
      if (resizeBorder_ && belongsToWindow(watched)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(mouse->globalPosition().toPoint());
        if (mouse->button() == Qt::LeftButton && edges && window_->windowHandle() != nullptr &&
            window_->windowHandle()->startSystemResize(edges)) {
          return true;
        }
      }
      break;
    case QEvent::Leave:
      if (watched == window_) showResizeCursor({});
      break;
    default:
      break;
  }
  return false;
}

MainWindowStack::MainWindowStack() = default;
MainWindowStack::~MainWindowStack() { shutDown(); }

void MainWindowStack::closePage() {
  if (guard_) qApp->removeEventFilter(guard_.get());
  guard_.reset();
  // The web engine wants the view gone before its page, and the page before its profile.
  window_.reset();
  page_.reset();
  channel_.reset();
  bridge_.reset();
}

void MainWindowStack::shutDown() {
  closePage();
  profile_.reset();
}

void MainWindowStack::reloadAfterCrash(const QUrl& startPage, AnswerPickup* pickup) {
  // Whatever waited for the dead page will never be fetched.
  if (pickup != nullptr) pickup->clear();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const qint64 wait = std::max<qint64>(0, lastCrashReload_ + kReloadSpacingMs - now);
  lastCrashReload_ = now + wait;
  QPointer<QWebEnginePage> page(page_.get());
  QTimer::singleShot(int(wait), page_.get(), [page, startPage] {
    if (page) page->load(startPage);
  });
}

void MainWindowStack::showWindow(const WindowSettings& settings) {
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  if (!settings.decorations) flags |= Qt::FramelessWindowHint;
  window_ = std::make_unique<QWidget>(nullptr, flags);
  window_->setWindowTitle(settings.title);
  if (!settings.icon.isNull()) window_->setWindowIcon(QIcon(QPixmap::fromImage(settings.icon)));
  window_->resize(settings.size);
  window_->setMinimumSize(settings.minimumSize);
  if (!settings.maximumSize.isEmpty()) window_->setMaximumSize(settings.maximumSize);
  if (!settings.resizable) window_->setFixedSize(settings.size);

  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The view's page draws as a render-to-texture child, which a window made without one gets
  // only by being made again (another system window: a flicker, the focus lost). When the page
  // comes later than the window, a child of that kind is there from the start.
  textureChild_ = new QQuickWidget(window_.get());
  textureChild_->hide();

  guard_ = std::make_unique<WindowInputGuard>(window_.get(), settings);
  qApp->installEventFilter(guard_.get());

  if (settings.center) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      window_->move(area.x() + (area.width() - settings.size.width()) / 2,
                    area.y() + (area.height() - settings.size.height()) / 2);
    }
  }
  if (settings.visible) {
    if (settings.maximized) {
      window_->showMaximized();
    } else {
      window_->showNormal();
    }
    if (settings.focus) bringToFront();
  }
}

void MainWindowStack::showWaitingLine(const QString& line, const QString& detail) {
  if (!window_ || waiting_) return;
  waiting_ = new WaitingPanel(window_->windowTitle(), line, detail, window_.get());
  window_->layout()->addWidget(waiting_);
  waiting_->show();
}

void MainWindowStack::bringToFront() {
  if (!window_) return;
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

std::optional<std::string> MainWindowStack::openPage(
    const WindowSettings& settings, AssetSchemeHandler& scheme, const HostInterface& hostInterface,
    const std::vector<std::string>& serviceScripts, AnswerPickup* pickup,
    const std::function<std::unique_ptr<HostBridge>(QWebEnginePage*)>& makeBridge) {
  if (!window_) return std::string("no main window");
  if (settings.incognito) {
    profile_ = std::make_unique<QWebEngineProfile>();
  } else {
    if (settings.profileDir.isEmpty()) return std::string("no folder for the web view profile");
    if (!QDir().mkpath(settings.profileDir)) {
      return "cannot create the web view profile folder " + QDir::toNativeSeparators(settings.profileDir).toStdString();
    }
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("velorane"));
    profile_->setPersistentStoragePath(settings.profileDir);
    profile_->setCachePath(QDir(settings.profileDir).filePath(QStringLiteral("Cache")));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  }
  // The languages the page announces; the engine's own locale came from the program's
  // default one when the engine started (french_locale.hpp).
  profile_->setHttpAcceptLanguage(QString::fromLatin1(kPageAcceptLanguages));
  profile_->installUrlSchemeHandler(QByteArray(kAssetScheme), &scheme);
  page_ = std::make_unique<QWebEnginePage>(profile_.get());
  // The page's own collection: the engine gives it again to a page process that replaces
  // a dead one (the profile's collection it does not).
  installPageScripts(page_->scripts(), hostInterface, serviceScripts);
  channel_ = std::make_unique<QWebChannel>();
  bridge_ = makeBridge(page_.get());
  channel_->registerObject(QStringLiteral("veloraneHost"), bridge_.get());
  // The transport exists only in the host's own script world, out of the page's reach.
  page_->setWebChannel(channel_.get(), quint32(hostChannelWorld()));
  QObject::connect(page_.get(), &QWebEnginePage::renderProcessTerminated, page_.get(),
                   [this, startPage = settings.startPage, pickup](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                     if (status != QWebEnginePage::NormalTerminationStatus) reloadAfterCrash(startPage, pickup);
                   });

  auto* view = new QWebEngineView(window_.get());
  view->setPage(page_.get());
  delete waiting_.data();
  window_->layout()->addWidget(view);
  view->show();
  page_->load(settings.startPage);
  // The view's own child of that kind is there now.
  delete textureChild_.data();
  if (settings.visible && settings.focus) view->setFocus(Qt::ActiveWindowFocusReason);
  return std::nullopt;
}

}  // namespace velorane
