/*
 * Asks the D-Bus session bus for an answer as a client would, and points DBUS_SESSION_BUS_ADDRESS
 * at an unusable address when the bus stalls, hangs up or sends something else. The address list
 * is parsed into BusAddress values, which ProbeBus tries in order until one connects. A
 * Conversation then owns that socket, authenticates, sends Hello and reduces what comes back to
 * one BusAnswer, which BusProblem turns into a message or nothing. The sockets are non-blocking,
 * and waits on them go through poll against one shared deadline. The variable has to be changed
 * before a client reads it.
 */
#include "platform/posix/posix_session_bus.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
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
      // Both digits must have been consumed, or the percent sign is kept as plain text: "%2f"
      // becomes a slash, while "%2g" and a cut-off "%2" stay as they are.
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

// The value of `key` in "key=value,key=value", escapes undone; nullopt where it is not there.
std::optional<std::string> Value(std::string_view keys, std::string_view key) {
  while (!keys.empty()) {
    // The split comes before the unescaping, so a "%2c" inside a value turns into a comma without
    // ending the value. The first pair with a matching key wins.
    const std::string_view pair = keys.substr(0, keys.find(','));
    keys = pair.size() < keys.size() ? keys.substr(pair.size() + 1) : std::string_view();
    const auto equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == key)
      return Unescaped(pair.substr(equals + 1));
  }
  return std::nullopt;
}

// Turns one address into something the probe can connect to, or nullopt for other kinds, for a
// missing colon and for missing keys. For unix, a path is preferred to an abstract name, and that
// to the runtime folder.
std::optional<BusAddress> AddressOf(std::string_view address, std::string_view runtimeFolder) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = address.substr(0, colon);
  const std::string_view keys = address.substr(colon + 1);
  using Kind = BusAddress::Kind;
  if (kind == "unix") {
    if (std::optional<std::string> path = Value(keys, "path"))
      return BusAddress{Kind::kPath, *std::move(path)};
    if (std::optional<std::string> name = Value(keys, "abstract"))
      return BusAddress{Kind::kAbstract, *std::move(name)};
    if (Value(keys, "runtime") == "yes" && !runtimeFolder.empty())
      return BusAddress{Kind::kPath, std::string(runtimeFolder) + "/bus"};
    return std::nullopt;
  }
  if (kind == "tcp") {
    std::optional<std::string> port = Value(keys, "port");
    // The port has no default, unlike the host: "tcp:port=4000" gives localhost:4000, while
    // "tcp:host=localhost" is dropped.
    if (!port || port->empty()) return std::nullopt;
    return BusAddress{Kind::kTcp, Value(keys, "host").value_or("localhost"), *std::move(port),
                      Value(keys, "family").value_or("")};
  }
  return std::nullopt;
}

// Milliseconds left, clamped at zero because poll takes a negative timeout as a wait without end.
int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Until `events` or the deadline; false at the deadline.
bool Await(int connection, short events, Clock::time_point deadline) {
  pollfd waiting{connection, events, 0};
  for (;;) {
    // The timeout is worked out again on every pass, so a wait interrupted by signals still ends
    // at the same deadline.
    const int ready = poll(&waiting, 1, Remaining(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the read or write that follows says what is wrong
  }
}

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int ConnectUnix(const BusAddress& bus, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const bool abstract = bus.kind == BusAddress::Kind::kAbstract;
  const std::size_t offset = abstract ? 1 : 0;
  // Leaves room for the NUL that ends a path or the one that starts an abstract name. With Linux's
  // 108-byte sun_path, a path of 107 bytes fits and one of 108 is refused.
  if (bus.name.size() + offset >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path + offset, bus.name.data(), bus.name.size());
  // An abstract name is delimited by this length alone, so a trailing NUL counted here would
  // become part of the name and match no socket. A path does count its terminator.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             bus.name.size() + (abstract ? 0 : 1));
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (connection < 0) return -1;
  for (;;) {
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), length) == 0)
      return connection;
    // A full backlog: a client's connect waits for room, so the bound runs on.
    if (errno == EAGAIN && Remaining(deadline) > 0) {
      // With no descriptors, poll is just a sleep: at most 10 ms, or less when the deadline is
      // nearer.
      poll(nullptr, 0, std::min(Remaining(deadline), 10));
      continue;
    }
    if (errno == EINTR) continue;
    close(connection);
    return -1;
  }
}

// A connection still being made at the deadline counts as made: a client would wait on.
int ConnectTcp(const BusAddress& bus, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = bus.family == "ipv4" ? AF_INET : bus.family == "ipv6" ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // One host name may resolve to several addresses, for example IPv6 and IPv4 for localhost; the
  // loop below takes the first that connects.
  if (getaddrinfo(bus.name.c_str(), bus.port.c_str(), &hints, &found) != 0) return -1;
  int connected = -1;
  for (const addrinfo* at = found; at != nullptr && connected < 0; at = at->ai_next) {
    const int connection =
        socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (connection < 0) continue;
    if (connect(connection, at->ai_addr, at->ai_addrlen) == 0) {
      connected = connection;
      break;
    }
    if (errno == EINPROGRESS) {
      // When such a socket is handed on, the first Send finds it not writable and the deadline
      // past, so the bus is reported as kSilent.
      if (!Await(connection, POLLOUT, deadline)) {
        connected = connection;
        break;
      }
      int error = 0;
      socklen_t size = sizeof error;
      // Being writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
      // After a refusal the socket is closed and the next address gets its turn.
      if (getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
        connected = connection;
        break;
      }
    }
    close(connection);
  }
  freeaddrinfo(found);
  return connected;
}

// Hello, the first call a client makes once authenticated; the bus's reply names the client.
std::string HelloCall() {
  std::string message = {'l', 1, 0, 1};  // little-endian, a method call, no flags, version 1
  const auto add32 = [&](std::uint32_t value) {
    // Lowest byte first, to match the 'l' that opens the message.
    for (int byte = 0; byte < 4; ++byte) message += static_cast<char>(value >> (8 * byte));
  };
  const auto pad = [&](std::size_t alignment) {
    while (message.size() % alignment != 0) message += '\0';
  };
  add32(0);  // no body
  add32(1);  // serial
  add32(0);  // the header fields' length, set below
  constexpr std::string_view kBus = "org.freedesktop.DBus";
  const struct {
    char code;
    char signature;
    std::string_view value;
  } fields[] = {
      {1, 'o', "/org/freedesktop/DBus"}, {2, 's', kBus}, {3, 's', "Hello"}, {6, 's', kBus}};
  for (const auto& field : fields) {
    // Every field starts on a multiple of 8 counted from the start of the message, and its string
    // length on a multiple of 4. The first field starts at 16 and ends at 46, so the second starts
    // at 48.
    pad(8);
    message += field.code;
    message += '\1';
    message += field.signature;
    message += '\0';
    pad(4);
    add32(static_cast<std::uint32_t>(field.value.size()));
    message += field.value;
    message += '\0';
  }
  // Counts the padding between fields but not the padding after the last one, so it must be taken
  // before the final pad. Here the fields end at byte 125, which gives 109, and the message is
  // then padded to 128.
  const auto length = static_cast<std::uint32_t>(message.size() - 16);
  for (int byte = 0; byte < 4; ++byte) message[12 + byte] = static_cast<char>(length >> (8 * byte));
  pad(8);
  return message;
}

// One connection's talk, every step within the one deadline.
class Conversation {
 public:
  // Takes over the descriptor, which the destructor closes.
  Conversation(int connection, Clock::time_point deadline)
      : connection_(connection), deadline_(deadline) {}
  // A copy would close the same descriptor a second time.
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation() { close(connection_); }

  // Runs the client's side of the handshake line by line until the bus accepts, refuses or breaks
  // the protocol. `failed` stays empty while the talk goes well; a value in it ends the loop and
  // is the result.
  BusAnswer Talk() {
    std::optional<BusAnswer> failed =
        Send('\0' + std::string("AUTH EXTERNAL ") + UserId() + "\r\n");
    bool triedAnonymous = false;
    while (!failed) {
      std::string line;
      if ((failed = ReadLine(line))) break;
      if (line.starts_with("OK ")) {
        // After BEGIN the stream carries binary messages, so Hello can follow in the same send
        // without waiting for a line in return.
        if ((failed = Send("BEGIN\r\n" + HelloCall()))) break;
        return Reply();
      }
      if (line.starts_with("REJECTED")) {
        // Over tcp there are no credentials to show; a bus that takes anyone says so.
        if (triedAnonymous || line.find(" ANONYMOUS") == std::string::npos)
          return BusAnswer::kUnverified;
        // Allows one anonymous attempt, so a bus that rejects that too ends as kUnverified and not
        // in a loop.
        triedAnonymous = true;
        failed = Send("AUTH ANONYMOUS 736d6f6f7468696e67\r\n");  // "smoothing"
      } else if (line == "DATA" || line.starts_with("DATA ")) {
        // The bus asks for more data; an empty answer leaves it to judge by the identity already
        // sent.
        failed = Send("DATA\r\n");
      } else if (line.starts_with("ERROR")) {
        return BusAnswer::kUnverified;
      } else {
        return BusAnswer::kNonsense;
      }
    }
    return *failed;
  }

 private:
  static std::string UserId() {
    std::string hex;
    // The mechanism takes the user id as the hex codes of its decimal digits: 1000 is sent as
    // 31303030.
    for (const char digit : std::to_string(getuid())) {
      constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[static_cast<unsigned char>(digit) >> 4];
      hex += kDigits[static_cast<unsigned char>(digit) & 15];
    }
    return hex;
  }

  std::optional<BusAnswer> Send(std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL makes a connection closed by the bus an error result here, where SIGPIPE
      // would by default end the program.
      const ssize_t sent = send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
      } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!Await(connection_, POLLOUT, deadline_)) return BusAnswer::kSilent;
      } else {
        return BusAnswer::kClosed;
      }
    }
    return std::nullopt;
  }

  // Reads until `received_` holds at least `count` bytes.
  std::optional<BusAnswer> Fill(std::size_t count) {
    // May read more than asked for; the surplus stays in `received_` for the next ReadLine or for
    // Reply.
    while (received_.size() < count) {
      char buffer[512];
      const ssize_t got = recv(connection_, buffer, sizeof buffer, 0);
      if (got > 0) {
        received_.append(buffer, static_cast<std::size_t>(got));
      } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!Await(connection_, POLLIN, deadline_)) return BusAnswer::kSilent;
      } else {
        return BusAnswer::kClosed;
      }
    }
    return std::nullopt;
  }

  // The authentication's lines are short and printable, ended by CR LF.
  std::optional<BusAnswer> ReadLine(std::string& line) {
    constexpr std::size_t kLongest = 16384;
    // `checked` is kept across reads, so bytes already looked at are not scanned again.
    for (std::size_t checked = 0;;) {
      for (; checked < received_.size(); ++checked) {
        const char byte = received_[checked];
        if (byte == '\r' && checked + 1 < received_.size()) {
          if (received_[checked + 1] != '\n') return BusAnswer::kNonsense;
          line = received_.substr(0, checked);
          received_.erase(0, checked + 2);
          return std::nullopt;
        }
        // A CR at the end of what has arrived is undecided: the scan stops on it, fetches at least
        // one more byte and then looks at the CR again.
        if (byte == '\r') break;
        if (byte < ' ' || byte > '~' || checked >= kLongest) return BusAnswer::kNonsense;
      }
      if (std::optional<BusAnswer> failed = Fill(received_.size() + 1)) return failed;
    }
  }

  // A reply or an error, as a well-formed message: the bus is working either way.
  BusAnswer Reply() {
    constexpr std::size_t kHeader = 16;
    if (std::optional<BusAnswer> failed = Fill(kHeader)) return *failed;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(received_[at]); };
    const char order = received_[0];
    // The first byte gives the byte order, the second the message type (2 a method return, 3 an
    // error) and the fourth the protocol version.
    if ((order != 'l' && order != 'B') || (byte(1) != 2 && byte(1) != 3) || byte(3) != 1)
      return BusAnswer::kNonsense;
    const auto number = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        // Reads from the most significant byte down, whichever end that is: for 'l', the bytes
        // 109, 0, 0, 0 give 109.
        const std::size_t from = order == 'l' ? at + 3 - i : at + i;
        value = value << 8 | byte(from);
      }
      return value;
    };
    const std::uint64_t fields = number(12);
    const std::uint64_t body = number(4);
    // Far more than any reply to Hello.
    if (fields > 65536 || body > 65536) return BusAnswer::kNonsense;
    // The body starts at the next multiple of 8 after the fields: 109 bytes of fields and a body
    // of 10 make (16 + 109 + 7) / 8 * 8 + 10 = 138. Waiting for the whole message means that a bus
    // stalling after its header still counts as kSilent.
    const std::uint64_t length = (kHeader + fields + 7) / 8 * 8 + body;
    if (std::optional<BusAnswer> failed = Fill(static_cast<std::size_t>(length))) return *failed;
    return BusAnswer::kAnswers;
  }

  int connection_;
  Clock::time_point deadline_;
  std::string received_;
};

}  // namespace

// Entries that AddressOf turns down, empty ones between or after semicolons included, are skipped
// without ending the list.
std::vector<BusAddress> BusAddresses(std::string_view addresses, std::string_view runtimeFolder) {
  std::vector<BusAddress> found;
  while (!addresses.empty()) {
    const std::string_view address = addresses.substr(0, addresses.find(';'));
    addresses = address.size() < addresses.size() ? addresses.substr(address.size() + 1)
                                                  : std::string_view();
    if (std::optional<BusAddress> one = AddressOf(address, runtimeFolder))
      found.push_back(*std::move(one));
  }
  return found;
}

std::string BusAddressText(const BusAddress& address) {
  switch (address.kind) {
    case BusAddress::Kind::kAbstract: return "@" + address.name;
    case BusAddress::Kind::kTcp: return address.name + ":" + address.port;
    case BusAddress::Kind::kPath: break;
  }
  return address.name;
}

std::optional<BusProbe> ProbeBus(const std::vector<BusAddress>& addresses,
                                 std::chrono::milliseconds bound) {
  // Fixed once for all addresses, so time spent on one that fails is taken from those after it.
  const Clock::time_point deadline = Clock::now() + bound;
  for (const BusAddress& address : addresses) {
    const int connection = address.kind == BusAddress::Kind::kTcp ? ConnectTcp(address, deadline)
                                                                  : ConnectUnix(address, deadline);
    if (connection < 0) continue;
    Conversation conversation(connection, deadline);
    // The first connection settles the result: a bad answer does not lead on to the next address.
    return BusProbe{address, conversation.Talk()};
  }
  return std::nullopt;
}

std::optional<std::string> BusProblem(const BusProbe& probe) {
  std::string what;
  switch (probe.answer) {
    case BusAnswer::kAnswers:
    // A bus that refuses the probe's credentials still speaks the protocol, so it is kept.
    case BusAnswer::kUnverified: return std::nullopt;
    case BusAnswer::kSilent:
      what =
          "did not answer within " + std::to_string(kSessionBusAnswerBound.count() / 1000) + " s";
      break;
    case BusAnswer::kNonsense: what = "answered with bytes that are not D-Bus"; break;
    case BusAnswer::kClosed: what = "closed the connection before it answered"; break;
  }
  return "the session bus at " + BusAddressText(probe.address) + " " + what +
         "; going on without it, so screen readers cannot see the window";
}

void LeaveOutMisbehavingSessionBus() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string_view runtimeFolder = runtime != nullptr ? runtime : "";
  std::string addresses;
  if (const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS"); set != nullptr && *set != '\0') {
    addresses = set;
  } else if (!runtimeFolder.empty()) {
    // Where a client looks when no address is set.
    addresses = "unix:runtime=yes";
  }
  const std::optional<BusProbe> probe =
      ProbeBus(BusAddresses(addresses, runtimeFolder), kSessionBusAnswerBound);
  // No address to try, or none that took a connection: the environment stays as it was.
  if (!probe) return;
  const std::optional<std::string> problem = BusProblem(*probe);
  if (!problem) return;
  // Not one of D-Bus's kinds of address: a client fails on it at once and starts no bus of its
  // own in its place.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  Tell(*problem);
}
