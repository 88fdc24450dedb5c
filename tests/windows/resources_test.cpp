// The program's resources as Windows reads them back from an .exe that links them: the stored items
// by the names the program asks for, MAINICON at each size the shell draws, the version block, and
// what the manifest does to the process (DPI awareness, common controls 6).
#include <gtest/gtest.h>

#include <cstdint>
#include <cwctype>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/win32_native.h"
#include "smoothing/stored_picture.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"

namespace {

std::span<const std::uint8_t> StoredItem(const wchar_t* name) {
  HRSRC found = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

TEST(StoredItemsTest, TheDescriptionIsTheAssetByteForByte) {
  const std::span<const std::uint8_t> item = StoredItem(L"TForm1");
  const std::vector<std::uint8_t> asset = smoothing::ReadAsset("Unit1.form");
  EXPECT_EQ(std::vector<std::uint8_t>(item.begin(), item.end()), asset);
}

TEST(StoredItemsTest, ThePicturesDecodeToTheAssets) {
  for (const auto& [item, asset] :
       {std::pair{L"source.picture", "source.bmp"}, std::pair{L"result.picture", "result.bmp"}}) {
    SCOPED_TRACE(asset);
    const std::span<const std::uint8_t> stored = StoredItem(item);
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE(smoothing::RastersEqual(smoothing::AssetPicture(asset),
                                        smoothing::DecodeStoredPicture(stored)));
  }
}

TEST(StoredItemsTest, NoOtherNameIsFound) {
  EXPECT_TRUE(StoredItem(L"TForm2").empty());
  EXPECT_TRUE(StoredItem(L"teal.picture").empty());
}

// Each size is held in the icon itself, not scaled from another: its colour bitmap has that side
// and some opaque pixels.
TEST(IconTest, MainIconHoldsEachSizeTheShellDraws) {
  for (const int side : {16, 24, 32, 48, 64, 256}) {
    SCOPED_TRACE(side);
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, side, side, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof(colour), &colour), 0);
    EXPECT_EQ(colour.bmWidth, side);
    EXPECT_EQ(colour.bmHeight, side);

    std::vector<std::uint32_t> pixels(side * side);
    BITMAPINFO format = TopDownDibFormat(side, side);
    // A memory device context: the tests run with no display.
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetDIBits(memory, info.hbmColor, 0, side, pixels.data(), &format, DIB_RGB_COLORS),
              side);
    DeleteDC(memory);
    int opaque = 0;
    for (const std::uint32_t pixel : pixels) opaque += (pixel >> 24) != 0;
    EXPECT_GT(opaque, side * side / 4);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

class VersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    block_.resize(GetFileVersionInfoSizeW(path, nullptr));
    ASSERT_FALSE(block_.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(block_.size()), block_.data()));
  }
  std::wstring Text(const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(block_.data(), key.c_str(), &value, &length) || length == 0) return L"";
    return static_cast<const wchar_t*>(value);
  }
  std::vector<std::uint8_t> block_;
};

TEST_F(VersionTest, TheNumbersAreTheProjectVersion) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  for (const DWORD version_ms : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) {
    EXPECT_EQ(HIWORD(version_ms), SMOOTHING_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(version_ms), SMOOTHING_VERSION_MINOR);
  }
  for (const DWORD version_ls : {fixed->dwFileVersionLS, fixed->dwProductVersionLS}) {
    EXPECT_EQ(HIWORD(version_ls), SMOOTHING_VERSION_PATCH);
    EXPECT_EQ(LOWORD(version_ls), 0);
  }
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionTest, TheTextsNameTheProgramAndItsVersion) {
  EXPECT_EQ(Text(L"ProductName"), L"smoothing");
  EXPECT_EQ(Text(L"OriginalFilename"), L"smoothing.exe");
  EXPECT_EQ(Text(L"ProductVersion"), L"" SMOOTHING_VERSION);
  EXPECT_EQ(Text(L"FileVersion"), L"" SMOOTHING_VERSION);
  EXPECT_NE(Text(L"FileDescription"), L"");
}

// Wine makes every process aware of each monitor's resolution whatever it declares, so what is
// read back is the declaration the process started with, as Windows reads it.
std::wstring ManifestSetting(const wchar_t* space, const wchar_t* name) {
  wchar_t value[64] = {};
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, nullptr, space, name, value, std::size(value), &written)) return L"";
  return value;
}

TEST(ManifestTest, TheProcessDeclaresItselfPerMonitorDpiAware) {
  EXPECT_EQ(
      ManifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
      L"PerMonitorV2");
  EXPECT_EQ(ManifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true");
}

// The side-by-side copy, as a DLL's own version number says nothing under Wine.
TEST(ManifestTest, CommonControlsAreVersion6) {
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(controls, path, MAX_PATH), 0u);
  std::wstring lower(path);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  EXPECT_NE(lower.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."),
            std::wstring::npos)
      << "comctl32 loaded from " << std::string(lower.begin(), lower.end());
}

}  // namespace
