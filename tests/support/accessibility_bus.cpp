/*
 * Starts a private dbus-daemon in a temporary folder, then runs a Python client as a short-lived
 * process for each question or action on the accessibility bus. The constructor builds one
 * environment naming the daemon's socket, and the daemon, the client and launched programs are all
 * given it, which is how they meet. After start-up, requests go through Client(), which turns a
 * failed run into an exception and returns the output that Tree() parses.
 */
#include "support/accessibility_bus.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// The interpreter of Debian's python3-pyatspi, whatever python3 comes first on the path.
constexpr const char* kPython = "/usr/bin/python3";

// Empty parts between separators are kept, but one after the last separator is dropped: "a,,b,"
// gives "a", "" and "b", and an empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

}  // namespace

bool Accessible::Has(const std::string& state) const {
  return std::find(states.begin(), states.end(), state) != states.end();
}

AccessibilityBus::AccessibilityBus(const XSession& session) : folder_(MakeTemporaryFolder("a11y")) {
  const std::filesystem::path socket = folder_ / "session-bus";
  // The launcher keeps its bus's socket in the runtime folder, and the settings it reads stay in
  // memory: nothing is shared with the user's desktop or with another test.
  environment_ = ChangedEnvironment(
      session.Environment(), {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket.string(),
                              "XDG_RUNTIME_DIR=" + folder_.string(), "GSETTINGS_BACKEND=memory"});
  try {
    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nosyslog",
                                          "--address=unix:path=" + socket.string()},
                 SpawnOptions{environment_, (folder_ / "dbus.log").string(), -1});
    // The wait ends when the socket appears or the daemon exits; the second test tells the two
    // apart, even if a daemon that died left its socket file behind.
    if (!PollUntil([&] { return std::filesystem::exists(socket) || !bus_->Running(); }) ||
        bus_->WaitForExit(std::chrono::milliseconds(0)))
      throw std::runtime_error("the session bus did not start");
    // The first question starts the accessibility bus; it is answered once that runs.
    std::string status;
    PollUntil([&] {
      const ToolOutput answer = RunTool({kPython, ATSPI_CLIENT, "status"}, environment_);
      status = answer.out;
      return answer.status.code == 0;
    });
    if (status != "IsEnabled=false ScreenReaderEnabled=false\n")
      throw std::runtime_error("the accessibility bus answered: " + status);
  } catch (...) {
    // The destructor does not run when the constructor throws, so daemon and folder are cleared up
    // here; `bus_` is still empty if starting the daemon was what threw.
    if (bus_) bus_->Stop();
    std::filesystem::remove_all(folder_);
    throw;
  }
}

AccessibilityBus::~AccessibilityBus() {
  // The launcher and the accessibility bus end with the session bus they were started from.
  if (bus_) bus_->Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ChildProcess AccessibilityBus::Launch(const std::vector<std::string>& argv) const {
  return ChildProcess(argv, SpawnOptions{environment_, "", -1});
}

std::string AccessibilityBus::Client(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{kPython, ATSPI_CLIENT};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ToolOutput output = RunTool(argv, environment_);
  if (output.status.code != 0)
    throw std::runtime_error(CommandLine(argv) + " failed with code " +
                             std::to_string(output.status.code));
  return output.out;
}

void AccessibilityBus::AnnounceScreenReader() const { Client({"screen-reader", "on"}); }

std::vector<Accessible> AccessibilityBus::Tree(pid_t pid) const {
  std::vector<Accessible> tree;
  for (const std::string& line : Split(Client({"tree", std::to_string(pid)}), '\n')) {
    const std::vector<std::string> fields = Split(line, '\t');
    // The fields are depth, role, name, description and comma-separated states. Split() drops an
    // empty last field, so an object without states may arrive with four; shorter lines are
    // skipped.
    if (fields.size() < 4) continue;
    tree.push_back(
        Accessible{std::stoi(fields[0]), fields[1], fields[2], fields[3],
                   fields.size() > 4 ? Split(fields[4], ',') : std::vector<std::string>{}});
  }
  return tree;
}

void AccessibilityBus::Press(pid_t pid, const std::string& name) const {
  Client({"press", std::to_string(pid), name});
}

const Accessible* FindAccessible(const std::vector<Accessible>& tree, const std::string& role,
                                 const std::string& name) {
  // The result points into `tree`, so it is valid only while that vector lives unchanged.
  for (const Accessible& node : tree)
    if (node.role == role && node.name == name) return &node;
  return nullptr;
}

}  // namespace e2e
