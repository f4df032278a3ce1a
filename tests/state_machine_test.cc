/*
 * Checks the net an automaton is turned into: states become places named by their numbers, with a
 * token for initial states, and edges become transitions t1, t2 and so on in creation order, with
 * one arc from the source place and one to the destination place. The final condition asks for a
 * token on a final place and none on the non-final ones. Most tests go through dump, which
 * converts, checks the net's invariants and returns a text; the rest look at the net or the
 * automaton directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "automaton.h"
#include "formula.h"
#include "invariants.h"
#include "net_dump.h"
#include "petrinet.h"
#include "port.h"
#include "sample_nets.h"

using namespace vondrel;
using vondrel::testing::buildWorkedExample;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

std::string dump(const Automaton& automaton) {
  const PetriNet net = automaton.toStateMachine();
  // A non-fatal check, since ASSERT macros need a void function; a broken net is still dumped, so
  // both failures are reported.
  EXPECT_TRUE(netInvariantsHold(net));
  return netDump(net);
}

} // namespace

TEST(StateMachine, NoStatesGiveAnEmptyNet) {
  Automaton automaton;
  automaton.addInputLabel("a");
  automaton.addSynchronousLabel("s");
  // The labels a and s are missing from the port line: without states not even the label sets are
  // carried over, and the final condition is plain TRUE.
  EXPECT_EQ(dump(automaton), "port \"\" input= output= synchronous=\nfinal TRUE\n");
}

TEST(StateMachine, OneInitialAndFinalState) {
  Automaton automaton;
  State& state = automaton.createState();
  state.setInitial();
  state.setFinal();
  EXPECT_EQ(dump(automaton), "place p0 tokens=1 capacity=0\n"
                             "port \"\" input= output= synchronous=\n"
                             "final OR(p0==1)\n");
}

TEST(StateMachine, ExampleOfTheExploration) {
  Automaton automaton;
  State& zero = automaton.createState();
  State& one = automaton.createState();
  zero.setInitial();
  one.setFinal();
  automaton.createEdge(zero, one, "a", Edge::INPUT);
  automaton.createEdge(one, zero, "b", Edge::OUTPUT);
  EXPECT_EQ(dump(automaton), "place p0 tokens=1 capacity=0\n"
                             "place p1 tokens=0 capacity=0\n"
                             "transition t1 type=INPUT cost=0 labels=/a:i*1\n"
                             "transition t2 type=OUTPUT cost=0 labels=/b:o*1\n"
                             "arc p0 -> t1 weight=1\n"
                             "arc p1 -> t2 weight=1\n"
                             "arc t1 -> p1 weight=1\n"
                             "arc t2 -> p0 weight=1\n"
                             "port \"\" input=a output=b synchronous=\n"
                             "final AND(OR(p1==1), p0==0)\n");
}

TEST(StateMachine, TheExploredExampleNet) {
  PetriNet net;
  buildWorkedExample(net);
  // The automaton is explored from the net, and turning it back gives the same text as the
  // automaton built by hand in the test before.
  EXPECT_EQ(dump(Automaton(net)), "place p0 tokens=1 capacity=0\n"
                                  "place p1 tokens=0 capacity=0\n"
                                  "transition t1 type=INPUT cost=0 labels=/a:i*1\n"
                                  "transition t2 type=OUTPUT cost=0 labels=/b:o*1\n"
                                  "arc p0 -> t1 weight=1\n"
                                  "arc p1 -> t2 weight=1\n"
                                  "arc t1 -> p1 weight=1\n"
                                  "arc t2 -> p0 weight=1\n"
                                  "port \"\" input=a output=b synchronous=\n"
                                  "final AND(OR(p1==1), p0==0)\n");
}

TEST(StateMachine, SilentEdgesSelfLoopsAndSeveralInitialStates) {
  Automaton automaton;
  State& a = automaton.createState(4);
  State& b = automaton.createState(17);
  a.setInitial();
  b.setInitial();
  automaton.createEdge(a, b, "TAU", Edge::TAU);
  // With label and type left to their defaults, the edge becomes an INTERNAL transition without
  // labels, just like the TAU edge before it, whose label text is dropped.
  automaton.createEdge(b, b);
  automaton.createEdge(b, a, "s", Edge::SYNCHRONOUS);
  automaton.addOutputLabel("unused");
  // Places are listed in text order, p17 before p4. The label unused reaches the port although no
  // edge carries it. No state is final, so the disjunction is empty and shows as FALSE, which
  // leaves a condition that cannot hold.
  EXPECT_EQ(dump(automaton), "place p17 tokens=1 capacity=0\n"
                             "place p4 tokens=1 capacity=0\n"
                             "transition t1 type=INTERNAL cost=0\n"
                             "transition t2 type=INTERNAL cost=0\n"
                             "transition t3 type=INTERNAL cost=0 labels=/s:s*1\n"
                             "arc p17 -> t2 weight=1\n"
                             "arc p17 -> t3 weight=1\n"
                             "arc p4 -> t1 weight=1\n"
                             "arc t1 -> p17 weight=1\n"
                             "arc t2 -> p17 weight=1\n"
                             "arc t3 -> p4 weight=1\n"
                             "port \"\" input= output=unused synchronous=s\n"
                             "final AND(FALSE, p17==0, p4==0)\n");
}

TEST(StateMachine, LabelKindComesFromTheSetsAndTheFirstLabelFound) {
  Automaton automaton;
  State& a = automaton.createState();
  a.setFinal();
  automaton.createEdge(a, a, "x", Edge::INPUT);
  automaton.addOutputLabel("x");
  // An output edge that still gets the input label y: the transition's label is looked up by name,
  // and the edge's own type does not choose between the two.
  automaton.createEdge(a, a, "y", Edge::OUTPUT);
  automaton.addInputLabel("y");
  PetriNet net = automaton.toStateMachine();
  // createEdge enters a label in the set of the edge's type, so together with the explicit adds
  // both sets hold x and y.
  EXPECT_EQ(net.getInterface().getInputLabels("").size(), 2u);
  EXPECT_EQ(net.getInterface().getOutputLabels("").size(), 2u);
  const Transition& first = *net.findTransition("t1");
  const Transition& second = *net.findTransition("t2");
  ASSERT_EQ(first.getLabels().size(), 1u);
  ASSERT_EQ(second.getLabels().size(), 1u);
  EXPECT_EQ(first.getLabels().begin()->first, net.getInterface().findLabel("x"));
  EXPECT_EQ(second.getLabels().begin()->first, net.getInterface().findLabel("y"));
  // Of the two labels of a name, the input label comes first, wherever the labels lie.
  EXPECT_EQ(first.getLabels().begin()->first->getType(), Label::INPUT);
  EXPECT_EQ(second.getLabels().begin()->first->getType(), Label::INPUT);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(StateMachine, LabelInNoSetLeavesTheTransitionUnlabelled) {
  Automaton automaton;
  State& a = automaton.createState();
  State& b = automaton.createState();
  a.setInitial();
  b.setFinal();
  automaton.createEdge(a, b, "gone", Edge::SYNCHRONOUS);
  automaton.createEdge(b, a, "kept", Edge::SYNCHRONOUS);
  // Replaces the set that held gone and kept. The first edge keeps its label text but finds no
  // label of that name, so t1 has its arcs and no label.
  automaton.setSynchronousLabels({"kept"});
  EXPECT_EQ(dump(automaton), "place p0 tokens=1 capacity=0\n"
                             "place p1 tokens=0 capacity=0\n"
                             "transition t1 type=INTERNAL cost=0\n"
                             "transition t2 type=INTERNAL cost=0 labels=/kept:s*1\n"
                             "arc p0 -> t1 weight=1\n"
                             "arc p1 -> t2 weight=1\n"
                             "arc t1 -> p1 weight=1\n"
                             "arc t2 -> p0 weight=1\n"
                             "port \"\" input= output= synchronous=kept\n"
                             "final AND(OR(p1==1), p0==0)\n");
}

TEST(StateMachine, TransitionNamesFollowEdgeOrder) {
  Automaton automaton;
  State& a = automaton.createState(9);
  State& b = automaton.createState(3);
  for (const char* label : {"first", "second", "third"}) {
    // Parallel edges between the same two states stay separate transitions, numbered as created.
    automaton.createEdge(a, b, label, Edge::OUTPUT);
  }
  const PetriNet net = automaton.toStateMachine();
  EXPECT_EQ(net.findTransition("t3")->getLabels().begin()->first->getName(), "third");
  EXPECT_EQ(net.findTransition("t1")->getLabels().begin()->first->getName(), "first");
  EXPECT_EQ(net.getTransitions().size(), 3u);
}

TEST(StateMachine, AutomatonIsUnchanged) {
  Automaton automaton;
  State& a = automaton.createState();
  a.setInitial();
  automaton.createEdge(a, a, "i", Edge::INPUT);
  automaton.toStateMachine();
  EXPECT_EQ(automaton.getInputLabels(), std::set<std::string>{"i"});
  // The next state still gets number 1, so the conversion has used up no state numbers.
  EXPECT_EQ(automaton.createState().getName(), 1u);
  EXPECT_EQ(a.getPostsetEdges().size(), 1u);
}
