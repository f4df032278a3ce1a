// Round trips through the owfn reader and writer: read, write, read, write gives two equal texts,
// for the fixtures of the three interface forms and for the philosophers generator's output.
// The writer lists labels and the children of formulas in the order of their addresses, which
// differs between two reads; those lists are compared as sets, the final condition as a tree.

#include <gtest/gtest.h>

#include <algorithm>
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

/// The written text with the items of every line sorted, and the final condition left out.
std::string withSortedLines(const std::string& text) {
  std::istringstream in(text);
  std::string result;
  bool condition = false;
  for (std::string line; std::getline(in, line);) {
    if (condition) {
      line = "(final condition)";
    }
    condition = line == "FINALCONDITION";
    const bool ended = !line.empty() && line.back() == ';';
    if (ended) {
      line.pop_back();
    }
    const std::size_t indent = line.find_first_not_of(' ');
    result += line.substr(0, indent);
    line.erase(0, indent);
    std::vector<std::string> items;
    for (std::size_t start = 0;;) {
      const std::size_t end = line.find(", ", start);
      items.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) {
        break;
      }
      start = end + 2;
    }
    std::sort(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size(); ++i) {
      result += (i > 0 ? ", " : "") + items[i];
    }
    result += ended ? ";\n" : "\n";
  }
  return result;
}

void expectRoundTrip(const std::string& text) {
  const std::string first = write(read(text));
  const PetriNet again = read(first);
  const std::string second = write(again);
  EXPECT_EQ(withSortedLines(first), withSortedLines(second));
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
