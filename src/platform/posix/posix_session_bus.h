// The D-Bus session bus as Qt's accessibility bridge will find it. The bridge connects to it on
// the main thread while Qt starts and waits for its answers without a bound of its own (or one of
// 25 s), so a bus that accepts and then stalls, talks nonsense or trickles would keep the window
// from showing. Only the layer's .cpp files see it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One address of a D-Bus address list that a client can connect to.
struct BusAddress {
  enum class Kind { kPath, kAbstract, kTcp };
  Kind kind = Kind::kPath;
  std::string name;         // the socket's path or abstract name, or the tcp host
  std::string port = {};    // tcp only
  std::string family = {};  // tcp only: "ipv4", "ipv6" or empty for either

  bool operator==(const BusAddress&) const = default;
};

// The addresses of a list ("unix:path=/run/user/1000/bus;tcp:host=localhost,port=4000"), in the
// order a client tries them; `unix:runtime=yes` is the bus in `runtimeFolder` (none where that is
// empty). Kinds a client cannot be stalled by, or that the probe cannot speak, are left out.
std::vector<BusAddress> BusAddresses(std::string_view addresses, std::string_view runtimeFolder);

// "/run/user/1000/bus", "@name" for an abstract socket, "localhost:4000" for tcp.
std::string BusAddressText(const BusAddress& address);

enum class BusAnswer {
  kAnswers,     // authenticated, and Hello had its reply
  kSilent,      // no complete answer within the bound: nothing, or a trickle
  kNonsense,    // bytes that are not the D-Bus protocol
  kClosed,      // closed the connection before Hello had its reply
  kUnverified,  // speaks the protocol but takes none of the probe's ways to authenticate
};

struct BusProbe {
  BusAddress address;
  BusAnswer answer = BusAnswer::kAnswers;
};

// How long the whole probe may take, connection, authentication and Hello together.
inline constexpr std::chrono::milliseconds kSessionBusAnswerBound{2000};

// Talks to the first of `addresses` that accepts a connection as a client would, up to the reply
// to Hello, within `bound`; nullopt where none accepts one (a client gives up on such a bus at
// once).
std::optional<BusProbe> ProbeBus(const std::vector<BusAddress>& addresses,
                                 std::chrono::milliseconds bound);

// The line the start says of a bus it leaves out, or nothing for one it keeps.
std::optional<std::string> BusProblem(const BusProbe& probe);

// Before Qt starts: where the session bus does not answer as a bus does, says so in one line on
// standard error and hides it from Qt, which then goes on without the accessibility bridge.
void LeaveOutMisbehavingSessionBus();
