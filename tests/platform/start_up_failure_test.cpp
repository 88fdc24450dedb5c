// What the user reads when the start fails before any window: Qt's own reports about its
// platforms turned into one line, and the limits the program needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/posix_resource_limits.h"
#include "platform/qt/qt_messages.h"

namespace {

// Qt 6's messages, as it prints them, for the platform names given.
std::string NotFound(const std::string& name) {
  return "Could not find the Qt platform plugin \"" + name + "\" in \"\"";
}
std::string NotLoaded(const std::string& name) {
  // The same quoted name as in NotFound but another outcome: this plugin exists and could not
  // start, so the text looks for the cause in the display, where NotFound leads to "unknown
  // platform".
  return "Could not load the Qt platform plugin \"" + name + "\" in \"\" even though it was found.";
}
// Comes last, after a message for each platform tried. Its list of plugins is what the
// "UnknownPlatform" row expects back, in the same order and without the closing full stop.
const std::string kGaveUp =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: wayland-egl, offscreen, xcb, wayland.\n";

struct PlatformCase {
  const char* name;
  // Read in this order, which is also the order of the problems in `text`.
  std::vector<std::string> messages;
  // The X display first, then the Wayland one; std::nullopt stands for a variable that is not set.
  DisplayEnvironment environment;
  std::string text;
};

void PrintTo(const PlatformCase& row, std::ostream* out) { *out << row.name; }

class PlatformFailureMessage : public testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformFailureMessage, NamesTheProblemAndWhatToDo) {
  // One `failure` gathers what every message adds, so it must be shared by the whole loop: the
  // attempts and the list of available plugins come from different messages.
  PlatformFailure failure;
  for (const std::string& message : GetParam().messages)
    EXPECT_TRUE(ReadPlatformMessage(message, failure)) << message;
  // The text is made only once all messages are read, because the list of plugins arrives with the
  // last one.
  EXPECT_EQ(PlatformFailureText(failure, GetParam().environment), GetParam().text);
}

// An empty DISPLAY reads the same as one not set. "NoCompositorByDefault" shows two rules at once:
// wayland-egl is treated as wayland, and with no name set the compositor is called 'wayland-0'.
// Several attempts are joined with "; ", and a platform with no known cause, such as eglfs, gets
// the plain "cannot start" text.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformFailureMessage,
    testing::Values(
        PlatformCase{"DisplayNamesNoServer",
                     {NotLoaded("xcb"), kGaveUp},
                     {":199", std::nullopt},
                     "cannot open display ':199' (is an X server or Wayland compositor running?)"},
        PlatformCase{"DisplayUnset",
                     {NotLoaded("xcb"), kGaveUp},
                     {std::nullopt, std::nullopt},
                     "cannot open a display: DISPLAY is not set (is an X server or Wayland "
                     "compositor running?)"},
        PlatformCase{"DisplayEmpty",
                     {NotLoaded("xcb"), kGaveUp},
                     {"", std::nullopt},
                     "cannot open a display: DISPLAY is not set (is an X server or Wayland "
                     "compositor running?)"},
        PlatformCase{"NoCompositor",
                     {NotLoaded("wayland"), kGaveUp},
                     {":0", "wayland-7"},
                     "cannot connect to the Wayland compositor 'wayland-7' (is a Wayland "
                     "compositor running?)"},
        PlatformCase{"NoCompositorByDefault",
                     {NotLoaded("wayland-egl"), kGaveUp},
                     {std::nullopt, std::nullopt},
                     "cannot connect to the Wayland compositor 'wayland-0' (is a Wayland "
                     "compositor running?)"},
        PlatformCase{"UnknownPlatform",
                     {NotFound("smoothing"), kGaveUp},
                     {":0", std::nullopt},
                     "unknown platform 'smoothing' (QT_QPA_PLATFORM can name wayland-egl, "
                     "offscreen, xcb, wayland)"},
        PlatformCase{"EachOfAListInTurn",
                     {NotLoaded("wayland"), NotLoaded("xcb"), kGaveUp},
                     {":199", "wayland-7"},
                     "cannot connect to the Wayland compositor 'wayland-7' (is a Wayland "
                     "compositor running?); cannot open display ':199' (is an X server or "
                     "Wayland compositor running?)"},
        PlatformCase{"OtherPlatform",
                     {NotLoaded("eglfs"), kGaveUp},
                     {":0", std::nullopt},
                     "cannot start the platform 'eglfs'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformMessages, OthersAreNotAboutPlatforms) {
  PlatformFailure failure;
  // This one does come from Qt's xcb platform, but names no plugin that was missing or failed to
  // load, so it must be refused like any other message.
  EXPECT_FALSE(ReadPlatformMessage("qt.qpa.xcb: could not connect to display :199", failure));
  EXPECT_FALSE(ReadPlatformMessage("QStandardPaths: XDG_RUNTIME_DIR not set", failure));
  // A refused message must leave `failure` as it was, or stray output would show up in the user's
  // text.
  EXPECT_TRUE(failure.attempts.empty());
  EXPECT_TRUE(failure.available.empty());
}

struct LimitCase {
  const char* name;
  // In order: the limit on open files, the files open at the start, the address space and the
  // stack, the last two in bytes. std::nullopt is a limit that is not set.
  ResourceLimits limits;
  std::optional<std::string> problem;
};

void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class ResourceLimitCheck : public testing::TestWithParam<LimitCase> {};

TEST_P(ResourceLimitCheck, SaysWhichLimitIsTooLow) {
  EXPECT_EQ(ResourceLimitProblem(GetParam().limits), GetParam().problem);
}

constexpr std::uint64_t kEnoughSpace = kAddressSpaceNeeded;
// The three standard streams are open already, so the need counts on top of them. This is the
// lowest limit that passes with 3 open; with 4 open the same limit is one short, as
// "InheritedFilesCount" expects.
constexpr std::uint64_t kEnoughFiles = 3 + kDescriptorsNeeded;
constexpr std::uint64_t kEnoughStack = kStackNeeded;

// Each limit has a row just below or well below its need, while "JustEnough" holds all three at
// exactly the need, so the comparison must let equality pass. Sizes go in as bytes and come out in
// kB, the unit of `ulimit`: 64 << 10 is 65536 bytes, shown as 64 kB, and 1024 bytes less than the
// need shows as one kB less.
INSTANTIATE_TEST_SUITE_P(
    Table, ResourceLimitCheck,
    testing::Values(
        LimitCase{"Unlimited", {std::nullopt, 3, std::nullopt, std::nullopt}, std::nullopt},
        LimitCase{"JustEnough", {kEnoughFiles, 3, kEnoughSpace, kEnoughStack}, std::nullopt},
        LimitCase{"OneFileShort",
                  {kEnoughFiles - 1, 3, kEnoughSpace, kEnoughStack},
                  "the limit on open files (ulimit -n) is " + std::to_string(kEnoughFiles - 1) +
                      ", with 3 open at the start; it needs " + std::to_string(kEnoughFiles)},
        LimitCase{"InheritedFilesCount",
                  {kEnoughFiles, 4, std::nullopt, std::nullopt},
                  "the limit on open files (ulimit -n) is " + std::to_string(kEnoughFiles) +
                      ", with 4 open at the start; it needs " + std::to_string(kEnoughFiles + 1)},
        LimitCase{"OneKilobyteShort",
                  {std::nullopt, 3, kEnoughSpace - 1024, std::nullopt},
                  "the limit on address space (ulimit -v) is " +
                      std::to_string(kEnoughSpace / 1024 - 1) + " kB; it needs " +
                      std::to_string(kEnoughSpace / 1024) + " kB"},
        // `ulimit -s 64`: fontconfig's first read of its settings overflowed the main thread.
        LimitCase{"SmallStack",
                  {std::nullopt, 3, std::nullopt, 64 << 10},
                  "the limit on stack size (ulimit -s) is 64 kB; it needs " +
                      std::to_string(kEnoughStack / 1024) + " kB"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScreenCase {
  const char* name;
  // In bytes; std::nullopt is no limit, which passes whatever the screen.
  std::optional<std::uint64_t> addressSpace;
  // Width, then height, in pixels.
  ScreenExtent screen;
  std::optional<std::string> problem;
};

void PrintTo(const ScreenCase& row, std::ostream* out) { *out << row.name; }

class ScreenAddressSpaceCheck : public testing::TestWithParam<ScreenCase> {};

// 4 bytes a pixel of the largest screen beside what the rest takes, 102400 kB; never less than the
// floor. A 3840 x 2160 screen takes 32400 kB, more than the floor leaves room for.
TEST_P(ScreenAddressSpaceCheck, LeavesRoomForAWindowFillingTheLargestScreen) {
  // For 5120 x 2880 the pixels take 58982400 bytes, or 57600 kB; with the 102400 kB for the rest
  // that makes 160000 kB, so a limit of 159999 kB must be reported.
  EXPECT_EQ(ScreenAddressSpaceProblem(GetParam().addressSpace, GetParam().screen),
            GetParam().problem);
}

// The floor as the message prints it, derived from the constant so that the expected text follows
// a change of it.
constexpr std::uint64_t kFloorKb = kAddressSpaceNeeded / 1024;

// Two rows bound the floor itself. A 2560 x 1440 screen needs 102400 + 14400 = 116800 kB and must
// pass with the floor as its limit, while 3840 x 2160 needs 134800 kB and must not. Setting
// kAddressSpaceNeeded outside that range breaks one of them.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenAddressSpaceCheck,
    testing::Values(
        ScreenCase{"Unlimited", std::nullopt, {7680, 4320}, std::nullopt},
        ScreenCase{"WithinTheFloor", kAddressSpaceNeeded, {2560, 1440}, std::nullopt},
        ScreenCase{"JustEnough", (102400 + 32400) << 10, {3840, 2160}, std::nullopt},
        ScreenCase{"FloorOnALargeScreen",
                   kAddressSpaceNeeded,
                   {3840, 2160},
                   "the limit on address space (ulimit -v) is " + std::to_string(kFloorKb) +
                       " kB; a window filling the 3840 x 2160 screen needs 134800 kB"},
        ScreenCase{"OneKilobyteShort",
                   (102400 + 57600 - 1) << 10,
                   {5120, 2880},
                   "the limit on address space (ulimit -v) is 159999 kB; a window filling the "
                   "5120 x 2880 screen needs 160000 kB"},
        // Qt's minimal platform may have no screen at all: the floor alone.
        ScreenCase{"NoScreen", kAddressSpaceNeeded, {0, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
