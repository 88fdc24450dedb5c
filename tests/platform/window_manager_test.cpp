// Where the window manager is asked before Qt starts: only where Qt will come up on the X server
// DISPLAY names, so that no other display is ever asked, nor one started for the asking.
#include "platform/internal/window_manager.h"

#include <gtest/gtest.h>

namespace {

struct Environment {
  const char* display;
  const char* platform;
  const char* session;
  bool asked;
};

TEST(QtWillUseDisplay, FollowsThePlatformQtWillChoose) {
  const Environment cases[] = {
      {":0", nullptr, nullptr, true},
      {":0", nullptr, "x11", true},
      {":0", "", "tty", true},
      {":0", "xcb", nullptr, true},
      {":0", "xcb:nomitshm", "wayland", true},  // asked for by name, over the session's choice
      {":0", "xcb;wayland", "wayland", true},
      {":0", nullptr, "wayland", false},  // Qt prefers the compositor; DISPLAY is XWayland's
      {":0", "wayland", "x11", false},
      {":0", "wayland;xcb", nullptr, false},
      {":0", "offscreen", nullptr, false},
      {":0", "xcbx", nullptr, false},
      {nullptr, nullptr, nullptr, false},
      {"", "xcb", nullptr, false},
  };
  for (const Environment& c : cases)
    EXPECT_EQ(QtWillUseDisplay(c.display, c.platform, c.session), c.asked)
        << "DISPLAY=" << (c.display ? c.display : "(unset)")
        << " QT_QPA_PLATFORM=" << (c.platform ? c.platform : "(unset)")
        << " XDG_SESSION_TYPE=" << (c.session ? c.session : "(unset)");
}

}  // namespace
