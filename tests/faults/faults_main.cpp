// The tests' entry: once they are done, the application takes down the windowing side it brought
// up, as the program's own Run() does, before static destruction could.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int result = RUN_ALL_TESTS();
  if (QCoreApplication::instance() != nullptr) {
    // The loop ends as soon as it starts; Run() then frees what the application owns.
    Application->Terminate();
    Application->Run();
  }
  return result;
}
