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

/// The edge lines of a state in the order the writer takes them (the set order of its edges).
std::string edgeLines(const State& state) {
  std::string lines;
  for (const Edge* edge : state.getPostsetEdges()) {
    lines += "    " + edge->getLabel() + " -> " + std::to_string(edge->getDestination().getName()) + "\n";
  }
  return lines;
}

} // namespace

TEST(SaWriter, LayoutOfTheExample) {
  Automaton automaton;
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  State& two = automaton.createState(2);
  zero.setInitial();
  one.setFinal();
  automaton.createEdge(zero, one, "a", Edge::INPUT);
  automaton.createEdge(zero, two, "c", Edge::OUTPUT);
  automaton.createEdge(two, zero, "b", Edge::INPUT);

  const std::string expected = "INTERFACE\n  INPUT\n    a, b;\n  OUTPUT\n    c;\n  SYNCHRONOUS\n    ;\n\nNODES\n"
                               "  0: INITIAL\n" +
                               edgeLines(zero) + "  1: FINAL\n\n  2\n    b -> 0\n";
  EXPECT_EQ(sa(automaton), expected);
  EXPECT_EQ(edgeLines(zero).size(), std::string("    a -> 1\n    c -> 2\n").size());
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
  automaton.createEdge(both, plain);
  automaton.createEdge(plain, plain, "TAU", Edge::TAU);
  automaton.addInputLabel("x");
  automaton.addOutputLabel("x");
  automaton.addSynchronousLabel("s");
  automaton.addSynchronousLabel("r");
  EXPECT_EQ(sa(automaton), "INTERFACE\n  INPUT\n    x;\n  OUTPUT\n    x;\n  SYNCHRONOUS\n    r, s;\n\nNODES\n"
                           "  3: INITIAL, FINAL\n     -> 12\n  12\n    TAU -> 12\n");
}

TEST(SaWriter, StatesInTheAutomatonsOrder) {
  struct Case {
    const char* name;
    unsigned deleted;
    const char* nodes;
  };
  const Case cases[] = {
      {"first", 0, "  2\n\n  1\n\n"},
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
    automaton.deleteState(*states[c.deleted]);
    EXPECT_EQ(sa(automaton), header + c.nodes);
  }
}

TEST(SaWriter, LeavesTheDelimiterAtLineFeed) {
  Automaton automaton;
  automaton.addInputLabel("a");
  std::ostringstream stream;
  stream << io::sa << automaton;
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
  net.createArc(t, p, 1);
  std::ostringstream stream;
  stream << io::stat << Automaton(net);
  EXPECT_EQ(stream.str(), "|Q|= 1  |E|= 1");

  std::ostringstream text;
  text << io::sa << Automaton(net);
  EXPECT_EQ(text.str(), "INTERFACE\n  INPUT\n    ;\n  OUTPUT\n    ;\n  SYNCHRONOUS\n    ;\n\nNODES\n"
                        "  0: INITIAL, FINAL\n    TAU -> 0\n");
}
