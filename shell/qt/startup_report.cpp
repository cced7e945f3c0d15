#include "startup_report.hpp"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velorane {

namespace {

// Qt's message handler is a plain function pointer, so the step it reports for and
// the platform warnings that explain a fatal message have to live at file scope.
std::atomic<StartupStep> currentStep{StartupStep::Building};
std::atomic<const char*> stepFile{nullptr};
std::atomic<int> stepLine{0};
std::mutex noteMutex;
std::string platformNote;  // the last "qt.qpa" warning: it names the display that failed
QtMessageHandler previousHandler = nullptr;

// The source location relative to the repository, whatever folder the build ran in.
const char* sourcePath(const char* file) {
  const char* at = std::strstr(file, "shell/qt/");
  if (at == nullptr) at = std::strstr(file, "shell\\qt\\");
  return at != nullptr ? at : file;
}

std::string firstParagraph(const QString& text) {
  const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
  return (end < 0 ? text : text.left(end)).trimmed().toStdString();
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  const StartupStep step = currentStep.load();
  if (step != StartupStep::Running) {
    const bool platformMessage = context.category != nullptr &&
                                 qstrncmp(context.category, "qt.qpa", 6) == 0;
    if (type == QtWarningMsg && platformMessage) {
      std::lock_guard<std::mutex> lock(noteMutex);
      platformNote = msg.trimmed().toStdString();
    }
    if (type == QtFatalMsg) {
      std::string error = firstParagraph(msg);
      {
        std::lock_guard<std::mutex> lock(noteMutex);
        if (!platformNote.empty()) error = platformNote + " (" + error + ")";
      }
      const std::string report =
          step == StartupStep::Building ? buildFailureReport(error) : setupFailureReport(error);
      std::fprintf(stderr, "%s\n", report.c_str());
      if (const char* file = stepFile.load()) std::fprintf(stderr, "  (main thread, %s:%d)\n", sourcePath(file), stepLine.load());
      std::fflush(stderr);
      // Qt would abort() next; nothing of the half-built application can be trusted to
      // run its destructors, so leave at once.
      std::_Exit(101);
    }
  }
  if (previousHandler != nullptr) {
    previousHandler(type, context, msg);
  } else {
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, msg)));
  }
}

}  // namespace

void installStartupMessageHandler() { previousHandler = qInstallMessageHandler(startupMessageHandler); }

void enterStartupStep(StartupStep step, const char* file, int line) {
  stepFile.store(file);
  stepLine.store(line);
  currentStep.store(step);
}

std::string buildFailureReport(const std::string& error) {
  return "erreur pendant le démarrage de VELORANE: " + error;
}

std::string setupFailureReport(const std::string& error) { return "Failed to setup app: " + error; }

void failStartup(const std::string& report, const char* file, int line) {
  std::fprintf(stderr, "%s\n  (main thread, %s:%d)\n", report.c_str(), sourcePath(file), line);
  std::fflush(stderr);
  // Called with Qt objects alive on the stack of the start-up; their destructors and
  // static clean-up must not run against a half-built application.
  std::_Exit(101);
}

}  // namespace velorane
