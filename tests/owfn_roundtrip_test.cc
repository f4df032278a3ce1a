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
#include "reader_cases.h"
#include "round_trip_cases.h"

#ifndef DINEGEN_PATH
#error "DINEGEN_PATH must name the dinegen program"
#endif

using namespace vondrel;
using namespace std::string_literals;
using vondrel::testing::netInvariantsHold;

using vondrel::testing::fixtureText;

namespace {

// Parses text as owfn and checks the net's invariants at once, so every net that the helpers below
// compare or write has been through that check. A failed EXPECT is recorded but does not stop the
// function, so the net is still returned.
PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::owfn;
  PetriNet net;
  // The qualified call picks the operator from io directly and does not rely on argument-dependent
  // lookup. The owfn manipulator has to be applied to the stream first, since the stream carries
  // the choice of format.
  io::operator>>(in, net);
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

// Takes the same steps as read in the other direction: the format is set on the stream before the
// net goes out.
std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::owfn;
  io::operator<<(out, net);
  return out.str();
}

// The source text is not compared, because its layout and order may differ from the writer's.
// Comparison starts with the first written text, which must come out unchanged from another read
// and write. The dumps then compare the nets themselves, not just their spelling.
void expectRoundTrip(const std::string& text) {
  const std::string first = write(read(text));
  const PetriNet again = read(first);
  const std::string second = write(again);
  EXPECT_EQ(second, first);
  EXPECT_EQ(vondrel::testing::netDump(read(second)), vondrel::testing::netDump(again));
}

// Runs the generator with n and k as its arguments and returns what it prints to standard output.
std::string dinegen(int n, int k) {
  const std::string command = std::string(DINEGEN_PATH) + " " + std::to_string(n) + " " + std::to_string(k);
  std::FILE* pipe = popen(command.c_str(), "r");
  // EXPECT is needed here: ASSERT returns without a value, which does not compile in a function
  // returning a string.
  EXPECT_NE(pipe, nullptr) << command;
  std::string text;
  if (pipe != nullptr) {
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      // The buffer is not NUL-terminated, so the count must be passed along.
      text.append(buffer, count);
    }
    // pclose waits for the program and gives its exit status, so a run that prints a net and then
    // fails is still reported.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return text;
}

TEST(OwfnRoundTrip, Fixtures) {
  for (const char* name : {"owfn-interface-labels.owfn", "owfn-interface-ports.owfn", "owfn-typed-places.owfn"}) {
    // Failures are raised inside the shared helpers, so the trace is what tells which fixture was
    // being read.
    SCOPED_TRACE(name);
    expectRoundTrip(fixtureText(name));
  }
}

TEST(OwfnRoundTrip, Philosophers) {
  for (int n : {2, 3, 7}) {
    for (int k : {1, 3}) {
      SCOPED_TRACE("dinegen " + std::to_string(n) + " " + std::to_string(k));
      const std::string text = dinegen(n, k);
      // Stops the whole test, including the remaining pairs, when the generator gave nothing to
      // read.
      ASSERT_FALSE(text.empty());
      expectRoundTrip(text);
    }
  }
}


// ----------------------------------------------------------------------------------------------
// Inputs at the edges of the form: NUL bytes, numbers at the limits of their types, maximum
// occurrences, constraint labels and negative costs. Each reads and comes back, or is refused.

using vondrel::testing::NumberPlace;
using vondrel::testing::RoundTripCase;

// The trailing space matters: rows append TRANSITION directly, and without it the two keywords
// would run together.
const char* const kEmptyNet = "PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING ";

// The s suffix keeps the text after the NUL byte; a plain literal would be cut there on conversion
// to a string.
std::string nulError(int line) { return "net:" + std::to_string(line) + ": error near '\0': unexpected lexical token"s; }

std::vector<RoundTripCase> edgeCases() {
  // A std::string, because two plain literals or pointers cannot be joined with +.
  const std::string net = kEmptyNet;
  // The # marks where a number goes, both in the input and in the text expected back.
  std::vector<RoundTripCase> rows = vondrel::testing::numberCases({
      {"TokenCount", "PLACE INTERNAL p; INITIALMARKING p: #; NOFINALMARKING", "INITIALMARKING\n  p: #;", false},
      {"Capacity", "PLACE INTERNAL SAFE # : p; INITIALMARKING; NOFINALMARKING", "PLACE\n  SAFE #: p;", false},
      {"ArcWeight", net + "TRANSITION t CONSUME p: #; PRODUCE;", "  CONSUME\n    p:#;", false},
      {"LabelMultiplicity", "INTERFACE INPUT a; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME a: #; PRODUCE;",
       "  CONSUME\n    a:#;", false},
      {"PlaceName", "PLACE INTERNAL\n #; INITIALMARKING; NOFINALMARKING", "PLACE\n  #;", false},
      {"Cost", net + "TRANSITION t COST #; CONSUME; PRODUCE;", "  COST #;", true},
      {"MaxOccurrences", "PLACE INTERNAL p {$ MAX_OCCURRENCES = # $}; INITIALMARKING; NOFINALMARKING",
       "PLACE\n  p {$ MAX_OCCURRENCES = # $};", true},
      {"ConditionNumber", "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION p = #;", "(p = #) AND", true},
  });
  // A row holds a name, the input, a piece of the written text, and the error if the input is
  // refused; one of the last two is empty. Inputs with a NUL need the s suffix to keep their tail.
  // Some rows show the writer normalising: labels b, 007, a come back as 7, a, b, and an
  // occurrence limit of -1 is dropped while -3 is kept. In NulInLabelName the keyword OUTPUT is
  // refused before the NUL is reached.
  const std::vector<RoundTripCase> others = {
      {"NulInPlaceName", "PLACE INTERNAL a\0b; INITIALMARKING; NOFINALMARKING"s, "", nulError(1)},
      {"NulAfterKeyword", "PLACE\0 INTERNAL p; INITIALMARKING; NOFINALMARKING"s, "", nulError(1)},
      {"NulInLabelName", "INTERFACE INPUT OUTPUT\0x; INITIALMARKING; NOFINALMARKING"s, "",
       "net:1: error near 'OUTPUT': syntax error, unexpected KEY_OUTPUT, expecting SEMICOLON"},
      {"NulStartingLabelName", "INTERFACE\n INPUT \0x; INITIALMARKING; NOFINALMARKING"s, "", nulError(2)},
      {"NulInRole", "INTERFACE ROLES r, \0x; INITIALMARKING; NOFINALMARKING"s, "", nulError(1)},
      {"NulInNumber", "PLACE INTERNAL p; INITIALMARKING p: 1\0; NOFINALMARKING"s, "", nulError(1)},
      {"NulInTransitionName", net + "TRANSITION t\0 CONSUME; PRODUCE;"s, "", nulError(1)},
      {"NulInConstraintLabel", net + "TRANSITION t CONSUME; PRODUCE; CONSTRAIN c\0;"s, "", nulError(1)},
      {"NulInCommentIsSkipped", "{ a\0b } PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING"s, "PLACE\n  p;\n", ""},
      {"MaxOccurrencesNegative", "PLACE INTERNAL p {$ MAX_OCCURRENCES = -3 $}, q; INITIALMARKING; NOFINALMARKING",
       "PLACE\n  p {$ MAX_OCCURRENCES = -3 $}, q;\n", ""},
      {"MaxOccurrencesDefaultNotWritten", "PLACE INTERNAL p {$ MAX_OCCURRENCES = -1 $}; INITIALMARKING; NOFINALMARKING",
       "PLACE\n  p;\n", ""},
      {"MaxOccurrencesBesidePorts",
       "PLACE INTERNAL p {$ MAX_OCCURRENCES = 5 $}; INPUT a; OUTPUT b; PORTS x: a; INITIALMARKING; NOFINALMARKING",
       "PLACE\n  INTERNAL\n    p {$ MAX_OCCURRENCES = 5 $};\n", ""},
      {"ConstraintLabels", net + "TRANSITION t CONSUME; PRODUCE; CONSTRAIN b, 007, a;",
       "  PRODUCE\n    ;\n  CONSTRAIN\n    7, a, b;\n", ""},
      {"ConstraintLabelsAfterSynchronousLabels",
       "INTERFACE SYNCHRONOUS s; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME; PRODUCE; SYNCHRONIZE s; "
       "CONSTRAIN c;",
       "  SYNCHRONIZE\n    s;\n  CONSTRAIN\n    c;\n", ""},
      {"NegativeCost", net + "TRANSITION t COST -3; CONSUME; PRODUCE;", "TRANSITION t\n  COST -3;\n", ""},
      {"LeastCost", net + "TRANSITION t COST -2147483648; CONSUME; PRODUCE;", "  COST -2147483648;\n", ""},
      {"CostBelowInt", net + "TRANSITION t COST -2147483649; CONSUME; PRODUCE;", "",
       "net:1: error near '-2147483649': number out of range"},
      {"NameWithLeadingZeros", "PLACE INTERNAL 007; INITIALMARKING 7; NOFINALMARKING", "INITIALMARKING\n  7;", ""},
  };
  rows.insert(rows.end(), others.begin(), others.end());
  return rows;
}

// A final marking becomes a conjunction over the places, which the reader gives back without the
// conjunction around a single proposition; so the count is only checked in the written text.
TEST(OwfnRoundTrip, FinalMarkingCountIsANumberOfTheCondition) {
  EXPECT_NE(write(read("PLACE INTERNAL p; INITIALMARKING; FINALMARKING p: 2147483647;")).find("((p = 2147483647))"),
            std::string::npos);
  // 2147483648 is one more than the count accepted above and no longer fits a 32-bit signed int,
  // so it must be refused, not wrapped.
  EXPECT_EQ(vondrel::testing::printedInputError("PLACE INTERNAL p; INITIALMARKING; FINALMARKING p: 2147483648;",
                                                io::owfn, "net"),
            "net:1: error near '2147483648': number out of range");
}

class OwfnEdgeCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(OwfnEdgeCases, ReadBackOrRefused) { vondrel::testing::expectNetRoundTrip(GetParam(), io::owfn); }

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Inputs, OwfnEdgeCases, ::testing::ValuesIn(edgeCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
