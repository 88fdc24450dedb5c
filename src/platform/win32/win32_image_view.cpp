// An image view: a child window that paints its picture's pixels straight from the raster, which
// is laid out as a top-down 32-bit DIB, and the form's colour where the picture does not reach.
#include <oleacc.h>

#include "platform/image.h"
#include "platform/win32/win32_native.h"

namespace {

class Win32ImageView : public Win32Child<backend::NativeImageView>, public Win32ChildEvents {
 public:
  explicit Win32ImageView(const TImage& image)
      : Win32Child(ImageWindowClass(), WS_CHILD | WS_CLIPSIBLINGS), image_(image) {}
  ~Win32ImageView() override {
    if (MadeHandle() != nullptr) SetWindowLongPtrW(MadeHandle(), GWLP_USERDATA, 0);
  }

  long AccessibleRole() const override { return ROLE_SYSTEM_GRAPHIC; }

  // Windows gathers every invalidation into one WM_PAINT; a window not made yet paints as it is.
  void Invalidate() override {
    if (MadeHandle() != nullptr) InvalidateRect(MadeHandle(), nullptr, FALSE);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32ImageView*>(
        reinterpret_cast<Win32ChildEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    switch (message) {
      case WM_ERASEBKGND: return 1;
      // It takes no input: the mouse goes to what lies under it.
      case WM_NCHITTEST: return HTTRANSPARENT;
      case WM_GETOBJECT:
        if (const std::optional<LRESULT> answer = AnswerGetObject(window, wParam, lParam))
          return *answer;
        break;
      case WM_PAINT:
        if (self == nullptr) break;
        try {
          PAINTSTRUCT paint;
          HDC dc = BeginPaint(window, &paint);
          self->Paint(dc);
          EndPaint(window, &paint);
        } catch (...) {
          HandleWindowProcedureException();
        }
        return 0;
      // What it shows, into another device context: a print of the window, say.
      case WM_PRINTCLIENT:
        if (self == nullptr) break;
        self->Paint(reinterpret_cast<HDC>(wParam));
        return 0;
      default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  void Made() override {
    SetWindowLongPtrW(Handle(), GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(static_cast<Win32ChildEvents*>(this)));
  }

  void Paint(HDC dc) {
    const smoothing::Raster& raster = image_.Picture()->Bitmap()->Raster();
    const int width = raster.Width();
    const int height = raster.Height();
    if (width > 0 && height > 0) {
      const BITMAPINFO format = TopDownDibFormat(width, height);
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                        static_cast<UINT>(height), raster.Words().data(), &format, DIB_RGB_COLORS);
    }
    // What the picture does not cover shows the form's colour, as if the view were not there.
    RECT client;
    GetClientRect(Handle(), &client);
    HBRUSH background =
        Parent() != nullptr ? Parent()->Background() : GetSysColorBrush(COLOR_BTNFACE);
    const RECT right{width, 0, client.right, client.bottom};
    const RECT below{0, height, std::min<LONG>(width, client.right), client.bottom};
    for (const RECT& part : {right, below})
      if (part.right > part.left && part.bottom > part.top) FillRect(dc, &part, background);
  }

  const TImage& image_;
};

}  // namespace

const wchar_t* ImageWindowClass() {
  static const wchar_t* const name = [] {
    WNDCLASSEXW imageClass{};
    imageClass.cbSize = sizeof(imageClass);
    imageClass.lpfnWndProc = Win32ImageView::Procedure;
    imageClass.hInstance = GetModuleHandleW(nullptr);
    imageClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    imageClass.lpszClassName = L"SmoothingImage";
    RegisterClassExW(&imageClass);
    return imageClass.lpszClassName;
  }();
  return name;
}

std::unique_ptr<backend::NativeImageView> backend::MakeImageView(const TImage& image) {
  return std::make_unique<Win32ImageView>(image);
}
