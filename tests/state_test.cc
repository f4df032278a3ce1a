/*
 * Tests states and edges without an automaton around them. A state gets its number directly or
 * from a counter that it advances, and may hold a marking, from which the hash value is computed
 * with a table of place weights; equality goes by marking if there is one and by number otherwise.
 * An edge enters itself in its source and links its two states through their neighbour sets, and
 * copying a state keeps only part of these links.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "automaton.h"
#include "marking.h"
#include "petrinet.h"
#include "state.h"

using namespace vondrel;

namespace {

struct HashCase {
  const char* name;
  unsigned weightP;
  unsigned weightQ;
  unsigned tokensP;
  unsigned tokensQ;
  unsigned expected;
};

class StateHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(StateHash, WeightedSumModulo65535) {
  const HashCase& c = GetParam();
  PetriNet net;
  Place& p = net.createPlace("p", c.tokensP, 0);
  Place& q = net.createPlace("q", c.tokensQ, 0);
  std::map<const Place*, unsigned> weights{{&p, c.weightP}, {&q, c.weightQ}};
  unsigned counter = 0;
  State state(*new Marking(net, false), &weights, counter);
  EXPECT_EQ(state.getHashValue(), c.expected);
}

// terms: 40000*3 + 2*70000 = 260000, less 3*65535 leaves 63395. productWraps: 50000*100000 =
// 5000000000 exceeds 32 bits and wraps to 705032704 before the reduction, which leaves 7174.
// sumIsReduced: 65534 + 1 = 65535, which reduces to 0, so the modulus is applied to the sum as
// well.
INSTANTIATE_TEST_SUITE_P(
    Values, StateHash,
    ::testing::Values(HashCase{"terms", 40000, 2, 3, 70000, 63395},
                      HashCase{"productWraps", 50000, 0, 100000, 0, 7174},
                      HashCase{"sumIsReduced", 65534, 1, 1, 1, 0},
                      HashCase{"zeroWeights", 0, 0, 5, 7, 0},
                      HashCase{"noTokens", 1234, 4321, 0, 0, 0}),
    [](const ::testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(State, HashWithoutTableOrPlacesIsZeroAndMissingWeightsAreEntered) {
  PetriNet net;
  Place& p = net.createPlace("p", 4, 0);
  unsigned counter = 0;
  State withoutTable(*new Marking(net, false), nullptr, counter);
  EXPECT_EQ(withoutTable.getHashValue(), 0u);

  std::map<const Place*, unsigned> weights;
  State missingWeight(*new Marking(net, false), &weights, counter);
  EXPECT_EQ(missingWeight.getHashValue(), 0u);
  // Computing the hash has entered p with weight 0, so the caller's table grows, and 4 tokens
  // times 0 give 0.
  ASSERT_EQ(weights.count(&p), 1u);
  EXPECT_EQ(weights[&p], 0u);

  PetriNet empty;
  State emptyMarking(*new Marking(empty, false), &weights, counter);
  EXPECT_EQ(emptyMarking.getHashValue(), 0u);
  EXPECT_EQ(emptyMarking.size(), 0u);
  EXPECT_EQ(counter, 3u);
}

TEST(State, NumbersFromOneCounter) {
  PetriNet net;
  net.createPlace("p", 1, 0);
  unsigned counter = 7;
  // States without a marking take the counter by pointer, those with one by reference; both use
  // its value as their number and then advance it, giving 7, 8 and 9.
  State a(&counter);
  State b(*new Marking(net, false), nullptr, counter);
  State c(&counter);
  EXPECT_EQ(a.getName(), 7u);
  EXPECT_EQ(b.getName(), 8u);
  EXPECT_EQ(c.getName(), 9u);
  EXPECT_EQ(counter, 10u);

  State named(42);
  EXPECT_EQ(named.getName(), 42u);
  EXPECT_EQ(named.getMarking(), nullptr);
  EXPECT_EQ(named.getHashValue(), 0u);
  EXPECT_EQ(named.size(), 0u);
  EXPECT_FALSE(named.isFinal());
  EXPECT_FALSE(named.isInitial());
  EXPECT_EQ(b.size(), 1u);
  EXPECT_EQ(counter, 10u);
}

TEST(State, FlagsAreOnlySet) {
  // 0u matches the constructor for a number; a plain 0 could also convert to a null counter
  // pointer.
  State state(0u);
  state.setFinal();
  EXPECT_TRUE(state.isFinal());
  EXPECT_FALSE(state.isInitial());
  state.setInitial();
  state.setFinal();
  EXPECT_TRUE(state.isFinal());
  EXPECT_TRUE(state.isInitial());
}

TEST(State, EqualityIsByMarkingOrByNumberAndSymmetric) {
  PetriNet net;
  Place& p = net.createPlace("p", 1, 0);
  unsigned counter = 0;
  State first(*new Marking(net, false), nullptr, counter);
  State second(*new Marking(net, false), nullptr, counter);
  EXPECT_NE(first.getName(), second.getName());
  EXPECT_TRUE(first == second);

  // first keeps the single token it was built with, since a marking holds its own counts and later
  // changes of the net do not reach it.
  p.setTokenCount(2);
  State third(*new Marking(net, false), nullptr, counter);
  EXPECT_FALSE(first == third);

  State numbered(0u);
  State sameNumber(0u);
  State otherNumber(1u);
  EXPECT_TRUE(numbered == sameNumber);
  EXPECT_FALSE(numbered == otherNumber);

  // first has number 0 as well: a state without marking equals only states without marking.
  EXPECT_FALSE(first == numbered);
  EXPECT_FALSE(numbered == first);
}

TEST(State, CopiesKeepNeighboursButNotEdges) {
  PetriNet net;
  Place& p = net.createPlace("p", 3, 0);
  std::map<const Place*, unsigned> weights{{&p, 5}};
  unsigned counter = 0;
  State source(*new Marking(net, false), &weights, counter);
  State target(9u);
  Edge edge(source, target, "a", Edge::INPUT);
  source.setFinal();
  // Together the two edges make target both predecessor and successor of source, so the copies
  // below have both neighbour sets to keep or drop.
  Edge back(target, source, "b", Edge::OUTPUT);

  State copy(source);
  EXPECT_EQ(copy.getName(), source.getName());
  EXPECT_EQ(copy.getPreset(), source.getPreset());
  EXPECT_EQ(copy.getPostset(), source.getPostset());
  EXPECT_TRUE(copy.getPostsetEdges().empty());
  EXPECT_TRUE(copy.isFinal());
  EXPECT_EQ(copy.getHashValue(), 15u);
  ASSERT_NE(copy.getMarking(), nullptr);
  EXPECT_NE(copy.getMarking(), source.getMarking());
  EXPECT_TRUE(*copy.getMarking() == *source.getMarking());

  PetriNet other(net);
  // other has place objects of its own, so the marking needs a map from the old ones to the new.
  // Number, final flag and hash survive the move, while the neighbour sets do not.
  std::map<const Place*, const Place*> placeMap{{&p, other.findPlace("p")}};
  State moved(source, &other, &placeMap);
  EXPECT_EQ(moved.getName(), source.getName());
  EXPECT_TRUE(moved.getPreset().empty());
  EXPECT_TRUE(moved.getPostset().empty());
  EXPECT_TRUE(moved.getPostsetEdges().empty());
  EXPECT_TRUE(moved.isFinal());
  EXPECT_EQ(moved.getHashValue(), 15u);
  ASSERT_NE(moved.getMarking(), nullptr);
  EXPECT_EQ(moved.getMarking()->getPetriNet(), &other);
  EXPECT_EQ(moved.getMarking()->getMap().at(other.findPlace("p")), 3u);

  State plainCopy(target);
  EXPECT_EQ(plainCopy.getMarking(), nullptr);
}

TEST(Edge, LinksItsStates) {
  State a(0u);
  State b(1u);
  Edge first(a, b, "x", Edge::SYNCHRONOUS);
  EXPECT_EQ(first.getLabel(), "x");
  EXPECT_EQ(&first.getSource(), &a);
  EXPECT_EQ(&first.getDestination(), &b);
  EXPECT_EQ(first.getType(), Edge::SYNCHRONOUS);
  EXPECT_EQ(a.getPostset(), std::set<State*>{&b});
  EXPECT_EQ(b.getPreset(), std::set<State*>{&a});
  EXPECT_TRUE(a.getPreset().empty());
  EXPECT_TRUE(b.getPostset().empty());
  EXPECT_EQ(a.getPostsetEdges(), std::set<Edge*>{&first});

  Edge second(a, b, "y", Edge::TAU);
  // A parallel edge adds no neighbour, as the sets hold a state once, but it does add an edge.
  EXPECT_EQ(a.getPostset().size(), 1u);
  EXPECT_EQ(b.getPreset().size(), 1u);
  EXPECT_EQ(a.getPostsetEdges().size(), 2u);
}

TEST(Edge, SelfLoopAndDestruction) {
  State a(0u);
  State b(1u);
  {
    Edge loop(a, a, "", Edge::TAU);
    EXPECT_EQ(a.getPreset(), std::set<State*>{&a});
    EXPECT_EQ(a.getPostset(), std::set<State*>{&a});
  }
  auto* edge = new Edge(a, b, "z", Edge::OUTPUT);
  delete edge;
  // Destroying edges leaves the neighbours as they were.
  EXPECT_EQ(a.getPostset(), (std::set<State*>{&a, &b}));
  EXPECT_EQ(b.getPreset(), std::set<State*>{&a});
  // The edge set keeps the pointers of both destroyed edges, so it may be counted here but not
  // dereferenced.
  EXPECT_EQ(a.getPostsetEdges().size(), 2u);
}

TEST(Edge, TypeValues) {
  EXPECT_EQ(Edge::INPUT, 0);
  EXPECT_EQ(Edge::OUTPUT, 1);
  EXPECT_EQ(Edge::TAU, 2);
  EXPECT_EQ(Edge::SYNCHRONOUS, 3);
}
