// The self-pipe pattern: a signal handler writes one byte, a socket notifier reads it on the event loop.
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int pair_[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop

void Handle(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // Non-blocking: with the socket full, one byte is already waiting and the loop will see it.
  [[maybe_unused]] const ssize_t n = ::write(pair_[0], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair_) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pair_[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    unsigned char byte = 0;
    int signal = 0;
    while (::read(pair_[1], &byte, 1) == 1)
      if (signal == 0) signal = byte;
    if (signal != 0 && onSignal_) onSignal_(signal);
  });
  struct sigaction action {};
  action.sa_handler = Handle;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

int TerminationSignals::PendingFd() const { return pair_[1]; }

TerminationSignals::~TerminationSignals() {
  for (int s : kSignals) ::signal(s, SIG_DFL);
  notifier_.reset();
  for (int& fd : pair_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}
