/*
 * Builds small nets, lets the Automaton constructor explore them, and compares the resulting
 * states and edges with expected values or with independent searches. The constructor works on a
 * normalized copy of the caller's net, so the checks reach that copy through the initial state's
 * marking and run their own search on it. One check is a recursive depth-first search that
 * predicts numbers, edge order and the final counter; another is a breadth-first search that
 * compares only markings and steps. Markings are often compared by place name, since place
 * pointers differ between net copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "automaton.h"
#include "formula.h"
#include "marking.h"
#include "petrinet.h"
#include "sample_nets.h"

using namespace vondrel;
using vondrel::testing::buildWorkedExample;

namespace {

/// The number that the automaton would give its next state.
unsigned counterOf(const Automaton& automaton) {
  // Creating a state uses up a number, so this happens on a copy and the automaton under test
  // stays unchanged.
  Automaton copy(automaton);
  return copy.createState().getName();
}

struct EdgeView {
  unsigned source;
  std::string label;
  Edge::Type type;
  unsigned destination;
  bool operator<(const EdgeView& other) const {
    return std::tie(source, label, type, destination) <
           std::tie(other.source, other.label, other.type, other.destination);
  }
  bool operator==(const EdgeView& other) const {
    return std::tie(source, label, type, destination) ==
           std::tie(other.source, other.label, other.type, other.destination);
  }
};

/// The states of an explored automaton by number (numbers are below the counter).
std::map<unsigned, const State*> statesOf(const Automaton& automaton) {
  std::map<unsigned, const State*> result;
  const unsigned counter = counterOf(automaton);
  for (unsigned number = 0; number < counter; ++number) {
    // Gaps are normal: a number spent on a successor whose marking was already known has no state,
    // and the lookup gives null.
    if (const State* state = automaton.findState(number)) {
      result[number] = state;
    }
  }
  return result;
}

/// Every edge, sorted (the states' outgoing edge sets have no creation order).
std::vector<EdgeView> edgesOf(const Automaton& automaton) {
  std::vector<EdgeView> result;
  for (const auto& entry : statesOf(automaton)) {
    for (const Edge* edge : entry.second->getPostsetEdges()) {
      result.push_back({entry.first, edge->getLabel(), edge->getType(), edge->getDestination().getName()});
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}

/// The edges in creation order, as the state-machine net shows them: its k-th transition "tk"
/// stands for the k-th edge and joins the places of its source and destination states.
std::vector<std::pair<unsigned, unsigned>> edgeOrderOf(const Automaton& automaton) {
  const PetriNet net = automaton.toStateMachine();
  std::vector<std::pair<unsigned, unsigned>> result;
  for (std::size_t k = 1; k <= net.getTransitions().size(); ++k) {
    const Transition* transition = net.findTransition("t" + std::to_string(k));
    EXPECT_NE(transition, nullptr);
    // The expectation above records a failure but does not stop, so the loop must leave before the
    // null pointer is used.
    if (transition == nullptr) {
      break;
    }
    const Arc* in = *transition->getPresetArcs().begin();
    const Arc* out = *transition->getPostsetArcs().begin();
    // Place names are one character followed by the state number, so dropping the first character
    // leaves the digits for stoul, which throws when no number follows.
    result.emplace_back(std::stoul(in->getSourceNode().getName().substr(1)),
                        std::stoul(out->getTargetNode().getName().substr(1)));
  }
  return result;
}

/// The net copy that the automaton explored, reached through the initial state's marking.
PetriNet& netOf(const Automaton& automaton) {
  const State* initial = automaton.findState(0);
  return *initial->getMarking()->getPetriNet();
}

// Synchronous labels win over output labels, output labels over input labels, and a transition
// with none of them is silent and gets TAU.
std::string labelOf(const Transition& transition) {
  // Of several synchronous labels, the last in name order names the edge.
  std::string synchronous;
  for (const Label* label : transition.getSynchronousLabels()) {
    // Starting from the empty string, any real name wins the first comparison; with labels a and c
    // the result is c.
    synchronous = std::max(synchronous, label->getName());
  }
  if (!synchronous.empty()) {
    return synchronous;
  }
  if (!transition.getOutputLabels().empty()) {
    return (*transition.getOutputLabels().begin())->getName();
  }
  if (!transition.getInputLabels().empty()) {
    return (*transition.getInputLabels().begin())->getName();
  }
  return "TAU";
}

// The type of the edge follows the transition type, except that INTERNAL covers two cases and
// needs the synchronization flag to tell them apart. Any type besides OUTPUT and INTERNAL counts
// as input.
Edge::Type typeOf(const Transition& transition) {
  switch (transition.getType()) {
  case Transition::OUTPUT:
    return Edge::OUTPUT;
  case Transition::INTERNAL:
    return transition.isSynchronized() ? Edge::SYNCHRONOUS : Edge::TAU;
  default:
    return Edge::INPUT;
  }
}

/// A plain recursive rendering of the search on the explored net copy, its transitions in name
/// order: the states in discovery order with their numbers, the edges in creation order, and the
/// counter at the end.
struct Reference {
  struct Node {
    // Not the position in the vector: numbers spent on known markings are skipped, so position 1
    // can hold number 2.
    unsigned number;
    Marking marking;
    bool final;
  };
  std::vector<Node> states;
  std::vector<EdgeView> edges;
  unsigned counter = 0;

  explicit Reference(PetriNet& net) {
    Marking initial(net, false);
    states.push_back({counter++, initial, net.getFinalCondition().isSatisfied(initial)});
    visit(net, 0);
  }

  // Takes a position and not a reference, because the recursion appends to the states vector and
  // may move its elements. The recursion goes as deep as the longest search path, so this suits
  // small nets only.
  void visit(PetriNet& net, std::size_t index) {
    std::vector<Transition*> transitions(net.getTransitions().begin(), net.getTransitions().end());
    // Numbers depend on which transition fires first, so a fixed order is needed for the
    // prediction to be repeatable.
    std::sort(transitions.begin(), transitions.end(),
              [](const Transition* a, const Transition* b) { return a->getName() < b->getName(); });
    for (Transition* transition : transitions) {
      const Marking marking = states[index].marking;
      if (!marking.activates(*transition)) {
        continue;
      }
      std::unique_ptr<Marking> successor(marking.getSuccessor(*transition));
      // The number is taken before the lookup, so a known marking still costs one. In the worked
      // example a leads from 0 to 1, b then draws 2 but ends at known state 0, and the counter
      // stops at 3.
      const unsigned number = counter++;
      const unsigned source = states[index].number;
      auto known = std::find_if(states.begin(), states.end(),
                                [&](const Node& node) { return node.marking == *successor; });
      if (known != states.end()) {
        edges.push_back({source, labelOf(*transition), typeOf(*transition), known->number});
        continue;
      }
      // The state is stored before the visit below, so paths from it that return to its marking
      // find it and the recursion ends on cycles.
      states.push_back({number, *successor, net.getFinalCondition().isSatisfied(*successor)});
      // Recorded before going deeper, which puts this edge ahead of all edges found below the new
      // state.
      edges.push_back({source, labelOf(*transition), typeOf(*transition), number});
      visit(net, states.size() - 1);
    }
  }
};

/// Checks the automaton against the reference search on its own net copy: numbers, markings,
/// flags, every edge with label and type, the edge order and the counter.
void expectAsReference(const Automaton& automaton) {
  Reference reference(netOf(automaton));
  const auto states = statesOf(automaton);
  ASSERT_EQ(states.size(), reference.states.size());
  for (const auto& node : reference.states) {
    auto found = states.find(node.number);
    ASSERT_NE(found, states.end()) << "state " << node.number;
    const State& state = *found->second;
    EXPECT_TRUE(*state.getMarking() == node.marking) << "state " << node.number;
    // Markings are keyed by place pointers, so every state has to refer to the same net copy for
    // comparisons to mean anything.
    EXPECT_EQ(state.getMarking()->getPetriNet(), &netOf(automaton));
    EXPECT_EQ(state.isFinal(), node.final) << "state " << node.number;
    EXPECT_EQ(state.isInitial(), node.number == 0);
  }
  std::vector<EdgeView> expected = reference.edges;
  std::vector<std::pair<unsigned, unsigned>> order;
  // Taken while the edges are still in creation order; the sort further down would destroy it.
  for (const EdgeView& edge : expected) {
    order.emplace_back(edge.source, edge.destination);
  }
  EXPECT_EQ(edgeOrderOf(automaton), order);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(edgesOf(automaton), expected);
  EXPECT_EQ(counterOf(automaton), reference.counter);
}

std::map<std::string, unsigned> tokensByName(const Marking& marking) {
  // Names stay comparable across net copies where place pointers do not; a name used twice would
  // keep only one of the counts.
  std::map<std::string, unsigned> result;
  for (const auto& entry : marking.getMap()) {
    result[entry.first->getName()] = entry.second;
  }
  return result;
}

struct NetShape {
  std::string name;
  std::string places;      // description, for the table
  void (*build)(PetriNet&);
  std::size_t states;
  std::size_t edges;
};

} // namespace

TEST(Exploration, WorkedExample) {
  PetriNet net;
  buildWorkedExample(net);

  Automaton automaton(net);
  const auto states = statesOf(automaton);
  ASSERT_EQ(states.size(), 2u);
  const State& zero = *states.at(0);
  const State& one = *states.at(1);
  EXPECT_TRUE(zero.isInitial());
  EXPECT_FALSE(zero.isFinal());
  EXPECT_FALSE(one.isInitial());
  EXPECT_TRUE(one.isFinal());
  EXPECT_EQ(tokensByName(*zero.getMarking()), (std::map<std::string, unsigned>{{"p", 1}, {"q", 0}}));
  EXPECT_EQ(tokensByName(*one.getMarking()), (std::map<std::string, unsigned>{{"p", 0}, {"q", 1}}));
  EXPECT_EQ(edgeOrderOf(automaton), (std::vector<std::pair<unsigned, unsigned>>{{0, 1}, {1, 0}}));
  EXPECT_EQ(edgesOf(automaton), (std::vector<EdgeView>{{0, "a", Edge::INPUT, 1}, {1, "b", Edge::OUTPUT, 0}}));
  EXPECT_EQ(counterOf(automaton), 3u);
  EXPECT_EQ(automaton.getInputLabels(), std::set<std::string>{"a"});
  EXPECT_EQ(automaton.getOutputLabels(), std::set<std::string>{"b"});
  EXPECT_TRUE(automaton.getSynchronousLabels().empty());
  EXPECT_EQ(automaton.getInitialStates(), std::set<State*>{automaton.findState(0)});
  EXPECT_LT(zero.getHashValue(), 65535u);
  expectAsReference(automaton);
}

namespace {

void deadFinal(PetriNet& net) {
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  // The comparison on a Place builds a condition that is evaluated later against markings; it does
  // not compare anything here.
  net.getFinalCondition() = (p == 0);
}

void deadNotFinal(PetriNet& net) {
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  net.getFinalCondition() = (p == 1);
}

// The transition "free" has no arcs, so every marking activates it and it changes nothing. That
// gives a loop on both states besides the one edge of t: two states, three edges.
void freeTransition(PetriNet& net) {
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  net.createTransition("free");
  net.createArc(p, t, 1);
  net.createArc(t, q, 1);
}

void cycleToInitial(PetriNet& net) {
  Place& a = net.createPlace("a", 1, 0);
  Place& b = net.createPlace("b", 0, 0);
  Place& c = net.createPlace("c", 0, 0);
  Transition& ab = net.createTransition("ab");
  Transition& bc = net.createTransition("bc");
  Transition& ca = net.createTransition("ca");
  net.createArc(a, ab, 1);
  net.createArc(ab, b, 1);
  net.createArc(b, bc, 1);
  net.createArc(bc, c, 1);
  net.createArc(c, ca, 1);
  net.createArc(ca, a, 1);
}

// Both transitions move the single token to q. The second one finds the marking known, but its
// edge must still be kept beside the equal-looking first one, giving two edges from 0 to 1.
void twoWaysToOneMarking(PetriNet& net) {
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  for (const char* name : {"one", "two"}) {
    Transition& t = net.createTransition(name);
    net.createArc(p, t, 1);
    net.createArc(t, q, 1);
  }
}

void labelKinds(PetriNet& net) {
  Interface& interface = net.getInterface();
  Place& p = net.createPlace("p", 1, 0);
  // The second value picks the kind of label; 3 matches no branch and leaves the transition
  // unlabelled, hence silent.
  const std::pair<const char*, int> kinds[] = {{"in", 0}, {"out", 1}, {"sync", 2}, {"", 3}};
  for (const auto& kind : kinds) {
    Transition& t = net.createTransition(std::string("t_") + kind.first);
    net.createArc(p, t, 1);
    // Giving the token back keeps the marking the same, so all four edges are loops on state 0.
    net.createArc(t, p, 1);
    if (kind.second == 0) {
      t.addLabel(interface.addInputLabel(kind.first, ""), 1);
    } else if (kind.second == 1) {
      t.addLabel(interface.addOutputLabel(kind.first, ""), 1);
    } else if (kind.second == 2) {
      t.addLabel(interface.addSynchronousLabel(kind.first, ""), 1);
    }
  }
}

// The counts of p and q run 5,0 then 3,3 then 1,6, and put walks the same way back: three states,
// four edges. Only the last marking meets q >= 6.
void weightedArcs(PetriNet& net) {
  Place& p = net.createPlace("p", 5, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& take = net.createTransition("take");
  Transition& put = net.createTransition("put");
  net.createArc(p, take, 2);
  net.createArc(take, q, 3);
  net.createArc(q, put, 3);
  net.createArc(put, p, 2);
  // An arc of weight 0 asks for no tokens, so the empty place does not hold take back.
  net.createArc(net.createPlace("zero", 0, 0), take, 0);
  net.getFinalCondition() = (q >= 6);
}

/// One way to the empty marking lets a token count wrap around, the other one does not.
void wrappingCount(PetriNet& net) {
  // Firing wrap adds 1 to the 32-bit maximum and yields 0, so p, q and r are all empty. Firing
  // aside and then drain takes away the full 4294967295 tokens and reaches the same marking, which
  // must count as one state.
  Place& p = net.createPlace("p", 4294967295u, 0);
  Place& q = net.createPlace("q", 1, 0);
  Place& r = net.createPlace("r", 0, 0);
  Transition& wrap = net.createTransition("wrap");
  Transition& aside = net.createTransition("aside");
  Transition& drain = net.createTransition("drain");
  net.createArc(q, wrap, 1);
  net.createArc(wrap, p, 1);
  net.createArc(q, aside, 1);
  net.createArc(aside, r, 1);
  net.createArc(r, drain, 1);
  net.createArc(p, drain, 4294967295u);
}

// With no places the only marking is the empty one; t is still activated and loops on it.
void noPlaces(PetriNet& net) { net.createTransition("t"); }

void emptyNet(PetriNet&) {}

} // namespace

TEST(Exploration, EdgeCases) {
  const std::vector<NetShape> shapes = {
      {"dead initial marking, final", "p=0", deadFinal, 1, 0},
      {"dead initial marking, not final", "p=0", deadNotFinal, 1, 0},
      {"transition without arcs", "p=1 q=0", freeTransition, 2, 3},
      {"cycle back to the initial marking", "a=1", cycleToInitial, 3, 3},
      {"two transitions to one marking", "p=1", twoWaysToOneMarking, 2, 2},
      {"label kinds", "p=1", labelKinds, 1, 4},
      {"weighted arcs", "p=5", weightedArcs, 3, 4},
      {"token count wraps around", "p=max q=1", wrappingCount, 3, 3},
      {"no places", "", noPlaces, 1, 1},
      {"empty net", "", emptyNet, 1, 0},
  };
  for (const NetShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    PetriNet net;
    shape.build(net);
    Automaton automaton(net);
    EXPECT_EQ(statesOf(automaton).size(), shape.states);
    EXPECT_EQ(edgesOf(automaton).size(), shape.edges);
    // Every successor uses up a number: one per edge, besides the initial state's.
    EXPECT_EQ(counterOf(automaton), shape.edges + 1);
    EXPECT_EQ(automaton.getInitialStates().size(), 1u);
    expectAsReference(automaton);
  }
}

TEST(Exploration, DeadInitialMarkingFinalFlag) {
  PetriNet final;
  deadFinal(final);
  // The temporary automaton lives until the end of the full expression, so the state pointer is
  // still valid when isFinal runs.
  EXPECT_TRUE(Automaton(final).findState(0)->isFinal());
  PetriNet notFinal;
  deadNotFinal(notFinal);
  EXPECT_FALSE(Automaton(notFinal).findState(0)->isFinal());
}

TEST(Exploration, FreeTransitionSkipsNumbers) {
  PetriNet net;
  freeTransition(net);
  Automaton automaton(net);
  const auto states = statesOf(automaton);
  ASSERT_EQ(states.size(), 2u);
  // Either the free transition comes first (its self-loop uses number 1, the new state gets 2)
  // or second (the new state gets 1); both leave one number unused among 0..2 or 0..3.
  const unsigned second = std::prev(states.end())->first;
  EXPECT_TRUE(second == 1 || second == 2);
  std::size_t loops = 0;
  for (const EdgeView& edge : edgesOf(automaton)) {
    loops += edge.source == edge.destination;
    EXPECT_EQ(edge.label, "TAU");
    EXPECT_EQ(edge.type, Edge::TAU);
  }
  EXPECT_EQ(loops, 2u);
}

TEST(Exploration, LabelKindsGiveEdgeTypes) {
  PetriNet net;
  labelKinds(net);
  net.getInterface().addPort("other");
  // No transition uses this label, so it must show up among the input labels below without giving
  // an edge.
  net.getInterface().addInputLabel("unused", "other");
  Automaton automaton(net);
  EXPECT_EQ(edgesOf(automaton), (std::vector<EdgeView>{{0, "TAU", Edge::TAU, 0},
                                                       {0, "in", Edge::INPUT, 0},
                                                       {0, "out", Edge::OUTPUT, 0},
                                                       {0, "sync", Edge::SYNCHRONOUS, 0}}));
  EXPECT_EQ(automaton.getInputLabels(), (std::set<std::string>{"in", "unused"}));
  EXPECT_EQ(automaton.getOutputLabels(), std::set<std::string>{"out"});
  EXPECT_EQ(automaton.getSynchronousLabels(), std::set<std::string>{"sync"});
}

TEST(Exploration, NormalizesAPrivateCopyOnly) {
  PetriNet net;
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  net.createArc(t, q, 1);
  // The multiplicity of 2 makes normalization add places and transitions to the copy, so a change
  // that leaked into the caller's net would show in the counts below.
  t.addLabel(net.getInterface().addInputLabel("a", ""), 2);
  const std::size_t places = net.getPlaces().size();
  const std::size_t transitions = net.getTransitions().size();
  const std::size_t arcs = net.getArcs().size();

  Automaton automaton(net);
  EXPECT_EQ(net.getPlaces().size(), places);
  EXPECT_EQ(net.getTransitions().size(), transitions);
  EXPECT_EQ(net.getArcs().size(), arcs);
  EXPECT_EQ(t.getLabels().begin()->second, 2u);
  EXPECT_EQ(t.getType(), Transition::INPUT);
  EXPECT_EQ(p.getTokenCount(), 1u);

  PetriNet& copy = netOf(automaton);
  EXPECT_NE(&copy, &net);
  EXPECT_GT(copy.getPlaces().size(), places);
  EXPECT_GT(copy.getTransitions().size(), transitions);
  // In the copy t is no longer an input transition, so the input edges labelled a belong to
  // transitions that normalization added.
  EXPECT_EQ(copy.findTransition("t")->getType(), Transition::INTERNAL);

  bool silent = false;
  bool input = false;
  for (const EdgeView& edge : edgesOf(automaton)) {
    if (edge.label == "TAU") {
      EXPECT_EQ(edge.type, Edge::TAU);
      silent = true;
    } else {
      EXPECT_EQ(edge.label, "a");
      EXPECT_EQ(edge.type, Edge::INPUT);
      input = true;
    }
  }
  EXPECT_TRUE(silent);
  EXPECT_TRUE(input);
  EXPECT_EQ(automaton.getInputLabels(), std::set<std::string>{"a"});
  expectAsReference(automaton);
}

TEST(Exploration, CopiedAutomatonKeepsItsOwnNet) {
  PetriNet net;
  cycleToInitial(net);
  auto automaton = std::make_unique<Automaton>(net);
  Automaton copy(*automaton);
  PetriNet* original = &netOf(*automaton);
  // From here on the copy must stand on its own: each marking has to refer to the copied net, and
  // each of its place pointers has to be in that net.
  automaton.reset();
  PetriNet& copied = netOf(copy);
  EXPECT_NE(&copied, original);
  for (const auto& entry : statesOf(copy)) {
    EXPECT_EQ(entry.second->getMarking()->getPetriNet(), &copied);
    for (const auto& token : entry.second->getMarking()->getMap()) {
      EXPECT_TRUE(copied.getPlaces().count(const_cast<Place*>(token.first)));
    }
  }
  expectAsReference(copy);
}

// One token moves per step, so state n has n tokens on q and the path is a single chain of
// 1,000,000 edges. A recursive search would need a stack frame per step, which also rules out the
// recursive reference search here.
TEST(Exploration, DeepPathNeedsNoCallStack) {
  const unsigned length = 1000000;
  PetriNet net;
  Place& p = net.createPlace("p", length, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  net.createArc(t, q, 1);
  net.getFinalCondition() = (p == 0);

  Automaton automaton(net);
  // No marking repeats, so the numbers run from 0 to 1000000 without gaps and the next one must be
  // free.
  EXPECT_EQ(automaton.findState(length + 1), nullptr);
  const State* last = automaton.findState(length);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->isFinal());
  EXPECT_TRUE(last->getPostsetEdges().empty());
  EXPECT_EQ(tokensByName(*last->getMarking()), (std::map<std::string, unsigned>{{"p", 0}, {"q", length}}));
  const State* middle = automaton.findState(length / 2);
  ASSERT_NE(middle, nullptr);
  EXPECT_FALSE(middle->isFinal());
  EXPECT_EQ(middle->getPostsetEdges().size(), 1u);
  EXPECT_EQ((*middle->getPostsetEdges().begin())->getDestination().getName(), length / 2 + 1);
}

namespace {

/// A random bounded net: every transition moves as many tokens as it takes, so no marking holds
/// more tokens than the initial one. Transitions carry at most one label of multiplicity 1, or
/// two input labels (which normalization splits), or none.
void randomNet(PetriNet& net, std::mt19937& random) {
  std::uniform_int_distribution<int> count(1, 5);
  const int places = count(random);
  std::vector<Place*> placeList;
  for (int i = 0; i < places; ++i) {
    placeList.push_back(&net.createPlace("p" + std::to_string(i), random() % 3, 0));
  }
  Interface& interface = net.getInterface();
  std::vector<Label*> labels{&interface.addInputLabel("i1", ""), &interface.addInputLabel("i2", ""),
                             &interface.addOutputLabel("o1", ""), &interface.addSynchronousLabel("s1", "")};
  const int transitions = count(random);
  for (int i = 0; i < transitions; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    const unsigned weight = 1 + random() % 2;
    const unsigned arcs = random() % 3;
    for (unsigned a = 0; a < arcs; ++a) {
      Place& from = *placeList[random() % placeList.size()];
      Place& to = *placeList[random() % placeList.size()];
      // Both arcs are created or neither, so the weights in and out stay equal; a pair that would
      // repeat an existing arc is dropped.
      if (net.findArc(from, t) == nullptr && net.findArc(t, to) == nullptr) {
        net.createArc(from, t, weight);
        net.createArc(t, to, weight);
      }
    }
    // 0 to 3 pick one label, 4 attaches both input labels, and 5 leaves the transition silent.
    const unsigned label = random() % 6;
    if (label < 4) {
      t.addLabel(*labels[label], 1);
    } else if (label == 4) {
      t.addLabel(*labels[0], 1);
      t.addLabel(*labels[1], 1);
    }
  }
  Place& watched = *placeList[random() % placeList.size()];
  net.getFinalCondition() = (watched >= 1u);
}

// Leaves state numbers out, because they depend on search order; the same step found by another
// search compares equal.
struct Step {
  std::map<std::string, unsigned> from;
  std::string label;
  std::map<std::string, unsigned> to;
  bool operator<(const Step& other) const {
    return std::tie(from, label, to) < std::tie(other.from, other.label, other.to);
  }
  bool operator==(const Step& other) const {
    return std::tie(from, label, to) == std::tie(other.from, other.label, other.to);
  }
};

} // namespace

TEST(Exploration, ReachableMarkingsAndStepsMatchBreadthFirstSearch) {
  // One generator with a fixed seed feeds all rounds, so a run can be repeated with the same
  // standard library. An added or removed draw in randomNet changes the nets that follow.
  std::mt19937 random(20240517);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PetriNet net;
    randomNet(net, random);
    Automaton automaton(net);

    // The plain search runs on the explored copy, which is the normalized net.
    PetriNet& copy = netOf(automaton);
    std::set<std::map<std::string, unsigned>> markings;
    std::set<Step> steps;
    std::deque<Marking> queue{Marking(copy, false)};
    markings.insert(tokensByName(queue.front()));
    while (!queue.empty()) {
      const Marking marking = queue.front();
      queue.pop_front();
      for (Transition* transition : copy.getTransitions()) {
        if (marking.activates(*transition)) {
          std::unique_ptr<Marking> successor(marking.getSuccessor(*transition));
          steps.insert({tokensByName(marking), labelOf(*transition), tokensByName(*successor)});
          // The insertion succeeds only for a marking not seen before, so each one enters the
          // queue once and the search ends.
          if (markings.insert(tokensByName(*successor)).second) {
            queue.push_back(*successor);
          }
        }
      }
    }

    std::set<std::map<std::string, unsigned>> explored;
    std::set<Step> exploredSteps;
    std::size_t finals = 0;
    for (const auto& entry : statesOf(automaton)) {
      explored.insert(tokensByName(*entry.second->getMarking()));
      finals += entry.second->isFinal();
      EXPECT_EQ(entry.second->isFinal(), copy.getFinalCondition().isSatisfied(*entry.second->getMarking()));
      for (const Edge* edge : entry.second->getPostsetEdges()) {
        exploredSteps.insert({tokensByName(*entry.second->getMarking()), edge->getLabel(),
                              tokensByName(*edge->getDestination().getMarking())});
      }
    }
    EXPECT_EQ(explored, markings);
    EXPECT_EQ(exploredSteps, steps);
    // The sets would hide two states with the same marking; comparing the number of states catches
    // that.
    EXPECT_EQ(statesOf(automaton).size(), markings.size());
    expectAsReference(automaton);
  }
}

TEST(Exploration, TwoExplorationsAgreeOnMarkingsAndSteps) {
  std::mt19937 random(7);
  PetriNet net;
  randomNet(net, random);
  Automaton first(net);
  Automaton second(net);
  // Normalization names its own places in each copy as it likes; the caller's places are
  // named alike in both.
  auto project = [&net](const Marking& marking) {
    std::map<std::string, unsigned> result;
    for (const auto& entry : tokensByName(marking)) {
      // Places that only the normalized copy has are unknown to the caller's net and drop out.
      if (net.findPlace(entry.first) != nullptr) {
        result.insert(entry);
      }
    }
    return result;
  };
  auto summary = [&project](const Automaton& automaton) {
    std::set<Step> steps;
    for (const auto& entry : statesOf(automaton)) {
      for (const Edge* edge : entry.second->getPostsetEdges()) {
        steps.insert({project(*entry.second->getMarking()), edge->getLabel(),
                      project(*edge->getDestination().getMarking())});
      }
    }
    return steps;
  };
  EXPECT_EQ(summary(first), summary(second));
  // Steps that differ only in dropped places merge in the summary, so the state counts are
  // compared as well.
  EXPECT_EQ(statesOf(first).size(), statesOf(second).size());
}

TEST(Exploration, HashValuesFollowTheWeightsOfTheRun) {
  PetriNet net;
  // Firing t turns one p into two q, and u turns them back while it borrows r. The markings
  // therefore hold 3, 2, 1 or 0 tokens on p, which gives four states.
  Place& p = net.createPlace("p", 3, 0);
  Place& q = net.createPlace("q", 0, 0);
  Place& r = net.createPlace("r", 1, 0);
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  net.createArc(p, t, 1);
  net.createArc(t, q, 2);
  net.createArc(q, u, 2);
  net.createArc(r, u, 1);
  net.createArc(u, r, 1);
  net.createArc(u, p, 1);

  // The clock may move to the next second while the constructor runs, so both ends are noted and
  // the seconds between them are tried in turn.
  const time_t before = time(nullptr);
  Automaton automaton(net);
  const time_t after = time(nullptr);
  PetriNet& copy = netOf(automaton);

  // The search reseeds the generator with the time of the run and draws one weight per place in
  // the copy's place order; one of the seconds of the run gives every state's hash value.
  bool matched = false;
  for (time_t seed = before; seed <= after && !matched; ++seed) {
    srand(static_cast<unsigned>(seed));
    std::map<const Place*, unsigned> weights;
    for (const Place* place : copy.getPlaces()) {
      // The draws must follow the same place order as the search did, or the weights land on other
      // places.
      weights[place] = static_cast<unsigned>(rand()) % 65535u;
    }
    // Set again for each seed; one differing hash value is enough to rule the seed out.
    matched = true;
    for (const auto& entry : statesOf(automaton)) {
      unsigned counter = 0;
      State recomputed(*new Marking(*entry.second->getMarking()), &weights, counter);
      matched = matched && recomputed.getHashValue() == entry.second->getHashValue();
    }
  }
  EXPECT_TRUE(matched);
  EXPECT_GT(statesOf(automaton).size(), 3u);
}
