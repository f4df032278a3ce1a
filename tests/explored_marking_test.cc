/*
 * Builds small nets, explores them into automata and checks the markings that states hand out
 * through getMarking. An automaton works on its own copy of the net, so the tests reach its places
 * through state 0 or compare tokens by place name instead of using the places of the net they
 * built. One net moves tokens along a chain to reach large counts, the other runs two branches
 * side by side to give states that differ in several places. Later tests copy or destroy automata
 * and check that tokens, changed counts and places still agree.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automaton.h"
#include "formula.h"
#include "marking.h"
#include "petrinet.h"
#include "sample_nets.h"

using namespace vondrel;
using vondrel::testing::buildWorkedExample;

// The markings of explored states: built on the first request, then kept, owned by the state and
// the same whether the automaton was explored or copied.

namespace {

// Keyed by name because Place pointers differ between net copies: two markings with equal counts
// on different copies differ as maps of pointers but are equal here. Place names must be unique
// within a net, or one entry would overwrite another.
std::map<std::string, unsigned> tokensByName(const Marking& marking) {
  std::map<std::string, unsigned> result;
  for (const auto& entry : marking.getMap()) {
    result[entry.first->getName()] = entry.second;
  }
  return result;
}

/// p holds the tokens and t moves them one by one to q: state k has q = k.
void buildChain(PetriNet& net, unsigned tokens) {
  Place& p = net.createPlace("p", tokens, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  net.createArc(t, q, 1);
}

/// Two branches in parallel after a split: four reachable markings beside the initial one.
void buildParallel(PetriNet& net) {
  Place& start = net.createPlace("start", 1, 0);
  Place& a0 = net.createPlace("a0", 0, 0);
  Place& a1 = net.createPlace("a1", 0, 0);
  Place& b0 = net.createPlace("b0", 0, 0);
  Place& b1 = net.createPlace("b1", 0, 0);
  Transition& split = net.createTransition("split");
  Transition& a = net.createTransition("a");
  Transition& b = net.createTransition("b");
  // Firing split puts a token on each branch, then a and b fire in either order: a0 b0, next a1 b0
  // or a0 b1, finally a1 b1. The tests do not rely on which middle marking gets the lower number.
  net.createArc(start, split, 1);
  net.createArc(split, a0, 1);
  net.createArc(split, b0, 1);
  net.createArc(a0, a, 1);
  net.createArc(a, a1, 1);
  net.createArc(b0, b, 1);
  net.createArc(b, b1, 1);
}

// The name must exist, as the result of findPlace is dereferenced at once, and the reference is
// good only as long as the automaton lives.
const Place& placeOf(const Automaton& automaton, const std::string& name) {
  return *automaton.findState(0)->getMarking()->getPetriNet()->findPlace(name);
}

TEST(ExploredMarking, BuiltOnceKeptAndCountingTheNetCopy) {
  PetriNet net;
  buildWorkedExample(net);
  const Automaton automaton(net);
  PetriNet* copy = automaton.findState(0)->getMarking()->getPetriNet();
  const State& one = *automaton.findState(1);
  // Read before the first getMarking and again at the end: building the marking must not change
  // the size the state reports, two places both times.
  EXPECT_EQ(one.size(), 2u);
  Marking* marking = one.getMarking();
  ASSERT_NE(marking, nullptr);
  EXPECT_EQ(one.getMarking(), marking);
  EXPECT_EQ(marking->getPetriNet(), copy);
  EXPECT_EQ(tokensByName(*marking), (std::map<std::string, unsigned>{{"p", 0}, {"q", 1}}));
  // The keys must be the very Place objects of the copy, not merely places of the same name.
  for (const auto& entry : marking->getMap()) {
    EXPECT_EQ(copy->findPlace(entry.first->getName()), entry.first);
  }
  EXPECT_EQ(one.size(), 2u);
}

TEST(ExploredMarking, ChangesThroughTheMarkingStay) {
  PetriNet net;
  buildWorkedExample(net);
  const Automaton automaton(net);
  const State& one = *automaton.findState(1);
  (*one.getMarking())[placeOf(automaton, "p")] = 7;
  // State 1 starts with p = 0, so a marking rebuilt on the second call would show 0 here instead
  // of 7.
  EXPECT_EQ((*one.getMarking())[placeOf(automaton, "p")], 7u);
}

TEST(ExploredMarking, LargeCountsKeepTheirValues) {
  // Counts beyond one byte and beyond two bytes, reached late in the search.
  const unsigned tokens = 70000;
  PetriNet net;
  buildChain(net, tokens);
  const Automaton automaton(net);
  const Automaton copy(automaton);
  for (const Automaton* explored : {&automaton, &copy}) {
    // At k = 65536 q needs a third byte while p = 4464 fits in two, so one marking mixes both
    // widths; k = 0 has the large count in p instead.
    for (const unsigned k : {0u, 1u, 255u, 256u, 65535u, 65536u, tokens}) {
      const State* state = explored->findState(k);
      ASSERT_NE(state, nullptr) << k;
      EXPECT_EQ(tokensByName(*state->getMarking()), (std::map<std::string, unsigned>{{"p", tokens - k}, {"q", k}}))
          << k;
    }
  }
}

TEST(ExploredMarking, EqualityBeforeAndAfterBuilding) {
  PetriNet net;
  buildParallel(net);
  const Automaton automaton(net);
  const Automaton other(net);
  const State& first = *automaton.findState(1);
  const State& second = *automaton.findState(2);
  const State copyOfFirst(first);

  EXPECT_TRUE(first == first);
  EXPECT_FALSE(first == second);
  EXPECT_TRUE(first == copyOfFirst);
  EXPECT_TRUE(copyOfFirst == first);
  // The other exploration counts the places of its own net copy.
  EXPECT_FALSE(first == *other.findState(1));
  // A state made from the number 1 alone does not equal the explored state 1, whichever side it
  // stands on.
  EXPECT_FALSE(first == State(1u));
  EXPECT_FALSE(State(1u) == first);

  // From here first has a built marking while copyOfFirst has not been asked for one. Equality
  // must not depend on that.
  first.getMarking();
  EXPECT_TRUE(first == copyOfFirst);
  EXPECT_FALSE(first == second);
  EXPECT_FALSE(second == first);
}

TEST(ExploredMarking, HashValueRecomputedFromTheRow) {
  PetriNet net;
  buildParallel(net);
  Automaton automaton(net);
  State& state = *automaton.findState(2);
  std::map<const Place*, unsigned> weights;
  unsigned weight = 1000;
  // The weights are 1000, 41000, 81000, 121000 and 161000, all different, so a place mixed up with
  // another meets the wrong weight.
  for (const char* name : {"start", "a0", "a1", "b0", "b1"}) {
    weights[&placeOf(automaton, name)] = weight;
    weight += 40000;
  }
  State built(state);
  built.setHashValue(&weights);
  state.setHashValue(&weights);
  EXPECT_EQ(state.getHashValue(), built.getHashValue());

  // Weights that are missing count as 0 and are inserted: the hash value is 0 and the caller's
  // empty map ends with an entry for all five places.
  std::map<const Place*, unsigned> none;
  automaton.findState(1)->setHashValue(&none);
  EXPECT_EQ(automaton.findState(1)->getHashValue(), 0u);
  EXPECT_EQ(none.size(), 5u);
}

TEST(ExploredMarking, StateCopiesOutliveTheAutomaton) {
  PetriNet net;
  buildParallel(net);
  auto automaton = std::make_unique<Automaton>(net);
  PetriNet& explored = *automaton->findState(0)->getMarking()->getPetriNet();
  PetriNet other(explored);
  std::map<const Place*, const Place*> placeMap;
  for (const Place* place : explored.getPlaces()) {
    placeMap[place] = other.findPlace(place->getName());
  }
  // Both copies are taken before the markings of states 3 and 4 are first requested. The second is
  // translated through placeMap to the places of other, which outlives the automaton, so its place
  // names can still be read after the reset.
  const State plain(*automaton->findState(3));
  const State carried(*automaton->findState(4), &other, &placeMap);
  // The plain copy's marking still counts the places of the automaton's net copy, which go with
  // the automaton: only the entries themselves are compared afterwards.
  const std::map<const Place*, unsigned> plainEntries = automaton->findState(3)->getMarking()->getMap();
  const auto carriedTokens = tokensByName(*automaton->findState(4)->getMarking());
  automaton.reset();

  EXPECT_EQ(plain.getMarking()->getMap(), plainEntries);
  EXPECT_EQ(carried.getMarking()->getPetriNet(), &other);
  EXPECT_EQ(tokensByName(*carried.getMarking()), carriedTokens);
  for (const auto& entry : carried.getMarking()->getMap()) {
    EXPECT_EQ(other.findPlace(entry.first->getName()), entry.first);
  }
}

TEST(ExploredMarking, CopiedAutomatonCarriesRowsAndBuiltMarkings) {
  PetriNet net;
  buildParallel(net);
  auto automaton = std::make_unique<Automaton>(net);
  // State 2 gets its marking built and changed before the copy; states 1, 3 and 4 stay rows.
  (*automaton->findState(2)->getMarking())[placeOf(*automaton, "a1")] = 9;
  const Automaton copy(*automaton);
  std::map<unsigned, std::map<std::string, unsigned>> expected;
  for (const unsigned number : {0u, 1u, 2u, 3u, 4u}) {
    // These markings are requested after the copy was made, so building them here cannot help the
    // copy, which must produce the same tokens from what it took over.
    expected[number] = tokensByName(*automaton->findState(number)->getMarking());
  }
  automaton.reset();

  PetriNet* copied = copy.findState(0)->getMarking()->getPetriNet();
  for (const auto& entry : expected) {
    const State& state = *copy.findState(entry.first);
    EXPECT_EQ(tokensByName(*state.getMarking()), entry.second) << entry.first;
    EXPECT_EQ(state.getMarking()->getPetriNet(), copied);
    for (const auto& token : state.getMarking()->getMap()) {
      EXPECT_EQ(copied->findPlace(token.first->getName()), token.first);
    }
  }
  // Exploration puts at most one token on a1, so the 9 shows that the loop really compared the
  // changed count.
  EXPECT_EQ(expected[2].at("a1"), 9u);
}

/// A final condition of one kind on the parallel net, and the states it makes final.
struct FinalCase {
  const char* name;
  // The caller owns the returned formula. A plain function pointer is enough because the lambdas
  // capture nothing and receive the net as an argument.
  formula::Formula* (*condition)(const PetriNet& net);
};

const Place& place(const PetriNet& net, const char* name) { return *net.findPlace(name); }

// The comparison operators yield temporaries, so clone(nullptr) makes a heap copy that survives
// the return and keeps the same places.
const FinalCase finalCases[] = {
    {"equal", [](const PetriNet& n) -> formula::Formula* { return (place(n, "a1") == 1).clone(nullptr); }},
    {"notEqual", [](const PetriNet& n) -> formula::Formula* { return (place(n, "a1") != 1).clone(nullptr); }},
    {"greater", [](const PetriNet& n) -> formula::Formula* { return (place(n, "b1") > 0).clone(nullptr); }},
    {"greaterEqual", [](const PetriNet& n) -> formula::Formula* { return (place(n, "b1") >= 1).clone(nullptr); }},
    {"less", [](const PetriNet& n) -> formula::Formula* { return (place(n, "a0") < 1).clone(nullptr); }},
    {"lessEqual", [](const PetriNet& n) -> formula::Formula* { return (place(n, "a0") <= 0).clone(nullptr); }},
    {"negation",
     [](const PetriNet& n) -> formula::Formula* { return (!(place(n, "a1") == 1 && place(n, "b1") == 1)).clone(nullptr); }},
    {"disjunction",
     [](const PetriNet& n) -> formula::Formula* { return (place(n, "a1") == 1 || place(n, "start") == 1).clone(nullptr); }},
    {"true", [](const PetriNet&) -> formula::Formula* { return new formula::FormulaTrue(); }},
    {"false", [](const PetriNet&) -> formula::Formula* { return new formula::FormulaFalse(); }},
};

TEST(ExploredMarking, FinalFlagsAgreeWithTheConditionOnTheBuiltMarkings) {
  for (const FinalCase& row : finalCases) {
    SCOPED_TRACE(row.name);
    PetriNet net;
    buildParallel(net);
    const std::unique_ptr<formula::Formula> condition(row.condition(net));
    // Set before exploring, because the automaton takes the condition along in its net copy; that
    // copied condition is the one read back below.
    net.getFinalCondition() = *condition;
    const Automaton automaton(net);
    const Condition& final = automaton.findState(0)->getMarking()->getPetriNet()->getFinalCondition();
    std::size_t finals = 0;
    // The numbers 0 to 4 cover the initial marking and the four after it. For the case "equal", a1
    // == 1 holds in a1 b0 and a1 b1, so two states are final.
    for (unsigned number = 0; number < 5; ++number) {
      const State& state = *automaton.findState(number);
      EXPECT_EQ(state.isFinal(), final.isSatisfied(*state.getMarking())) << number;
      finals += state.isFinal() ? 1 : 0;
    }
    EXPECT_EQ(finals, automaton.getFinalStates().size());
  }
}

} // namespace
