#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace velorane {

// A termination asked by the system (SIGTERM at a session's end or a shutdown, SIGINT, SIGHUP)
// ends the event loop like the window's own close: the start's objects are then torn down in
// their order and the web engine closes its profile and its stores, instead of the process
// dying with the stores' logs and compactions as they stood. Only the signal's arrival is
// done in the handler (one byte down a pipe); the loop does the rest. A second signal during
// the close ends the process at once. Restores the default handlers when it goes.
class TerminationSignals : public QObject {
 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool installed() const { return notifier_ != nullptr; }
  // Whether a termination has been asked for.
  bool received() const { return received_; }

 private:
  bool received_ = false;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velorane
