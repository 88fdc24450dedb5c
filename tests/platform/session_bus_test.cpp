// The session bus as the start probes it: the sockets an address names, and a bus that answers
// told from one that only takes connections.
#include "platform/posix/posix_session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace {

struct AddressCase {
  const char* name;
  std::string addresses;
  std::vector<BusSocket> sockets;
};

void PrintTo(const AddressCase& row, std::ostream* out) { *out << row.name; }

class BusAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(BusAddress, NamesTheLocalSocketsInOrder) {
  EXPECT_EQ(BusSockets(GetParam().addresses), GetParam().sockets);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BusAddress,
    testing::Values(
        AddressCase{"Path", "unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
        AddressCase{"AbstractWithGuid",
                    "unix:abstract=/tmp/dbus-Form1,guid=0123456789abcdef0123456789abcdef",
                    {{"/tmp/dbus-Form1", true}}},
        AddressCase{"GuidFirst", "unix:guid=00ff,path=/tmp/bus", {{"/tmp/bus", false}}},
        AddressCase{
            "Escaped", "unix:path=/tmp/smoothing%20bus%2c1", {{"/tmp/smoothing bus,1", false}}},
        AddressCase{"EachOfAList",
                    "tcp:host=localhost,port=1;unix:path=/a;unix:abstract=b",
                    {{"/a", false}, {"b", true}}},
        AddressCase{"OtherKindsOnly", "tcp:host=localhost,port=1;autolaunch:;disabled:", {}},
        AddressCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A socket of the test's own at `path`, listening; nobody accepts until the test does.
int Listening(const std::string& path) {
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listening, 4) != 0) {
    close(listening);
    return -1;
  }
  return listening;
}

class SilentBusTest : public testing::Test {
 protected:
  const e2e::TemporaryFolder folder_{"session-bus"};
};

TEST_F(SilentBusTest, OneThatOnlyTakesConnectionsIsSilent) {
  const std::string path = folder_.Path() / "bus";
  const int bus = Listening(path);
  ASSERT_GE(bus, 0);
  const std::vector<BusSocket> sockets = {{folder_.Path() / "nobody", false}, {path, false}};
  EXPECT_EQ(SilentBus(sockets, std::chrono::milliseconds(100)), (BusSocket{path, false}));
  close(bus);
}

TEST_F(SilentBusTest, OneThatAnswersTheGreetingIsNot) {
  const std::string path = folder_.Path() / "bus";
  const int bus = Listening(path);
  ASSERT_GE(bus, 0);
  std::string greeting(7, '\0');
  std::thread answering([&] {
    const int connection = accept(bus, nullptr, nullptr);
    if (connection < 0) return;
    ssize_t got = 0;
    while (got < 7) {
      const ssize_t more = read(connection, greeting.data() + got, 7 - got);
      if (more <= 0) break;
      got += more;
    }
    constexpr char kAnswer[] = "REJECTED EXTERNAL\r\n";
    (void)!write(connection, kAnswer, sizeof kAnswer - 1);
    close(connection);
  });
  // Far longer than any answer takes: the probe returns as soon as it has one.
  EXPECT_EQ(SilentBus({{path, false}}, std::chrono::seconds(60)), std::nullopt);
  answering.join();
  EXPECT_EQ(greeting, std::string("\0AUTH\r\n", 7));
  close(bus);
}

TEST_F(SilentBusTest, NoSocketThereIsNoSilence) {
  EXPECT_EQ(SilentBus({{folder_.Path() / "nobody", false}, {"smoothing-none", true}},
                      std::chrono::seconds(60)),
            std::nullopt);
}

}  // namespace
