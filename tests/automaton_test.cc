/*
 * Checks how an automaton numbers, finds and deletes its states, how creating an edge files the
 * edge's label, and what copying and assignment carry over. The tests read results back through
 * state lookups, through the label sets and through a conversion to a net, whose place count
 * stands for the number of states. Two helpers work as a pair for the copy tests: one builds a
 * fixed two-state automaton, the other checks the traits a copy has to keep. Many checks compare
 * addresses and not just numbers, since numbers need not be unique within an automaton.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automaton.h"
#include "marking.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

// The set is ordered by pointer, which can differ from run to run. Sorting the numbers gives a
// vector that can be compared with a fixed one.
std::vector<unsigned> numbers(const std::set<State*>& states) {
  std::vector<unsigned> result;
  for (const State* state : states) {
    result.push_back(state->getName());
  }
  std::sort(result.begin(), result.end());
  return result;
}

} // namespace

TEST(Automaton, NewAutomatonIsEmpty) {
  Automaton automaton;
  EXPECT_TRUE(automaton.getInputLabels().empty());
  EXPECT_TRUE(automaton.getOutputLabels().empty());
  EXPECT_TRUE(automaton.getSynchronousLabels().empty());
  EXPECT_TRUE(automaton.getInitialStates().empty());
  EXPECT_TRUE(automaton.getFinalStates().empty());
  // Has to come before the next line, which creates a state numbered 0 and would make this lookup
  // succeed.
  EXPECT_EQ(automaton.findState(0), nullptr);
  EXPECT_EQ(automaton.createState().getName(), 0u);
  EXPECT_EQ(automaton.toStateMachine().getPlaces().size(), 1u);
}

TEST(Automaton, StatesByNumberAndByCounter) {
  Automaton automaton;
  State& five = automaton.createState(5);
  // Asking for a number that is already taken returns the existing state. That is why the count
  // below is 4 and not 5.
  EXPECT_EQ(&automaton.createState(5), &five);
  EXPECT_EQ(automaton.findState(5), &five);
  EXPECT_EQ(automaton.findState(6), nullptr);
  // A number given by hand does not move the counter: after 5 it still hands out 0, 1 and 2.
  EXPECT_EQ(automaton.createState().getName(), 0u);
  EXPECT_EQ(automaton.createState().getName(), 1u);
  EXPECT_EQ(automaton.createState().getName(), 2u);
  EXPECT_EQ(automaton.toStateMachine().getPlaces().size(), 4u);

  PetriNet net;
  net.createPlace("p", 2, 0);
  State& marked = automaton.createState(*new Marking(net, false));
  // A state made from a marking draws on the same counter, so it gets 3 after 0, 1 and 2.
  EXPECT_EQ(marked.getName(), 3u);
  EXPECT_EQ(marked.getHashValue(), 0u);
  EXPECT_EQ(marked.size(), 1u);
}

TEST(Automaton, FindStateGivesTheFirstOfEqualNumbers) {
  Automaton automaton;
  State& first = automaton.createState();  // 0 from the counter
  EXPECT_EQ(automaton.findState(0), &first);
  State& byNumber = automaton.createState(1);
  State& second = automaton.createState(); // 1 again from the counter
  EXPECT_EQ(second.getName(), 1u);
  // Two states now carry the number 1. The lookup gives the one created earlier; the later one
  // shows only after that one is deleted.
  EXPECT_EQ(automaton.findState(1), &byNumber);
  automaton.deleteState(byNumber);
  EXPECT_EQ(automaton.findState(1), &second);
}

struct DeleteCase {
  const char* name;
  // Serves both as index into the created states and as state number. The two agree because a new
  // automaton counts from 0.
  unsigned deleted;
  std::vector<unsigned> remaining;
};

class AutomatonDelete : public ::testing::TestWithParam<DeleteCase> {};

// The order of the remaining states shows in the sa text; the sa writer's tests check it.
TEST_P(AutomatonDelete, RemovesExactlyThatState) {
  const DeleteCase& c = GetParam();
  Automaton automaton;
  std::vector<State*> created;
  for (unsigned i = 0; i < 3; ++i) {
    created.push_back(&automaton.createState());
  }
  automaton.deleteState(*created[c.deleted]);
  PetriNet net = automaton.toStateMachine();
  for (unsigned number : c.remaining) {
    // The place of a state is named "p" followed by its number, so state 2 is looked up as "p2".
    EXPECT_NE(net.findPlace("p" + std::to_string(number)), nullptr);
    EXPECT_EQ(automaton.findState(number), created[number]);
  }
  // The lookups above show that the wanted states are present; the count shows that nothing else
  // is.
  EXPECT_EQ(net.getPlaces().size(), c.remaining.size());
  EXPECT_EQ(automaton.findState(c.deleted), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Positions, AutomatonDelete,
                         ::testing::Values(DeleteCase{"first", 0, {2, 1}}, DeleteCase{"middle", 1, {0, 2}},
                                           DeleteCase{"last", 2, {0, 1}}),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                           // Becomes the suffix of the test's name, so it must be unique among the
                           // cases and hold only characters that are valid in an identifier.
                           return std::string(info.param.name);
                         });

TEST(Automaton, DeleteOnlyState) {
  Automaton automaton;
  automaton.deleteState(automaton.createState(3));
  EXPECT_EQ(automaton.findState(3), nullptr);
  EXPECT_TRUE(automaton.toStateMachine().getPlaces().empty());
}

TEST(Automaton, DeleteStateWithNeighboursChangesNothing) {
  Automaton automaton;
  State& a = automaton.createState(0);
  State& b = automaton.createState(1);
  State& loop = automaton.createState(2);
  automaton.createEdge(a, b, "x", Edge::INPUT);
  automaton.createEdge(loop, loop);
  // Deletion leaves a state alone as long as it has an edge, without reporting it. The three calls
  // cover a state with only an outgoing edge, one with only an incoming edge, and one whose sole
  // neighbour is itself.
  automaton.deleteState(a);
  automaton.deleteState(b);
  automaton.deleteState(loop);
  EXPECT_EQ(automaton.findState(0), &a);
  EXPECT_EQ(automaton.findState(1), &b);
  EXPECT_EQ(automaton.findState(2), &loop);
}

TEST(Automaton, EdgesFileTheirLabels) {
  Automaton automaton;
  State& a = automaton.createState();
  State& b = automaton.createState();
  // A TAU edge keeps its type, but its label "a" enters none of the three sets.
  Edge& silent = automaton.createEdge(a, b, "a", Edge::TAU);
  EXPECT_EQ(silent.getType(), Edge::TAU);
  EXPECT_TRUE(automaton.getInputLabels().empty());
  EXPECT_TRUE(automaton.getOutputLabels().empty());
  EXPECT_TRUE(automaton.getSynchronousLabels().empty());

  // The name "o" is filed as output by hand and as input by the edge below. The sets are
  // independent, so it has to appear in both.
  automaton.addOutputLabel("o");
  automaton.createEdge(a, b, "o", Edge::INPUT);
  automaton.createEdge(b, a, "s", Edge::SYNCHRONOUS);
  automaton.createEdge(b, b, "out", Edge::OUTPUT);
  EXPECT_EQ(automaton.getInputLabels(), std::set<std::string>{"o"});
  EXPECT_EQ(automaton.getOutputLabels(), (std::set<std::string>{"o", "out"}));
  EXPECT_EQ(automaton.getSynchronousLabels(), std::set<std::string>{"s"});

  Edge& plain = automaton.createEdge(a, a);
  EXPECT_EQ(plain.getLabel(), "");
  EXPECT_EQ(plain.getType(), Edge::TAU);
  // Counts the edges that leave a: the silent one, the one labelled "o" and the loop. The two
  // edges that start at b do not count.
  EXPECT_EQ(a.getPostsetEdges().size(), 3u);
}

TEST(Automaton, LabelSets) {
  Automaton automaton;
  automaton.addInputLabel("b");
  automaton.addInputLabel("a");
  automaton.addInputLabel("a");
  automaton.addSynchronousLabel("s");
  EXPECT_EQ(automaton.getInputLabels(), (std::set<std::string>{"a", "b"}));
  automaton.setSynchronousLabels({"t", "u"});
  EXPECT_EQ(automaton.getSynchronousLabels(), (std::set<std::string>{"t", "u"}));
  // The argument may be the very set that is being replaced, so the setter must not lose the
  // content before it has taken it over.
  automaton.setSynchronousLabels(automaton.getSynchronousLabels());
  EXPECT_EQ(automaton.getSynchronousLabels(), (std::set<std::string>{"t", "u"}));
}

TEST(Automaton, InitialAndFinalStates) {
  Automaton automaton;
  State& a = automaton.createState();
  State& b = automaton.createState();
  State& c = automaton.createState();
  a.setInitial();
  b.setFinal();
  c.setInitial();
  c.setFinal();
  EXPECT_EQ(numbers(automaton.getInitialStates()), (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(numbers(automaton.getFinalStates()), (std::vector<unsigned>{1, 2}));
}

namespace {

// The numbers are given by hand and out of order, so a copy that renumbered its states would be
// noticed. The counter stays at its start value, which the copy test relies on.
Automaton smallAutomaton() {
  Automaton automaton;
  State& a = automaton.createState(4);
  State& b = automaton.createState(2);
  a.setInitial();
  b.setFinal();
  automaton.createEdge(a, b, "in", Edge::INPUT);
  automaton.createEdge(b, a, "out", Edge::OUTPUT);
  automaton.createEdge(b, b);
  automaton.addSynchronousLabel("sync");
  return automaton;
}

// Returns void because the ASSERT macros need it; a failed one leaves only this function and the
// caller goes on. The neighbour sets are compared with states found in the same automaton, so a
// copied edge that still led to the source's states would fail here.
void expectSmall(const Automaton& automaton) {
  State* a = automaton.findState(4);
  State* b = automaton.findState(2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->isInitial());
  EXPECT_TRUE(b->isFinal());
  EXPECT_EQ(a->getPostset(), std::set<State*>{b});
  EXPECT_EQ(b->getPostset(), (std::set<State*>{a, b}));
  EXPECT_EQ(b->getPreset(), (std::set<State*>{a, b}));
  EXPECT_EQ(a->getPostsetEdges().size(), 1u);
  EXPECT_EQ(b->getPostsetEdges().size(), 2u);
  EXPECT_EQ(automaton.getInputLabels(), std::set<std::string>{"in"});
  EXPECT_EQ(automaton.getOutputLabels(), std::set<std::string>{"out"});
  EXPECT_EQ(automaton.getSynchronousLabels(), std::set<std::string>{"sync"});
  EXPECT_EQ(a->getMarking(), nullptr);
}

} // namespace

TEST(Automaton, CopyIsDeepAndIndependent) {
  Automaton original = smallAutomaton();
  Automaton copy(original);
  expectSmall(copy);
  EXPECT_NE(copy.findState(4), original.findState(4));
  for (const Edge* edge : copy.findState(2)->getPostsetEdges()) {
    // Edges have to be new objects too. The cast is needed because the set's keys are pointers to
    // non-const edges.
    EXPECT_NE(original.findState(2)->getPostsetEdges().count(const_cast<Edge*>(edge)), 1u);
  }
  original.createState(9);
  original.addInputLabel("later");
  EXPECT_EQ(copy.findState(9), nullptr);
  EXPECT_EQ(copy.getInputLabels(), std::set<std::string>{"in"});
  // The counter is copied along with the states. Creating state 9 in the original did not move it,
  // so both automata hand out the same next number.
  EXPECT_EQ(copy.createState().getName(), original.createState().getName());
}

TEST(Automaton, AssignmentReplacesEverythingAndSelfAssignmentNothing) {
  Automaton target;
  // Gives the target a state, a mark and a label of its own, so that leftovers of the old content
  // would show after the assignment.
  target.createState(77).setFinal();
  target.addInputLabel("old");
  const Automaton source = smallAutomaton();
  target = source;
  expectSmall(target);
  EXPECT_EQ(target.findState(77), nullptr);
  EXPECT_EQ(target.getInputLabels(), std::set<std::string>{"in"});

  Automaton& alias = target;
  // Source and target are one object here: an assignment that cleared the target first would have
  // nothing left to copy.
  target = alias;
  expectSmall(target);
}
