// Round trips through the owfn reader and writer: read, write, read, write gives two texts equal
// byte for byte, for the fixtures of the three interface forms and for the philosophers
// generator's output.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "invariants.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"

#ifndef DINEGEN_PATH
#error "DINEGEN_PATH must name the dinegen program"
#endif

using namespace vondrel;
using vondrel::testing::netInvariantsHold;

using vondrel::testing::fixtureText;

namespace {

PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::owfn;
  PetriNet net;
  io::operator>>(in, net);
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::owfn;
  io::operator<<(out, net);
  return out.str();
}

void expectRoundTrip(const std::string& text) {
  const std::string first = write(read(text));
  const PetriNet again = read(first);
  const std::string second = write(again);
  EXPECT_EQ(second, first);
  EXPECT_EQ(vondrel::testing::netDump(read(second)), vondrel::testing::netDump(again));
}

std::string dinegen(int n, int k) {
  const std::string command = std::string(DINEGEN_PATH) + " " + std::to_string(n) + " " + std::to_string(k);
  std::FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  std::string text;
  if (pipe != nullptr) {
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      text.append(buffer, count);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return text;
}

TEST(OwfnRoundTrip, Fixtures) {
  for (const char* name : {"owfn-interface-labels.owfn", "owfn-interface-ports.owfn", "owfn-typed-places.owfn"}) {
    SCOPED_TRACE(name);
    expectRoundTrip(fixtureText(name));
  }
}

TEST(OwfnRoundTrip, Philosophers) {
  for (int n : {2, 3, 7}) {
    for (int k : {1, 3}) {
      SCOPED_TRACE("dinegen " + std::to_string(n) + " " + std::to_string(k));
      const std::string text = dinegen(n, k);
      ASSERT_FALSE(text.empty());
      expectRoundTrip(text);
    }
  }
}

} // namespace
