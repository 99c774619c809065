// One running game per data directory: a second start leaves the game file to the first and calls it forward.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// The first start holds an exclusive lock on the data directory itself for as long as it runs; the system lets it
// go when the process ends, however it ends, and no file in the directory (a link, a file without permissions)
// can take it away. A later start finds the lock held and can knock: the first one hears it through a local
// socket named after the directory, and only a knock from a process of the same user calls it forward.
class SingleInstance {
 public:
  explicit SingleInstance(const std::string& dataDir);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another run holds the lock. A directory that cannot be opened or locked at all counts as first.
  bool First() const { return first_; }
  // In the first run: what to do each time a later start of the same user knocks (bring the window forward).
  void OnKnock(std::function<void()> onKnock) { onKnock_ = std::move(onKnock); }
  // In a later run: asks the first run to come forward. Gives up after KnockPatienceMs (a first run that is
  // stopped, or a stranger holding the name, never answers) or as soon as something can be read from cancelFd
  // (the pending termination signals), and returns false then, as when the first run could not be reached.
  bool Knock(int cancelFd = -1) const;
  static constexpr int KnockPatienceMs = 1000;

 private:
  bool first_ = true;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::string address_;  // the socket's path, or its abstract name after a leading NUL
  std::string ownPath_;  // the socket file this run made, removed when it ends
  std::function<void()> onKnock_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
