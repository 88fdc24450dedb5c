// fortify_probe: copies one byte past the end of a heap block whose size the compiler knows, the
// length known only at run time, as a fortified call sees it. Built with the Windows build's own
// flags: with _FORTIFY_SOURCE the copy is checked (libssp's __memcpy_chk), which ends the program
// at a trap, reported here; without it the byte lands in the block's slack and the program goes on.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The compiler must not see the length, or it warns and checks nothing at run time.
volatile std::size_t one_more = 1;

LONG WINAPI ReportTrap(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_ILLEGAL_INSTRUCTION)
    return EXCEPTION_CONTINUE_SEARCH;
  std::puts("fortified: the copy past the end was stopped");
  std::fflush(stdout);
  ExitProcess(3);
}

}  // namespace

int main() {
  SetUnhandledExceptionFilter(ReportTrap);
  auto* block = static_cast<char*>(std::malloc(8));
  static const char source[16] = "0123456789abcde";
  std::memcpy(block, source, 8 + one_more);
  // Read, or the copy into a block that nothing reads would be left out.
  std::printf("not fortified: %zu bytes copied into 8, %.8s\n", 8 + one_more, block);
  return 0;
}
