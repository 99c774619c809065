// The lock is flock(2) on an open file: released by the kernel with the last descriptor, so a killed run never
// leaves a stale lock behind. The knock goes through an abstract Unix socket, which leaves no file to clean up.
#include "platform/SingleInstance.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket's address: the lock file's identity on disk, the same for every run that opens that file.
std::string AddressOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return "tarmelune-" + std::to_string(::getuid()) + "-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

socklen_t Fill(sockaddr_un& addr, const std::string& address) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const size_t n = std::min(address.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, address.data(), n);  // sun_path[0] stays 0: the abstract namespace
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

}  // namespace

SingleInstance::SingleInstance(const std::string& lockFile) {
  lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (lockFd_ < 0) lockFd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (lockFd_ < 0) return;
  address_ = AddressOf(lockFd_);
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    first_ = errno != EWOULDBLOCK;
    return;
  }
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  const socklen_t length = Fill(addr, address_);
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
      ::listen(listenFd_, 4) != 0) {
    // Without the socket the lock still keeps a second run off the file; it only cannot call this one forward.
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    bool knocked = false;
    for (int peer; (peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      ::close(peer);
      knocked = true;
    }
    if (knocked && onKnock_) onKnock_();
  });
}

SingleInstance::~SingleInstance() {
  notifier_.reset();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::Knock() const {
  if (first_ || address_.empty()) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr;
  const socklen_t length = Fill(addr, address_);
  const bool reached = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0;
  ::close(fd);
  return reached;
}
