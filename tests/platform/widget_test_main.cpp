// Widget tests run inside the application object's own windowing side, made as the program makes
// it.
#include <gtest/gtest.h>

#include "platform/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as test discovery does at build time) must not need a display.
  if (!GTEST_FLAG_GET(list_tests)) Application->Initialize();
  return RUN_ALL_TESTS();
}
