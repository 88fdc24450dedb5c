#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/qt/qt_window_manager.h"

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

// The window manager's numbers are taken as far as X coordinates go, so that nothing made of them
// can overflow; whether a frame that large makes sense is the form's to judge.
int Side(uint32_t value) { return static_cast<int>(std::min<uint32_t>(value, 32767)); }

std::optional<FrameExtents> FrameProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t extents) {
  auto reply = Property(connection, window, extents, XCB_ATOM_CARDINAL, 4);
  if (!reply || xcb_get_property_value_length(reply.get()) != 16) return std::nullopt;
  uint32_t values[4];
  std::memcpy(values, xcb_get_property_value(reply.get()), sizeof values);
  return FrameExtents{Side(values[0]), Side(values[1]), Side(values[2]), Side(values[3])};
}

// The frame a window manager without EWMH reparented `window` into, measured: from the client's
// place on the root window to the edges of the outermost window around it, borders included.
std::optional<FrameExtents> ReparentingFrame(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_window_t root = Root(connection);
  xcb_window_t frame = window;
  for (;;) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr), &std::free);
    if (!tree) return std::nullopt;
    if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
    frame = tree->parent;
  }
  if (frame == window) return std::nullopt;
  Reply<xcb_get_geometry_reply_t> outer(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr), &std::free);
  Reply<xcb_get_geometry_reply_t> client(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr),
      &std::free);
  if (!outer || !client || !origin) return std::nullopt;
  const int left = origin->dst_x - outer->x;
  const int top = origin->dst_y - outer->y;
  const int right =
      outer->x + outer->width + 2 * outer->border_width - origin->dst_x - client->width;
  const int bottom =
      outer->y + outer->height + 2 * outer->border_width - origin->dst_y - client->height;
  if (left < 0 || top < 0 || right < 0 || bottom < 0) return std::nullopt;
  return FrameExtents{left, right, top, bottom};
}

// Qt reads the connection's events; a native event filter sees each before Qt handles it.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  FrameWatch(QWidget* window, xcb_connection_t* connection, xcb_atom_t extents, bool ewmh,
             std::function<void(FrameExtents)> changed)
      : QObject(window),
        connection_(connection),
        changed_(std::move(changed)),
        window_(static_cast<xcb_window_t>(window->winId())),
        extents_(extents),
        ewmh_(ewmh) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~FrameWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == window_ && notify->atom == extents_)
          changed_(FrameProperty(connection_, window_, extents_).value_or(FrameExtents{}));
        break;
      }
      case XCB_REPARENT_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (!ewmh_ && notify->window == window_)
          changed_(ReparentingFrame(connection_, window_).value_or(FrameExtents{}));
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
  std::function<void(FrameExtents)> changed_;
  xcb_window_t window_;
  xcb_atom_t extents_;
  bool ewmh_;
};

using Answers = WindowManagerQuestion::Answers;

// The frame, asked through a stand-in window and waited for within a bound.
FrameExtents AskFrameExtents(xcb_connection_t* connection, xcb_atom_t request, xcb_atom_t extents) {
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
  // PropertyNotify. A window manager that supports the request answers within a few round trips;
  // one that claims it and never answers costs no more than the bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto frame = FrameProperty(connection, window, extents)) return *frame;
    // The answer usually comes within a millisecond; a whole one per miss would double the wait.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return {};
}

// The X window manager of a Wayland compositor counts its drop shadow in the frame it tells
// (weston 14's does), a margin nobody sees: a window sized by it would show smaller than stored.
bool OnXWayland(xcb_connection_t* connection) {
  constexpr std::string_view kName = "XWAYLAND";
  const Reply<xcb_query_extension_reply_t> reply(
      xcb_query_extension_reply(
          connection, xcb_query_extension(connection, kName.size(), kName.data()), nullptr),
      &std::free);
  return reply && reply->present;
}

Answers AskWindowManager(xcb_connection_t* connection) {
  auto [check, supported, request, extents, iconName, utf8String] = Atoms<6>(
      connection, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                   "_NET_FRAME_EXTENTS", "_NET_WM_ICON_NAME", "UTF8_STRING"});
  Answers answers;
  // There the client area gets the stored size, as where no frame is told.
  if (OnXWayland(connection)) extents = XCB_ATOM_NONE;
  answers.frameExtents = extents;
  answers.iconName = iconName;
  answers.utf8String = utf8String;
  answers.running = WindowManagerCheckWindow(connection, check) != XCB_WINDOW_NONE;
  if (answers.running && extents != XCB_ATOM_NONE && Supports(connection, supported, request))
    answers.frame = AskFrameExtents(connection, request, extents);
  return answers;
}

}  // namespace

WindowManagerQuestion::WindowManagerQuestion() : connection_(Connection()) {}

const Answers& WindowManagerQuestion::Answered() {
  if (!answers_) answers_ = connection_ != nullptr ? AskWindowManager(connection_) : Answers{};
  return *answers_;
}

bool WindowManagerQuestion::Running() { return Answered().running; }

FrameExtents WindowManagerQuestion::Frame() { return Answered().frame; }

void WindowManagerQuestion::WatchFrame(QWidget* window, std::function<void(FrameExtents)> changed) {
  const Answers& answers = Answered();
  if (connection_ != nullptr)
    new FrameWatch(window, connection_, answers.frameExtents, answers.running, std::move(changed));
}

void WindowManagerQuestion::SetIconName(std::uintptr_t window, std::string_view name) {
  const Answers& answers = Answered();
  if (connection_ == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window);
  const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const QByteArray utf8 = text.toUtf8();
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, answers.iconName, answers.utf8String,
                      8, static_cast<uint32_t>(utf8.size()), utf8.constData());
  // The ICCCM property is Latin-1 text; a name beyond Latin-1 goes as UTF-8, which window
  // managers that read it at all take too.
  const bool latin1 =
      std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
  const QByteArray iconName = latin1 ? text.toLatin1() : utf8;
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME,
                      latin1 ? xcb_atom_t{XCB_ATOM_STRING} : answers.utf8String, 8,
                      static_cast<uint32_t>(iconName.size()), iconName.constData());
  xcb_flush(connection_);
}
