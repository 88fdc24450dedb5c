#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/internal/window_manager.h"

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// All asked before any answer is awaited: one round trip, not one per name.
template <std::size_t N>
std::array<xcb_atom_t, N> Atoms(xcb_connection_t* connection,
                                const std::array<std::string_view, N>& names) {
  std::array<xcb_intern_atom_cookie_t, N> cookies;
  for (std::size_t i = 0; i < N; ++i)
    cookies[i] =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(names[i].size()), names[i].data());
  std::array<xcb_atom_t, N> atoms;
  for (std::size_t i = 0; i < N; ++i) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr),
                                         &std::free);
    atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  return atoms;
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type, uint32_t words) {
  return {
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, type, 0, words), nullptr),
      &std::free};
}

// The window manager announces itself with a window named on the root window and on itself.
xcb_window_t WindowManagerCheckWindow(xcb_connection_t* connection, xcb_atom_t check) {
  auto onRoot = Property(connection, Root(connection), check, XCB_ATOM_WINDOW, 1);
  if (!onRoot || xcb_get_property_value_length(onRoot.get()) != 4) return XCB_WINDOW_NONE;
  xcb_window_t window;
  std::memcpy(&window, xcb_get_property_value(onRoot.get()), 4);
  auto onItself = Property(connection, window, check, XCB_ATOM_WINDOW, 1);
  if (!onItself || xcb_get_property_value_length(onItself.get()) != 4) return XCB_WINDOW_NONE;
  return window;
}

bool Supports(xcb_connection_t* connection, xcb_atom_t list, xcb_atom_t feature) {
  auto supported = Property(connection, Root(connection), list, XCB_ATOM_ATOM, 4096);
  if (!supported) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  for (int i = 0; i < count; ++i)
    if (atoms[i] == feature) return true;
  return false;
}

}  // namespace

bool WindowManagerRunning() {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return false;
  const xcb_atom_t check = Atoms<1>(connection, {"_NET_SUPPORTING_WM_CHECK"})[0];
  return WindowManagerCheckWindow(connection, check) != XCB_WINDOW_NONE;
}

FrameExtents RequestFrameExtents() {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return {};
  const auto [check, supported, request, extents] =
      Atoms<4>(connection, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
                            "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
  if (WindowManagerCheckWindow(connection, check) == XCB_WINDOW_NONE) return {};
  if (!Supports(connection, supported, request)) return {};

  // Changing a native window's geometry after it exists makes Qt lose a minimised start, so the
  // question goes to a stand-in.
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, Root(connection), 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  struct Destroy {
    xcb_connection_t* connection;
    xcb_window_t window;
    ~Destroy() {
      xcb_destroy_window(connection, window);
      xcb_flush(connection);
    }
  } destroy{connection, window};

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(connection, 0, Root(connection),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // Qt's own thread reads the connection's events, so poll the property instead of waiting for its
  // PropertyNotify; a window manager that supports the request answers within a few round trips.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < deadline) {
    auto reply = Property(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (reply && xcb_get_property_value_length(reply.get()) == 16) {
      uint32_t values[4];
      std::memcpy(values, xcb_get_property_value(reply.get()), sizeof values);
      return {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
              static_cast<int>(values[3])};
    }
    // The answer usually comes within a millisecond; a whole one per miss would double the wait.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return {};
}

void SetIconName(std::uintptr_t window, std::string_view name) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto [netIconName, utf8String] = Atoms<2>(connection, {"_NET_WM_ICON_NAME", "UTF8_STRING"});
  const auto id = static_cast<xcb_window_t>(window);
  const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const QByteArray utf8 = text.toUtf8();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netIconName, utf8String, 8,
                      static_cast<uint32_t>(utf8.size()), utf8.constData());
  // The ICCCM property is Latin-1 text; a name beyond Latin-1 goes as UTF-8, which window
  // managers that read it at all take too.
  const bool latin1 =
      std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
  const QByteArray iconName = latin1 ? text.toLatin1() : utf8;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME,
                      latin1 ? xcb_atom_t{XCB_ATOM_STRING} : utf8String, 8,
                      static_cast<uint32_t>(iconName.size()), iconName.constData());
  xcb_flush(connection);
}
