// The D-Bus session bus as Qt's accessibility bridge will find it. The bridge connects to it on
// the main thread while Qt starts and waits for its answer without end, so a bus that accepts
// and never answers would keep the window from ever showing. Only the layer's .cpp files see it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One local socket a bus address names: a path, or a name in the abstract namespace.
struct BusSocket {
  std::string name;
  bool abstract = false;

  bool operator==(const BusSocket&) const = default;
};

// The local sockets of a D-Bus address list ("unix:path=/run/user/1000/bus;unix:abstract=x"), in
// the order a client tries them; addresses of other kinds are left out.
std::vector<BusSocket> BusSockets(std::string_view addresses);

// How long a bus may take to answer the first line of a connection.
inline constexpr std::chrono::milliseconds kSessionBusAnswerBound{2000};

// The first of `sockets` that accepts a connection, where it does not answer within `bound`;
// nullopt where it answers or none accepts one (a client gives up on such a bus at once).
std::optional<BusSocket> SilentBus(const std::vector<BusSocket>& sockets,
                                   std::chrono::milliseconds bound);

// Before Qt starts: where the session bus accepts but does not answer, says so in one line on
// standard error and hides it from Qt, which then goes on without the accessibility bridge.
void LeaveOutSilentSessionBus();
