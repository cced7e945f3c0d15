#include "window_service.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace velorane {

namespace {

nlohmann::json physicalSize(const QSize& size, qreal scale) {
  return {{"width", std::lround(size.width() * scale)}, {"height", std::lround(size.height() * scale)}};
}

nlohmann::json physicalPosition(const QPoint& point, qreal scale) {
  return {{"x", std::lround(point.x() * scale)}, {"y", std::lround(point.y() * scale)}};
}

nlohmann::json monitorOf(const QScreen* screen) {
  if (screen == nullptr) return nullptr;
  const qreal scale = screen->devicePixelRatio();
  const QRect g = screen->geometry();
  const QRect work = screen->availableGeometry();
  return {{"name", screen->name().toStdString()},
          {"size", physicalSize(g.size(), scale)},
          {"position", physicalPosition(g.topLeft(), scale)},
          {"workArea", {{"size", physicalSize(work.size(), scale)}, {"position", physicalPosition(work.topLeft(), scale)}}},
          {"scaleFactor", scale}};
}

void toggleMaximized(QWidget* w) {
  if (w->isMaximized()) {
    w->showNormal();
  } else {
    w->showMaximized();
  }
}

}  // namespace

WindowService::WindowService(std::shared_ptr<HostLinks> links, std::string pageScript)
    : links_(std::move(links)), pageScript_(std::move(pageScript)) {}

CommandResult WindowService::handle(const std::string& command, const CommandRequest& req) {
  if (auto wrongLabel = checkWindowLabel(req)) return CommandResult::failure(*wrongLabel);
  QWidget* w = links_->mainWindow;
  if (w == nullptr) return CommandResult::failure("window not found: main");
  const qreal scale = w->devicePixelRatioF();

  if (command == "minimize") {
    w->showMinimized();
  } else if (command == "maximize") {
    w->showMaximized();
  } else if (command == "unmaximize") {
    if (w->isMaximized()) w->showNormal();
  } else if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
    toggleMaximized(w);
  } else if (command == "close") {
    // After this answer has gone out; closing the last window ends the program.
    QTimer::singleShot(0, w, [w] { w->close(); });
  } else if (command == "start_dragging") {
    // The press reaches us asynchronously: after a quick click the button is
    // already up, and a move started then would glue the window to the pointer
    // until the next click (which also swallows the second press of a double click).
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return CommandResult::success();
    QWindow* handle = w->windowHandle();
    if (handle == nullptr || !handle->startSystemMove()) {
      return CommandResult::failure("the window system cannot move the window now");
    }
  } else if (command == "is_maximized") {
    return CommandResult::success(w->isMaximized());
  } else if (command == "is_minimized") {
    return CommandResult::success(w->isMinimized());
  } else if (command == "is_fullscreen") {
    return CommandResult::success(w->isFullScreen());
  } else if (command == "is_focused") {
    return CommandResult::success(w->isActiveWindow());
  } else if (command == "is_visible") {
    return CommandResult::success(w->isVisible() && !w->isMinimized());
  } else if (command == "is_decorated") {
    return CommandResult::success(!w->windowFlags().testFlag(Qt::FramelessWindowHint));
  } else if (command == "is_resizable") {
    return CommandResult::success(w->minimumSize() != w->maximumSize());
  } else if (command == "is_maximizable" || command == "is_minimizable" || command == "is_closable") {
    return CommandResult::success(true);
  } else if (command == "is_enabled") {
    return CommandResult::success(w->isEnabled());
  } else if (command == "is_always_on_top") {
    return CommandResult::success(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  } else if (command == "title") {
    return CommandResult::success(w->windowTitle().toStdString());
  } else if (command == "scale_factor") {
    return CommandResult::success(scale);
  } else if (command == "inner_size") {
    return CommandResult::success(physicalSize(w->size(), scale));
  } else if (command == "outer_size") {
    return CommandResult::success(physicalSize(w->frameGeometry().size(), scale));
  } else if (command == "inner_position") {
    return CommandResult::success(physicalPosition(w->mapToGlobal(QPoint(0, 0)), scale));
  } else if (command == "outer_position") {
    return CommandResult::success(physicalPosition(w->frameGeometry().topLeft(), scale));
  } else if (command == "get_all_windows") {
    return CommandResult::success(nlohmann::json::array({"main"}));
  } else if (command == "current_monitor") {
    return CommandResult::success(monitorOf(w->screen()));
  } else if (command == "primary_monitor") {
    return CommandResult::success(monitorOf(QGuiApplication::primaryScreen()));
  } else if (command == "available_monitors") {
    nlohmann::json all = nlohmann::json::array();
    for (const QScreen* s : QGuiApplication::screens()) all.push_back(monitorOf(s));
    return CommandResult::success(all);
  } else {
    return unknownCommand();
  }
  return CommandResult::success(nullptr);
}

AppService::AppService(std::string name, std::string version, std::string identifier)
    : name_(std::move(name)), version_(std::move(version)), identifier_(std::move(identifier)) {}

CommandResult AppService::handle(const std::string& command, const CommandRequest&) {
  if (command == "name") return CommandResult::success(name_);
  if (command == "version") return CommandResult::success(version_);
  if (command == "identifier") return CommandResult::success(identifier_);
  return unknownCommand();
}

}  // namespace velorane
