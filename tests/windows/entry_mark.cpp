// Linked into every test program of the Windows build: it makes the file SMOOTHING_ENTRY_MARK
// names as soon as the program's own code runs, so that cmake/wine-run.sh --marked tells a test
// that fails from Wine failing to start the program at all.
#include <cstdio>
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kEntryMarked = [] {
  if (const char* mark = std::getenv("SMOOTHING_ENTRY_MARK"); mark != nullptr) {
    if (std::FILE* file = std::fopen(mark, "w"); file != nullptr) std::fclose(file);
  }
  return true;
}();

}  // namespace
