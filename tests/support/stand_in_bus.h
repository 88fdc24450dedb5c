// A session bus that misbehaves as the test asks, served on a thread of the test: it accepts
// every connection on a unix socket (a path or an abstract name) or a tcp port of the loopback,
// and answers each as its Behaviour says. The tests see what the start makes of such a bus.
#pragma once

#include <string>
#include <thread>

namespace e2e {

enum class BusBehaviour {
  kSilent,           // takes the connection, never says a word
  kNonsense,         // answers the first bytes with bytes that are not the protocol
  kSilentAfterAuth,  // accepts any authentication, then never answers Hello
  kTrickle,          // "OK " and a guid, a byte at a time, never finishing the line
  kCloses,           // closes the connection once the client has spoken
  kRejectsEveryWay,  // speaks the protocol, but takes no way to authenticate it is offered
};

enum class BusTransport { kPath, kAbstract, kTcp };

class StandInBus {
 public:
  // `folder` holds a path socket; the others need none.
  StandInBus(BusTransport transport, BusBehaviour behaviour, const std::string& folder);
  StandInBus(const StandInBus&) = delete;
  StandInBus& operator=(const StandInBus&) = delete;
  ~StandInBus();

  // Its D-Bus address: "unix:path=...", "unix:abstract=..." or "tcp:host=127.0.0.1,port=...".
  const std::string& Address() const { return address_; }
  // What the start's line names it by: the path, "@name" or "127.0.0.1:port".
  const std::string& Shown() const { return shown_; }

 private:
  void Serve();
  // False when the test ends the bus meanwhile.
  bool Answer(int connection);

  BusBehaviour behaviour_;
  int listening_ = -1;
  int stop_[2] = {-1, -1};  // a byte on the pipe ends the thread
  std::string address_;
  std::string shown_;
  std::thread thread_;
};

}  // namespace e2e
