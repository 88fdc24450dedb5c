/*
 * Sits between Qt and the message handler installed before it, and passes each message on, holds
 * it or ends the program over it. PlatformStartWatch opens and closes the holding phase; during it
 * ReadPlatformMessage gathers the platforms tried into the shared Watch, and a fatal message turns
 * them into one line through PlatformFailureText and FailToRun. When the watch ends, held messages
 * go on in the order they came. One mutex guards this state and is released before the next
 * handler runs, since that handler may log again.
 */
#include "platform/qt/qt_messages.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <mutex>

#include "platform/posix/posix_standard_streams.h"

namespace {

// A message held back while a platform starts, kept whole to be passed on later.
struct HeldMessage {
  QtMsgType type;
  // The three pointers are kept, not copied, so what they point to must last until PassOn; `text`
  // keeps its own string.
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

struct Watch {
  // Qt calls the handler on whichever thread logs, so the fields below are shared between threads.
  std::mutex mutex;
  // Null until WatchQtMessages has run, which is how a second call knows to do nothing.
  QtMessageHandler next = nullptr;
  bool platformStarting = false;
  std::vector<HeldMessage> held;
  PlatformFailure failure;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// What Qt said between the parentheses that qErrnoWarning appends: the system's reason.
std::string Reason(std::string_view message) {
  // Searches from the end, so earlier parentheses stay out of it. "failed (No room)" has 16
  // characters and `open` at 6: 16 - 6 - 3 = 7 characters from 8 on, "No room".
  const auto open = message.rfind(" (");
  if (open == std::string_view::npos || !message.ends_with(')')) return "";
  return std::string(message.substr(open + 2, message.size() - open - 3));
}

// The problems Qt stops or stalls on once it is up: a thread or the event loop's wake-up pipe
// that could not be made, the window's image that could not be mapped, a platform that cannot
// show a widget. Each leaves a wait without end or a black window, so it is fatal here.
std::optional<std::string> ResourceProblem(std::string_view message) {
  if (message.starts_with("QThread::start: Thread creation error")) {
    const std::string reason = Reason(message);
    return "cannot start a thread" + (reason.empty() ? std::string() : " (" + reason + ")") +
           "; is the limit on address space (ulimit -v) or on processes (ulimit -u) too low?";
  }
  // The window's image, mapped from the X server: without it the window stays black.
  if (message.starts_with("failed to mmap segment from X server")) {
    // " for size " is 10 characters long, and the reason stands before it. "... (12: Cannot
    // allocate memory) for size 4096" becomes "cannot map the 4096 bytes of the window's image
    // (Cannot allocate memory)", the error number cut off.
    const auto size = message.find(" for size ");
    const std::string reason = Reason(message.substr(0, size));
    const std::string bytes = size == std::string_view::npos
                                  ? ""
                                  : std::string(message.substr(size + 10)) + " bytes of the ";
    return "cannot map the " + bytes + "window's image" +
           (reason.empty() ? std::string() : " (" + reason.substr(reason.find(": ") + 2) + ")") +
           "; is the limit on address space (ulimit -v) too low?";
  }
  // A platform that shows only Vulkan surfaces never shows a widget, and never says more.
  constexpr std::string_view kOnlyVulkan =
      " platform plugin only supports QWindow with surfaceType";
  if (const auto at = message.find(kOnlyVulkan); at != std::string_view::npos)
    return "the platform '" + std::string(message.substr(0, at)) +
           "' cannot show the window (QT_QPA_PLATFORM can name xcb or wayland instead)";
  if (message.find("Cannot continue without a thread pipe") != std::string_view::npos)
    return std::string(
        "cannot make the event loop's wake-up pipe; is the limit on open files "
        "(ulimit -n) too low?");
  return std::nullopt;
}

// QT_FATAL_WARNINGS and QT_FATAL_CRITICALS have Qt abort as soon as the handler returns from
// such a message, so one held back would never be shown.
bool MayBeFatal(QtMsgType type) {
  // A number counts as set unless it is 0; other text counts as set unless it is empty. So "0" is
  // off, "1" and "yes" are on.
  const auto set = [](const char* name) {
    bool number = false;
    const int value = qEnvironmentVariableIntValue(name, &number);
    return number ? value != 0 : !qEnvironmentVariableIsEmpty(name);
  };
  if (type == QtCriticalMsg && set("QT_FATAL_CRITICALS")) return true;
  return (type == QtWarningMsg || type == QtCriticalMsg) && set("QT_FATAL_WARNINGS");
}

// Call it with the mutex released: a `next` that logs comes back into Handle, which would wait for
// the same mutex for ever.
void PassOn(QtMessageHandler next, const std::vector<HeldMessage>& messages) {
  for (const HeldMessage& message : messages) {
    // A QMessageLogContext cannot be copied, so an equal one is built from the held fields.
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    next(message.type, context, message.text);
  }
}

std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string text = message.toStdString();
  // Comes before the lock and whatever the type or phase, since Qt may report these as mere
  // warnings and then hang.
  if (const std::optional<std::string> problem = ResourceProblem(text)) FailToRun(*problem);
  Watch& watch = TheWatch();
  std::unique_lock lock(watch.mutex);
  if (watch.platformStarting) {
    // Read before the type is looked at: the attempts arrive in earlier messages, but the fatal
    // one may itself carry the list of available platforms. Held messages are dropped on this
    // path, as FailToRun never returns.
    const bool aboutPlatforms = ReadPlatformMessage(text, watch.failure);
    if (type == QtFatalMsg) {
      FailToRun(aboutPlatforms && !watch.failure.attempts.empty()
                    ? PlatformFailureText(watch.failure,
                                          {Environment("DISPLAY"), Environment("WAYLAND_DISPLAY")})
                    : "cannot start Qt's platform: " + FirstLine(text));
    }
    watch.held.push_back(
        {type, context.file, context.line, context.function, context.category, message});
    if (MayBeFatal(type)) {
      // The whole queue goes, not just this message, so the order is kept and the watch's
      // destructor does not show them again.
      std::vector<HeldMessage> held;
      held.swap(watch.held);
      const QtMessageHandler next = watch.next;
      lock.unlock();
      PassOn(next, held);
    }
    return;
  }
  // Returning from a fatal message would let Qt abort.
  if (type == QtFatalMsg) FailToRun("Qt stopped: " + FirstLine(text));
  const QtMessageHandler next = watch.next;
  lock.unlock();
  next(type, context, message);
}

void AppendList(std::string& text, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
}

std::string AttemptText(const PlatformAttempt& attempt, const PlatformFailure& failure,
                        const DisplayEnvironment& environment) {
  if (!attempt.found) {
    std::string text = "unknown platform '" + attempt.name + "' (QT_QPA_PLATFORM";
    if (!failure.available.empty()) {
      text += " can name ";
      AppendList(text, failure.available);
    } else {
      text += " names no platform that Qt has";
    }
    return text + ")";
  }
  if (attempt.name == "xcb") {
    constexpr const char* kWhatToDo = " (is an X server or Wayland compositor running?)";
    // An empty DISPLAY is reported like an unset one.
    if (!environment.display || environment.display->empty())
      return std::string("cannot open a display: DISPLAY is not set") + kWhatToDo;
    return "cannot open display '" + *environment.display + "'" + kWhatToDo;
  }
  if (attempt.name.starts_with("wayland")) {
    // Qt's own choice when WAYLAND_DISPLAY is unset.
    const std::string name = environment.waylandDisplay && !environment.waylandDisplay->empty()
                                 ? *environment.waylandDisplay
                                 : "wayland-0";
    return "cannot connect to the Wayland compositor '" + name +
           "' (is a Wayland compositor running?)";
  }
  return "cannot start the platform '" + attempt.name + "'";
}

}  // namespace

void WatchQtMessages() {
  Watch& watch = TheWatch();
  const std::lock_guard lock(watch.mutex);
  if (watch.next != nullptr) return;
  // The mutex stays locked across the installation, so a message from another thread waits in
  // Handle until `next` is stored. Qt returns its default handler when no other was installed, so
  // `next` is not null afterwards.
  watch.next = qInstallMessageHandler(Handle);
}

PlatformStartWatch::PlatformStartWatch() {
  WatchQtMessages();
  Watch& watch = TheWatch();
  const std::lock_guard lock(watch.mutex);
  watch.platformStarting = true;
  // Attempts from an earlier start must not show up in this one's report.
  watch.failure = {};
}

PlatformStartWatch::~PlatformStartWatch() {
  Watch& watch = TheWatch();
  std::vector<HeldMessage> held;
  {
    // The flag and the queue change under one lock; otherwise a message could be queued after the
    // swap and stay unseen until another watch ended.
    const std::lock_guard lock(watch.mutex);
    watch.platformStarting = false;
    held.swap(watch.held);
  }
  // `next` can be read without the lock: it is written once, before the constructor finished.
  PassOn(watch.next, held);
}

bool ReadPlatformMessage(std::string_view message, PlatformFailure& failure) {
  // The name between the first pair of quotes.
  const auto quoted = [&]() -> std::optional<std::string> {
    const auto open = message.find('"');
    // A missing opening quote carries npos over to `close`, so one test covers both quotes.
    const auto close = open == std::string_view::npos ? open : message.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(message.substr(open + 1, close - open - 1));
  };
  if (message.starts_with("Could not find the Qt platform plugin")) {
    if (auto name = quoted()) failure.attempts.push_back({*std::move(name), false});
    return true;
  }
  if (message.starts_with("Could not load the Qt platform plugin")) {
    // Found but not loadable: AttemptText then explains the display or compositor instead of
    // calling the name unknown.
    if (auto name = quoted()) failure.attempts.push_back({*std::move(name), true});
    return true;
  }
  constexpr std::string_view kAvailable = "Available platform plugins are: ";
  if (const auto at = message.find(kAvailable); at != std::string_view::npos) {
    std::string_view list = message.substr(at + kAvailable.size());
    // The list ends at the first full stop or line break: "xcb, wayland." yields "xcb" and
    // "wayland". Without either, npos keeps the rest of the message.
    list = list.substr(0, list.find_first_of(".\n"));
    // A later list replaces an earlier one, so names are not repeated.
    failure.available.clear();
    while (!list.empty()) {
      const auto comma = list.find(',');
      std::string_view name = list.substr(0, comma);
      while (name.starts_with(' ')) name.remove_prefix(1);
      if (!name.empty()) failure.available.emplace_back(name);
      // After the last name the view becomes empty, which ends the loop.
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
  }
  return false;
}

std::string PlatformFailureText(const PlatformFailure& failure,
                                const DisplayEnvironment& environment) {
  std::string text;
  for (const PlatformAttempt& attempt : failure.attempts) {
    if (!text.empty()) text += "; ";
    text += AttemptText(attempt, failure, environment);
  }
  return text.empty() ? "cannot start any of Qt's platforms" : text;
}
