/*
 * Plays a message bus that misbehaves in one chosen way, so that a client's handling of the
 * opening handshake can be exercised. The constructor binds and listens on a loopback TCP port or
 * a Unix socket, then starts a thread in Serve(), which accepts clients and hands each to Answer()
 * for its one scripted reply. Connections stay open until the thread ends, so a silent bus looks
 * silent rather than gone. The destructor wakes the thread through a pipe that both loops poll,
 * and joins it before closing what it uses.
 */
#include "support/stand_in_bus.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace e2e {
namespace {

// Sends everything, or as much as the client takes before it goes.
void SendAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a departed client into an error return; otherwise SIGPIPE
    // would end the whole test process.
    const ssize_t sent = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

StandInBus::StandInBus(BusTransport transport, BusBehaviour behaviour, const std::string& folder)
    : behaviour_(behaviour) {
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  if (transport == BusTransport::kTcp) {
    listening_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel pick a free port, so getsockname must follow bind to learn which one
    // goes into the address.
    if (bind(listening_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot bind a tcp port on the loopback");
    const std::string port = std::to_string(ntohs(address.sin_port));
    address_ = "tcp:host=127.0.0.1,port=" + port;
    shown_ = "127.0.0.1:" + port;
  } else {
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool abstract = transport == BusTransport::kAbstract;
    // An abstract name is the machine's, not the folder's: the folder's path keeps it unique.
    const std::string name = abstract ? "smoothing-bus" + folder : folder + "/bus";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (name.size() + offset >= sizeof address.sun_path)
      throw std::runtime_error("socket name too long: " + name);
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // Every byte counted here belongs to an abstract name, so its length takes in the leading NUL
    // but no terminator; a path counts its terminator instead. A 10-character name gives offsetof
    // + 11 either way.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (abstract ? 0 : 1));
    if (bind(listening_, reinterpret_cast<const sockaddr*>(&address), length) != 0)
      throw std::runtime_error("cannot bind " + name);
    address_ = (abstract ? "unix:abstract=" : "unix:path=") + name;
    shown_ = (abstract ? "@" : "") + name;
  }
  // Listening before the thread starts means a client can connect as soon as the constructor
  // returns; the kernel queues it until Serve() accepts.
  if (listen(listening_, 16) != 0) throw std::runtime_error("listen failed");
  thread_ = std::thread([this] { Serve(); });
}

StandInBus::~StandInBus() {
  (void)!write(stop_[1], "", 1);
  thread_.join();
  close(listening_);
  close(stop_[0]);
  close(stop_[1]);
}

void StandInBus::Serve() {
  struct Connection {
    int socket;
    std::size_t trickled = 0;
  };
  std::vector<Connection> connections;
  for (;;) {
    pollfd waiting[2] = {{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
    // The trickle sends its next byte whenever nothing else happens for a while.
    const int ready = poll(waiting, 2, behaviour_ == BusBehaviour::kTrickle ? 100 : -1);
    if (ready < 0) continue;
    if (waiting[0].revents != 0) break;
    // Answer() runs on this same thread, so further clients wait in the queue until the current
    // one has sent its line or gone.
    if (waiting[1].revents != 0) {
      const int connection = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        connections.push_back({connection});
        if (!Answer(connection)) break;
      }
    }
    if (behaviour_ == BusBehaviour::kTrickle) {
      // Round and round the guid, never the line's end.
      constexpr std::string_view kLine = "OK 0123456789abcdef0123456789abcdef";
      // Each connection keeps its own place in the 35-character line: byte 34 is the final "f",
      // byte 35 wraps to "O".
      for (Connection& connection : connections)
        SendAll(connection.socket, kLine.substr(connection.trickled++ % kLine.size(), 1));
    }
  }
  for (const Connection& connection : connections) close(connection.socket);
}

// Returns false only when told to stop; a client that leaves early still yields true, so serving
// goes on.
bool StandInBus::Answer(int connection) {
  // The client's first bytes: the NUL and the first AUTH line.
  std::string heard;
  while (heard.find("\r\n") == std::string::npos && heard.size() < 4096) {
    pollfd waiting[2] = {{stop_[0], POLLIN, 0}, {connection, POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0) continue;
    if (waiting[0].revents != 0) return false;
    char buffer[256];
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return true;
    heard.append(buffer, static_cast<std::size_t>(got));
  }
  switch (behaviour_) {
    case BusBehaviour::kSilent:
    case BusBehaviour::kTrickle: break;
    case BusBehaviour::kNonsense:
      // The explicit length of 14 keeps the embedded NUL, where a plain literal would end after 12
      // bytes.
      SendAll(connection, std::string_view("\x8f\x02smoothing\xff\x00\x17", 14));
      break;
    case BusBehaviour::kSilentAfterAuth:
      SendAll(connection, "OK 0123456789abcdef0123456789abcdef\r\n");
      break;
    // The client sees the end of the stream now, while the descriptor stays valid for Serve() to
    // close once.
    case BusBehaviour::kCloses: shutdown(connection, SHUT_RDWR); break;
    case BusBehaviour::kRejectsEveryWay:
      SendAll(connection, "REJECTED DBUS_COOKIE_SHA1\r\n");
      break;
  }
  return true;
}

}  // namespace e2e
