/*
 * Builds small automata, writes them in dot format and compares the text with goldens byte for
 * byte. Each sample joins a build function to its golden, and two parameterised tests use it: one
 * compares the writer's text with the golden, the other hands the golden itself to Graphviz.
 * Separate tests cover several initial states, the stream settings after a write and an automaton
 * explored from a net.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "automaton.h"
#include "graphviz.h"
#include "io-format.h"
#include "myio.h"
#include "sample_nets.h"

using namespace vondrel;
using vondrel::testing::graphvizAccepts;

namespace {

std::string dotText(const Automaton& automaton) {
  std::ostringstream stream;
  // The format belongs to the stream, so it has to be set before the automaton is written.
  stream << io::dot;
  io::operator<<(stream, automaton);
  return stream.str();
}

void buildTwoStates(Automaton& automaton) {
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  zero.setInitial();
  one.setFinal();
  automaton.createEdge(zero, one, "a", Edge::INPUT);
}

// Without an initial state the golden still declares the invisible node q0, but no edge leaves it.
void buildWithoutInitialState(Automaton& automaton) {
  State& five = automaton.createState(5);
  five.setFinal();
  automaton.createEdge(five, five, "x", Edge::OUTPUT);
}

/// States out of number order, a state both initial and final, a silent edge without label, a
/// self-loop and labels with quotes and backslashes.
void buildMixed(Automaton& automaton) {
  // The golden lists the states as 7, 2, 9, in order of creation and not of number. Final states
  // appear with "[]", the others without.
  State& seven = automaton.createState(7);
  State& two = automaton.createState(2);
  State& nine = automaton.createState(9);
  seven.setInitial();
  seven.setFinal();
  nine.setFinal();
  // An edge created without a label still gets an explicit label="" in the text.
  automaton.createEdge(seven, two);
  automaton.createEdge(two, two, "say \"hi\"", Edge::SYNCHRONOUS);
  automaton.createEdge(two, nine, "a\\", Edge::INPUT);
  automaton.createEdge(nine, seven, "TAU", Edge::TAU);
}

struct AutomatonSample {
  const char* name;
  void (*build)(Automaton&);
  const char* golden;
};

const AutomatonSample automatonSamples[] = {
    {"TwoStates", buildTwoStates, R"(Digraph ServiceAutomaton {
{
q0 [style=invis];
0;
1 [];
}
{
q0 -> 0;
0 -> 1 [label="a"];
}
}
)"},
    {"WithoutInitialState", buildWithoutInitialState, R"(Digraph ServiceAutomaton {
{
q0 [style=invis];
5 [];
}
{
5 -> 5 [label="x"];
}
}
)"},
    {"Mixed", buildMixed, R"(Digraph ServiceAutomaton {
{
q0 [style=invis];
7 [];
2;
9 [];
}
{
q0 -> 7;
7 -> 2 [label=""];
2 -> 2 [label="say \"hi\""];
2 -> 9 [label="a\\"];
9 -> 7 [label="TAU"];
}
}
)"},
    {"Empty", [](Automaton&) {}, R"(Digraph ServiceAutomaton {
{
q0 [style=invis];
}
{
}
}
)"},
};

class DotAutomatonGolden : public ::testing::TestWithParam<AutomatonSample> {};

} // namespace

TEST_P(DotAutomatonGolden, WritesTheGolden) {
  Automaton automaton;
  GetParam().build(automaton);
  EXPECT_EQ(dotText(automaton), GetParam().golden);
}

// Checks the golden and not the writer's text, so it shows that the expected text itself is valid
// dot.
TEST_P(DotAutomatonGolden, GraphvizAcceptsTheGolden) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  EXPECT_TRUE(graphvizAccepts(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(Automata, DotAutomatonGolden, ::testing::ValuesIn(automatonSamples),
                         [](const ::testing::TestParamInfo<AutomatonSample>& info) { return info.param.name; });

TEST(DotAutomatonWriter, OneStartEdgeToTheFirstInitialStateInPointerOrder) {
  Automaton automaton;
  automaton.createState(3).setInitial();
  automaton.createState(4).setInitial();
  // The expected state is read from the set, because an order by address may put either 3 or 4
  // first.
  const State* first = *automaton.getInitialStates().begin();
  const std::string text = dotText(automaton);
  EXPECT_NE(text.find("{\nq0 -> " + std::to_string(first->getName()) + ";\n}\n"), std::string::npos) << text;
  // First and last match coincide, so there is exactly one start edge; the check above has already
  // shown that one exists.
  EXPECT_EQ(text.find("q0 -> "), text.rfind("q0 -> "));
}

// Mode and delimiter are set to values the test can recognise and must both survive the write.
TEST(DotAutomatonWriter, LeavesTheStreamSettingsAlone) {
  Automaton automaton;
  buildMixed(automaton);
  std::ostringstream stream;
  stream << io::dot << io::util::delim(", ") << io::util::mode(io::util::ARCS);
  io::operator<<(stream, automaton);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Mode>::data(stream), io::util::ARCS);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, ", ");
}

TEST(DotAutomatonWriter, ExploredNet) {
  PetriNet net;
  vondrel::testing::buildWorkedExample(net);
  const Automaton automaton(net);
  EXPECT_EQ(dotText(automaton), R"(Digraph ServiceAutomaton {
{
q0 [style=invis];
0;
1 [];
}
{
q0 -> 0;
0 -> 1 [label="a"];
1 -> 0 [label="b"];
}
}
)");
}
