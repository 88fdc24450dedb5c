// The base of tests that run on an X session of their own: a failing test prints what the
// session's server and window manager said, since their output is the first clue to a hang.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "x_session.h"

namespace e2e {

class SessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && session_) std::cerr << session_->Logs();
  }

  std::optional<XSession> session_;
};

}  // namespace e2e
