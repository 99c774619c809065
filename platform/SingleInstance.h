// One running game per data directory: a second start leaves the game file to the first and calls it forward.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// The first start holds an exclusive lock on a file in the data directory for as long as it runs; the system lets
// it go when the process ends, however it ends. A later start finds the lock held and can knock: the first one
// hears it through a local socket named after the lock file, so that only a start in the same directory reaches it.
class SingleInstance {
 public:
  explicit SingleInstance(const std::string& lockFile);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another run holds the lock. A lock file that cannot be made or locked at all (a read-only
  // directory) counts as first: there is nothing then that two runs could overwrite for each other.
  bool First() const { return first_; }
  // In the first run: what to do when a later start knocks (bring the window forward).
  void OnKnock(std::function<void()> onKnock) { onKnock_ = std::move(onKnock); }
  // In a later run: asks the first run to come forward. False when it could not be reached.
  bool Knock() const;

 private:
  bool first_ = true;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::string address_;  // the socket's abstract name, without its leading NUL
  std::function<void()> onKnock_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
