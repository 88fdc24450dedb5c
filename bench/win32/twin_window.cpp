// The program's window written plainly on Win32, as a Windows developer would without our layer:
// the floor for a window with the same frame, scroll bars, pictures, button, font, icon and
// manifest (twin_window.rc.in). Same place and outer size, the pictures painted from the .exe's
// bitmaps, the button focused and scrolled into view before the first paint; Space (or a click)
// runs a naive smoothing that sums every block afresh.
#include <windows.h>

#include <algorithm>

namespace {

// The content: the pictures side by side, the button below them.
constexpr int kContentWidth = 1020;
constexpr int kContentHeight = 537;
constexpr RECT kSource{8, 8, 508, 383};
constexpr RECT kResult{520, 8, 1020, 383};
constexpr RECT kButton{424, 504, 553, 537};
constexpr int kButtonId = 1;
constexpr int kLine = 16;

HBITMAP source = nullptr;
HBITMAP result = nullptr;
HWND button = nullptr;
POINT scroll{};  // the content's point at the client area's top left

SCROLLINFO ScrollInfo(UINT mask) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = mask;
  return info;
}

int Clamped(int position, int bar, HWND window) {
  SCROLLINFO info = ScrollInfo(SIF_RANGE | SIF_PAGE);
  GetScrollInfo(window, bar, &info);
  return std::clamp(position, 0, std::max(info.nMax + 1 - static_cast<int>(info.nPage), 0));
}

void ScrollTo(HWND window, int x, int y) {
  x = Clamped(x, SB_HORZ, window);
  y = Clamped(y, SB_VERT, window);
  if (x == scroll.x && y == scroll.y) return;
  ScrollWindowEx(window, scroll.x - x, scroll.y - y, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  scroll = {x, y};
  SetScrollPos(window, SB_HORZ, x, TRUE);
  SetScrollPos(window, SB_VERT, y, TRUE);
}

// Each bar's page is the client area; the system shows a bar while the content exceeds it, and
// the WM_SIZE that follows comes back here.
void UpdateBars(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  SCROLLINFO info = ScrollInfo(SIF_RANGE | SIF_PAGE);
  info.nMax = kContentWidth - 1;
  info.nPage = static_cast<UINT>(client.right);
  SetScrollInfo(window, SB_HORZ, &info, TRUE);
  info.nMax = kContentHeight - 1;
  info.nPage = static_cast<UINT>(client.bottom);
  SetScrollInfo(window, SB_VERT, &info, TRUE);
  ScrollTo(window, scroll.x, scroll.y);
}

void OnScroll(HWND window, int bar, WORD action) {
  SCROLLINFO info = ScrollInfo(SIF_ALL);
  GetScrollInfo(window, bar, &info);
  int position = info.nPos;
  switch (action) {
    case SB_LINEUP: position -= kLine; break;
    case SB_LINEDOWN: position += kLine; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
  }
  if (bar == SB_HORZ) {
    ScrollTo(window, position, scroll.y);
  } else {
    ScrollTo(window, scroll.x, position);
  }
}

// A pixel of a 24-bit bottom-up DIB section.
BYTE* PixelOf(const DIBSECTION& dib, int x, int y) {
  return static_cast<BYTE*>(dib.dsBm.bmBits) + (dib.dsBm.bmHeight - 1 - y) * dib.dsBm.bmWidthBytes +
         x * 3;
}

// Each result pixel: the mean of the 5 x 5 block from one before to three after it, outside
// counting as white.
void Smooth(HWND window) {
  DIBSECTION in;
  DIBSECTION out;
  GetObjectW(source, sizeof(in), &in);
  GetObjectW(result, sizeof(out), &out);
  GdiFlush();
  const int width = in.dsBm.bmWidth;
  const int height = in.dsBm.bmHeight;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int sy = y - 1; sy <= y + 3; ++sy)
        for (int sx = x - 1; sx <= x + 3; ++sx)
          sum += sx >= 0 && sx < width && sy >= 0 && sy < height ? PixelOf(in, sx, sy)[0] : 255;
      BYTE* pixel = PixelOf(out, x, y);
      pixel[0] = pixel[1] = pixel[2] = static_cast<BYTE>(sum / 25);
    }
  }
  RECT shown = kResult;
  OffsetRect(&shown, -scroll.x, -scroll.y);
  InvalidateRect(window, &shown, FALSE);
  UpdateWindow(window);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HDC memory = CreateCompatibleDC(dc);
  for (const auto& [bitmap, place] : {std::pair{source, kSource}, std::pair{result, kResult}}) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dc, place.left - scroll.x, place.top - scroll.y, place.right - place.left,
           place.bottom - place.top, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
  }
  DeleteDC(memory);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_SIZE: UpdateBars(window); return 0;
    case WM_HSCROLL: OnScroll(window, SB_HORZ, LOWORD(w_param)); return 0;
    case WM_VSCROLL: OnScroll(window, SB_VERT, LOWORD(w_param)); return 0;
    case WM_ACTIVATE:
      if (LOWORD(w_param) == WA_INACTIVE) break;
      SetFocus(button);
      return 0;
    case WM_SETFOCUS: SetFocus(button); return 0;
    case WM_COMMAND:
      if (LOWORD(w_param) == kButtonId && HIWORD(w_param) == BN_CLICKED) Smooth(window);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, w_param, l_param);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  source = static_cast<HBITMAP>(
      LoadImageW(instance, L"SOURCE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  result = static_cast<HBITMAP>(
      LoadImageW(instance, L"RESULT", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (source == nullptr || result == nullptr) return 1;

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.hIcon =
      static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), 0));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.lpszClassName = L"TwinWindow";
  if (RegisterClassExW(&window_class) == 0) return 1;
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"Form1",
                                WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN,
                                192, 114, 696, 480, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  UpdateBars(window);
  // The opening view ends at the button's bottom; the button is made where that puts it.
  RECT client;
  GetClientRect(window, &client);
  ScrollTo(window, std::max(kButton.right - client.right, 0L), kButton.bottom - client.bottom);
  button = CreateWindowExW(0, L"BUTTON", L"Button1", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           kButton.left - scroll.x, kButton.top - scroll.y,
                           kButton.right - kButton.left, kButton.bottom - kButton.top, window,
                           reinterpret_cast<HMENU>(kButtonId), instance, nullptr);
  HFONT font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DeleteObject(font);
  return static_cast<int>(message.wParam);
}
