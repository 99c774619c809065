// The lock is flock(2) on the open data directory: released by the kernel with the last descriptor, so a killed
// run never leaves a stale lock behind. The knock goes through a Unix socket in the user's runtime directory,
// which only the user can enter, or, where there is none, through an abstract socket, which leaves no file
// behind; either way the first run asks the kernel who knocked.
#include "platform/SingleInstance.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The user's runtime directory when it is what it should be: an absolute path to a directory of the user's that
// no one else may enter.
std::string RuntimeDirectory() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || dir[0] != '/') return {};
  struct stat st {};
  if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
  return dir;
}

// The socket's address, made from the data directory's identity on disk: the same for every run on that
// directory. A path in the runtime directory, or an abstract name (a leading NUL) where there is none or the path
// would not fit.
std::string AddressOf(int dirFd) {
  struct stat st {};
  if (::fstat(dirFd, &st) != 0) return {};
  const std::string name = "tarmelune-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
  const std::string runtime = RuntimeDirectory();
  const std::string path = runtime + "/" + name + ".sock";
  if (!runtime.empty() && path.size() < sizeof(sockaddr_un{}.sun_path)) return path;
  return std::string(1, '\0') + name + "-" + std::to_string(::getuid());
}

bool Abstract(const std::string& address) { return !address.empty() && address[0] == '\0'; }

socklen_t Fill(sockaddr_un& addr, const std::string& address) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const size_t n = std::min(address.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path, address.data(), n);
  // An abstract name is exactly its bytes; a path ends with its NUL.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + n + (Abstract(address) ? 0 : 1));
}

// Whether the process at the other end of a connection runs as this user.
bool OwnUser(int peer) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(const std::string& dataDir) {
  lockFd_ = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lockFd_ < 0) return;
  address_ = AddressOf(lockFd_);
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    first_ = errno != EWOULDBLOCK;
    return;
  }
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return;
  if (!Abstract(address_)) {
    // A socket file left by a run that was killed: this run holds the lock, so no one else listens there.
    struct stat st {};
    if (::lstat(address_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
      ::unlink(address_.c_str());
  }
  sockaddr_un addr;
  const socklen_t length = Fill(addr, address_);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
    // Without the socket the lock still keeps a second run off the file; it only cannot call this one forward.
    ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  if (!Abstract(address_)) ownPath_ = address_;
  if (::listen(listenFd_, 8) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    for (int peer; (peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      // Anyone on the machine can reach an abstract name; only the player's own start may take the focus.
      const bool own = OwnUser(peer);
      ::close(peer);
      if (own && onKnock_) onKnock_();
    }
  });
}

SingleInstance::~SingleInstance() {
  notifier_.reset();
  // Removed while the lock is still held, so that it is this run's socket and no later one's.
  if (!ownPath_.empty()) ::unlink(ownPath_.c_str());
  if (listenFd_ >= 0) ::close(listenFd_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::Knock(int cancelFd) const {
  if (first_ || address_.empty()) return false;
  sockaddr_un addr;
  const socklen_t length = Fill(addr, address_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(KnockPatienceMs);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int done = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), length);
    const int reason = errno;
    ::close(fd);
    if (done == 0) return true;
    // A full queue: the first run is not taking knocks just now (stopped, say). Anything else: no one listens.
    if (reason != EAGAIN && reason != EINTR) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd cancel{cancelFd, POLLIN, 0};
    if (::poll(&cancel, 1, static_cast<int>(std::min<long long>(left.count(), 20))) > 0) return false;
  }
}
