// The session bus as the start probes it: the addresses a list names, and a bus that answers as
// a bus does told from one that stalls, talks nonsense, trickles or closes, on each transport.
#include "platform/posix/posix_session_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/child_process.h"
#include "support/stand_in_bus.h"
#include "support/x_session.h"

namespace {

using Kind = BusAddress::Kind;

// One row gives the two arguments of BusAddresses and the list they must yield. An address that
// cannot be used is expected to vanish from the list, not to stand in it half filled.
struct AddressCase {
  const char* name;
  std::string addresses;
  // What `unix:runtime=yes` is resolved against: "/run/user/1000" gives "/run/user/1000/bus", and
  // an empty folder gives no address.
  std::string runtimeFolder;
  std::vector<BusAddress> found;
};

// gtest finds this by the argument's namespace, so it must stay beside the type; without it a
// failing row would be printed as raw bytes.
void PrintTo(const AddressCase& row, std::ostream* out) { *out << row.name; }

class BusAddressList : public testing::TestWithParam<AddressCase> {};

TEST_P(BusAddressList, NamesTheAddressesAClientTriesInOrder) {
  // Whole vectors are compared, so an extra, missing or reordered address fails the row too.
  EXPECT_EQ(BusAddresses(GetParam().addresses, GetParam().runtimeFolder), GetParam().found);
}

// In "Escaped", %20 is a space and %2c a comma, and that comma belongs to the path: undoing the
// escapes before splitting at commas would cut the path short after "bus". "EachOfAList" drops its
// autolaunch entry and keeps the other three in their order. The names become test names, so each
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BusAddressList,
    testing::Values(
        AddressCase{
            "Path", "unix:path=/run/user/1000/bus", "", {{Kind::kPath, "/run/user/1000/bus"}}},
        AddressCase{"AbstractWithGuid",
                    "unix:abstract=/tmp/dbus-Form1,guid=0123456789abcdef0123456789abcdef",
                    "",
                    {{Kind::kAbstract, "/tmp/dbus-Form1"}}},
        AddressCase{"GuidFirst", "unix:guid=00ff,path=/tmp/bus", "", {{Kind::kPath, "/tmp/bus"}}},
        AddressCase{"Escaped",
                    "unix:path=/tmp/smoothing%20bus%2c1",
                    "",
                    {{Kind::kPath, "/tmp/smoothing bus,1"}}},
        AddressCase{
            "Runtime", "unix:runtime=yes", "/run/user/1000", {{Kind::kPath, "/run/user/1000/bus"}}},
        AddressCase{"RuntimeWithoutItsFolder", "unix:runtime=yes", "", {}},
        AddressCase{"Tcp",
                    "tcp:host=127.0.0.1,port=4000,family=ipv4",
                    "",
                    {{Kind::kTcp, "127.0.0.1", "4000", "ipv4"}}},
        AddressCase{"TcpOnLocalhostByDefault",
                    "tcp:port=4000",
                    "",
                    {{Kind::kTcp, "localhost", "4000", ""}}},
        AddressCase{"TcpWithoutAPort", "tcp:host=localhost", "", {}},
        AddressCase{
            "EachOfAList",
            "autolaunch:;tcp:host=localhost,port=1;unix:path=/a;unix:abstract=b",
            "",
            {{Kind::kTcp, "localhost", "1", ""}, {Kind::kPath, "/a"}, {Kind::kAbstract, "b"}}},
        AddressCase{"OtherKindsOnly", "autolaunch:;disabled:;unix:tmpdir=/tmp;nonsense", "", {}},
        AddressCase{"Empty", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BusAddressText, IsWhatTheLineNames) {
  EXPECT_EQ(BusAddressText({Kind::kPath, "/run/user/1000/bus"}), "/run/user/1000/bus");
  // The "@" tells an abstract name from a path in the file system.
  EXPECT_EQ(BusAddressText({Kind::kAbstract, "smoothing"}), "@smoothing");
  EXPECT_EQ(BusAddressText({Kind::kTcp, "localhost", "4000"}), "localhost:4000");
}

using e2e::BusBehaviour;
using e2e::BusTransport;

struct MisbehaviourCase {
  const char* name;
  BusBehaviour behaviour;
  BusAnswer answer;
  // std::nullopt means that BusProblem must have nothing to report.
  std::optional<std::string> problem;  // after "the session bus at <address> "
};

void PrintTo(const MisbehaviourCase& row, std::ostream* out) { *out << row.name; }

std::string TransportName(BusTransport transport) {
  switch (transport) {
    case BusTransport::kPath: return "Path";
    case BusTransport::kAbstract: return "Abstract";
    case BusTransport::kTcp: break;
  }
  // Reached by kTcp through its `break`, so the function ends in a return whatever the value, and
  // with no `default` a compiler can still warn of an enumerator left out. The result is the front
  // part of a test name.
  return "Tcp";
}

class MisbehavingBus : public testing::TestWithParam<std::tuple<BusTransport, MisbehaviourCase>> {
 protected:
  // A member of the fixture, so it outlives the bus that is given its path: the bus is a local of
  // the test body and is gone first.
  const e2e::TemporaryFolder folder_{"session-bus"};
};

// The bound is short here: none of these buses would ever finish an answer.
TEST_P(MisbehavingBus, IsToldApartWithinTheBound) {
  const auto& [transport, row] = GetParam();
  const e2e::StandInBus bus(transport, row.behaviour, folder_.Path());
  const std::vector<BusAddress> addresses = BusAddresses(bus.Address(), "");
  // Stops here unless there is exactly one address, as `front()` below needs one and the probe
  // must have no other bus to turn to.
  ASSERT_EQ(addresses.size(), 1u) << bus.Address();
  // The bound has to cover the whole answer, not each read: a bus that trickles keeps sending, and
  // must still come out as kSilent. The 2 s in the expected text is fixed wording and does not
  // follow the 300 ms given here.
  const std::optional<BusProbe> probe = ProbeBus(addresses, std::chrono::milliseconds(300));
  // An empty probe means that no bus was there at all, which would be wrong here, and the lines
  // below dereference it.
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->address, addresses.front());
  EXPECT_EQ(probe->answer, row.answer);
  const std::optional<std::string> problem = BusProblem(*probe);
  if (!row.problem) {
    EXPECT_EQ(problem, std::nullopt);
  } else {
    EXPECT_EQ(problem, "the session bus at " + bus.Shown() + " " + *row.problem +
                           "; going on without it, so screen readers cannot see the window");
  }
}

// Three transports by six behaviours make 18 tests. "SilentAfterAuthentication" keeps the probe
// from being content with a finished authentication: it must wait for a reply beyond that and call
// its absence silence.
INSTANTIATE_TEST_SUITE_P(
    Table, MisbehavingBus,
    testing::Combine(
        testing::Values(BusTransport::kPath, BusTransport::kAbstract, BusTransport::kTcp),
        testing::Values(MisbehaviourCase{"Silent", BusBehaviour::kSilent, BusAnswer::kSilent,
                                         "did not answer within 2 s"},
                        MisbehaviourCase{"Nonsense", BusBehaviour::kNonsense, BusAnswer::kNonsense,
                                         "answered with bytes that are not D-Bus"},
                        MisbehaviourCase{"SilentAfterAuthentication",
                                         BusBehaviour::kSilentAfterAuth, BusAnswer::kSilent,
                                         "did not answer within 2 s"},
                        MisbehaviourCase{"Trickle", BusBehaviour::kTrickle, BusAnswer::kSilent,
                                         "did not answer within 2 s"},
                        MisbehaviourCase{"Closes", BusBehaviour::kCloses, BusAnswer::kClosed,
                                         "closed the connection before it answered"},
                        // Nothing stalls yet, and the probe cannot go further: the bus is kept.
                        MisbehaviourCase{"RejectsEveryWay", BusBehaviour::kRejectsEveryWay,
                                         BusAnswer::kUnverified, std::nullopt})),
    [](const auto& info) {
      // For example kAbstract with "Trickle" is named "AbstractTrickle".
      return TransportName(std::get<0>(info.param)) + std::get<1>(info.param).name;
    });

TEST(ProbeBus, NobodyListeningIsNoBusAtAll) {
  const e2e::TemporaryFolder folder("session-bus");
  // Nothing has made a socket in the new folder, and the folder's path makes the abstract name
  // unlikely to be another's. Connecting to either fails at once, so the long bound is not waited
  // out.
  EXPECT_EQ(ProbeBus(BusAddresses("unix:path=" + (folder.Path() / "nobody").string() +
                                      ";unix:abstract=smoothing-nobody" + folder.Path().string(),
                                  ""),
                     std::chrono::seconds(60)),
            std::nullopt);
}

// A real bus, as the desktop runs one: it must pass, or screen readers would lose the program.
class RealBus : public testing::TestWithParam<const char*> {};

TEST_P(RealBus, AnswersHelloOrIsKept) {
  const e2e::TemporaryFolder folder("session-bus");
  // Port 0 lets the system choose a free port, so the address to probe can only be learnt from
  // what the daemon prints.
  const std::string listen = std::string(GetParam()) == "tcp"
                                 ? "tcp:host=127.0.0.1,port=0"
                                 : "unix:path=" + (folder.Path() / "bus").string();
  const std::filesystem::path output = folder.Path() / "address";
  // `--nofork` keeps the daemon the very process started here, so that `Running()` below speaks of
  // it; `--print-address=1` writes the address to its standard output.
  e2e::ChildProcess daemon({"dbus-daemon", "--session", "--nofork", "--nosyslog",
                            "--print-address=1", "--address=" + listen},
                           e2e::SpawnOptions{e2e::EnvironmentWith({}), output.string(), -1});
  // It prints its address once it listens.
  std::string address;
  // Waits for the line's end, since a read in between could find half an address. A daemon that
  // has exited ends the wait as well, and the check of the prefix below then fails with what it
  // printed.
  ASSERT_TRUE(e2e::PollUntil([&] {
    address = e2e::FileText(output);
    return address.find('\n') != std::string::npos || !daemon.Running();
  }));
  // With no newline `find` gives npos, and the text is kept whole.
  address = address.substr(0, address.find('\n'));
  ASSERT_TRUE(address.starts_with(GetParam())) << address;
  const std::optional<BusProbe> probe =
      ProbeBus(BusAddresses(address, ""), std::chrono::seconds(60));
  ASSERT_TRUE(probe) << address;
  // Over tcp the bus takes only its cookie, which the probe does not read: kept unverified.
  EXPECT_EQ(probe->answer,
            std::string(GetParam()) == "tcp" ? BusAnswer::kUnverified : BusAnswer::kAnswers)
      << address;
  // Neither kAnswers nor kUnverified may lead to a warning.
  EXPECT_EQ(BusProblem(*probe), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, RealBus, testing::Values("unix", "tcp"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
