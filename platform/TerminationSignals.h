// Turns the signals that ask the program to end (SIGTERM, SIGHUP, SIGINT) into a call from the event loop.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// While an instance lives, such a signal no longer ends the program on the spot: the signal handler only writes
// its number into a socket pair, and the event loop, when it next runs, calls onSignal with it. Handlers may do
// next to nothing safely; the event loop may do everything the window does when it is closed.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  ~TerminationSignals();  // the signals end the program again
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  // Readable while a signal waits for the event loop: a wait outside the loop can end on it.
  int PendingFd() const;

 private:
  std::function<void(int)> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
