#include "termination_signals.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace velorane {

#ifndef Q_OS_WIN
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The one thing a signal handler may reach: the write end of the pipe, set while a
// TerminationSignals exists.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void onTermination(int signal) {
  const int fd = writeEnd;
  if (fd < 0) return;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
  ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
  notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(fds_[0], &byte, 1);
    received_ = true;
    // A second signal, while the close is under way, ends the process at once.
    for (const int signal : kSignals) std::signal(signal, SIG_DFL);
    QCoreApplication::quit();
  });
  writeEnd = fds_[1];
  struct sigaction action = {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (notifier_) {
    for (const int signal : kSignals) std::signal(signal, SIG_DFL);
    writeEnd = -1;
    notifier_.reset();
  }
  for (const int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}
#else
// Windows ends a program through its window's close, which the event loop already handles.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
#endif

}  // namespace velorane
