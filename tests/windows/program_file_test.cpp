// smoothing.exe as a reviewer reads it, from the built file: the PE header's protections and no
// link time, the 256 px icon stored as a PNG, the version block's name, and the Windows versions
// the manifest declares.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32_native.h"

namespace {

// The empty wide literal joins the macro's string literal next to it and makes the whole path
// wide, as the W functions need.
const wchar_t* const kProgram = L"" SMOOTHING_PROGRAM_FILE;

// Maps the program's file afresh for each test as data only, so none of its code runs, and hands
// out its resources by name and type. The icon and manifest tests go through this mapping; the
// header and version tests open the file by its path.
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(kProgram, nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the module can still be
    // null here.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Returns a copy, which stays valid after the module is freed. A resource that is not there
  // gives an empty vector, which the callers' checks then report.
  std::vector<std::uint8_t> Resource(const wchar_t* name, const wchar_t* type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module_, found)));
    return {data, data + SizeofResource(module_, found)};
  }
  HMODULE module_ = nullptr;
};

TEST_F(ProgramFileTest, TheHeaderAsksForEveryProtectionAndHoldsNoLinkTime) {
  HANDLE file =
      CreateFileW(kProgram, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<std::uint8_t> head(4096);
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr));
  CloseHandle(file);
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, head.data(), sizeof(dos));
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt;
  // Compared with the bytes really read, not the buffer's size, so a short file or a header lying
  // beyond the first 4096 bytes fails here.
  ASSERT_LE(dos.e_lfanew + sizeof(nt), read);
  std::memcpy(&nt, head.data() + dos.e_lfanew, sizeof(nt));
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.TimeDateStamp, 0u);
  // EXPECT lets the loop go on, so one run names every flag that is missing.
  for (const auto& [flag, name] :
       {std::pair{IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "ASLR"},
        std::pair{IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, "high-entropy ASLR"},
        std::pair{IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "NX"},
        std::pair{IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, "Terminal Server aware"}})
    EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & flag) << name;
}

#pragma pack(push, 2)
// Packed to 2 the entry takes 14 bytes, as stored in the resource; default alignment would pad it
// to 16 and break both the size check and the offsets below.
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Each size of MAINICON: the 256 px one (width 0) a PNG of that size, the others bitmaps.
TEST_F(ProgramFileTest, TheLargestIconIsAPngAndTheOthersBitmaps) {
  const std::vector<std::uint8_t> group = Resource(L"MAINICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  // The count is the third little-endian word of the 6-byte group header: bytes 6, 0 give 6
  // entries, so the group must be 6 + 6 * 14 = 90 bytes long.
  const WORD count = static_cast<WORD>(group[4] | group[5] << 8);
  ASSERT_EQ(group.size(), 6u + count * sizeof(IconGroupEntry));
  std::set<int> sides;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof(entry), sizeof(entry));
    const int side = entry.width == 0 ? 256 : entry.width;
    sides.insert(side);
    SCOPED_TRACE(side);
    const std::vector<std::uint8_t> image = Resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
    // Enough for the last byte read below, image[23], the end of a PNG's height.
    ASSERT_GE(image.size(), 24u);
    const bool png = std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    EXPECT_EQ(png, side == 256);
    if (png) {
      // IHDR's width and height, big-endian.
      EXPECT_EQ(image[16] << 24 | image[17] << 16 | image[18] << 8 | image[19], 256);
      // For 256 the four bytes are 0, 0, 1, 0, and 1 << 8 is 256.
      EXPECT_EQ(image[20] << 24 | image[21] << 16 | image[22] << 8 | image[23], 256);
    } else {
      // An icon's bitmap has no file header and starts with its header's size, 40, which fits in
      // the first little-endian byte.
      EXPECT_EQ(image[0], sizeof(BITMAPINFOHEADER));
    }
  }
  EXPECT_EQ(sides, (std::set<int>{16, 24, 32, 48, 64, 256}));
}

// Task Manager and the shell show FileDescription as the program's name.
TEST_F(ProgramFileTest, TheDescriptionIsTheProgramsName) {
  // The size is 0 when the file has no version block, which leaves the vector empty.
  std::vector<std::uint8_t> block(GetFileVersionInfoSizeW(kProgram, nullptr));
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(GetFileVersionInfoW(kProgram, 0, static_cast<DWORD>(block.size()), block.data()));
  void* value = nullptr;
  UINT length = 0;
  // The key must match the block's string table exactly, and the value found points into block.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileDescription", &value,
                             &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"smoothing");
}

TEST_F(ProgramFileTest, TheManifestDeclaresWindows7To11) {
  const std::vector<std::uint8_t> manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  const std::string text(manifest.begin(), manifest.end());
  std::set<std::string> declared;
  // The text searched for is 17 characters long, and the GUID after it is 38 with its braces.
  for (std::size_t at = text.find("<supportedOS Id=\""); at != std::string::npos;
       at = text.find("<supportedOS Id=\"", at + 1))
    declared.insert(text.substr(at + 17, 38));
  EXPECT_EQ(declared, (std::set<std::string>{
                          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
                          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
                          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
                          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
                      }));
}

}  // namespace
