#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vondrel {
namespace testing {

/// Whether Graphviz `dot` can be run. In continuous integration (the environment variable CI is
/// set) a missing `dot` is also recorded as a failure of the running test.
bool graphvizFound();

/// Renders the text with `dot -Tsvg`; fails with dot's messages when dot reports an error (a
/// non-zero exit status). Warnings, which dot writes for layout matters, are not errors.
::testing::AssertionResult graphvizAccepts(const std::string& dotText);

} // namespace testing
} // namespace vondrel

/// Skips the running test with a message when Graphviz is missing (and fails it in CI).
#define VONDREL_SKIP_WITHOUT_GRAPHVIZ()                                                            \
  if (!::vondrel::testing::graphvizFound())                                                        \
  GTEST_SKIP() << "Graphviz dot not found: install graphviz (scripts/setup) to check dot output"
