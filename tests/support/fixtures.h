#pragma once

#include <string>

namespace vondrel {
namespace testing {

/// The bytes of the fixture file of that name in tests/data; a test failure when it cannot be read.
std::string fixtureText(const std::string& name);

} // namespace testing
} // namespace vondrel
