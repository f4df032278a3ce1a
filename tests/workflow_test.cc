/*
 * Checks the depth-first component search util::dfsTarjan and the two questions that PetriNet
 * answers about its structure, isWorkflow and isFreeChoice. Small nets with known answers come
 * first, then random nets on which the library must agree with a simpler reference written here.
 * The search keeps its state in containers owned by the caller, bundled below as SearchState, and
 * expects the number -1 for a node it has not entered. The workflow reference builds on the same
 * search, so errors in dfsTarjan would show in both groups of tests. Fixed seeds give the same
 * sequence of random numbers on each run, and a failing round is named by its index.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "invariants.h"
#include "net_dump.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

// ---- util::dfsTarjan ------------------------------------------------------------------------

// The search as a plain recursion, to compare the iterative one with.
unsigned recursiveTarjan(Node* node, std::stack<Node*>& stack, std::set<Node*>& visited, unsigned& counter,
                         std::map<Node*, int>& numbers, std::map<Node*, unsigned>& low) {
  // The counter gives a node its number, and its low value starts out equal to that. Low values
  // only go down afterwards, so the two stay equal exactly when no smaller value is found through
  // a successor.
  numbers[node] = static_cast<int>(counter);
  low[node] = counter;
  ++counter;
  stack.push(node);
  visited.insert(node);
  unsigned sum = 0;
  for (Node* successor : node->getPostset()) {
    // Looking up a node that is missing from the map inserts 0, which is not negative, so such a
    // node counts as numbered and is not entered. The iterative search has to behave the same way
    // for the final maps to be equal.
    if (numbers[successor] < 0) {
      sum += recursiveTarjan(successor, stack, visited, counter, numbers, low);
      low[node] = std::min(low[node], low[successor]);
    } else if (visited.count(successor) != 0) {
      // The test for visited nodes keeps out successors that merely got the default number 0.
      // Reading their low value would insert another 0 and wrongly pull this node down to it.
      low[node] = std::min(low[node], low[successor]);
    }
  }
  // The node is a root if nothing lowered its value. In a cycle a, b, c, d numbered 0 to 3, d
  // meets a and takes low value 0, which travels back through c and b; only a still matches its
  // number, so the sum is 1.
  if (low[node] == static_cast<unsigned>(numbers[node])) {
    ++sum;
    while (!stack.empty() && low[stack.top()] == low[node]) {
      stack.pop();
    }
  }
  return sum;
}

// The five containers that dfsTarjan takes by reference. One state may serve several starts in
// turn, as the counter and the maps carry over from one search to the next.
struct SearchState {
  std::stack<Node*> stack;
  std::set<Node*> visited;
  // The next number to give out; when it starts at 0 it ends as the count of entered nodes.
  unsigned counter = 0;
  std::map<Node*, int> numbers;
  std::map<Node*, unsigned> low;

  // Marks the nodes of the net as not entered. Nodes added later are not in the map and would be
  // taken for numbered ones, so a state has to be built after the last change to the net.
  explicit SearchState(const PetriNet& net) {
    for (Node* node : net.getNodes()) {
      numbers[node] = -1;
    }
  }
  // Compares the leftovers on the stack as well as the results, so two searches are equal only if
  // they can also be continued alike.
  bool operator==(const SearchState& other) const {
    return stack == other.stack && visited == other.visited && counter == other.counter &&
           numbers == other.numbers && low == other.low;
  }
};

TEST(DfsTarjan, NodeWithoutSuccessors) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  SearchState state(net);
  // Starting at 5 shows that the search goes on from the caller's counter and does not reset it: p
  // gets number and low value 5, and the counter ends at 6.
  state.counter = 5;
  EXPECT_EQ(util::dfsTarjan<Node*>(&p, state.stack, state.visited, state.counter, state.numbers, state.low), 1u);
  EXPECT_EQ(state.counter, 6u);
  EXPECT_EQ(state.numbers[&p], 5);
  EXPECT_EQ(state.low[&p], 5u);
  EXPECT_TRUE(state.stack.empty());
  EXPECT_EQ(state.visited, (std::set<Node*>{&p}));
}

TEST(DfsTarjan, CycleIsOneRootAndChainIsOnePerNode) {
  PetriNet net;
  Place& a = net.createPlace("a", 0, 0);
  Transition& b = net.createTransition("b");
  Place& c = net.createPlace("c", 0, 0);
  net.createArc(a, b, 1);
  net.createArc(b, c, 1);
  SearchState chain(net);
  // Nothing leads back in a -> b -> c, so the three nodes keep low values 0, 1 and 2 and each is a
  // root.
  EXPECT_EQ(util::dfsTarjan<Node*>(&a, chain.stack, chain.visited, chain.counter, chain.numbers, chain.low), 3u);
  EXPECT_EQ(chain.numbers[&c], 2);
  Transition& d = net.createTransition("d");
  net.createArc(c, d, 1);
  net.createArc(d, a, 1);
  // The chain's state cannot be used again: its nodes are already numbered and it does not know d.
  // With the arc from d to a, the value 0 reaches every node and a is the only root.
  SearchState cycle(net);
  EXPECT_EQ(util::dfsTarjan<Node*>(&a, cycle.stack, cycle.visited, cycle.counter, cycle.numbers, cycle.low), 1u);
  EXPECT_EQ(cycle.low[&d], 0u);
  EXPECT_EQ(cycle.counter, 4u);
  EXPECT_TRUE(cycle.stack.empty());
}

TEST(DfsTarjan, SuccessorOutsideTheNumberMapIsEnteredWithZeroAndNotVisited) {
  PetriNet net;
  Place& a = net.createPlace("a", 0, 0);
  Transition& b = net.createTransition("b");
  net.createArc(a, b, 1);
  std::stack<Node*> stack;
  std::set<Node*> visited;
  unsigned counter = 0;
  // Only a is entered here. The lookup of b creates the number 0, so b is not searched, and since
  // it is not in visited it leaves a as a root.
  std::map<Node*, int> numbers{{&a, -1}};
  std::map<Node*, unsigned> low;
  EXPECT_EQ(util::dfsTarjan<Node*>(&a, stack, visited, counter, numbers, low), 1u);
  EXPECT_EQ(numbers.at(&b), 0);
  EXPECT_EQ(visited, (std::set<Node*>{&a}));
}

// Random nets: the iterative search leaves exactly the state of the recursive one.
TEST(DfsTarjan, AgreesWithTheRecursiveSearch) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    PetriNet net;
    std::vector<Place*> places;
    std::vector<Transition*> transitions;
    const int size = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < size; ++i) {
      places.push_back(&net.createPlace("", 0, 0));
      transitions.push_back(&net.createTransition(""));
    }
    for (int i = 0; i < size * 3; ++i) {
      Place& p = *places[random() % places.size()];
      Transition& t = *transitions[random() % transitions.size()];
      if (random() % 2 == 0) {
        // At most one arc is created per direction between a place and a transition; a pair drawn
        // again is skipped, so a net can have fewer than size * 3 arcs.
        if (net.findArc(p, t) == nullptr) {
          net.createArc(p, t, 1);
        }
      } else if (net.findArc(t, p) == nullptr) {
        net.createArc(t, p, 1);
      }
    }
    SearchState iterative(net);
    SearchState recursive(net);
    // Several starts on one state, as a caller that covers a whole graph would do.
    for (Node* start : {static_cast<Node*>(places[0]), static_cast<Node*>(transitions.back())}) {
      // The first search may already have reached the second start. Searching from it again would
      // give it a new number.
      if (iterative.numbers[start] >= 0) {
        continue;
      }
      recursive.numbers[start];
      const unsigned expected = recursiveTarjan(start, recursive.stack, recursive.visited, recursive.counter,
                                                recursive.numbers, recursive.low);
      const unsigned found = util::dfsTarjan<Node*>(start, iterative.stack, iterative.visited, iterative.counter,
                                                    iterative.numbers, iterative.low);
      ASSERT_EQ(found, expected) << round;
    }
    // Compared after both starts, so the numbering and low values have to match node by node and
    // not just the root counts.
    ASSERT_TRUE(iterative == recursive) << round;
  }
}

// A recursive search would need one stack frame per node along this chain and could exhaust the
// call stack.
TEST(DfsTarjan, ChainOfAMillionNodes) {
  PetriNet net;
  constexpr int length = 500000;
  Node* previous = &net.createPlace("p0", 0, 0);
  Node* first = previous;
  for (int i = 1; i < length; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    Place& p = net.createPlace("p" + std::to_string(i), 0, 0);
    net.createArc(*previous, t, 1);
    net.createArc(t, p, 1);
    previous = &p;
  }
  // Closes the chain to a ring. The 500000 places, the 499999 transitions of the loop and this one
  // make exactly the million nodes checked below.
  Transition& back = net.createTransition("back");
  net.createArc(*previous, back, 1);
  net.createArc(back, *first, 1);
  ASSERT_EQ(net.getNodes().size(), 1000000u);
  SearchState state(net);
  EXPECT_EQ(util::dfsTarjan<Node*>(first, state.stack, state.visited, state.counter, state.numbers, state.low), 1u);
  EXPECT_EQ(state.counter, 1000000u);
  EXPECT_EQ(state.visited.size(), 1000000u);
  EXPECT_TRUE(state.stack.empty());
  EXPECT_FALSE(net.isWorkflow());  // no source place: every place has a preset
  // Opens the ring again, so p0 is the only source and the last place the only sink. The search
  // state still holds a pointer to the deleted transition and must not be used from here on.
  net.deleteTransition(back);
  EXPECT_TRUE(net.isWorkflow());
}

// ---- PetriNet::isWorkflow -------------------------------------------------------------------

struct WorkflowCase {
  const char* name;
  // Fills an empty net. std::function lets the table hold lambdas as well as the plain function
  // chain.
  std::function<void(PetriNet&)> build;
  bool workflow;
};

// i -> t -> o
void chain(PetriNet& net) {
  Place& i = net.createPlace("i", 1, 0);
  Place& o = net.createPlace("o", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(i, t, 1);
  net.createArc(t, o, 1);
}

// A workflow net has exactly one place without preset and one without postset, and each node lies
// on a path between them. A single place is both source and sink and passes, while an empty net
// has neither. Several rows start from the valid chain and break one condition, so a wrong answer
// points to the check that failed.
const WorkflowCase workflowCases[] = {
    {"NoPlaces", [](PetriNet& net) { net.createTransition("t"); }, false},
    {"EmptyNet", [](PetriNet&) {}, false},
    {"OnePlace", [](PetriNet& net) { net.createPlace("p", 0, 0); }, true},
    {"Chain", chain, true},
    {"TwoSources",
     [](PetriNet& net) {
       chain(net);
       Place& j = net.createPlace("j", 0, 0);
       net.createArc(j, *net.findTransition("t"), 1);
     },
     false},
    {"TwoSinks",
     [](PetriNet& net) {
       chain(net);
       Place& k = net.createPlace("k", 0, 0);
       net.createArc(*net.findTransition("t"), k, 1);
     },
     false},
    {"TransitionWithEmptyPreset",
     [](PetriNet& net) {
       chain(net);
       // The place i stays the only source and o the only sink, so only the check that u can be
       // reached from i can refuse this net.
       net.createArc(net.createTransition("u"), *net.findPlace("o"), 1);
     },
     false},
    {"TransitionWithEmptyPostset",
     [](PetriNet& net) {
       chain(net);
       net.createArc(*net.findPlace("i"), net.createTransition("u"), 1);
     },
     false},
    {"UnreachableCycle",
     [](PetriNet& net) {
       chain(net);
       Place& x = net.createPlace("x", 0, 0);
       Transition& w = net.createTransition("w");
       // x and w feed each other, so neither is a second source or sink, and the net fails only
       // because the cycle is cut off from the chain.
       net.createArc(x, w, 1);
       net.createArc(w, x, 1);
     },
     false},
    {"LoopInside",
     [](PetriNet& net) {
       Place& i = net.createPlace("i", 1, 0);
       Place& m = net.createPlace("m", 0, 0);
       Place& o = net.createPlace("o", 0, 0);
       Transition& a = net.createTransition("a");
       Transition& b = net.createTransition("b");
       Transition& c = net.createTransition("c");
       net.createArc(i, a, 1);
       net.createArc(a, m, 1);
       net.createArc(m, b, 1);
       net.createArc(b, o, 1);
       // The transition c leads from m back to m. This adds no source or sink, and c still lies on
       // a path from i to o, so loops are allowed.
       net.createArc(m, c, 1);
       net.createArc(c, m, 1);
     },
     true},
    {"TransitionNamedTarjan",
     [](PetriNet& net) {
       // This row and the next two use the name that the temporary transition of the reference
       // below has. An answer found by adding such a node to the net would collide with it.
       Place& i = net.createPlace("i", 1, 0);
       Place& o = net.createPlace("o", 0, 0);
       Transition& t = net.createTransition("tarjan");
       net.createArc(i, t, 1);
       net.createArc(t, o, 1);
     },
     true},
    {"PlaceNamedTarjanAsSink",
     [](PetriNet& net) {
       Place& i = net.createPlace("i", 1, 0);
       Place& o = net.createPlace("tarjan", 0, 0);
       Transition& t = net.createTransition("t");
       net.createArc(i, t, 1);
       net.createArc(t, o, 1);
     },
     true},
    {"PlaceNamedTarjanUnreachable",
     [](PetriNet& net) {
       chain(net);
       Place& x = net.createPlace("tarjan", 0, 0);
       Transition& w = net.createTransition("w");
       net.createArc(x, w, 1);
       net.createArc(w, x, 1);
     },
     false},
};

class Workflow : public ::testing::TestWithParam<WorkflowCase> {};

TEST_P(Workflow, AnswerAndNetUnchanged) {
  PetriNet net;
  GetParam().build(net);
  const std::string before = netDump(net);
  // The sets hold pointers, so a node that was deleted and created again under the same name can
  // be noticed even when the dump reads the same.
  const std::set<Node*> nodes = net.getNodes();
  const std::set<Transition*> transitions = net.getTransitions();
  const std::set<Arc*> arcs = net.getArcs();
  Node* tarjan = net.findNode("tarjan");
  EXPECT_EQ(net.isWorkflow(), GetParam().workflow);
  EXPECT_EQ(netDump(net), before);
  EXPECT_EQ(net.getNodes(), nodes);
  EXPECT_EQ(net.getTransitions(), transitions);
  EXPECT_EQ(net.getArcs(), arcs);
  // Whether or not the net has a node of this name, the lookup must give the same result as before
  // the call.
  EXPECT_EQ(net.findNode("tarjan"), tarjan);
  EXPECT_TRUE(netInvariantsHold(net));
  // A second call gives the same answer.
  EXPECT_EQ(net.isWorkflow(), GetParam().workflow);
}

INSTANTIATE_TEST_SUITE_P(Cases, Workflow, ::testing::ValuesIn(workflowCases),
                         [](const ::testing::TestParamInfo<WorkflowCase>& info) { return info.param.name; });

// The answer that a temporary transition from the sink to the source gives, built with the net's
// own operations (on nets without a node named "tarjan").
bool workflowWithTemporaryTransition(PetriNet& net) {
  Place* source = nullptr;
  Place* sink = nullptr;
  // Looks for the single source and the single sink and gives up at the second of either kind. An
  // isolated place counts as both.
  for (Place* place : net.getPlaces()) {
    if (place->getPreset().empty()) {
      if (source != nullptr) {
        return false;
      }
      source = place;
    }
    if (place->getPostset().empty()) {
      if (sink != nullptr) {
        return false;
      }
      sink = place;
    }
  }
  if (source == nullptr || sink == nullptr) {
    return false;
  }
  // The arcs sink -> bridge -> source close the net to a ring. The whole net is then one component
  // exactly when each node lies on a path from source to sink.
  Transition& bridge = net.createTransition("tarjan");
  net.createArc(*sink, bridge, 1);
  net.createArc(bridge, *source, 1);
  SearchState state(net);
  const unsigned roots = util::dfsTarjan<Node*>(source, state.stack, state.visited, state.counter, state.numbers,
                                                state.low);
  // Removed before returning, so that the caller can put the same question to isWorkflow on the
  // original net.
  net.deleteTransition(bridge);
  // One root means that the nodes reached can get back to the source, and the empty difference
  // means that no node was missed. The deleted bridge is still in visited, but it is only compared
  // as a pointer and never followed.
  return roots == 1 && util::setDifference(net.getNodes(), state.visited).empty();
}

TEST(Workflow, AgreesWithATemporaryTransitionOnRandomNets) {
  std::mt19937 random(11);
  int workflows = 0;
  for (int round = 0; round < 2000; ++round) {
    PetriNet net;
    std::vector<Place*> places;
    std::vector<Transition*> transitions;
    const int size = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < size; ++i) {
      places.push_back(&net.createPlace("", 0, 0));
      transitions.push_back(&net.createTransition(""));
    }
    if (random() % 2 == 0) {
      // Half of the nets start as a chain from the first place to the last, which many of the
      // random arcs below keep a workflow net.
      for (int i = 0; i + 1 < size; ++i) {
        net.createArc(*places[i], *transitions[i], 1);
        net.createArc(*transitions[i], *places[i + 1], 1);
      }
      // A chain of size places needs only size - 1 transitions. The last one would stay without
      // arcs and, unless the random arcs happened to join it, rule out a workflow net.
      net.deleteTransition(*transitions.back());
      transitions.pop_back();
      if (transitions.empty()) {
        // With size 1 the deletion leaves the list empty, and the random choice below would then
        // divide by zero.
        transitions.push_back(&net.createTransition(""));
      }
    }
    const int extraArcs = static_cast<int>(random() % 4);
    for (int i = 0; i < extraArcs; ++i) {
      Place& p = *places[random() % places.size()];
      Transition& t = *transitions[random() % transitions.size()];
      if (random() % 2 == 0) {
        if (net.findArc(p, t) == nullptr) {
          net.createArc(p, t, 1);
        }
      } else if (net.findArc(t, p) == nullptr) {
        net.createArc(t, p, 1);
      }
    }
    const bool expected = workflowWithTemporaryTransition(net);
    workflows += expected ? 1 : 0;
    ASSERT_EQ(net.isWorkflow(), expected) << round << "\n" << netDump(net);
  }
  // Makes sure that the agreement was not reached on negative answers alone: more than 100 of the
  // 2000 nets have to be workflow nets.
  EXPECT_GT(workflows, 100);
}

// ---- PetriNet::isFreeChoice -----------------------------------------------------------------

struct FreeChoiceCase {
  const char* name;
  std::vector<std::set<std::string>> presets;  // one transition per entry, over places p, q, r
  bool freeChoice;
};

// Two transitions may have equal presets or presets without a common place, but nothing in
// between. {p} and {p, q} share p and differ, so they fail, while an empty preset is disjoint from
// any other. In LateOverlap the first three entries are fine and only the fourth, {q}, conflicts
// with the first two.
const FreeChoiceCase freeChoiceCases[] = {
    {"NoTransitions", {}, true},
    {"OneTransition", {{"p", "q"}}, true},
    {"SubsetPreset", {{"p"}, {"p", "q"}}, false},
    {"EqualPresets", {{"p", "q"}, {"p", "q"}}, true},
    {"DisjointPresets", {{"p"}, {"q"}}, true},
    {"OverlapOfTwo", {{"p", "q"}, {"q", "r"}}, false},
    {"EmptyPresetBesideOthers", {{}, {"p"}, {"p"}, {}}, true},
    {"JoinOfTwoSingletons", {{"p"}, {"q"}, {"p", "q"}}, false},
    {"LateOverlap", {{"p", "q"}, {"p", "q"}, {"r"}, {"q"}}, false},
    {"ThreeEqualAndOneApart", {{"p", "q"}, {"q", "p"}, {"p", "q"}, {"r"}}, true},
};

class FreeChoice : public ::testing::TestWithParam<FreeChoiceCase> {};

TEST_P(FreeChoice, Answer) {
  PetriNet net;
  // The three places exist in each net, even if no preset names them, so the lookup of a place by
  // name finds it.
  for (const char* name : {"p", "q", "r"}) {
    net.createPlace(name, 0, 0);
  }
  for (const std::set<std::string>& preset : GetParam().presets) {
    Transition& t = net.createTransition("");
    for (const std::string& place : preset) {
      net.createArc(*net.findPlace(place), t, 1);
    }
  }
  const std::string before = netDump(net);
  EXPECT_EQ(net.isFreeChoice(), GetParam().freeChoice);
  // The question must not change the net, so the dump has to be the same as before.
  EXPECT_EQ(netDump(net), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeChoice, ::testing::ValuesIn(freeChoiceCases),
                         [](const ::testing::TestParamInfo<FreeChoiceCase>& info) { return info.param.name; });

// The definition itself: every ordered pair of transitions has equal or disjoint presets.
bool freeChoiceByAllPairs(const PetriNet& net) {
  for (const Transition* t1 : net.getTransitions()) {
    for (const Transition* t2 : net.getTransitions()) {
      // Equal presets are let through before the intersection is taken. This also covers a
      // transition paired with itself, whose preset may well be non-empty.
      if (t1->getPreset() != t2->getPreset() &&
          !util::setIntersection(t1->getPreset(), t2->getPreset()).empty()) {
        return false;
      }
    }
  }
  return true;
}

TEST(FreeChoice, AgreesWithAllPairsOnRandomNets) {
  std::mt19937 random(3);
  int free = 0;
  for (int round = 0; round < 3000; ++round) {
    PetriNet net;
    std::vector<Place*> places;
    const int placeCount = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < placeCount; ++i) {
      places.push_back(&net.createPlace("", 0, 0));
    }
    // Gives 0 to 5 transitions, so nets without any transition are tested too. Each place joins a
    // preset with a chance of about one in three, which yields equal, disjoint and overlapping
    // presets.
    const int transitionCount = static_cast<int>(random() % 6);
    for (int i = 0; i < transitionCount; ++i) {
      Transition& t = net.createTransition("");
      for (Place* place : places) {
        if (random() % 3 == 0) {
          net.createArc(*place, t, 1);
        }
      }
    }
    const bool expected = freeChoiceByAllPairs(net);
    free += expected ? 1 : 0;
    ASSERT_EQ(net.isFreeChoice(), expected) << round << "\n" << netDump(net);
  }
  // Both answers have to occur more than 100 times in the 3000 rounds; otherwise a function that
  // returned a constant could come close to passing unnoticed.
  EXPECT_GT(free, 100);
  EXPECT_LT(free, 2900);
}

} // namespace
