#include "xml_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vondrel {
namespace testing {

bool xmllintAvailable() {
  static const bool available = std::system("xmllint --version >/dev/null 2>&1") == 0;
  return available;
}

::testing::AssertionResult wellFormedXml(const std::string& text) {
  if (!xmllintAvailable()) {
    return ::testing::AssertionSuccess() << "xmllint is missing: not checked";
  }
  // The text goes to xmllint's standard input; what xmllint says goes to the test's output.
  std::FILE* pipe = popen("xmllint --noout - 2>&1", "w");
  if (pipe == nullptr) {
    return ::testing::AssertionFailure() << "cannot run xmllint";
  }
  std::fwrite(text.data(), 1, text.size(), pipe);
  const int status = pclose(pipe);
  if (status != 0) {
    return ::testing::AssertionFailure() << "xmllint --noout rejects the text:\n" << text;
  }
  return ::testing::AssertionSuccess();
}

} // namespace testing
} // namespace vondrel
