#include "platform/posix/posix_session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_standard_streams.h"

namespace {

using Clock = std::chrono::steady_clock;

// A value with its %XX escapes undone.
std::string Unescaped(std::string_view value) {
  std::string text;
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] == '%' && at + 2 < value.size()) {
      const char digits[3] = {value[at + 1], value[at + 2], '\0'};
      char* end = nullptr;
      const long byte = std::strtol(digits, &end, 16);
      if (end == digits + 2) {
        text += static_cast<char>(byte);
        at += 2;
        continue;
      }
    }
    text += value[at];
  }
  return text;
}

std::optional<BusSocket> SocketOf(std::string_view address) {
  constexpr std::string_view kUnix = "unix:";
  if (!address.starts_with(kUnix)) return std::nullopt;
  std::string_view keys = address.substr(kUnix.size());
  while (!keys.empty()) {
    const std::string_view pair = keys.substr(0, keys.find(','));
    keys = pair.size() < keys.size() ? keys.substr(pair.size() + 1) : std::string_view();
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = pair.substr(0, equals);
    if (key == "path" || key == "abstract")
      return BusSocket{Unescaped(pair.substr(equals + 1)), key == "abstract"};
  }
  return std::nullopt;
}

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A connected socket, or -1 when nobody accepts on `socket`.
int Connect(const BusSocket& socket, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = socket.abstract ? 1 : 0;
  if (socket.name.size() + offset >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path + offset, socket.name.data(), socket.name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             socket.name.size() + (socket.abstract ? 0 : 1));
  const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (connection < 0) return -1;
  for (;;) {
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), length) == 0)
      return connection;
    // A full backlog: a client's connect waits for room, so the bound runs on.
    if (errno == EAGAIN && Remaining(deadline) > 0) {
      poll(nullptr, 0, std::min(Remaining(deadline), 10));
      continue;
    }
    if (errno == EINTR) continue;
    close(connection);
    return -1;
  }
}

}  // namespace

std::vector<BusSocket> BusSockets(std::string_view addresses) {
  std::vector<BusSocket> sockets;
  while (!addresses.empty()) {
    const std::string_view address = addresses.substr(0, addresses.find(';'));
    addresses = address.size() < addresses.size() ? addresses.substr(address.size() + 1)
                                                  : std::string_view();
    if (std::optional<BusSocket> socket = SocketOf(address)) sockets.push_back(*std::move(socket));
  }
  return sockets;
}

std::optional<BusSocket> SilentBus(const std::vector<BusSocket>& sockets,
                                   std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  for (const BusSocket& socket : sockets) {
    const int connection = Connect(socket, deadline);
    if (connection < 0) continue;
    // A client's first bytes: a NUL, then a request to authenticate that names no mechanism,
    // which a bus answers at once with the mechanisms it takes.
    constexpr char kGreeting[] = "\0AUTH\r\n";
    bool answered = true;
    if (send(connection, kGreeting, sizeof kGreeting - 1, MSG_NOSIGNAL) ==
        static_cast<ssize_t>(sizeof kGreeting - 1)) {
      pollfd reading{connection, POLLIN, 0};
      int ready;
      do {
        ready = poll(&reading, 1, Remaining(deadline));
      } while (ready < 0 && errno == EINTR);
      answered = ready != 0;
    }
    close(connection);
    if (answered) return std::nullopt;
    return socket;
  }
  return std::nullopt;
}

void LeaveOutSilentSessionBus() {
  std::string addresses;
  if (const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS"); set != nullptr && *set != '\0') {
    addresses = set;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
             runtime != nullptr && *runtime != '\0') {
    // Where a client looks when no address is set.
    addresses = std::string("unix:path=") + runtime + "/bus";
  }
  const std::optional<BusSocket> silent = SilentBus(BusSockets(addresses), kSessionBusAnswerBound);
  if (!silent) return;
  // Not one of D-Bus's kinds of address: a client fails on it at once and starts no bus of its
  // own in its place.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  Tell("the session bus at " + std::string(silent->abstract ? "@" : "") + silent->name +
       " did not answer within " + std::to_string(kSessionBusAnswerBound.count() / 1000) +
       " s; going on without it, so screen readers cannot see the window");
}
