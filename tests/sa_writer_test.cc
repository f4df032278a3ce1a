#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "io-format.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using io::operator<<;

namespace {

std::string sa(const Automaton& automaton) {
  std::ostringstream stream;
  stream << io::sa << automaton;
  return stream.str();
}

} // namespace

TEST(SaWriter, LayoutOfTheExample) {
  Automaton automaton;
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  State& two = automaton.createState(2);
  zero.setInitial();
  one.setFinal();
  // This edge is made before the one labelled a but written after it. The label lists also come
  // from these calls, as creating an edge enters its label under the edge's type.
  automaton.createEdge(zero, two, "c", Edge::OUTPUT);
  automaton.createEdge(zero, one, "a", Edge::INPUT);
  automaton.createEdge(two, zero, "b", Edge::INPUT);

  EXPECT_EQ(sa(automaton), R"(INTERFACE
  INPUT
    a, b;
  OUTPUT
    c;
  SYNCHRONOUS
    ;

NODES
  0: INITIAL
    a -> 1
    c -> 2
  1: FINAL

  2
    b -> 0
)");
}

// The edges of a state go by label, edges of one label by the number of their destination.
TEST(SaWriter, EdgesGoByLabelThenDestination) {
  Automaton automaton;
  State& zero = automaton.createState(0);
  // Made in falling order, and with 10 beside 2, so that neither creation order nor comparison as
  // text (1, 10, 2) would give the expected result.
  for (unsigned number : {10u, 2u, 1u}) {
    automaton.createEdge(zero, automaton.createState(number), "b", Edge::INPUT);
  }
  automaton.createEdge(zero, zero, "B", Edge::OUTPUT);
  automaton.createEdge(zero, zero, "a", Edge::INPUT);
  std::ostringstream stream;
  // A state written on its own separates its edges with whatever delimiter the stream holds, so
  // the line feed has to be set here.
  stream << io::sa << io::util::delim("\n");
  io::util::operator<<(stream, zero);
  EXPECT_EQ(stream.str(), "  0\n    B -> 0\n    a -> 0\n    b -> 1\n    b -> 2\n    b -> 10");
}

TEST(SaWriter, EmptyAutomaton) {
  EXPECT_EQ(sa(Automaton()), "INTERFACE\n  INPUT\n    ;\n  OUTPUT\n    ;\n  SYNCHRONOUS\n    ;\n\nNODES\n\n");
}

TEST(SaWriter, AnnotationsLabelsAndSilentEdges) {
  Automaton automaton;
  State& both = automaton.createState(3);
  both.setInitial();
  both.setFinal();
  State& plain = automaton.createState(12);
  // An edge without a label still gets its line: four blanks of indentation, an empty label and "
  // -> 12", hence five blanks before the arrow.
  automaton.createEdge(both, plain);
  automaton.createEdge(plain, plain, "TAU", Edge::TAU);
  automaton.addInputLabel("x");
  automaton.addOutputLabel("x");
  automaton.addSynchronousLabel("s");
  automaton.addSynchronousLabel("r");
  EXPECT_EQ(sa(automaton), "INTERFACE\n  INPUT\n    x;\n  OUTPUT\n    x;\n  SYNCHRONOUS\n    r, s;\n\nNODES\n"
                           "  3: INITIAL, FINAL\n     -> 12\n  12\n    TAU -> 12\n");
}

// The states go by number, whatever the order in which they were made or moved: a deleted state's
// place goes to the last state.
TEST(SaWriter, StatesByNumber) {
  struct Case {
    const char* name;
    unsigned deleted;
    const char* nodes;
  };
  const Case cases[] = {
      {"first", 0, "  1\n\n  2\n\n"},
      {"middle", 1, "  0\n\n  2\n\n"},
      {"last", 2, "  0\n\n  1\n\n"},
  };
  const std::string header = "INTERFACE\n  INPUT\n    ;\n  OUTPUT\n    ;\n  SYNCHRONOUS\n    ;\n\nNODES\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Automaton automaton;
    std::vector<State*> states;
    for (int i = 0; i < 3; ++i) {
      states.push_back(&automaton.createState());
    }
    // The numbers given by createState() run from 0, so the index in the vector is also the
    // state's number. After deleting 0 the stored order is 2, 1, but the text must list 1 before
    // 2.
    automaton.deleteState(*states[c.deleted]);
    EXPECT_EQ(sa(automaton), header + c.nodes);
  }
  Automaton created;
  for (unsigned number : {7u, 3u, 5u}) {
    created.createState(number);
  }
  EXPECT_EQ(sa(created), header + "  3\n\n  5\n\n  7\n\n");
}

TEST(SaWriter, LeavesTheDelimiterAtLineFeed) {
  Automaton automaton;
  automaton.addInputLabel("a");
  std::ostringstream stream;
  stream << io::sa << automaton;
  // Clears the text only; the delimiter stays with the stream, and the set written next makes it
  // visible.
  stream.str("");
  io::util::operator<<(stream, std::set<std::string>{"x", "y"});
  EXPECT_EQ(stream.str(), "x\ny");
}

TEST(SaWriter, OtherFormatsWriteNoStates) {
  Automaton automaton;
  State& a = automaton.createState(0);
  automaton.createState(1);
  automaton.createEdge(a, a, "l", Edge::INPUT);

  std::ostringstream direct;
  direct << io::owfn;
  // The direct call bypasses the choice by format, so the frame is written although the states
  // yield nothing. After the NODES line one line feed separates the two empty states and another
  // ends the list.
  io::__sa::output(direct, automaton);
  EXPECT_EQ(direct.str(), "INTERFACE\n  INPUT\n    l;\n  OUTPUT\n    ;\n  SYNCHRONOUS\n    ;\n\nNODES\n\n\n");

  std::ostringstream element;
  io::util::operator<<(element, a);
  io::util::operator<<(element, **a.getPostsetEdges().begin());
  EXPECT_EQ(element.str(), "");
  element << io::sa;
  io::util::operator<<(element, a);
  EXPECT_EQ(element.str(), "  0\n    l -> 0");
}

TEST(AutomatonOutput, DispatchByFormat) {
  Automaton automaton;
  State& a = automaton.createState();
  State& b = automaton.createState();
  automaton.createState();
  automaton.createEdge(a, b, "i", Edge::INPUT);
  automaton.createEdge(b, a);

  std::ostringstream stat;
  stat << io::stat << automaton << "|";
  EXPECT_EQ(stat.str(), "|Q|= 3  |E|= 2|");

  std::ostringstream none;
  none << automaton << "x";
  EXPECT_EQ(none.str(), "x");
  for (auto manipulator : {io::owfn, io::zorva, io::pnml, io::woflan}) {
    std::ostringstream stream;
    // The trailing x shows that the stream still accepts output after the automaton was passed
    // over.
    stream << manipulator << automaton << "x";
    EXPECT_EQ(stream.str(), "x");
  }
  std::ostringstream empty;
  empty << io::stat << Automaton();
  EXPECT_EQ(empty.str(), "|Q|= 0  |E|= 0");
}

TEST(AutomatonOutput, ExploredAutomatonHasOneLineOfFigures) {
  PetriNet net;
  Place& p = net.createPlace("p", 1, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  // The token goes back to where it came from, so firing t leads to the same marking: one state
  // with one edge to itself.
  net.createArc(t, p, 1);
  std::ostringstream stream;
  stream << io::stat << Automaton(net);
  EXPECT_EQ(stream.str(), "|Q|= 1  |E|= 1");

  std::ostringstream text;
  text << io::sa << Automaton(net);
  EXPECT_EQ(text.str(), "INTERFACE\n  INPUT\n    ;\n  OUTPUT\n    ;\n  SYNCHRONOUS\n    ;\n\nNODES\n"
                        "  0: INITIAL, FINAL\n    TAU -> 0\n");
}

// State numbers are written as the stream writes numbers: the writer's own digits stand in for
// the stream's formatting only where the two agree.
TEST(SaWriter, StateNumbersFollowTheStreamsNumberFormat) {
  Automaton automaton;
  State& ten = automaton.createState(10);
  State& eleven = automaton.createState(11);
  ten.setInitial();
  automaton.createEdge(ten, eleven, "a", Edge::INPUT);
  automaton.createEdge(ten, ten, "a", Edge::INPUT);
  const std::string nodes = "NODES\n  10: INITIAL\n    a -> 10\n    a -> 11\n  11\n\n";
  EXPECT_NE(sa(automaton).find(nodes), std::string::npos) << sa(automaton);

  std::ostringstream hex;
  hex << io::sa << std::hex << std::showpos << automaton;
  EXPECT_NE(hex.str().find("NODES\n  a: INITIAL\n    a -> a\n    a -> b\n  b\n\n"), std::string::npos) << hex.str();
}
