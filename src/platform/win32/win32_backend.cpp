// The Win32 backend's application-wide part: the window classes, the message loop, message boxes,
// the screen, the start-up request, and the opt-in access to a control's window.
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/native.h"
#include "platform/win32/win32_native.h"

namespace {

bool initialized = false;
HWND parking = nullptr;

LRESULT CALLBACK ParkingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND HandleOf(const backend::NativeControl& native) {
  const auto* holder = dynamic_cast<const Win32WindowHolder*>(&native);
  return holder != nullptr ? holder->Handle() : nullptr;
}

HWND WindowHandleOf(const TControl& control) { return HandleOf(backend::NativeOf(control)); }

HWND ParkingWindow() {
  if (parking == nullptr) {
    WNDCLASSEXW parkingClass{};
    parkingClass.cbSize = sizeof(parkingClass);
    parkingClass.lpfnWndProc = ParkingProcedure;
    parkingClass.hInstance = GetModuleHandleW(nullptr);
    parkingClass.lpszClassName = L"SmoothingParking";
    RegisterClassExW(&parkingClass);
    parking = CreateWindowExW(0, parkingClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, parkingClass.hInstance, nullptr);
  }
  return parking;
}

void HandleWindowProcedureException() {
  // A C++ exception must not unwind through the system's code that called the procedure.
  backend::InputUncaughtException();
}

void backend::Initialize(std::string_view /*title*/) {
  if (initialized) return;
  initialized = true;
  FormWindowClass();
}

bool backend::Initialized() { return initialized; }

void backend::Shutdown() {
  if (!initialized) return;
  DestroyTaskbarWindow();
  if (parking != nullptr) DestroyWindow(parking);
  parking = nullptr;
  initialized = false;
}

void backend::RunLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void backend::QuitLoop() { PostQuitMessage(0); }

// Only what the starter put in STARTUPINFO, as a shortcut set to "Maximised" or "Minimised" does;
// the command line is the program's own.
StartupRequest backend::StartupRequestOfProcess() {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return StartupRequest::kNormal;
  switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED: return StartupRequest::kMaximized;
    case SW_SHOWMINNOACTIVE: return StartupRequest::kMinimized;
    default: return StartupRequest::kNormal;
  }
}

int backend::ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int backend::TextHeight(const TFont& font) {
  HFONT handle = MakeWin32Font(font);
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, handle);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  DeleteObject(handle);
  return metrics.tmHeight;
}

std::vector<backend::Rect> backend::Screens() {
  std::vector<Rect> screens;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info)) {
          const RECT& area = info.rcMonitor;
          reinterpret_cast<std::vector<Rect>*>(list)->push_back(
              {area.left, area.top, area.right - area.left, area.bottom - area.top});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&screens));
  return screens;
}

HFONT MakeWin32Font(const TFont& font) {
  const auto has = [&](TFontStyle style) {
    return (font.Style & static_cast<std::uint8_t>(style)) != 0;
  };
  // The system maps a face it does not have, such as "MS Sans Serif", to one it has.
  return CreateFontW(font.Height, 0, 0, 0, has(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL,
                     has(TFontStyle::fsItalic), has(TFontStyle::fsUnderline),
                     has(TFontStyle::fsStrikeOut), DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     Wide(font.Name).c_str());
}

void backend::ShowErrorMessage(std::string_view caption, std::string_view text) {
  // Owned by the active window, which is disabled meanwhile and gets the keyboard back after.
  MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONERROR);
}

void backend::ShowApplicationError(std::string_view text) {
  MessageBoxW(nullptr, Wide(text).c_str(), L"Application Error",
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

bool backend::WindowsCanBeSeen() { return true; }
