#pragma once
// The message of the error an action throws, for tests that check the exact text.
#include <functional>
#include <string>

#include "table/Except.h"

namespace VX::testing {

inline std::string thrown(std::function<void()> const& action) {
  try {
    action();
  } catch (Except const& e) {
    return e.report.text.str();
  }
  return "(nothing thrown)";
}

}  // namespace VX::testing
