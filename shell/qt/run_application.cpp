#include "run_application.hpp"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "answer_pickup.hpp"
#include "app_dirs.hpp"
#include "asset_scheme.hpp"
#include "builder.hpp"
#include "byte_budget.hpp"
#include "dialog_service.hpp"
#include "engine_close.hpp"
#include "embedded_assets.hpp"
#include "file_scope.hpp"
#include "french_locale.hpp"
#include "fs_service.hpp"
#include "host_bridge.hpp"
#include "host_links.hpp"
#include "leftover_sweep.hpp"
#include "main_window.hpp"
#include "opener_service.hpp"
#include "page_scripts.hpp"
#include "profile_instance.hpp"
#include "qt_paths.hpp"
#include "router.hpp"
#include "shell_context.hpp"
#include "startup_report.hpp"
#include "store_keeper.hpp"
#include "store_logs.hpp"
#include "store_notices.hpp"
#include "termination_signals.hpp"
#include "thread.hpp"
#include "webview_service.hpp"
#include "window_service.hpp"

namespace velorane {

namespace {


int toPixels(double logical) { return int(logical + 0.5); }

WindowSettings settingsOf(const WindowConfig& w, const ShellContext& context, const AppDirs& dirs) {
  WindowSettings s;
  s.title = QString::fromStdString(w.title);
  s.size = QSize(toPixels(w.width), toPixels(w.height));
  s.minimumSize = QSize(toPixels(w.minWidth.value_or(0)), toPixels(w.minHeight.value_or(0)));
  if (w.maxWidth || w.maxHeight) {
    s.maximumSize = QSize(w.maxWidth ? toPixels(*w.maxWidth) : QWIDGETSIZE_MAX,
                          w.maxHeight ? toPixels(*w.maxHeight) : QWIDGETSIZE_MAX);
  }
  s.center = w.center;
  s.decorations = w.decorations;
  s.resizable = w.resizable;
  s.focus = w.focus;
  s.visible = w.visible;
  s.maximized = w.maximized;
  s.zoomHotkeys = w.zoomHotkeysEnabled;
  s.incognito = w.incognito;
  s.startPage = startPageUrl(w.url);
  s.profileDir = toQString(webViewProfileDir(dirs));
  const IconView& icon = context.defaultWindowIcon;
  if (icon.rgba != nullptr && icon.width > 0 && icon.height > 0) {
    // A view over the compiled bytes: nothing is decoded or copied here.
    s.icon = QImage(icon.rgba, int(icon.width), int(icon.height), int(icon.width * 4), QImage::Format_RGBA8888);
  }
  return s;
}

// The application's folders. On Windows they come from the system's known-folder query
// through Qt, never from %APPDATA% or %LOCALAPPDATA%, so an unset or odd variable can
// neither move the web view profile nor stop the start; elsewhere from the XDG folders of
// the environment.
AppDirs systemAppDirs(const std::string& identifier) {
#ifdef Q_OS_WIN
  // Qt names its application folders after the organisation and the application: asked
  // under the identifier alone, it gives the roaming and local folders joined with it.
  const QString application = QCoreApplication::applicationName();
  const QString organization = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QString());
  QCoreApplication::setApplicationName(QString::fromStdString(identifier));
  const QString roaming = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString local = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  QCoreApplication::setOrganizationName(organization);
  QCoreApplication::setApplicationName(application);
  return windowsAppDirs(std::filesystem::path(roaming.toStdU16String()), std::filesystem::path(local.toStdU16String()));
#else
  return appDirsFor(identifier, Environment::fromProcess());
#endif
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void printStoreLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "velorane: %s\n", line.c_str());
  std::fflush(stderr);
}

std::string repairLine(const LogRepair& log) {
  const std::string removed = std::to_string(log.sizeBefore - log.keptBytes) + " bytes removed";
  std::string line = log.unfinishedEnd
                         ? log.file.string() + " ended inside a record left unfinished by a hard stop: " + removed
                         : log.file.string() + " cut to " + std::to_string(log.keptBytes) + " bytes (" + log.why + "): " + removed;
  line += ", kept in " + log.cutOff.string();
  if (log.droppedValidRecords) line += "; records that passed their checks were among them: the file as it was is kept in " + log.original->string();
  return line;
}

// Before the web engine opens the profile: each store's logs cut at their first damaged record
// (store_logs.hpp), then each store's files kept as they are (store_keeper.hpp). What the user
// must hear of it is told once the window is there.
std::vector<StoreNotice> settleRecordStores(const std::filesystem::path& profileDir, StoreKeeper& keeper) {
  const std::int64_t now = nowMs();
  const StoreLogsReport report = repairStoreLogs(profileDir, now);
  std::vector<std::string> lines;
  std::set<std::filesystem::path> repaired;
  for (const StoreRepair& store : report.repaired) {
    repaired.insert(store.store);
    for (const LogRepair& log : store.logs) lines.push_back(repairLine(log));
  }
  for (const std::string& note : report.leftAlone) lines.push_back("record store left as it is: " + note);
  const KeepReport kept = keeper.atStart(now, repaired);
  lines.insert(lines.end(), kept.lines.begin(), kept.lines.end());
  printStoreLines(lines);
  return storeNotices(report, kept);
}

// Each in its own message box over the window, one after the other.
void showStoreNotices(DialogProvider* dialogs, QWidget* window, const std::vector<StoreNotice>& notices) {
  if (dialogs == nullptr) return;
  for (const StoreNotice& notice : notices) {
    MessageRequest request;
    request.title = QString::fromStdString(notice.title);
    request.text = QString::fromStdString(notice.text);
    request.kind = MessageKind::Warning;
    dialogs->message(window, request, [](const QString&) {});
  }
}

// Builds the context on its own thread with an 8 MiB stack and hands it over.
ShellContext buildContextOnItsThread(AssetSet assets) {
  std::optional<ShellContext> context;
  std::string failure;
  std::optional<std::string> startError =
      runOnThreadWithStack("gen-context", kContextThreadStackBytes, [&context, &failure, &assets] {
        try {
          context.emplace(buildAppContext(std::move(assets)));
        } catch (const std::exception& e) {
          failure = e.what();
        } catch (...) {
          failure = "unknown error";
        }
      });
  if (startError) VELORANE_FAIL_STARTUP("unable to create thread with 8MiB stack: " + *startError);
  if (!context) {
    std::fprintf(stderr, "thread 'gen-context' failed: %s\nthe generated context failed during its creation\n",
                 failure.c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*context);
}

// The window's line while an earlier run lets the stores go.
const QString kPreviousSessionClosing = QStringLiteral("La session précédente se termine…");
const QString kShopOpensSoon = QStringLiteral("La boutique s’ouvre dans un instant.");

const char* const kDialogScript = "dialog-alert.js";
const char* const kDragScript = "drag-region.js";
const char* const kLinkScript = "link-opener.js";

std::string scriptOrEmpty(const char* name) { return pageScriptSource(name).value_or(std::string()); }

// File contents held at once for answers on their way to the page: one read at the read
// limit, or several smaller ones; more reads asked at once wait for their turn.
constexpr std::size_t kAnswerBudgetBytes = kMaxReadBytes;

int runAndShutDown(const DialogProviderFactory& makeDialogs) {
  installStartupMessageHandler();
  VELORANE_STARTUP_STEP(StartupStep::Building);

  // 1.-5. The builder with the three host services, in this order; no command of the
  // program's own.
  auto links = std::make_shared<HostLinks>();
  DeferredPathScope fileScopeSlot;
  ByteBudget answerBudget(kAnswerBudgetBytes);
  AppBuilder builder;
  builder.registerService(std::make_unique<DialogService>(links, kProductName, scriptOrEmpty(kDialogScript)));
  builder.registerService(std::make_unique<FsService>(fileScopeSlot, kMaxFileBytes, kMaxReadBytes, &answerBudget));
  builder.registerService(std::make_unique<OpenerService>(checkOpenerUrl, scriptOrEmpty(kLinkScript)));

  // 6. The context, built on its own thread while this one waits.
  ShellContext context = buildContextOnItsThread(embeddedAssetSet());

  // 7. The build: the event loop (QApplication), the core services, then every
  // service's initialisation in registration order.
  registerAssetScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The program reads no command line: Qt gets the program's name only.
  char programName[] = "velorane";
  char* argv[] = {programName, nullptr};
  int argc = 1;
  VELORANE_STARTUP_STEP(StartupStep::Building);  // QApplication opens the display
  QApplication app(argc, argv);
  if (const std::optional<std::string> failed = installFrenchTranslations(app)) {
    std::fprintf(stderr, "velorane: %s\n", failed->c_str());
  }
  QCoreApplication::setApplicationName(QString::fromStdString(context.config.productName));
  QCoreApplication::setApplicationVersion(QString::fromStdString(context.config.version));
  const TerminationSignals terminationSignals;

  // One running program per profile: the engine cannot share the profile's stores with another
  // process, so a start that finds the shop already open brings its window to the front and ends.
  const AppDirs dirs = systemAppDirs(context.config.identifier);
  const std::filesystem::path profileDir = webViewProfileDir(dirs);
  ProfileInstance instance(profileDir);
  if (instance.start() == ProfileInstance::Start::HandedOver) return 0;
  if (instance.start() == ProfileInstance::Start::NoAnswer) {
    VELORANE_FAIL_STARTUP(buildFailureReport("the program already running on this profile does not answer"));
  }

  builder.registerService(std::make_unique<WindowService>(links, scriptOrEmpty(kDragScript)));
  builder.registerService(std::make_unique<AppService>(context.package.name, context.config.version,
                                                       context.config.identifier));

  // Told by the page, on a worker thread, once it has read the stores.
  StoreKeeper storeKeeper(profileDir);
  builder.registerService(std::make_unique<WebviewService>(profileDir, [&storeKeeper, &app, links] {
    const KeepReport report = storeKeeper.confirmRead(nowMs());
    printStoreLines(report.lines);
    const std::vector<StoreNotice> notices = storeNotices({}, report);
    if (notices.empty()) return;
    QMetaObject::invokeMethod(&app, [links, notices] { showStoreNotices(links->dialogs, links->mainWindow, notices); }, Qt::QueuedConnection);
  }));
  FileScope fileScope(dirs);
  fileScopeSlot.bind(&fileScope);
  startLeftoverSweep(dirs);
  std::unique_ptr<DialogProvider> dialogs = makeDialogs();
  links->files = &fileScope;
  links->dialogs = dialogs.get();

  // 8. A build that cannot complete stops the start.
  const std::optional<HostInterface> hostInterface = hostInterfaceScripts();
  for (const char* name : {kDialogScript, kDragScript, kLinkScript}) {
    if (!pageScriptSource(name)) {
      VELORANE_FAIL_STARTUP(buildFailureReport(std::string("page script ") + name + " missing from the build"));
    }
  }
  if (!hostInterface) VELORANE_FAIL_STARTUP(buildFailureReport("the host page interface is missing from the build"));
  if (!dialogs) VELORANE_FAIL_STARTUP(buildFailureReport("no dialog provider"));
  if (!context.assets || !context.permissions) VELORANE_FAIL_STARTUP(buildFailureReport("incomplete context"));

  const CommandRouter router(builder.services(), *context.permissions);
  AnswerPickup pickup;
  AssetSchemeHandler scheme(*context.assets, &pickup);
  const std::vector<std::string> serviceScripts = builder.pageScripts();
  MainWindowStack mainWindow;

  // 9.-10. At the loop's first turn: every window of the configuration marked for
  // creation, shown at once, then its web view on the start page.
  QTimer::singleShot(0, &app, [&] {
    VELORANE_STARTUP_STEP(StartupStep::CreatingWindow);
    // Once, before the first profile on disk: the engine's store locks belong to this process,
    // so a store it had open already would look free here.
    bool storesSettled = false;
    std::vector<StoreNotice> storeNoticesOfStart;
    for (const WindowConfig& w : context.config.windows) {
      if (!w.create) continue;
      if (w.label != "main") VELORANE_FAIL_STARTUP(setupFailureReport("unknown window label " + w.label));
      const WindowSettings settings = settingsOf(w, context, dirs);
      mainWindow.showWindow(settings);
      links->mainWindow = mainWindow.window();
      if (!w.incognito && !storesSettled) {
        // A run still closing holds the stores: the window says so until they are free. Closing
        // it meanwhile ends the start.
        const auto stop = [&] {
          return terminationSignals.received() || (settings.visible && !mainWindow.window()->isVisible());
        };
        waitForEarlierRun(profileDir, stop, [&] { mainWindow.showWaitingLine(kPreviousSessionClosing, kShopOpensSoon); });
        if (stop()) {
          enterStartupStep(StartupStep::Running);
          return;
        }
        storeNoticesOfStart = settleRecordStores(profileDir, storeKeeper);
        storesSettled = true;
      }
      const std::optional<std::string> failed = mainWindow.openPage(
          settings, scheme, *hostInterface, serviceScripts, &pickup, [&](QWebEnginePage* page) {
            return std::make_unique<HostBridge>(router, builder.services(), page, &pickup);
          });
      if (failed) VELORANE_FAIL_STARTUP(setupFailureReport(*failed));
    }
    showStoreNotices(links->dialogs, links->mainWindow, storeNoticesOfStart);
    enterStartupStep(StartupStep::Running);
  });
  instance.onShowRequested([&mainWindow] { mainWindow.bringToFront(); });

  // 11. Until the main window has closed.
  const int code = app.exec();
  // The window is gone: a start from now on runs the shop, and waits with its window shown for
  // what follows here (the engine's close-time work) to let the stores go.
  instance.release();
  // Answers still being computed would post to a bridge that is about to go. A read that
  // waits for its share of the budget would wait for answers no one will take: it stops.
  answerBudget.close();
  pickup.clear();
  QThreadPool::globalInstance()->waitForDone();
  links->mainWindow = nullptr;
  // A window the shop closed: the page goes first, and the profile waits while the engine does
  // its close-time work on the stores (engine_close.hpp). A close the system asked for is quick.
  mainWindow.closePage();
  if (!terminationSignals.received() && mainWindow.hasProfile()) {
    waitForEngineClose(profileDir, [&terminationSignals] { return terminationSignals.received(); });
  }
  mainWindow.shutDown();
  return code;
}

}  // namespace

void shellMain() { runApplication(makeNativeDialogs); }

void runApplication(const DialogProviderFactory& makeDialogs) {
  const int code = runAndShutDown(makeDialogs);
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace velorane
