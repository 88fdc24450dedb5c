// window_report client|hbar|owner|focus <title> | box <caption> | text-height <face>
// <height>: what Windows itself says of a top-level window of the session, for the end-to-end
// tests on the Linux side, which see only the X windows Wine makes. Exit code 1 when there is no
// such window.
// - client: "<x> <y> <width> <height>", the client area in screen coordinates;
// - hbar: "<x> <y> <width> <height> <arrow>", where the horizontal scroll bar lies on the screen,
//   below the client area, and the width of each of its arrows (Wine tells no other process the
//   bar's own state);
// - box: a message box's parts, one a line: "icon" for an icon, "text <text>" for its message,
//   "button <caption>" for each button;
// - owner: the title of the window's owner, empty for none;
// - focus: "<class> <text>" of the window that has the keyboard focus in the window's thread,
//   empty for none;
// - text-height: the height of a line of text in that font on the screen.
#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/window_text.h"

namespace {

void Print(const std::wstring& line) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  std::printf("%s\n", utf8.c_str());
}

// The message's line breaks as "\n", so that each part stays on one line.
std::wstring OnOneLine(std::wstring text) {
  std::wstring line;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    if (c == L'\n') {
      line += L"\\n";
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The program is aware of each monitor's resolution; a report that is not gets its windows'
  // places scaled by the system (and by Wine 10 past any sense) instead of as they are.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (argc == 4 && std::wstring(argv[1]) == L"text-height") {
    // Described by LOGFONT, as a font dialog would, and measured as a line of text is laid out.
    LOGFONTW description{};
    description.lfHeight = _wtoi(argv[3]);
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(description.lfFaceName, argv[2], LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&description);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE line{};
    GetTextExtentPoint32W(screen, L"Button1", 7, &line);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    std::printf("%ld\n", line.cy);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: window_report client|hbar|owner|focus <title> | box <caption> | "
                 "text-height <face> <height>\n");
    return 2;
  }
  const std::wstring what = argv[1];
  HWND window = FindWindowW(what == L"box" ? L"#32770" : nullptr, argv[2]);
  if (window == nullptr || !IsWindowVisible(window)) return 1;
  if (what == L"client") {
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    return 0;
  }
  if (what == L"hbar") {
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %d %d\n", origin.x, origin.y + client.bottom, client.right,
                GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXHSCROLL));
    return 0;
  }
  if (what == L"focus") {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread)) return 1;
    Print(thread.hwndFocus != nullptr ? ClassOf(thread.hwndFocus) + L" " + TextOf(thread.hwndFocus)
                                      : std::wstring());
    return 0;
  }
  if (what == L"owner") {
    HWND owner = GetWindow(window, GW_OWNER);
    Print(owner != nullptr ? TextOf(owner) : std::wstring());
    return 0;
  }
  for (HWND part = GetWindow(window, GW_CHILD); part != nullptr;
       part = GetWindow(part, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(part);
    const LONG style = GetWindowLongW(part, GWL_STYLE);
    if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      if (SendMessageW(part, STM_GETICON, 0, 0) != 0) Print(L"icon");
    } else if (kind == L"Static") {
      Print(L"text " + OnOneLine(TextOf(part)));
    } else if (kind == L"Button" && (style & WS_VISIBLE)) {
      Print(L"button " + TextOf(part));
    }
  }
  return 0;
}
