/*
 * Runs the driver PetriNet::reduce and the ReductionCache on small nets written as strings and
 * compares the outcome with dumps or set contents. The driver tests check the returned pass count,
 * the net that is left and that the net's cache pointer is null once the call has ended. The cache
 * tests build a ReductionCache directly: removals are filed while the node still has its arcs in
 * the net, additions after the new arcs have been created. The global allocation functions are
 * replaced so that one test can let reduce fail at a chosen allocation; their counter is shared by
 * the whole program and stays at -1 outside that call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formula.h"
#include "formula_text.h"
#include "invariants.h"
#include "net_dump.h"
#include "petrinet-reduction.h"
#include "petrinet.h"
#include "reduction_support.h"

using namespace vondrel;
using vondrel::testing::build;
using vondrel::testing::cacheOf;
using vondrel::testing::formulaText;
using vondrel::testing::intervalText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

// Allocation failures on request: while allocationsLeft is not negative, it counts down, and the
// allocation that finds it at 0 fails.
namespace {
// With 2, two allocations pass (2 to 1, 1 to 0) and the third finds 0 and fails. That step leaves
// -1, so the allocations made while the exception is handled succeed again.
std::atomic<long> allocationsLeft{-1};
}

// Replaces the operator for the whole test program, so allocations of the standard library and the
// test framework pass through the counter too while it is armed.
void* operator new(std::size_t size) {
  if (allocationsLeft.load() >= 0 && allocationsLeft.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would be taken for a failure here, so at least one byte is
  // requested.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
// Forwarding makes array allocations draw on the same budget.
void* operator new[](std::size_t size) { return operator new(size); }
// The failure of the counted operator must not leave a noexcept function, so it becomes the null
// pointer that callers of the nothrow form test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
// Out of line, so that the compiler does not pair the free of an inlined delete with a new
// expression.
__attribute__((noinline)) void operator delete(void* memory) noexcept { std::free(memory); }
// Memory from the operators above comes from malloc, so each form of delete has to end in free;
// the size is not needed for that.
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

// The set is ordered by address, which differs between runs, so the names are sorted to make the
// text comparable. The set {q, p} gives "p q" and an empty set gives an empty text.
template <typename N> std::string names(const std::set<N*>& nodes) {
  std::vector<std::string> list;
  for (const N* node : nodes) {
    list.push_back(node->getName());
  }
  std::sort(list.begin(), list.end());
  std::string text;
  for (const std::string& name : list) {
    text += (text.empty() ? "" : " ") + name;
  }
  return text;
}

/// The eight sets of a cache, one line each, names sorted.
std::string setsText(const PetriNet::ReductionCache& cache) {
  // The expected strings in the tests repeat this order and the blank that stays after the colon
  // when a set is empty.
  return "emptyPresetPlaces: " + names(cache.emptyPresetPlaces_) + "\n" +
         "emptyPresetTransitions: " + names(cache.emptyPresetTransitions_) + "\n" +
         "emptyPostsetPlaces: " + names(cache.emptyPostsetPlaces_) + "\n" +
         "emptyPostsetTransitions: " + names(cache.emptyPostsetTransitions_) + "\n" +
         "singletonPresetPlaces: " + names(cache.singletonPresetPlaces_) + "\n" +
         "singletonPresetTransitions: " + names(cache.singletonPresetTransitions_) + "\n" +
         "singletonPostsetPlaces: " + names(cache.singletonPostsetPlaces_) + "\n" +
         "singletonPostsetTransitions: " + names(cache.singletonPostsetTransitions_) + "\n";
}

// The name must exist in the net, since the pointer found is dereferenced without a test.
Place& place(PetriNet& net, const std::string& name) { return *net.findPlace(name); }
Transition& transition(PetriNet& net, const std::string& name) { return *net.findTransition(name); }

// The driver

struct IgnoredBits {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* title;
  unsigned int bits;
};

class ReduceWithoutRules : public ::testing::TestWithParam<IgnoredBits> {};

TEST_P(ReduceWithoutRules, ReturnsOneAndChangesNothing) {
  PetriNet net;
  // A ring that several rules would shrink.
  build(net, "a=1 b c", "t u v", "a>t t>b b>u u>c c>v v>a");
  const std::string before = netDump(net);
  // The pass that finds nothing to do is counted as well, so the result is 1 and not 0.
  EXPECT_EQ(net.reduce(GetParam().bits), 1u);
  EXPECT_EQ(netDump(net), before);
  EXPECT_EQ(cacheOf(net), nullptr);
}

// AllIgnored is the union of the single values before it: 0x1, 0x2 and 0x8 give 0xb, and 0x40000
// and 0xfff00000 supply the rest of 0xfff4000b.
INSTANTIATE_TEST_SUITE_P(Driver, ReduceWithoutRules,
                         ::testing::Values(IgnoredBits{"NoBits", 0}, IgnoredBits{"Bit1", 0x1}, IgnoredBits{"Bit2", 0x2},
                                           IgnoredBits{"Bit8", 0x8}, IgnoredBits{"Bit40000", 0x40000},
                                           IgnoredBits{"HighBits", 0xfff00000u}, IgnoredBits{"AllIgnored", 0xfff4000bu},
                                           IgnoredBits{"SinglePassAlone", PetriNet::SINGLE_PASS}),
                         [](const ::testing::TestParamInfo<IgnoredBits>& info) { return info.param.title; });

TEST(ReduceDriver, SinglePassCountsOneEvenAfterChanges) {
  PetriNet net;
  build(net, "a=1 b c d", "t u v w", "a>t t>b b>u u>c c>v v>d d>w w>a");
  EXPECT_EQ(net.reduce(PetriNet::SERIES_PLACES | PetriNet::SINGLE_PASS), 1u);
  // Fewer than four places show that the pass did change the net; without this check, the count of
  // 1 could also come from a pass that found nothing.
  EXPECT_LT(net.getPlaces().size(), 4u);
  EXPECT_EQ(cacheOf(net), nullptr);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(ReduceDriver, ChangeThenNoChangeCountsTwo) {
  PetriNet net;
  // t moves the token of a to b; the merge leaves a with a self-loop u, which no further series
  // merge takes.
  build(net, "a=1 b", "t u", "a>t t>b b>u u>a");
  // The first pass merges and the second finds nothing, which ends the loop at 2.
  EXPECT_EQ(net.reduce(PetriNet::SERIES_PLACES), 2u);
  EXPECT_EQ(netDump(net), "place a tokens=1 capacity=0 history=a,t,b\n"
                          "transition u type=INTERNAL cost=0\n"
                          "arc a -> u weight=1\n"
                          "arc u -> a weight=1\n"
                          "port \"\" input= output= synchronous=\n"
                          "final TRUE\n");
  EXPECT_EQ(cacheOf(net), nullptr);
}

TEST(ReduceDriver, RunsPassesUntilNothingChanges) {
  PetriNet net;
  // A ring of eight places: each pass merges every other transition (the used places block their
  // neighbours), so 8 -> 4 -> 2 -> 1 place and a last pass that changes nothing.
  build(net, "p0=1 p1 p2 p3 p4 p5 p6 p7", "t0 t1 t2 t3 t4 t5 t6 t7",
        "p0>t0 t0>p1 p1>t1 t1>p2 p2>t2 t2>p3 p3>t3 t3>p4 p4>t4 t4>p5 p5>t5 t5>p6 p6>t6 t6>p7 p7>t7 t7>p0");
  const unsigned int passes = net.reduce(PetriNet::SERIES_PLACES);
  EXPECT_EQ(net.getPlaces().size(), 1u);
  EXPECT_EQ(net.getTransitions().size(), 1u);
  // Three halvings and the idle pass make four. A pass that merges fewer nodes only adds further
  // passes, so this is a lower bound.
  EXPECT_GE(passes, 4u);
  EXPECT_TRUE(netInvariantsHold(net));
  // Running again finds nothing.
  EXPECT_EQ(net.reduce(PetriNet::SERIES_PLACES), 1u);
}

TEST(ReduceDriver, CachePointerIsNullBeforeDuringAndAfter) {
  PetriNet net;
  build(net, "a=1 b", "t u", "a>t t>b b>u u>a");
  EXPECT_EQ(cacheOf(net), nullptr);
  net.reduce(PetriNet::SERIES_PLACES | PetriNet::DEAD_NODES);
  EXPECT_EQ(cacheOf(net), nullptr);
  PetriNet copy(net);
  EXPECT_EQ(cacheOf(copy), nullptr);
}

TEST(ReduceDriver, CachePointerIsResetWhenARuleThrows) {
  // A net whose change was cut off inside a net operation (an arc half filed, say) is not
  // destroyed: it stays reachable here until the program ends.
  static auto* const interrupted = new std::vector<PetriNet*>;
  // Without the single-pass bit the loop goes on until nothing changes, so growing budgets reach
  // allocations in later passes as well.
  const unsigned int rules = 0xffffffffu & ~PetriNet::SINGLE_PASS;
  bool completed = false;
  unsigned int failures = 0;
  // The step is 1 for budgets below 16, so the first allocations are tried one by one; then it
  // grows by about a sixteenth (2 at 16, 11 at 160), which keeps the number of runs small. The
  // upper limit ends the loop if reduce never completes.
  for (long budget = 0; !completed && budget < 200000; budget += 1 + budget / 16) {
    auto* net = new PetriNet;
    // Net and condition are built while the counter is disarmed, so that the failures hit reduce
    // and not the preparation.
    build(*net, "a=1 b c d e", "t u v w x y", "a>t t>b b>u u>c c>v v>a a>w w>d d>x x>a e>y y>e");
    net->getFinalCondition() = (place(*net, "d") == 0u) && (place(*net, "e") >= 0u);
    allocationsLeft = budget;
    try {
      net->reduce(rules);
      completed = true;
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    // Has to precede the checks: after a completed run part of the budget may be left, and the
    // test framework and the push_back below allocate too.
    allocationsLeft = -1;
    EXPECT_EQ(cacheOf(*net), nullptr) << "budget " << budget;
    if (completed) {
      delete net;
    } else {
      interrupted->push_back(net);
    }
  }
  // Completion shows that the budgets covered a whole run, and at least one failure shows that the
  // exception path was taken at all.
  EXPECT_TRUE(completed);
  EXPECT_GT(failures, 0u);
}

// The cache

TEST(ReductionCache, LoopOfOnePlaceAndOneTransition) {
  PetriNet net;
  // One input and one output at both nodes, so each node is in the one-element sets of its kind
  // and in no empty set.
  build(net, "p", "t", "p>t t>p");
  PetriNet::ReductionCache cache(net);
  EXPECT_EQ(setsText(cache), "emptyPresetPlaces: \n"
                             "emptyPresetTransitions: \n"
                             "emptyPostsetPlaces: \n"
                             "emptyPostsetTransitions: \n"
                             "singletonPresetPlaces: p\n"
                             "singletonPresetTransitions: t\n"
                             "singletonPostsetPlaces: p\n"
                             "singletonPostsetTransitions: t\n");
  // The net itself is not changed: p and its arcs still exist. The cache must therefore file t as
  // it will be after the deletion, moving it from the one-element sets to the empty ones.
  cache.removePlace(place(net, "p"));
  EXPECT_EQ(setsText(cache), "emptyPresetPlaces: \n"
                             "emptyPresetTransitions: t\n"
                             "emptyPostsetPlaces: \n"
                             "emptyPostsetTransitions: t\n"
                             "singletonPresetPlaces: \n"
                             "singletonPresetTransitions: \n"
                             "singletonPostsetPlaces: \n"
                             "singletonPostsetTransitions: \n");
  // The interval entry goes with the place, since a later deletion would leave its key pointing at
  // a destroyed node.
  EXPECT_EQ(cache.intervals_.count(&place(net, "p")), 0u);
}

TEST(ReductionCache, RemovingOneOfTwoOutputPlacesLeavesASingleton) {
  PetriNet net;
  build(net, "p q", "t", "t>p t>q");
  PetriNet::ReductionCache cache(net);
  EXPECT_EQ(cache.singletonPostsetTransitions_.count(&transition(net, "t")), 0u);
  cache.removePlace(place(net, "p"));
  // Two outputs kept t out of this set; with p gone, q is the single one left. Its preset was
  // empty before and stays so.
  EXPECT_EQ(cache.singletonPostsetTransitions_.count(&transition(net, "t")), 1u);
  EXPECT_EQ(cache.emptyPresetTransitions_.count(&transition(net, "t")), 1u);
}

TEST(ReductionCache, RemovingATransitionFilesItsPlacesAsTheyWillBe) {
  PetriNet net;
  build(net, "p q r", "t u", "p>t t>q p>u u>r q>u");
  PetriNet::ReductionCache cache(net);
  cache.removeTransition(transition(net, "u"));
  // p keeps t as its only output, r loses its only input, q loses its only output.
  EXPECT_EQ(cache.singletonPostsetPlaces_.count(&place(net, "p")), 1u);
  EXPECT_EQ(cache.emptyPresetPlaces_.count(&place(net, "r")), 1u);
  EXPECT_EQ(cache.emptyPostsetPlaces_.count(&place(net, "q")), 1u);
  // u has two inputs and one output and was in neither of these sets; its own removal must not
  // file it as if it were losing its arcs one at a time.
  EXPECT_EQ(cache.singletonPresetTransitions_.count(&transition(net, "u")), 0u);
  EXPECT_EQ(cache.emptyPostsetTransitions_.count(&transition(net, "u")), 0u);
}

TEST(ReductionCache, AddingFilesNewNodesAndTheirNeighbours) {
  PetriNet net;
  build(net, "p q", "t", "p>t");
  PetriNet::ReductionCache cache(net);
  EXPECT_EQ(cache.emptyPostsetTransitions_.count(&transition(net, "t")), 1u);
  Transition& u = net.createTransition("u");
  net.createArc(place(net, "p"), u);
  net.createArc(u, place(net, "q"));
  // Called once both arcs exist, because u and its neighbours are filed by the arcs they have at
  // this moment.
  cache.addTransition(u);
  EXPECT_EQ(cache.singletonPresetTransitions_.count(&u), 1u);
  EXPECT_EQ(cache.singletonPostsetTransitions_.count(&u), 1u);
  // p now has the two outputs t and u and has to leave the one-element set, while q moves from the
  // empty set to the one-element set.
  EXPECT_EQ(cache.singletonPostsetPlaces_.count(&place(net, "p")), 0u);
  EXPECT_EQ(cache.singletonPresetPlaces_.count(&place(net, "q")), 1u);
  EXPECT_EQ(cache.emptyPresetPlaces_.count(&place(net, "q")), 0u);

  Place& r = net.createPlace("r");
  net.createArc(transition(net, "t"), r);
  // Set after the cache was built but before r is added, so the interval of r has to come from the
  // condition as it is now.
  net.getFinalCondition() = (r == 4u);
  cache.addPlace(r);
  EXPECT_EQ(cache.singletonPresetPlaces_.count(&r), 1u);
  EXPECT_EQ(cache.emptyPostsetPlaces_.count(&r), 1u);
  EXPECT_EQ(cache.emptyPostsetTransitions_.count(&transition(net, "t")), 0u);
  EXPECT_EQ(cache.singletonPostsetTransitions_.count(&transition(net, "t")), 1u);
  EXPECT_EQ(intervalText(cache.intervals_.at(&r)), "(4, 4)");
  // The other places keep the intervals they were filed with.
  EXPECT_EQ(intervalText(cache.intervals_.at(&place(net, "p"))), "(0, -2)");
}

TEST(ReductionCache, IsolatedPlaceIsInBothEmptySetsWithItsInterval) {
  PetriNet net;
  build(net, "a b", "", "");
  net.getFinalCondition() = (place(net, "a") <= 2u);
  PetriNet::ReductionCache cache(net);
  EXPECT_EQ(names(cache.emptyPresetPlaces_), "a b");
  EXPECT_EQ(names(cache.emptyPostsetPlaces_), "a b");
  EXPECT_EQ(intervalText(cache.intervals_.at(&place(net, "a"))), "(0, 2)");
  // An upper bound of -2 marks a place that the condition does not limit, here b, which it does
  // not mention.
  EXPECT_EQ(intervalText(cache.intervals_.at(&place(net, "b"))), "(0, -2)");
}

TEST(ReductionCache, UnsatisfiableConditionGivesEveryPlaceTheEmptyInterval) {
  PetriNet net;
  build(net, "a b", "", "");
  net.getFinalCondition() = (place(net, "a") == 1u) && formula::FormulaFalse();
  PetriNet::ReductionCache cache(net);
  // No marking fulfils the condition, so even b, which it does not mention, gets the upper bound
  // -1. This has to be kept apart from -2, although both lie below the lower bound 0.
  EXPECT_EQ(intervalText(cache.intervals_.at(&place(net, "a"))), "(0, -1)");
  EXPECT_EQ(intervalText(cache.intervals_.at(&place(net, "b"))), "(0, -1)");
}

/// A random formula over the places, with every operator and comparison.
formula::Formula* randomFormula(std::mt19937& random, const std::vector<Place*>& places, int depth) {
  // At depth 0 only the kinds 0 to 7 remain, which have no children, so the recursion ends. Of the
  // others, 8 is a negation, 9 a disjunction, and 10 and 11 are conjunctions.
  const int kind = static_cast<int>(random() % (depth > 0 ? 12 : 8));
  const Place& place = *places[random() % places.size()];
  const unsigned int tokens = random() % 4;
  switch (kind) {
  case 0:
    return new formula::FormulaEqual(place, tokens, nullptr);
  case 1:
    return new formula::FormulaNotEqual(place, tokens, nullptr);
  case 2:
    return new formula::FormulaLess(place, tokens, nullptr);
  case 3:
    return new formula::FormulaLessEqual(place, tokens, nullptr);
  case 4:
    return new formula::FormulaGreater(place, tokens, nullptr);
  case 5:
    return new formula::FormulaGreaterEqual(place, tokens, nullptr);
  case 6:
    return random() % 4 == 0 ? static_cast<formula::Formula*>(new formula::FormulaFalse()) : new formula::FormulaTrue();
  case 7:
    // A second way to a comparison with 0, which makes this one more frequent than the other
    // counts.
    return new formula::FormulaEqual(place, 0, nullptr);
  case 8: {
    // This function owns the child and frees it on return, while the caller becomes the owner of
    // the negation.
    std::unique_ptr<formula::Formula> child(randomFormula(random, places, depth - 1));
    return new formula::Negation(*child);
  }
  default: {
    std::set<const formula::Formula*> children;
    // From 0 to 4 children, so that conjunctions and disjunctions without operands occur as well.
    const int count = static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      children.insert(randomFormula(random, places, depth - 1));
    }
    formula::Formula* result = kind == 9 ? static_cast<formula::Formula*>(new formula::Disjunction(children, nullptr))
                                         : new formula::Conjunction(children, nullptr);
    // The operands are freed once the result is built from them; only the result passes to the
    // caller.
    for (const formula::Formula* child : children) {
      delete child;
    }
    return result;
  }
  }
}

TEST(ReductionCache, IntervalsOfAllPlacesEqualThoseOfTheCondition) {
  // The fixed seed makes every run produce the same formulas, so a failing round can be repeated.
  std::mt19937 random(4711);
  for (int round = 0; round < 3000; ++round) {
    PetriNet net;
    std::vector<Place*> places;
    const int count = 1 + round % 6;
    for (int i = 0; i < count; ++i) {
      places.push_back(&net.createPlace(""));
    }
    const std::unique_ptr<formula::Formula> condition(randomFormula(random, places, 4));
    net.getFinalCondition() = *condition;
    PetriNet::ReductionCache cache(net);
    // Stops the test at a wrong count, because at() below throws for a place without an entry.
    ASSERT_EQ(cache.intervals_.size(), places.size());
    for (Place* place : places) {
      EXPECT_EQ(intervalText(cache.intervals_.at(place)),
                intervalText(net.getFinalCondition().getPlaceInterval(*place)))
          << formulaText(net.getFinalCondition().getFormula()) << " at " << place->getName();
    }
  }
}

// The set predicates and the rules without effect

TEST(ReductionPredicates, EmptySetsHoldAndEachNodeIsTested) {
  PetriNet net;
  build(net, "a b", "t u", "a>t b>t t>b a>u");
  // With no node that could fail the test, both predicates hold for the empty set.
  EXPECT_TRUE(net.reduce_singletonPreset({}));
  EXPECT_TRUE(net.reduce_emptyPostset({}));
  Node* a = &place(net, "a");
  Node* b = &place(net, "b");
  Node* t = &transition(net, "t");
  Node* u = &transition(net, "u");
  EXPECT_TRUE(net.reduce_singletonPreset({b, u}));
  // t has the two inputs a and b, so one unsuitable node is enough to make the whole set fail; a
  // fails in the next line because it has no input at all.
  EXPECT_FALSE(net.reduce_singletonPreset({b, t}));
  EXPECT_FALSE(net.reduce_singletonPreset({a}));
  EXPECT_TRUE(net.reduce_emptyPostset({u}));
  EXPECT_FALSE(net.reduce_emptyPostset({u, t}));
}

TEST(ReductionPredicates, RulesWithoutEffectReturnZero) {
  PetriNet net;
  // b and c have the same input t and the same output u, and a is marked, yet neither call may
  // change anything.
  build(net, "a=1 b c", "t u", "a>t t>b t>c b>u c>u");
  const std::string before = netDump(net);
  EXPECT_EQ(net.reduce_equal_places(), 0u);
  EXPECT_EQ(net.reduce_remove_initially_marked_places_in_choreographies(), 0u);
  EXPECT_EQ(netDump(net), before);
}

} // namespace
