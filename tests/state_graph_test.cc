/*
 * Pins down the state-graph text printed for an automaton and the label vector that is filled
 * along the way. The helper prints to an output file and reads it back by name. In the text, t
 * followed by a number is an index into the vector: edge labels not yet present are appended, then
 * final states add a FINAL label and an edge to p00, and the lowest initial state becomes the
 * marking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Output.h"
#include "automaton.h"
#include "petrinet.h"
#include "sample_automata.h"
#include "scratch.h"

using namespace vondrel;
using vondrel::testing::buildStateGraphExample;
using Labels = std::vector<std::string>;

namespace {

/// The state-graph text as the file holds it while its output is still open.
std::string stateGraph(const Automaton& automaton, Labels& labels, PetriNet::AutomatonConverter converter) {
  util::Output output;
  automaton.printToTransitionGraph(labels, output, converter);
  // The file is read while output is in scope, so the print must have flushed its text before it
  // returns.
  return vondrel::testing::fileContent(output.name());
}

class StateGraphTest : public ::testing::Test {
protected:
  vondrel::testing::ScratchDirectory directory;
};

TEST_F(StateGraphTest, PetrifyHeader) {
  Automaton automaton;
  buildStateGraphExample(automaton);
  Labels labels;
  EXPECT_EQ(stateGraph(automaton, labels, PetriNet::PETRIFY), R"(.model Labeled_Transition_System
.dummy t0 t1 t2
.state graph
p0 t0 p1
p1 t1 p0
p1 t0 p1
p1 t2 p00
.marking {p0}
.end
)");
  EXPECT_EQ(labels, (Labels{"a", "b", "FINAL1"}));
}

TEST_F(StateGraphTest, GenetHeaderAlsoForTheStateMachineConverter) {
  const char* expected = R"(.outputs t0 t1 t2
.state graph
p0 t0 p1
p1 t1 p0
p1 t0 p1
p1 t2 p00
.marking {p0}
.end
)";
  for (PetriNet::AutomatonConverter converter : {PetriNet::GENET, PetriNet::STATEMACHINE}) {
    Automaton automaton;
    buildStateGraphExample(automaton);
    Labels labels;
    EXPECT_EQ(stateGraph(automaton, labels, converter), expected) << converter;
  }
}

TEST_F(StateGraphTest, PreFilledVectorKeepsItsIndices) {
  Automaton automaton;
  buildStateGraphExample(automaton);
  State& two = automaton.createState(2);
  two.setFinal();
  automaton.createEdge(*automaton.findState(1), two, "", Edge::TAU);
  automaton.createEdge(two, two, "A", Edge::INPUT);
  automaton.createEdge(two, two, "", Edge::TAU);
  // The first match wins, so b is t1 and the second b at index 2 is used by no edge but still
  // listed. The comparison respects case: a is found at index 3, A is appended as t5, and both
  // final states append their labels last, as t6 and t7.
  Labels labels{"x", "b", "b", "a"};
  EXPECT_EQ(stateGraph(automaton, labels, PetriNet::GENET), R"(.outputs t0 t1 t2 t3 t4 t5 t6 t7
.state graph
p0 t3 p1
p1 t1 p0
p1 t3 p1
p1 t4 p2
p2 t5 p2
p2 t4 p2
p1 t6 p00
p2 t7 p00
.marking {p0}
.end
)");
  EXPECT_EQ(labels, (Labels{"x", "b", "b", "a", "", "A", "FINAL1", "FINAL2"}));
}

TEST_F(StateGraphTest, NoEdgesAndNoFinalStates) {
  Automaton automaton;
  automaton.createState(4).setInitial();
  Labels labels;
  EXPECT_EQ(stateGraph(automaton, labels, PetriNet::PETRIFY),
            ".model Labeled_Transition_System\n.dummy\n.state graph\n.marking {p4}\n.end\n");
  // The vector can be reused because a graph without edges and final states appends nothing.
  EXPECT_EQ(stateGraph(automaton, labels, PetriNet::GENET), ".outputs\n.state graph\n.marking {p4}\n.end\n");
  EXPECT_TRUE(labels.empty());
}

TEST_F(StateGraphTest, WithoutInitialStateTheMarkingIsEmpty) {
  Automaton automaton;
  State& state = automaton.createState(3);
  state.setFinal();
  automaton.createEdge(state, state, "a", Edge::INPUT);
  Labels labels;
  EXPECT_EQ(stateGraph(automaton, labels, PetriNet::GENET),
            ".outputs t0 t1\n.state graph\np3 t0 p3\np3 t1 p00\n.marking {}\n.end\n");
}

TEST_F(StateGraphTest, OnlyTheLowestNumberOfSeveralInitialStatesIsMarked) {
  // The state with the higher number is created first, so it mostly lies lower in memory.
  for (const bool lowerFirst : {false, true}) {
    Automaton automaton;
    std::vector<State*> states;
    for (const unsigned number : lowerFirst ? std::vector<unsigned>{1, 2} : std::vector<unsigned>{2, 1}) {
      states.push_back(&automaton.createState(number));
      states.back()->setInitial();
    }
    Labels labels;
    // Number 1 must win in either creation order.
    EXPECT_EQ(stateGraph(automaton, labels, PetriNet::GENET), ".outputs\n.state graph\n.marking {p1}\n.end\n");
  }
}

} // namespace
