#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vondrel {
namespace testing {

/// Whether xmllint can be run on this machine.
bool xmllintAvailable();

/// Whether `xmllint --noout` takes the text for well-formed XML; the failure message holds what
/// xmllint said. Succeeds without a check where xmllint is missing, so that the tests that call
/// it skip only that check. Use as EXPECT_TRUE(wellFormedXml(text)).
::testing::AssertionResult wellFormedXml(const std::string& text);

} // namespace testing
} // namespace vondrel
