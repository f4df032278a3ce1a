/*
 * Returns a data file read in binary mode, unchanged; if it cannot be opened, records a failure
 * and returns an empty text.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vondrel {
namespace testing {

std::string fixtureText(const std::string& name) {
  std::ifstream in(std::string(VONDREL_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace testing
} // namespace vondrel
