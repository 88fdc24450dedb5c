// What Linux says of the running program: its file, its command line, the code on its stack, and
// the character set its file names are read in.
#include "platform/internal/system.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <locale.h>
#include <unistd.h>

#include <climits>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "platform/program.h"

std::optional<std::string> os::ProgramFilePath() {
  // readlink itself: std::filesystem would page in some 200 KB of the C++ library at start.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string_view os::PathSeparators() { return "/"; }

std::vector<std::string> os::ProgramCommandLine() {
  // Read with the system's calls: a file stream's first use sets up the C++ locales, over half
  // a megabyte of the standard library that nothing else here touches.
  std::string text;
  if (const int file = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC); file >= 0) {
    char buffer[4096];
    ssize_t count;
    while ((count = read(file, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(count));
    close(file);
  }
  // Each word ends in a NUL.
  std::vector<std::string> words;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

bool os::IsThrowCall(const void* code) {
  Dl_info info;
  if (dladdr(code, &info) == 0 || info.dli_sname == nullptr) return false;
  const std::string_view name = info.dli_sname;
  // A sanitizer's wrapper of the throw counts as the throw.
  return name.find("__cxa_throw") != std::string_view::npos ||
         name.find("__cxa_rethrow") != std::string_view::npos;
}

int os::StackReturns(std::span<void*> returns) {
  return backtrace(returns.data(), static_cast<int>(returns.size()));
}

std::optional<os::CodePlace> os::PlaceOfCode(const void* code) {
  Dl_info info;
  link_map* module = nullptr;
  if (dladdr1(code, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
      module == nullptr)
    return std::nullopt;
  // The program itself is the one loaded module without a name of its own.
  const std::string_view path = module->l_name;
  std::string name =
      path.empty() ? ProgramFileName() : std::string(path.substr(path.rfind('/') + 1));
  return CodePlace{std::move(name), reinterpret_cast<std::uintptr_t>(code) - module->l_addr};
}

void os::PrepareStackWalk() {
  // The first backtrace() loads the unwinder, which a handler that runs out of memory cannot.
  void* frame;
  backtrace(&frame, 1);
}

namespace {

// A locale's character classes, in force on this thread for as long as it lives. Asked of the
// named locale itself, not of the process's, so that the locale Qt sets cannot change a title.
class CharacterLocale {
 public:
  explicit CharacterLocale(const char* name) : locale_(newlocale(LC_CTYPE_MASK, name, locale_t{})) {
    // A locale that is not installed leaves the system's own, as it would the program's.
    if (locale_ == locale_t{}) locale_ = newlocale(LC_CTYPE_MASK, "C", locale_t{});
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  CharacterLocale(const CharacterLocale&) = delete;
  CharacterLocale& operator=(const CharacterLocale&) = delete;
  ~CharacterLocale() {
    if (locale_ == locale_t{}) return;
    uselocale(previous_);
    freelocale(locale_);
  }

 private:
  locale_t locale_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

}  // namespace

std::string os::LowerCaseAfterFirst(std::string_view name, const char* locale) {
  const CharacterLocale characters(locale);
  std::string title;
  std::mbstate_t in{};
  std::mbstate_t out{};
  for (std::size_t at = 0; at < name.size();) {
    wchar_t character;
    const std::size_t length = std::mbrtowc(&character, name.data() + at, name.size() - at, &in);
    // A byte that starts no character, or one cut short, is kept as it is and counts as one.
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        length == 0) {
      title += name[at++];
      in = {};
      continue;
    }
    const wint_t lower = at == 0 ? character : std::towlower(character);
    char bytes[MB_LEN_MAX];
    const std::size_t written = std::wcrtomb(bytes, static_cast<wchar_t>(lower), &out);
    if (written == static_cast<std::size_t>(-1)) {
      title.append(name.substr(at, length));
      out = {};
    } else {
      title.append(bytes, written);
    }
    at += length;
  }
  return title;
}
