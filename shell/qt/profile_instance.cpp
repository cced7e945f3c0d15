#include "profile_instance.hpp"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "instance_election.hpp"
#include "qt_paths.hpp"

namespace velorane {

namespace {

constexpr int kConnectMs = 500;
// A running program answers at its event loop's next turn; one that has not within this time
// is busy (a step of its start, a long write) and finds the request when it is done.
constexpr int kAnswerMs = 700;
// A connection that has not made its request by then is dropped.
constexpr int kRequestMs = 2000;
constexpr qint64 kLongestLine = 64;
// How long a lock file that names no holder must stand, with no program answering, before it is
// taken for a dead run's.
constexpr qint64 kUnreadableLockMs = 300;

LockAttempt takeLock(QLockFile& lock) {
  if (lock.tryLock(0)) return LockAttempt::Taken;
  return lock.error() == QLockFile::LockFailedError ? LockAttempt::HeldElsewhere : LockAttempt::Unavailable;
}

// Qt takes over a dead process's lock through the process the file names. A file that names none
// (a power cut between its making and its writing leaves it empty or zero-filled) would be taken
// for a live holder's at every later start, and the program would never start again. A live
// holder's lock cannot be removed (it keeps the file locked, or on Windows open without sharing
// its deletion), so only a dead run's goes. Two starts at once remove it one at a time, each
// reading it again first: the second must not remove the lock the first has just made.
void removeUnreadableLock(QLockFile& lock) {
  QLockFile removal(lock.fileName() + QStringLiteral(".rmlock"));
  if (!removal.tryLock(0)) return;
  qint64 pid = 0;
  QString host, application;
  if (lock.getLockInfo(&pid, &host, &application) || !lock.removeStaleLockFile()) return;
  std::fprintf(stderr, "velorane: the profile's lock named no running program and none answered: it was removed (%s)\n",
               qPrintable(QDir::toNativeSeparators(lock.fileName())));
  std::fflush(stderr);
}

HandoverAttempt askToShow(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kConnectMs)) return HandoverAttempt::Refused;
  socket.write(kShowRequest);
  socket.flush();
  QElapsedTimer clock;
  clock.start();
  while (!socket.canReadLine()) {
    const qint64 left = kAnswerMs - clock.elapsed();
    const bool connected = socket.state() == QLocalSocket::ConnectedState;
    if (!connected) return HandoverAttempt::Refused;
    if (left <= 0) return HandoverAttempt::Delivered;
    if (socket.bytesToWrite() > 0) {
      socket.waitForBytesWritten(int(left));
    } else if (!socket.waitForReadyRead(int(left)) && !socket.canReadLine()) {
      // Dropped unanswered (a program on its way out), or no answer yet from a busy one.
      return socket.state() == QLocalSocket::ConnectedState ? HandoverAttempt::Delivered : HandoverAttempt::Refused;
    }
  }
  return socket.readLine(kLongestLine) == QByteArray(kShownAnswer) ? HandoverAttempt::Answered : HandoverAttempt::Refused;
}

}  // namespace

ProfileInstance::ProfileInstance(const std::filesystem::path& profileDir)
    : serverName_(QString::fromStdString(instanceServerName(profileDir))) {
  // No folder for the profile: nothing to guard, and opening the window reports the folder.
  if (profileDir.empty()) return;
  // The lock lives in the profile; a folder that cannot be made leaves the lock unavailable, and
  // the window's creation then reports the folder.
  QDir().mkpath(toQString(profileDir));
  lock_ = std::make_unique<QLockFile>(toQString(instanceLockFile(profileDir)));
  // Only a dead process's lock is taken over, never a live one's however old.
  lock_->setStaleLockTime(0);

  QElapsedTimer clock;
  clock.start();
  qint64 unreadableSince = -1;
  ElectionSteps steps;
  steps.takeLock = [this] { return takeLock(*lock_); };
  steps.handOver = [this, &clock, &unreadableSince] {
    qint64 pid = 0;
    QString host, application;
    const bool readable = lock_->getLockInfo(&pid, &host, &application);
    if (readable) allowForegroundWindowOf(pid);
    const HandoverAttempt attempt = askToShow(serverName_);
    if (attempt != HandoverAttempt::Refused || readable) {
      unreadableSince = -1;
    } else if (unreadableSince < 0) {
      unreadableSince = clock.elapsed();
    } else if (clock.elapsed() - unreadableSince >= kUnreadableLockMs) {
      removeUnreadableLock(*lock_);
    }
    return attempt;
  };
  steps.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
  steps.elapsedMs = [&clock] { return std::int64_t(clock.elapsed()); };

  switch (electInstance(steps)) {
    case Election::Elected:
      listen();
      break;
    case Election::ElectedWithoutLock:
      std::fprintf(stderr, "velorane: the profile's lock cannot be made (%s): a second start would not be turned away\n",
                   qPrintable(QDir::toNativeSeparators(lock_->fileName())));
      std::fflush(stderr);
      break;
    case Election::HandedOver:
      start_ = Start::HandedOver;
      break;
    case Election::NoAnswer:
      start_ = Start::NoAnswer;
      break;
  }
}

ProfileInstance::~ProfileInstance() { release(); }

void ProfileInstance::release() {
  server_.reset();
  if (lock_ && lock_->isLocked()) lock_->unlock();
}

void ProfileInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a run that was killed belongs to no one: this start holds the lock.
  QLocalServer::removeServer(serverName_);
  if (!server_->listen(serverName_)) {
    std::fprintf(stderr, "velorane: later starts cannot reach this one (%s): %s\n", qPrintable(serverName_),
                 qPrintable(server_->errorString()));
    std::fflush(stderr);
    server_.reset();
    return;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) serve(socket);
  });
}

void ProfileInstance::serve(QLocalSocket* socket) {
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(kRequestMs, socket, [socket] { socket->abort(); });
  const auto answer = [this, socket] {
    if (!socket->canReadLine()) {
      if (socket->bytesAvailable() > kLongestLine) socket->abort();
      return;
    }
    if (socket->readLine(kLongestLine) != QByteArray(kShowRequest)) {
      socket->abort();
      return;
    }
    if (show_) show_();
    socket->write(kShownAnswer);
    socket->disconnectFromServer();
  };
  QObject::connect(socket, &QLocalSocket::readyRead, socket, answer);
  if (socket->bytesAvailable() > 0) answer();
}

}  // namespace velorane
