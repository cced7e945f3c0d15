#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace velorane {

// The one running program of a web view profile (instance_election.hpp): the profile's lock
// file, taken with QLockFile (a lock left by a dead process is taken over at once), and a local
// server under the name derived from the profile's folder, through which a later start asks
// for the window. Made once the application object exists, before any window.
class ProfileInstance {
 public:
  enum class Start {
    Run,         // this start runs the shop (with the lock, or unguarded when none can be made)
    HandedOver,  // the program already running on the profile has the start: end with 0
    NoAnswer,    // a live process holds the lock and never answered
  };

  explicit ProfileInstance(const std::filesystem::path& profileDir);
  ~ProfileInstance();
  ProfileInstance(const ProfileInstance&) = delete;
  ProfileInstance& operator=(const ProfileInstance&) = delete;

  Start start() const { return start_; }

  // What a later start's request does: bring the window to the front.
  void onShowRequested(std::function<void()> show) { show_ = std::move(show); }

  // Lets later starts run the shop: the window has closed, and what follows (the engine's
  // close-time work) must not turn them away. The server goes first, then the lock.
  void release();

 private:
  void listen();
  void serve(QLocalSocket* socket);

  QString serverName_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> show_;
  Start start_ = Start::Run;
};

}  // namespace velorane
