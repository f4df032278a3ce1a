/*
 * Calls the reduction rules of PetriNet one at a time on small hand-built nets and compares what
 * is left with what is expected. A net is written as strings for build: places with their tokens,
 * transitions, and arcs with their weights. Up to the last section the rule is passed to run as a
 * member pointer, which lends the net a cache for that one call and checks the invariants
 * afterwards. Tests that expect a change look at the returned count, the text dump and the final
 * condition. Nets a rule must refuse are tabled as Untouched fixtures and go through
 * expectUntouched. The last section calls its rules directly on the net, with no cache set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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
#include "port.h"

using namespace vondrel;
using vondrel::testing::build;
using vondrel::testing::cacheOf;
using vondrel::testing::formulaText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

using Rule = unsigned int (PetriNet::*)();

/// Runs one rule under a new cache, as reduce would, and checks the net afterwards.
unsigned int run(PetriNet& net, Rule rule) {
  // The cache is constructed from the net as it is now, so arcs, labels and the final condition
  // have to be in place before run is called.
  PetriNet::ReductionCache cache(net);
  cacheOf(net) = &cache;
  const unsigned int result = (net.*rule)();
  // The cache is a local object, so the net must let go of its address before this function
  // returns; otherwise a later call on the same net would reach a destroyed cache. Tests that call
  // run twice get a new cache for the second call.
  cacheOf(net) = nullptr;
  // An EXPECT and not an ASSERT, since the fatal kind returns without a value and so needs a void
  // function. The result still reaches the caller, which reports its own mismatch as well.
  EXPECT_TRUE(netInvariantsHold(net));
  return result;
}

// The name must belong to a place that is still in the net, because the pointer found is
// dereferenced unchecked. Tests that expect a removal therefore call findPlace themselves and
// compare with nullptr.
Place& place(PetriNet& net, const std::string& name) { return *net.findPlace(name); }
Transition& transition(PetriNet& net, const std::string& name) { return *net.findTransition(name); }

/// The lines of a text, sorted; a dump's groups stay apart since each line starts with its kind.
std::vector<std::string> lines(const std::string& text) {
  // Lets two dumps be compared without regard to the order of their lines. That matters where the
  // expected text is a template: it may list x before {kept}, whatever name is filled in. Repeated
  // lines are kept, so a node or arc that is dumped twice still makes the comparison fail.
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    result.push_back(line);
  }
  std::sort(result.begin(), result.end());
  return result;
}

/// The text with every {key} replaced by its value.
std::string fill(std::string text, const std::map<std::string, std::string>& values) {
  // Keys are replaced one after the other in map order, so a value that itself held a later key in
  // braces would be replaced again. The values used here are plain node names. With gone=a and
  // kept=b, "history={kept},{gone}" becomes "history=b,a".
  for (const auto& entry : values) {
    const std::string key = "{" + entry.first + "}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      text.replace(at, key.size(), entry.second);
      // Going on behind the inserted value keeps the search from finding the key again inside it,
      // which could otherwise repeat without end.
      at += entry.second.size();
    }
  }
  return text;
}

// The dump line of the port while the interface has no labels; tests that create labels spell the
// line out instead. As this is a plain character pointer, one side of a concatenation has to be a
// std::string, hence the std::string around the literals it is added to.
const char* const defaultPort = "port \"\" input= output= synchronous=\n";

/// A fixture that a rule must leave unchanged.
struct Untouched {
  // Becomes part of the GoogleTest name of the case, so it may hold letters and digits but no
  // spaces, and must be unique within its table.
  const char* title;
  // Receives an empty net and fills it completely, including labels and final condition where the
  // case needs them.
  std::function<void(PetriNet&)> make;
};

// Asks for both a count of zero and an equal dump. Either check alone would let something through:
// a rule could report nothing and still alter a weight or a name history, or leave the net as it
// was and report a removal.
void expectUntouched(const Untouched& c, Rule rule) {
  PetriNet net;
  c.make(net);
  // Taken after the fixture has set labels and condition, so that the comparison covers just what
  // the rule does.
  const std::string before = netDump(net);
  EXPECT_EQ(run(net, rule), 0u);
  EXPECT_EQ(netDump(net), before);
}

// Name generator for the tables of Untouched cases; without it GoogleTest would number the cases,
// and a failure would not say which precondition was ignored.
std::string title(const ::testing::TestParamInfo<Untouched>& info) { return info.param.title; }

// Dead nodes

TEST(DeadNodes, RemovesAPlaceThatCanNeverServeItsTransitions) {
  PetriNet net;
  // p holds one token; t needs two of them to put one back, u needs two as well. The ring
  // r -> v -> q -> w -> r lives on.
  build(net, "p=1 q r=1", "t u v w", "p>t*2 t>p p>u*2 u>q r>v v>q q>w w>r");
  // One proposition on a place that goes and one on a place that stays: the first must be decided,
  // the second must survive as it is.
  net.getFinalCondition() = (place(net, "p") == 1u) && (place(net, "q") == 0u);
  // The three are p, t and u, so this rule counts the transitions it removes as well as the
  // places.
  EXPECT_EQ(run(net, &PetriNet::reduce_dead_nodes), 3u);
  // p keeps its one token forever, so its proposition holds.
  EXPECT_EQ(netDump(net), std::string("place q tokens=0 capacity=0\n"
                                      "place r tokens=1 capacity=0\n"
                                      "transition v type=INTERNAL cost=0\n"
                                      "transition w type=INTERNAL cost=0\n"
                                      "arc q -> w weight=1\n"
                                      "arc r -> v weight=1\n"
                                      "arc v -> q weight=1\n"
                                      "arc w -> r weight=1\n") +
                              defaultPort + "final AND(TRUE, q==0)\n");
}

// One final condition and the text it must have after the dead place in it has been removed.
struct DeadCondition {
  const char* title;
  // A function and not a ready condition, because its propositions refer to places, and these
  // exist only once the test has built its net. The first argument is the dead place s2, the
  // second the surviving place live.
  std::function<formula::Conjunction(Place&, Place&)> condition;
  const char* expected;
};

class DeadNodeConditions : public ::testing::TestWithParam<DeadCondition> {};

// The chain dies from its source: s0 is empty and nothing fills it, so a cannot fire, then s1
// stays empty and b cannot fire, and s2 keeps its 2 tokens for good. One call has to follow the
// chain to its end.
TEST_P(DeadNodeConditions, AreDecidedByTheTokensTheDeadPlaceKeeps) {
  PetriNet net;
  // s0 has no input; once a is gone s1 has none, once b is gone s2 has none: three sweeps.
  build(net, "s0 s1 s2=2 live=1", "a b loop", "s0>a a>s1 s1>b b>s2 live>loop loop>live");
  // Built before the rule runs, while s2 still exists to be referred to.
  const formula::Conjunction condition = GetParam().condition(place(net, "s2"), place(net, "live"));
  net.getFinalCondition() = condition;
  // Five nodes go: s0, a, s1, b and s2. The ring of live and loop has a token to run on and stays.
  EXPECT_EQ(run(net, &PetriNet::reduce_dead_nodes), 5u);
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), GetParam().expected);
  EXPECT_EQ(net.getPlaces().size(), 1u);
}

// With 2 tokens left on s2, s2==2 and s2>=2 turn into TRUE, s2==0 and s2<=1 into FALSE. The
// constant takes the place of the proposition and the formula around it is not simplified, so even
// AND(FALSE, live==1) keeps its second part.
INSTANTIATE_TEST_SUITE_P(
    DeadNodes, DeadNodeConditions,
    ::testing::Values(
        DeadCondition{"HeldCount", [](Place& s, Place& l) { return (s == 2u) && (l == 1u); }, "AND(TRUE, live==1)"},
        DeadCondition{"OtherCount", [](Place& s, Place& l) { return (s == 0u) && (l == 1u); }, "AND(FALSE, live==1)"},
        DeadCondition{"Bound", [](Place& s, Place& l) { return (s <= 1u) && (l >= 1u); }, "AND(FALSE, live>=1)"},
        DeadCondition{"Alternative", [](Place& s, Place& l) { return formula::Conjunction((s >= 2u) || (l == 0u)); },
                      "AND(OR(TRUE, live==0))"}),
    [](const ::testing::TestParamInfo<DeadCondition>& info) { return info.param.title; });

TEST(DeadNodes, RemovesAPlaceWithoutArcsWhateverItsTokens) {
  PetriNet net;
  // No arc touches lonely, so its 7 tokens can neither be used nor change. p is spared because t
  // can take its token and puts it back.
  build(net, "lonely=7 p=1", "t", "p>t t>p");
  EXPECT_EQ(run(net, &PetriNet::reduce_dead_nodes), 1u);
  EXPECT_EQ(net.findPlace("lonely"), nullptr);
  EXPECT_NE(net.findPlace("p"), nullptr);
}

class DeadNodesKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(DeadNodesKept, NothingIsRemoved) { expectUntouched(GetParam(), &PetriNet::reduce_dead_nodes); }
// Three reasons to spare p. In the first case p is empty but t, which runs on r, can still fill
// it. In the second the one token is enough for t. In the third t needs 2 tokens and p has 1, but
// u needs just 1; one arc that the tokens can serve keeps the place together with all its
// transitions.
INSTANTIATE_TEST_SUITE_P(
    DeadNodes, DeadNodesKept,
    ::testing::Values(Untouched{"InputThatIsNoOutput", [](PetriNet& net) { build(net, "p r=1", "t", "r>t t>r t>p"); }},
                      Untouched{"ArcTheTokensServe", [](PetriNet& net) { build(net, "p=1", "t", "p>t t>p"); }},
                      Untouched{"OneOutputOfWeightOne",
                                [](PetriNet& net) { build(net, "p=1 q", "t u", "p>t*2 t>p p>u u>q"); }}),
    title);

// Identical places

TEST(IdenticalPlaces, MergesOneOfTwoPlacesWithTheSameNeighbours) {
  PetriNet net;
  // t puts one token on both a and b and u takes one from both, so the two places hold the same
  // number at all times and one of them is enough.
  build(net, "x=1 a b", "t u", "x>t t>a t>b a>u b>u u>x");
  // The proposition names a, the place that will go, so the test also shows that the condition is
  // carried over to the place that stays instead of being decided or dropped.
  net.getFinalCondition() = (place(net, "a") == 0u) && (place(net, "x") == 1u);
  // The names in the order in which the rule is expected to take the places; the expected text
  // refers to them through its keys.
  const std::vector<std::string> order = {"a", "b"};
  EXPECT_EQ(run(net, &PetriNet::reduce_identical_places), 1u);
  // The first in pointer order goes; the propositions on it now concern the other.
  EXPECT_EQ(lines(netDump(net)), lines(fill("place x tokens=1 capacity=0\n"
                                            "place {kept} tokens=0 capacity=0 history={kept},{gone}\n"
                                            "transition t type=INTERNAL cost=0\n"
                                            "transition u type=INTERNAL cost=0\n"
                                            "arc x -> t weight=1\n"
                                            "arc t -> {kept} weight=1\n"
                                            "arc {kept} -> u weight=1\n"
                                            "arc u -> x weight=1\n"
                                            "port \"\" input= output= synchronous=\n"
                                            "final AND({kept}==0, x==1)\n",
                                            {{"gone", order[0]}, {"kept", order[1]}})));
}

TEST(IdenticalPlaces, MergesThreePlacesOverTwoCalls) {
  PetriNet net;
  // Places without input transitions: the partners are the input places of their output
  // transition.
  build(net, "a b c", "t", "a>t b>t c>t");
  const std::vector<std::string> order = {"a", "b", "c"};
  // One call merges a single pair even though three places match. The first goes into the second,
  // and the third is left with just its own name in its history.
  EXPECT_EQ(run(net, &PetriNet::reduce_identical_places), 1u);
  EXPECT_EQ(net.findPlace(order[0]), nullptr);
  EXPECT_EQ(net.findPlace(order[1])->getNameHistory(), (std::deque<std::string>{order[1], order[0]}));
  EXPECT_EQ(net.findPlace(order[2])->getNameHistory(), (std::deque<std::string>{order[2]}));
  // The second call merges the pair that is left. The history of the place removed is appended to
  // that of the place kept, so c followed by b,a gives c,b,a, and no name from the first merge is
  // lost.
  EXPECT_EQ(run(net, &PetriNet::reduce_identical_places), 1u);
  EXPECT_EQ(net.getPlaces().size(), 1u);
  EXPECT_EQ(net.findPlace(order[2])->getNameHistory(), (std::deque<std::string>{order[2], order[1], order[0]}));
}

TEST(IdenticalPlaces, LeavesNeighboursOutOfTheOneElementSetsUntilTheyAreFiledAgain) {
  PetriNet net;
  build(net, "x=1 a b", "t u", "x>t t>a t>b a>u b>u u>x");
  // Set up by hand and not through run, because the test looks into the cache after the rule has
  // finished, and run would have destroyed it by then.
  PetriNet::ReductionCache cache(net);
  cacheOf(net) = &cache;
  EXPECT_EQ(net.reduce_identical_places(), 1u);
  // Detaches the cache from the net; the object itself lives until the end of the test and can
  // still be read.
  cacheOf(net) = nullptr;
  // t and u now have one output and one input place, but the kept place was filed again while
  // the removed one still counted.
  EXPECT_EQ(cache.singletonPostsetTransitions_.count(&transition(net, "t")), 0u);
  EXPECT_EQ(cache.singletonPresetTransitions_.count(&transition(net, "u")), 0u);
  // The counterpart to the two zeros: u had x as its single output place from the start and was
  // not touched there, so it is still filed. This shows that the sets are filled at all.
  EXPECT_EQ(cache.singletonPostsetTransitions_.count(&transition(net, "u")), 1u);
}

class IdenticalPlacesKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(IdenticalPlacesKept, NothingIsMerged) { expectUntouched(GetParam(), &PetriNet::reduce_identical_places); }
// Each net differs in one respect from a mergeable pair. Unequal tokens would be lost in a merge,
// and a transition attached to just one of the places breaks their equality. WeightTwo has equal
// arcs on both places and is refused all the same, since the rule asks for weight one on the arcs.
// Places without arcs share no transition and are left alone.
INSTANTIATE_TEST_SUITE_P(
    IdenticalPlaces, IdenticalPlacesKept,
    ::testing::Values(
        Untouched{"OneMarked", [](PetriNet& net) { build(net, "x=1 a=1 b", "t u", "x>t t>a t>b a>u b>u u>x"); }},
        Untouched{"WeightTwo", [](PetriNet& net) { build(net, "x=1 a b", "t u", "x>t t>a*2 t>b*2 a>u b>u u>x"); }},
        Untouched{"OtherPostset",
                  [](PetriNet& net) { build(net, "x=1 a b", "t u v", "x>t t>a t>b a>u b>u b>v u>x v>x"); }},
        Untouched{"OtherPreset",
                  [](PetriNet& net) { build(net, "x=1 a b", "t u v", "x>t x>v t>a t>b v>b a>u b>u u>x"); }},
        Untouched{"NoArcs", [](PetriNet& net) { build(net, "a b", "", ""); }}),
    title);

// Identical transitions

TEST(IdenticalTransitions, KeepsOneOfThreeTransitionsWithTheSameNeighbours) {
  PetriNet net;
  // a, b and c do the same thing, moving one token from x to y, so that firing one cannot be told
  // from firing another. w closes the ring and has its neighbours the other way round.
  build(net, "x=1 y", "a b c w", "x>a a>y x>b b>y x>c c>y y>w w>x");
  const std::vector<std::string> order = {"a", "b", "c"};
  // Both surplus transitions go in one call, unlike the rule for identical places, which needs two
  // calls for three equal places.
  EXPECT_EQ(run(net, &PetriNet::reduce_identical_transitions), 2u);
  // The second in pointer order stays, with the histories of the first and the third.
  EXPECT_EQ(lines(netDump(net)), lines(fill("place x tokens=1 capacity=0\n"
                                            "place y tokens=0 capacity=0\n"
                                            "transition {b} type=INTERNAL cost=0 history={b},{a},{c}\n"
                                            "transition w type=INTERNAL cost=0\n"
                                            "arc x -> {b} weight=1\n"
                                            "arc {b} -> y weight=1\n"
                                            "arc y -> w weight=1\n"
                                            "arc w -> x weight=1\n"
                                            "port \"\" input= output= synchronous=\n"
                                            "final TRUE\n",
                                            {{"a", order[0]}, {"b", order[1]}, {"c", order[2]}})));
}

class IdenticalTransitionsKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(IdenticalTransitionsKept, NothingIsMerged) {
  expectUntouched(GetParam(), &PetriNet::reduce_identical_transitions);
}
// Equal neighbours are not enough: the labels must agree in their multiplicity and the arcs must
// have weight one. Equal arcs of weight two are left to rule 3t, whose first test merges such
// transitions. OtherPreset gives b a second input place, and NoArcs has nothing by which the two
// could be compared.
INSTANTIATE_TEST_SUITE_P(
    IdenticalTransitions, IdenticalTransitionsKept,
    ::testing::Values(Untouched{"LabelMultiplicity",
                                [](PetriNet& net) {
                                  build(net, "x=1 y", "a b", "x>a a>y x>b b>y");
                                  // Both transitions carry the same label object, so the
                                  // multiplicities 1 and 2 are the sole difference between them.
                                  Label& label = net.createOutputLabel("o");
                                  transition(net, "a").addLabel(label, 1);
                                  transition(net, "b").addLabel(label, 2);
                                }},
                      Untouched{"WeightTwo", [](PetriNet& net) { build(net, "x=1 y", "a b", "x>a*2 a>y x>b*2 b>y"); }},
                      Untouched{"OtherPreset",
                                [](PetriNet& net) { build(net, "x=1 y z", "a b", "x>a a>y x>b z>b b>y"); }},
                      Untouched{"NoArcs", [](PetriNet& net) { build(net, "", "a b", ""); }}),
    title);

// Series places

TEST(SeriesPlaces, MergesTheSecondPlaceIntoTheFirst) {
  PetriNet net;
  // t only moves a token from p1 to p2; y feeds p1 with 2 and p2 with 1.
  build(net, "p1=2 p2 z=1", "t u y", "p1>t t>p2 p2>u u>z z>y y>p1*2 y>p2");
  // The count is one although both t and p2 disappear: it counts merges here, not nodes.
  EXPECT_EQ(run(net, &PetriNet::reduce_series_places), 1u);
  EXPECT_EQ(netDump(net), std::string("place p1 tokens=2 capacity=0 history=p1,t,p2\n"
                                      "place z tokens=1 capacity=0\n"
                                      "transition u type=INTERNAL cost=0\n"
                                      "transition y type=INTERNAL cost=0\n"
                                      "arc p1 -> u weight=1\n"
                                      "arc u -> z weight=1\n"
                                      "arc y -> p1 weight=3\n"
                                      "arc z -> y weight=1\n") +
                              defaultPort + "final TRUE\n");
}

TEST(SeriesPlaces, NeedsAnEmptyFinalCountOfTheSecondPlace) {
  PetriNet net;
  build(net, "p1 p2 z=1", "t u y", "p1>t t>p2 p2>u u>z z>y y>p1");
  // An unmarked p2 with a final count of zero is what the merge allows. The proposition p2==0 is
  // then taken out of the conjunction altogether, not replaced by TRUE as the rule for dead nodes
  // does, which leaves AND(z==1).
  net.getFinalCondition() = (place(net, "p2") == 0u) && (place(net, "z") == 1u);
  EXPECT_EQ(run(net, &PetriNet::reduce_series_places), 1u);
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(z==1)");
}

class SeriesPlacesKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(SeriesPlacesKept, NothingIsMerged) { expectUntouched(GetParam(), &PetriNet::reduce_series_places); }
// The nets are rings, so the second transition could form a series of its own, from p2 back to p1.
// In most cases the token on p1 prevents that, as p1 would then be the second place and must be
// empty. In SecondMarked p1 is empty, and there v gives p2 a second output transition, which rules
// out that direction. Keep this in mind when changing a fixture, or it may be reduced for another
// reason than its title says.
INSTANTIATE_TEST_SUITE_P(
    SeriesPlaces, SeriesPlacesKept,
    ::testing::Values(
        Untouched{"SecondMarked",
                  [](PetriNet& net) { build(net, "p1 p2=1", "t y v", "p1>t t>p2 p2>y y>p1 p2>v v>p1"); }},
        Untouched{"Labelled",
                  [](PetriNet& net) {
                    build(net, "p1=1 p2", "t y", "p1>t t>p2 p2>y y>p1");
                    // A label makes the firing of t visible from outside, so t may no longer be
                    // passed over silently.
                    transition(net, "t").addLabel(net.createOutputLabel("o"), 1);
                  }},
        Untouched{"SamePlace", [](PetriNet& net) { build(net, "p=1", "t y", "p>t t>p y>p"); }},
        Untouched{"FirstWithoutInput", [](PetriNet& net) { build(net, "p1=1 p2", "t", "p1>t t>p2"); }},
        Untouched{"FirstWithTwoOutputs",
                  [](PetriNet& net) { build(net, "p1=1 p2 q", "t y v", "p1>t t>p2 p2>y y>p1 p1>v v>q"); }},
        Untouched{"InputWeightTwo", [](PetriNet& net) { build(net, "p1=1 p2", "t y", "p1>t*2 t>p2 p2>y y>p1"); }},
        Untouched{"OutputWeightTwo", [](PetriNet& net) { build(net, "p1=1 p2", "t y", "p1>t t>p2*2 p2>y y>p1"); }},
        Untouched{"SecondFinallyMarked",
                  [](PetriNet& net) {
                    build(net, "p1=1 p2", "t y", "p1>t t>p2 p2>y*2 y>p1");
                    // A final count of one on p2 could not be told from a token on p1 once the two
                    // places were one.
                    net.getFinalCondition() = (place(net, "p2") == 1u);
                  }}),
    title);

// Series transitions

TEST(SeriesTransitions, JoinsTheTwoTransitionsIntoANewOne) {
  PetriNet net;
  // A token that t1 puts on p can be used by t2 alone, and t2 needs nothing else, so the pair acts
  // as one step. The joined transition takes from x, the input of t1, and gives to z and y, the
  // outputs of both.
  build(net, "x=1 p y z", "t1 t2 w", "x>t1 t1>p t1>z p>t2 t2>y y>w z>w w>x");
  // The input label sits on the first transition and passes to the new one, which makes its type
  // INPUT. The names t1 and t2 are in use, so the new transition is called t3, and its history
  // lists t1, p and t2 after its own name.
  transition(net, "t1").addLabel(net.createInputLabel("a"), 1);
  EXPECT_EQ(run(net, &PetriNet::reduce_series_transitions), 1u);
  EXPECT_EQ(netDump(net), "place x tokens=1 capacity=0\n"
                          "place y tokens=0 capacity=0\n"
                          "place z tokens=0 capacity=0\n"
                          "transition t3 type=INPUT cost=0 history=t3,t1,p,t2 labels=/a:i*1\n"
                          "transition w type=INTERNAL cost=0\n"
                          "arc t3 -> y weight=1\n"
                          "arc t3 -> z weight=1\n"
                          "arc w -> x weight=1\n"
                          "arc x -> t3 weight=1\n"
                          "arc y -> w weight=1\n"
                          "arc z -> w weight=1\n"
                          "port \"\" input=a output= synchronous=\n"
                          "final TRUE\n");
}

class SeriesTransitionsKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(SeriesTransitionsKept, NothingIsJoined) { expectUntouched(GetParam(), &PetriNet::reduce_series_transitions); }
// The pair is refused when one of the two is synchronized, when the second has an input label or
// when both are labelled, since joining would then change what the interface sees or when. The
// structural cases break the one-to-one hand-over through p: a token already there, weight two, or
// a second input place q that t2 has to wait for. The token on x keeps the opposite pair, t2
// followed by t1 through x, from being a candidate.
INSTANTIATE_TEST_SUITE_P(
    SeriesTransitions, SeriesTransitionsKept,
    ::testing::Values(
        Untouched{"FirstSynchronized",
                  [](PetriNet& net) {
                    build(net, "x=1 p", "t1 t2", "x>t1 t1>p p>t2 t2>x");
                    transition(net, "t1").addLabel(net.createSynchronizeLabel("s"), 1);
                  }},
        Untouched{"SecondWithInputLabel",
                  [](PetriNet& net) {
                    build(net, "x=1 p", "t1 t2", "x>t1 t1>p p>t2 t2>x");
                    // Here t1 has no label, so the label on t2 is the sole obstacle. On the first
                    // transition an input label does no harm, as the test above shows.
                    transition(net, "t2").addLabel(net.createInputLabel("i"), 1);
                  }},
        Untouched{"BothLabelled",
                  [](PetriNet& net) {
                    build(net, "x=1 p", "t1 t2", "x>t1 t1>p p>t2 t2>x");
                    transition(net, "t1").addLabel(net.createOutputLabel("o"), 1);
                    transition(net, "t2").addLabel(net.createOutputLabel("o2"), 1);
                  }},
        Untouched{"SharedOutput", [](PetriNet& net) { build(net, "x=1 p", "t1 t2", "x>t1 t1>p t1>x p>t2 t2>x"); }},
        Untouched{"PlaceMarked", [](PetriNet& net) { build(net, "x=1 p=1", "t1 t2", "x>t1 t1>p p>t2 t2>x"); }},
        Untouched{"WeightTwo", [](PetriNet& net) { build(net, "x=1 p", "t1 t2", "x>t1 t1>p*2 p>t2*2 t2>x"); }},
        Untouched{"SecondWithTwoInputs",
                  [](PetriNet& net) { build(net, "x=1 p q=1", "t1 t2", "x>t1 t1>p p>t2 q>t2 t2>x"); }},
        Untouched{"PlaceFinallyMarked",
                  [](PetriNet& net) {
                    build(net, "x=1 p", "t1 t2", "x>t1 t1>p p>t2 t2>x");
                    // Any count satisfies this condition, but it is not the plain demand for an
                    // empty p, and the rule refuses the place.
                    net.getFinalCondition() = (place(net, "p") >= 0u);
                  }}),
    title);

// Self-loop places

struct LoopCondition {
  const char* title;
  // Assigns the condition itself, so a case can set a single proposition as well as a conjunction.
  // The first place is p, which the rule removes; the second is q, which stays.
  std::function<void(Condition&, Place&, Place&)> condition;
  const char* expected;
};

class SelfLoopPlaceConditions : public ::testing::TestWithParam<LoopCondition> {};

// t takes the token of p and puts it back, so p holds exactly 1 for good and never stops t. The
// place can go, and a proposition on it can be decided with the value 1: p==1 is TRUE, p==0 is
// FALSE.
TEST_P(SelfLoopPlaceConditions, AreDecidedByTheOneToken) {
  PetriNet net;
  // The arc to q keeps t from being a mere loop and gives the conditions a second place whose
  // count does change.
  build(net, "p=1 q", "t", "p>t t>p t>q");
  GetParam().condition(net.getFinalCondition(), place(net, "p"), place(net, "q"));
  EXPECT_EQ(run(net, &PetriNet::reduce_self_loop_places), 1u);
  EXPECT_EQ(netDump(net), std::string("place q tokens=0 capacity=0\n"
                                      "transition t type=INTERNAL cost=0\n"
                                      "arc t -> q weight=1\n") +
                              defaultPort + "final " + GetParam().expected + "\n");
}

// A lone proposition becomes the bare constant, while in a conjunction the constant stands beside
// the part that is still open, as in AND(TRUE, q==0).
INSTANTIATE_TEST_SUITE_P(
    SelfLoopPlaces, SelfLoopPlaceConditions,
    ::testing::Values(LoopCondition{"One", [](Condition& c, Place& p, Place&) { c = (p == 1u); }, "TRUE"},
                      LoopCondition{"Zero", [](Condition& c, Place& p, Place&) { c = (p == 0u); }, "FALSE"},
                      LoopCondition{"WithOther", [](Condition& c, Place& p, Place& q) { c = (p == 1u) && (q == 0u); },
                                    "AND(TRUE, q==0)"}),
    [](const ::testing::TestParamInfo<LoopCondition>& info) { return info.param.title; });

class SelfLoopPlacesKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(SelfLoopPlacesKept, NothingIsRemoved) { expectUntouched(GetParam(), &PetriNet::reduce_self_loop_places); }
// The rule is strict: one token, one loop, weight one both ways. An empty p stops t for good, and
// dropping the place would set t free; PutsTwo lets the count grow. Two loops on one token, or
// more tokens with larger weights, are the business of rule 7, which removes such places.
INSTANTIATE_TEST_SUITE_P(
    SelfLoopPlaces, SelfLoopPlacesKept,
    ::testing::Values(Untouched{"TwoTokens", [](PetriNet& net) { build(net, "p=2", "t", "p>t t>p"); }},
                      Untouched{"TakesTwo", [](PetriNet& net) { build(net, "p=1", "t", "p>t*2 t>p"); }},
                      Untouched{"PutsTwo", [](PetriNet& net) { build(net, "p=1", "t", "p>t t>p*2"); }},
                      Untouched{"NoToken", [](PetriNet& net) { build(net, "p", "t", "p>t t>p"); }},
                      Untouched{"TwoLoops", [](PetriNet& net) { build(net, "p=1", "t u", "p>t t>p p>u u>p"); }}),
    title);

// Self-loop transitions

TEST(SelfLoopTransitions, RemovesATransitionThatPutsBackItsToken) {
  PetriNet net;
  // Firing t leaves the marking as it was and nothing outside can see it, so the net does the same
  // without it. p must stay with its token, because u still needs it.
  build(net, "p=1 q", "t u", "p>t t>p p>u u>q");
  EXPECT_EQ(run(net, &PetriNet::reduce_self_loop_transitions), 1u);
  EXPECT_EQ(netDump(net), std::string("place p tokens=1 capacity=0\n"
                                      "place q tokens=0 capacity=0\n"
                                      "transition u type=INTERNAL cost=0\n"
                                      "arc p -> u weight=1\n"
                                      "arc u -> q weight=1\n") +
                              defaultPort + "final TRUE\n");
}

class SelfLoopTransitionsKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(SelfLoopTransitionsKept, NothingIsRemoved) {
  expectUntouched(GetParam(), &PetriNet::reduce_self_loop_transitions);
}
// The rule gives up as soon as the net has a label on its interface or a second port, and it wants
// a single place with weight one in both directions. Equal arcs of weight two and a loop over two
// places are refused, though firing them changes no count either.
INSTANTIATE_TEST_SUITE_P(
    SelfLoopTransitions, SelfLoopTransitionsKept,
    ::testing::Values(Untouched{"InterfaceLabel",
                                [](PetriNet& net) {
                                  build(net, "p=1", "t", "p>t t>p");
                                  // No transition carries this label; its presence on the
                                  // interface is enough to stop the rule.
                                  net.createInputLabel("unused");
                                }},
                      Untouched{"SecondPort",
                                [](PetriNet& net) {
                                  build(net, "p=1", "t", "p>t t>p");
                                  net.createPort("other");
                                }},
                      Untouched{"WeightTwo", [](PetriNet& net) { build(net, "p=1", "t", "p>t*2 t>p*2"); }},
                      Untouched{"TwoPlaces", [](PetriNet& net) { build(net, "p=1 q", "t", "p>t t>p q>t t>q"); }}),
    title);

// Rule 3p

TEST(Rule3p, RemovesAParallelPlaceWhoseFinalCountFollows) {
  PetriNet net;
  // t adds one to both p and q and u takes one from both, so p stays 2 ahead of q whatever fires.
  // Whenever q has a token for u, p has one as well, and p never holds u back.
  build(net, "x=1 p=2 q", "t u", "x>t t>p t>q p>u q>u u>x");
  // The finals differ by 3 - 1 = 2, just as the starting counts do. Once q holds 1, p must hold 3,
  // so the proposition on p says nothing new and can be dropped with the place.
  net.getFinalCondition() = (place(net, "p") == 3u) && (place(net, "q") == 1u);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_3p), 1u);
  // q holds fewer tokens and stays; 3 - 1 = 2 - 0.
  EXPECT_EQ(netDump(net), std::string("place q tokens=0 capacity=0 history=q,p\n"
                                      "place x tokens=1 capacity=0\n"
                                      "transition t type=INTERNAL cost=0\n"
                                      "transition u type=INTERNAL cost=0\n"
                                      "arc q -> u weight=1\n"
                                      "arc t -> q weight=1\n"
                                      "arc u -> x weight=1\n"
                                      "arc x -> t weight=1\n") +
                              defaultPort + "final AND(q==1)\n");
}

TEST(Rule3p, KeepsTheFirstOfThreeAndTheOneWhoseCountDoesNotFollow) {
  // Runs the same net with two sets of final counts. The three places start empty and move
  // together, so a place follows another one just when their final counts are equal.
  for (const bool firstTwoEqual : {true, false}) {
    PetriNet net;
    build(net, "x=1 a b c", "t u", "x>t t>a t>b t>c a>u b>u c>u u>x");
    const std::vector<std::string> order = {"a", "b", "c"};
    // With 1, 1, 2 the second place follows the first and the third does not. With 2, 1, 1 the
    // second and third agree with each other but not with the first.
    const std::vector<unsigned int> finals =
        firstTwoEqual ? std::vector<unsigned int>{1, 1, 2} : std::vector<unsigned int>{2, 1, 1};
    net.getFinalCondition() = (place(net, order[0]) == finals[0]) && (place(net, order[1]) == finals[1]) &&
                              (place(net, order[2]) == finals[2]);
    // In the second setting nothing goes, although the last two places would follow one another:
    // the places are compared with the first one.
    EXPECT_EQ(run(net, &PetriNet::reduce_rule_3p), firstTwoEqual ? 1u : 0u);
    if (firstTwoEqual) {
      EXPECT_EQ(net.findPlace(order[1]), nullptr);
      EXPECT_EQ(net.findPlace(order[0])->getNameHistory(), (std::deque<std::string>{order[0], order[1]}));
      EXPECT_NE(net.findPlace(order[2]), nullptr);
    } else {
      // The four are x, a, b and c.
      EXPECT_EQ(net.getPlaces().size(), 4u);
    }
  }
}

class Rule3pKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule3pKept, NothingIsRemoved) { expectUntouched(GetParam(), &PetriNet::reduce_rule_3p); }
// CountDoesNotFollow starts 2 apart and asks for 3 - 2 = 1 at the end, so p still has something to
// say. With OtherWeight the distance between the places grows at each firing of t. PartnerNotFixed
// gives q a range instead of one count, from which the count of p cannot be worked out. Without a
// final condition the rule does nothing, even for two empty parallel places, which the rule for
// identical places merges.
INSTANTIATE_TEST_SUITE_P(
    Rule3p, Rule3pKept,
    ::testing::Values(Untouched{"CountDoesNotFollow",
                                [](PetriNet& net) {
                                  build(net, "x=1 p=2 q", "t u", "x>t t>p t>q p>u q>u u>x");
                                  net.getFinalCondition() = (place(net, "p") == 3u) && (place(net, "q") == 2u);
                                }},
                      Untouched{"ConditionTrue",
                                [](PetriNet& net) { build(net, "x=1 p q", "t u", "x>t t>p t>q p>u q>u u>x"); }},
                      Untouched{"OtherWeight",
                                [](PetriNet& net) {
                                  build(net, "x=1 p q", "t u", "x>t t>p*2 t>q p>u q>u u>x");
                                  net.getFinalCondition() = (place(net, "p") == 0u) && (place(net, "q") == 0u);
                                }},
                      Untouched{"PartnerNotFixed",
                                [](PetriNet& net) {
                                  build(net, "x=1 p q", "t u", "x>t t>p t>q p>u q>u u>x");
                                  net.getFinalCondition() = (place(net, "p") == 0u) && (place(net, "q") <= 1u);
                                }}),
    title);

// Rule 3t

TEST(Rule3t, KeepsTheFirstOfThreeParallelTransitions) {
  PetriNet net;
  // The arcs from x have weight two, which the rule for identical transitions refuses; here the
  // weights need only be equal between the transitions compared.
  build(net, "x=1 y", "a b c w", "x>a*2 a>y x>b*2 b>y x>c*2 c>y y>w w>x");
  const std::vector<std::string> order = {"a", "b", "c"};
  // The first transition stays and takes the names of the other two in turn. The rule for
  // identical transitions keeps the second one instead, so the histories of the two rules start
  // differently.
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_3t), 2u);
  EXPECT_EQ(lines(netDump(net)), lines(fill("place x tokens=1 capacity=0\n"
                                            "place y tokens=0 capacity=0\n"
                                            "transition {a} type=INTERNAL cost=0 history={a},{b},{c}\n"
                                            "transition w type=INTERNAL cost=0\n"
                                            "arc x -> {a} weight=2\n"
                                            "arc {a} -> y weight=1\n"
                                            "arc y -> w weight=1\n"
                                            "arc w -> x weight=1\n"
                                            "port \"\" input= output= synchronous=\n"
                                            "final TRUE\n",
                                            {{"a", order[0]}, {"b", order[1]}, {"c", order[2]}})));
}

TEST(Rule3t, KeepsTheFirstByNameAmongNamesThatAgreeInTheirFirstBytes) {
  PetriNet net;
  // The five names share their first six letters and are declared out of order, so neither a
  // comparison of a short prefix nor the order of creation gives the expected result. By full
  // comparison parall comes first as the shortest, then parallel, parallel_a, parallel_b and last
  // parallem, since l sorts before m. The history must list them in this order.
  build(net, "x=1 y", "parallel_b parallem parallel parall parallel_a w",
        "x>parallel_b parallel_b>y x>parallem parallem>y x>parallel parallel>y x>parall parall>y "
        "x>parallel_a parallel_a>y y>w w>x");
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_3t), 4u);
  EXPECT_EQ(lines(netDump(net)), lines("place x tokens=1 capacity=0\n"
                                       "place y tokens=0 capacity=0\n"
                                       "transition parall type=INTERNAL cost=0 "
                                       "history=parall,parallel,parallel_a,parallel_b,parallem\n"
                                       "transition w type=INTERNAL cost=0\n"
                                       "arc x -> parall weight=1\n"
                                       "arc parall -> y weight=1\n"
                                       "arc y -> w weight=1\n"
                                       "arc w -> x weight=1\n"
                                       "port \"\" input= output= synchronous=\n"
                                       "final TRUE\n"));
}

class Rule3tKept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule3tKept, NothingIsRemoved) { expectUntouched(GetParam(), &PetriNet::reduce_rule_3t); }
// Parallel transitions must agree in the weights of their arcs and in how often they carry a
// label. Two transitions without arcs are equal in a trivial sense but are not taken as parallel.
INSTANTIATE_TEST_SUITE_P(
    Rule3t, Rule3tKept,
    ::testing::Values(Untouched{"LabelMultiplicity",
                                [](PetriNet& net) {
                                  build(net, "x=1 y", "a b", "x>a a>y x>b b>y");
                                  Label& label = net.createSynchronizeLabel("s");
                                  transition(net, "a").addLabel(label, 1);
                                  transition(net, "b").addLabel(label, 2);
                                }},
                      Untouched{"OtherWeight", [](PetriNet& net) { build(net, "x=1 y", "a b", "x>a a>y x>b b>y*2"); }},
                      Untouched{"NoArcs", [](PetriNet& net) { build(net, "", "a b", ""); }}),
    title);

// Rule 4

TEST(Rule4, MergesTwoPlacesThatFeedEqualTransitions) {
  PetriNet net;
  // Creates the nodes and the arcs that do not depend on which of A and B is kept; the second
  // build call adds the rest to the same net once the roles are known. g1 and g2 both take one
  // token from s and put two on o, so they differ just in the place that feeds them.
  build(net, "A=1 B=2 s=1 o", "f1 f2 g1 g2", "o>f1 o>f2 s>g1 s>g2 g1>o*2 g2>o*2");
  const std::vector<std::string> order = {"A", "B"};
  // c is the place that stays and q the one merged into it; t1 and t2 are the transitions they
  // feed. With this order c is A with t1 = g1, and q is B with t2 = g2.
  const std::string c = order[0];
  const std::string q = order[1];
  const std::string t1 = c == "A" ? "g1" : "g2";
  const std::string t2 = c == "A" ? "g2" : "g1";
  // c and q each feed their own transition; f1 feeds both, f2 only q.
  build(net, "", "", c + ">" + t1 + " " + q + ">" + t2 + " f1>" + c + " f1>" + q + "*2 f2>" + q);
  // One is returned for the merge, though q and its transition t2 both go.
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_4), 1u);
  // The tokens of both places are added, 1 + 2 = 3, and so are the arcs from f1, 1 + 2 = 3. f2 fed
  // only q, and its arc of weight one is moved to c.
  const unsigned int tokens = 3;
  EXPECT_EQ(lines(netDump(net)), lines(fill("place {c} tokens=" + std::to_string(tokens) +
                                                " capacity=0 history={c},{q}\n"
                                                "place o tokens=0 capacity=0\n"
                                                "place s tokens=1 capacity=0\n"
                                                "transition f1 type=INTERNAL cost=0\n"
                                                "transition f2 type=INTERNAL cost=0\n"
                                                "transition {t1} type=INTERNAL cost=0 history={t1},{t2}\n"
                                                "arc o -> f1 weight=1\n"
                                                "arc o -> f2 weight=1\n"
                                                "arc f1 -> {c} weight=3\n"
                                                "arc f2 -> {c} weight=1\n"
                                                "arc {c} -> {t1} weight=1\n"
                                                "arc s -> {t1} weight=1\n"
                                                "arc {t1} -> o weight=2\n"
                                                "port \"\" input= output= synchronous=\n"
                                                "final TRUE\n",
                                            {{"c", c}, {"q", q}, {"t1", t1}, {"t2", t2}})));
}

TEST(Rule4, MergesTheLastOfThreeMatchingPlacesFirst) {
  PetriNet net;
  // f fills the three places alike, and each has its own transition that leads back to x, so every
  // pair of them matches.
  build(net, "x=1 a b c", "f g1 g2 g3", "x>f f>a f>b f>c a>g1 b>g2 c>g3 g1>x g2>x g3>x");
  const std::vector<std::string> order = {"a", "b", "c"};
  // One pair per call: the last place goes into the first, and the one in between waits for the
  // second call. The history of the first place therefore reads a, c, b and not a, b, c.
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_4), 1u);
  EXPECT_EQ(net.findPlace(order[2]), nullptr);
  EXPECT_EQ(net.findPlace(order[0])->getNameHistory(), (std::deque<std::string>{order[0], order[2]}));
  EXPECT_NE(net.findPlace(order[1]), nullptr);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_4), 1u);
  EXPECT_EQ(net.findPlace(order[0])->getNameHistory(), (std::deque<std::string>{order[0], order[2], order[1]}));
}

class Rule4Kept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule4Kept, NothingIsMerged) { expectUntouched(GetParam(), &PetriNet::reduce_rule_4); }
// A merged place can no longer tell whose token it holds, so both parts must be used in the same
// way: weight one, a transition of their own, and equal labels and outputs on the two transitions.
// SameTransition needs a token from both places at once, which a sum cannot express. In NoInput no
// transition feeds the two places.
INSTANTIATE_TEST_SUITE_P(
    Rule4, Rule4Kept,
    ::testing::Values(
        Untouched{"FinalCountOne",
                  [](PetriNet& net) {
                    build(net, "x=1 a b", "f g1 g2", "x>f f>a f>b a>g1 b>g2 g1>x g2>x");
                    // After a merge the demand for one token on b and none on a could not be
                    // stated any more.
                    net.getFinalCondition() = (place(net, "a") == 0u) && (place(net, "b") == 1u);
                  }},
        Untouched{"WeightTwo",
                  [](PetriNet& net) { build(net, "x=1 a b", "f g1 g2", "x>f f>a f>b a>g1*2 b>g2 g1>x g2>x"); }},
        Untouched{"OtherOutputWeight",
                  [](PetriNet& net) { build(net, "x=1 a b", "f g1 g2", "x>f f>a f>b a>g1 b>g2 g1>x g2>x*2"); }},
        Untouched{"OtherLabels",
                  [](PetriNet& net) {
                    build(net, "x=1 a b", "f g1 g2", "x>f f>a f>b a>g1 b>g2 g1>x g2>x");
                    transition(net, "g1").addLabel(net.createOutputLabel("o"), 1);
                  }},
        Untouched{"SameTransition", [](PetriNet& net) { build(net, "x=1 a b", "f g", "x>f f>a f>b a>g b>g g>x"); }},
        Untouched{"NoInput", [](PetriNet& net) { build(net, "x=1 a=1 b=1", "g1 g2", "a>g1 b>g2 g1>x g2>x"); }}),
    title);

TEST(Rule4, ComparesTransitionsApartFromTheTwoPlaces) {
  PetriNet net;
  // t1 takes from c and t2 from q, and beyond that both take two from x and give one to y. t3 is
  // like t2 but takes just one from x.
  build(net, "c q x y", "t1 t2 t3", "c>t1 x>t1*2 t1>y q>t2 x>t2*2 t2>y q>t3 x>t3 t3>y");
  Place* c = &place(net, "c");
  Place* q = &place(net, "q");
  // Called directly, without a cache, as it only compares. The last two arguments are the places
  // whose arcs to the transitions are left out, so t1 and t2 count as equal.
  EXPECT_TRUE(net.reduce_isEqual(&transition(net, "t1"), &transition(net, "t2"), c, q));
  EXPECT_FALSE(net.reduce_isEqual(&transition(net, "t1"), &transition(net, "t3"), c, q));
  // An output arc to c is not left out: t2 now gives to c, t1 does not, and the two are no longer
  // equal.
  net.createArc(transition(net, "t2"), *c);
  EXPECT_FALSE(net.reduce_isEqual(&transition(net, "t1"), &transition(net, "t2"), c, q));
  // A second net in which the arcs match, so that the label added to t2 is the one thing that can
  // make the answer false.
  PetriNet labelled;
  build(labelled, "c q x", "t1 t2", "c>t1 t1>x q>t2 t2>x");
  transition(labelled, "t2").addLabel(labelled.createInputLabel("i"), 1);
  EXPECT_FALSE(labelled.reduce_isEqual(&transition(labelled, "t1"), &transition(labelled, "t2"), &place(labelled, "c"),
                                       &place(labelled, "q")));
}

// Rule 7

TEST(Rule7, RemovesAPlaceThatItsLoopsOnlyTest) {
  PetriNet net;
  // Both loops need exactly the 2 tokens that p has and put 2 back, so p never hinders them and
  // its count never changes.
  build(net, "p=2", "t u", "p>t*2 t>p*2 p>u*2 u>p*2");
  // Decided as TRUE when p goes, since p holds 2 in every marking the net can reach.
  net.getFinalCondition() = (place(net, "p") == 2u);
  const std::vector<std::string> order = {"t", "u"};
  // The one counted is p. Without it t and u have no arcs and no labels left and cannot be told
  // apart, so the first stays for both and u goes along with the place.
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_7), 1u);
  EXPECT_EQ(lines(netDump(net)), lines(fill("transition {first} type=INTERNAL cost=0\n"
                                            "port \"\" input= output= synchronous=\n"
                                            "final TRUE\n",
                                            {{"first", order[0]}})));
}

TEST(Rule7, RemovesAPlaceWithoutArcsDecidingTheCondition) {
  PetriNet net;
  // p has no arcs, so its 3 tokens are fixed and p==3 becomes TRUE. q is no such place: t takes
  // one and puts back two, so its count grows and its proposition stays open.
  build(net, "p=3 q=1", "t", "q>t t>q*2");
  net.getFinalCondition() = (place(net, "p") == 3u) && (place(net, "q") == 1u);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_7), 1u);
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(TRUE, q==1)");
}

TEST(Rule7, KeepsLoopTransitionsWithLabels) {
  PetriNet net;
  build(net, "p=1", "t u", "p>t t>p p>u u>p");
  transition(net, "t").addLabel(net.createInputLabel("i"), 1);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_7), 1u);
  // The labelled t is no loop transition, so the unlabelled u is the first and stays as well.
  EXPECT_EQ(net.getTransitions().size(), 2u);
}

class Rule7Kept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule7Kept, NothingIsRemoved) { expectUntouched(GetParam(), &PetriNet::reduce_rule_7); }
// TooFewTokens is the dangerous case: t needs 2 and p has 1, so t can never fire, and removing p
// would free it. In the other two cases the count of p changes when t fires, upwards in
// PutsBackMore and downwards in Consumed.
INSTANTIATE_TEST_SUITE_P(
    Rule7, Rule7Kept,
    ::testing::Values(Untouched{"TooFewTokens", [](PetriNet& net) { build(net, "p=1", "t", "p>t*2 t>p*2"); }},
                      Untouched{"PutsBackMore", [](PetriNet& net) { build(net, "p=1", "t", "p>t t>p*2"); }},
                      Untouched{"Consumed", [](PetriNet& net) { build(net, "p=1 q", "t", "p>t t>q"); }}),
    title);

// Rule 8

TEST(Rule8, RemovesALoopThatAnotherTransitionCovers) {
  PetriNet net;
  // Whenever t can fire, u can fire too, as both need one token of p, and firing t changes
  // nothing. The net therefore gets stuck neither sooner nor later without t.
  build(net, "p=1 q", "t u", "p>t t>p p>u u>q");
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_8), 1u);
  EXPECT_EQ(netDump(net), std::string("place p tokens=1 capacity=0\n"
                                      "place q tokens=0 capacity=0\n"
                                      "transition u type=INTERNAL cost=0\n"
                                      "arc p -> u weight=1\n"
                                      "arc u -> q weight=1\n") +
                              defaultPort + "final TRUE\n");
}

TEST(Rule8, OfTwoLoopsRemovesTheFirst) {
  PetriNet net;
  // Each loop covers the other, so a rule that judged both before removing one would lose both.
  // After the first is gone the second has no partner left and stays.
  build(net, "p=1", "a b", "p>a a>p p>b b>p");
  const std::vector<std::string> order = {"a", "b"};
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_8), 1u);
  EXPECT_EQ(net.findTransition(order[0]), nullptr);
  EXPECT_NE(net.findTransition(order[1]), nullptr);
}

TEST(Rule8, PartnerNeedsEveryInputPlace) {
  PetriNet net;
  // The loop on p and r is covered only by w, which takes from both.
  build(net, "p=1 r=1 q", "t u w", "p>t t>p r>t t>r p>u u>q p>w r>w*2 w>q");
  // u takes from p alone and is no partner for t. w takes from both places and needs 2 tokens of r
  // where t needs 1, so a partner may ask for more than the loop does.
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_8), 1u);
  EXPECT_EQ(net.findTransition("t"), nullptr);
}

class Rule8Kept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule8Kept, NothingIsRemoved) { expectUntouched(GetParam(), &PetriNet::reduce_rule_8); }
// In PartnerTakesLess the loop needs 2 tokens and u just 1, the reverse of what the test above
// allows. In NoLoop and Unbalanced the firing of t changes the marking, by moving a token to q or
// by adding one to p, so t is not without effect.
INSTANTIATE_TEST_SUITE_P(
    Rule8, Rule8Kept,
    ::testing::Values(Untouched{"InterfaceLabel",
                                [](PetriNet& net) {
                                  build(net, "p=1 q", "t u", "p>t t>p p>u u>q");
                                  // As with self-loop transitions, a label on the interface stops
                                  // the rule even if no transition uses it.
                                  net.createOutputLabel("o");
                                }},
                      Untouched{"PartnerTakesLess",
                                [](PetriNet& net) { build(net, "p=2 q", "t u", "p>t*2 t>p*2 p>u u>q"); }},
                      Untouched{"NoLoop", [](PetriNet& net) { build(net, "p=1 q", "t u", "p>t t>q p>u u>q"); }},
                      Untouched{"Unbalanced", [](PetriNet& net) { build(net, "p=1 q", "t u", "p>t t>p*2 p>u u>q"); }}),
    title);

// Rule 6

TEST(Rule6, JoinsTheInputTransitionWithEachOutputTransition) {
  PetriNet net;
  // t puts 2 on p and each output transition takes 2, so one firing of t pays for one firing of u1
  // or u2. The token already on p is too little for either: after t there are 3, after u1 or u2
  // there is 1 again, and it never makes a difference. That is why it may vanish with the place.
  build(net, "a=1 b=1 p=1 o1 o2", "t u1 u2", "a>t t>p*2 p>u1*2 b>u1 u1>o1 p>u2*2 u2>o2");
  // Multiplicity two, so that both joined transitions must show i*2 and not just the presence of
  // the label.
  transition(net, "t").addLabel(net.createInputLabel("i"), 2);
  const std::vector<std::string> order = {"u1", "u2"};
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_6), 1u);
  // One new transition per output transition, in pointer order of the outputs; the token of p
  // goes with it.
  const bool u1First = order[0] == "u1";
  // The new transition for u1 takes from a, the input of t, and from b, the second input of u1,
  // and the one for u2 takes from a alone. The choice between u1 and u2 is thus made together with
  // t.
  EXPECT_EQ(lines(netDump(net)), lines(fill("place a tokens=1 capacity=0\n"
                                            "place b tokens=1 capacity=0\n"
                                            "place o1 tokens=0 capacity=0\n"
                                            "place o2 tokens=0 capacity=0\n"
                                            "transition {n1} type=INPUT cost=0 history={n1},t,p,u1 labels=/i:i*2\n"
                                            "transition {n2} type=INPUT cost=0 history={n2},t,p,u2 labels=/i:i*2\n"
                                            "arc a -> {n1} weight=1\n"
                                            "arc b -> {n1} weight=1\n"
                                            "arc {n1} -> o1 weight=1\n"
                                            "arc a -> {n2} weight=1\n"
                                            "arc {n2} -> o2 weight=1\n"
                                            "port \"\" input=i output= synchronous=\n"
                                            "final TRUE\n",
                                            {{"n1", u1First ? "t1" : "t2"}, {"n2", u1First ? "t2" : "t1"}})));
}

class Rule6Kept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule6Kept, NothingIsJoined) { expectUntouched(GetParam(), &PetriNet::reduce_rule_6); }
// Joining t with u moves the work of t to the moment u fires, so nothing may notice the delay.
// Labels that would are refused: an output label on t, synchronization on either side, labels on
// both. So is a second user of what t takes or gives, as with v on a or the extra output q. With
// EnoughTokens u could fire before t ever did, and with unequal weights one t does not match one
// u.
INSTANTIATE_TEST_SUITE_P(
    Rule6, Rule6Kept,
    ::testing::Values(
        Untouched{"InputWithOutputLabel",
                  [](PetriNet& net) {
                    build(net, "a=1 p o", "t u", "a>t t>p p>u u>o");
                    transition(net, "t").addLabel(net.createOutputLabel("x"), 1);
                  }},
        Untouched{"InputSynchronized",
                  [](PetriNet& net) {
                    build(net, "a=1 p o", "t u", "a>t t>p p>u u>o");
                    transition(net, "t").addLabel(net.createSynchronizeLabel("s"), 1);
                  }},
        Untouched{"OutputSynchronized",
                  [](PetriNet& net) {
                    build(net, "a=1 p o", "t u", "a>t t>p p>u u>o");
                    transition(net, "u").addLabel(net.createSynchronizeLabel("s"), 1);
                  }},
        Untouched{"LabelSharedWithAnother",
                  [](PetriNet& net) {
                    build(net, "a=1 p o", "t u v", "a>t t>p p>u u>o");
                    // v has no arcs and is tied to t by this label alone, so the case shows that
                    // the rule looks at the label's other users and not only at the neighbours in
                    // the net.
                    Label& label = net.createInputLabel("i");
                    transition(net, "t").addLabel(label, 2);
                    transition(net, "v").addLabel(label, 1);
                  }},
        Untouched{"BothLabelled",
                  [](PetriNet& net) {
                    build(net, "a=1 p o", "t u", "a>t t>p p>u u>o");
                    transition(net, "t").addLabel(net.createInputLabel("i"), 1);
                    transition(net, "u").addLabel(net.createOutputLabel("x"), 1);
                  }},
        Untouched{"InputWithTwoOutputs", [](PetriNet& net) { build(net, "a=1 p o q", "t u", "a>t t>p t>q p>u u>o"); }},
        Untouched{"InputPlaceSharedWithAnother",
                  [](PetriNet& net) { build(net, "a=1 p o", "t u v", "a>t a>v t>p p>u u>o v>o"); }},
        Untouched{"OutputWeightDiffers", [](PetriNet& net) { build(net, "a=1 p o", "t u", "a>t t>p*2 p>u u>o"); }},
        Untouched{"EnoughTokens", [](PetriNet& net) { build(net, "a=1 p=1 o", "t u", "a>t t>p p>u u>o"); }},
        Untouched{"InputAlsoOutput", [](PetriNet& net) { build(net, "a=1 p o", "t u", "a>t t>p p>t p>u u>o"); }},
        Untouched{"FinalCountOther",
                  [](PetriNet& net) {
                    build(net, "a=1 p o", "t u", "a>t t>p p>u u>o");
                    // p is empty at the start but has to end with one token, a demand that could
                    // not be met once p is gone.
                    net.getFinalCondition() = (place(net, "p") == 1u);
                  }}),
    title);

// Rule 5

struct Rule5Firing {
  const char* title;
  // Tokens on p at the start.
  unsigned int tokens;
  // Used both for the arc from h to p and for the arc from p to r, so one firing of h pays for one
  // of r.
  unsigned int weight;
  // Three tokens on x for each whole firing of r that the tokens allow: 3 * (tokens / weight),
  // rounded down before multiplying. 5 tokens at weight 2 give 2 firings and 6 tokens on x.
  unsigned int expectedOutput;
};

class Rule5Firings : public ::testing::TestWithParam<Rule5Firing> {};

// When p is removed, its tokens must not be lost to r, so the rule lets r fire ahead of time as
// often as it can and books the result on x. What is too little for another firing is dropped with
// the place.
TEST_P(Rule5Firings, FireTheOutputTransitionAsOftenAsTheTokensAllow) {
  const Rule5Firing& c = GetParam();
  PetriNet net;
  build(net, "a=1 p=" + std::to_string(c.tokens) + " x", "h r",
        "a>h h>p*" + std::to_string(c.weight) + " p>r*" + std::to_string(c.weight) + " r>x*3");
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_5), 1u);
  EXPECT_EQ(netDump(net), "place a tokens=1 capacity=0\n"
                          "place x tokens=" +
                              std::to_string(c.expectedOutput) +
                              " capacity=0\n"
                              "transition t1 type=INTERNAL cost=0 history=t1,h,p,r\n"
                              "arc a -> t1 weight=1\n"
                              "arc t1 -> x weight=3\n" +
                              std::string(defaultPort) + "final TRUE\n");
}

// TwiceWithRest leaves 1 of 5 tokens over and gives the same result as 4 tokens. Never has fewer
// tokens than one firing needs. ManyTokensAtOnce stands for 333333333 firings, which have to be
// worked out by division, as firing them singly would take far too long; the result still fits an
// unsigned int.
INSTANTIATE_TEST_SUITE_P(Rule5, Rule5Firings,
                         ::testing::Values(Rule5Firing{"TwiceExactly", 4, 2, 6}, Rule5Firing{"TwiceWithRest", 5, 2, 6},
                                           Rule5Firing{"Never", 1, 2, 0},
                                           Rule5Firing{"ManyTokensAtOnce", 1000000000u, 3, 999999999u}),
                         [](const ::testing::TestParamInfo<Rule5Firing>& info) { return info.param.title; });

TEST(Rule5, FusedTransitionDoesWhatTheOutputDoesThatManyTimes) {
  PetriNet net;
  // h puts 6 tokens on p, r takes 2: one firing of h feeds three of r, on the arcs and on the
  // interface.
  build(net, "a=1 p x", "h r", "a>h h>p*6 h>x p>r*2 r>x*2");
  // The label is added once to r, and the fused transition carries it three times. The weight
  // towards x is the one token h puts there itself plus three times the 2 of r, 1 + 3 * 2 = 7. p
  // is empty, so r need not fire ahead of time, which would be visible with this label.
  transition(net, "r").addLabel(net.createOutputLabel("o"), 1);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_5), 1u);
  EXPECT_EQ(netDump(net), "place a tokens=1 capacity=0\n"
                          "place x tokens=0 capacity=0\n"
                          "transition t1 type=OUTPUT cost=0 history=t1,h,p,r labels=/o:o*3\n"
                          "arc a -> t1 weight=1\n"
                          "arc t1 -> x weight=7\n"
                          "port \"\" input= output=o synchronous=\n"
                          "final TRUE\n");
}

TEST(Rule5, OutputFusedNoTimesAddsNoLabel) {
  PetriNet net;
  // h puts nothing on p, so the fused transition never does what r does.
  build(net, "a=1 p x", "h r", "a>h h>p*0 p>r*2 r>x");
  // 0 tokens at weight 2 make 0 firings of r. The arc from t1 to x is still created, with weight
  // 0, but a label with multiplicity 0 is not added, so the type is INTERNAL although r was
  // labelled.
  transition(net, "r").addLabel(net.createOutputLabel("o"), 1);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_5), 1u);
  EXPECT_EQ(netDump(net), "place a tokens=1 capacity=0\n"
                          "place x tokens=0 capacity=0\n"
                          "transition t1 type=INTERNAL cost=0 history=t1,h,p,r\n"
                          "arc a -> t1 weight=1\n"
                          "arc t1 -> x weight=0\n"
                          "port \"\" input= output=o synchronous=\n"
                          "final TRUE\n");
}

TEST(Rule5, MakesOneTransitionPerInputAndOutputPair) {
  PetriNet net;
  // Two input and two output transitions make 2 * 2 = 4 pairs. Several outputs are accepted here
  // because the weights are all equal and the one token on p is too little for r1 or r2.
  build(net, "a=1 b=1 p=1 x y", "h1 h2 r1 r2", "a>h1 b>h2 h1>p*2 h2>p*2 p>r1*2 p>r2*2 r1>x r2>y");
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_5), 1u);
  EXPECT_EQ(net.getTransitions().size(), 4u);
  EXPECT_EQ(net.findPlace("p"), nullptr);
  for (const Transition* fused : net.getTransitions()) {
    // The four names are its own, the input transition, p and the output transition.
    EXPECT_EQ(fused->getNameHistory().size(), 4u);
    EXPECT_EQ(fused->getPreset().size(), 1u);
    EXPECT_EQ(fused->getPostset().size(), 1u);
  }
  // The leftover token of p was not enough for a firing, so nothing may have been added to x.
  EXPECT_EQ(place(net, "x").getTokenCount(), 0u);
}

class Rule5Kept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule5Kept, NothingIsFused) { expectUntouched(GetParam(), &PetriNet::reduce_rule_5); }
// The weights must give a whole number of firings of r per firing of h, so 3 against 2 is refused,
// and a weight of zero gives no number at all. With several output transitions it must also be
// clear which one gets the tokens. If p already holds enough for one, or h brings 4 where each
// takes 2, the tokens could be split between r1 and r2, and no single fused pair would describe
// that.
INSTANTIATE_TEST_SUITE_P(
    Rule5, Rule5Kept,
    ::testing::Values(
        Untouched{"OutputWeightZero", [](PetriNet& net) { build(net, "a=1 p=3 x", "h r", "a>h h>p p>r*0 r>x"); }},
        Untouched{"OutputWithInputLabel",
                  [](PetriNet& net) {
                    build(net, "a=1 p x", "h r", "a>h h>p p>r r>x");
                    transition(net, "r").addLabel(net.createInputLabel("i"), 1);
                  }},
        Untouched{"SharedTransition", [](PetriNet& net) { build(net, "a=1 p x", "h r", "a>h h>p p>h p>r r>x"); }},
        Untouched{"InputSynchronized",
                  [](PetriNet& net) {
                    build(net, "a=1 p x", "h r", "a>h h>p p>r r>x");
                    transition(net, "h").addLabel(net.createSynchronizeLabel("s"), 1);
                  }},
        Untouched{"LabelledInputAndOutputLabel",
                  [](PetriNet& net) {
                    build(net, "a=1 p x", "h r", "a>h h>p p>r r>x");
                    transition(net, "h").addLabel(net.createInputLabel("i"), 1);
                    transition(net, "r").addLabel(net.createOutputLabel("o"), 1);
                  }},
        Untouched{"OutputWithTwoInputs",
                  [](PetriNet& net) { build(net, "a=1 p x q=1", "h r", "a>h h>p p>r q>r r>x"); }},
        Untouched{"OutputProducesNothing", [](PetriNet& net) { build(net, "a=1 p", "h r", "a>h h>p p>r"); }},
        Untouched{"InputNotAMultiple", [](PetriNet& net) { build(net, "a=1 p x", "h r", "a>h h>p*3 p>r*2 r>x"); }},
        Untouched{"OutputWeightsDiffer",
                  [](PetriNet& net) { build(net, "a=1 p x", "h r1 r2", "a>h h>p*2 p>r1*2 p>r2 r1>x r2>x"); }},
        Untouched{"SeveralOutputsEnoughTokens",
                  [](PetriNet& net) { build(net, "a=1 p=2 x", "h r1 r2", "a>h h>p*2 p>r1*2 p>r2*2 r1>x r2>x"); }},
        Untouched{"SeveralOutputsOtherInputWeight",
                  [](PetriNet& net) { build(net, "a=1 p x", "h r1 r2", "a>h h>p*4 p>r1*2 p>r2*2 r1>x r2>x"); }},
        Untouched{"OutputLabelAndEnoughTokens",
                  [](PetriNet& net) {
                    build(net, "a=1 p=2 x", "h r", "a>h h>p*2 p>r*2 r>x");
                    // With 2 tokens on p, r would have to fire once ahead of time, and its output
                    // label would make that visible; without tokens the same label is accepted.
                    transition(net, "r").addLabel(net.createOutputLabel("o"), 1);
                  }},
        Untouched{"FinalCountOther",
                  [](PetriNet& net) {
                    build(net, "a=1 p=3 x", "h r", "a>h h>p*2 p>r*2 r>x");
                    // One firing of r leaves 3 - 2 = 1 token, so p cannot be asked to end empty.
                    net.getFinalCondition() = (place(net, "p") == 0u);
                  }}),
    title);

TEST(Rule5, FinalCountMustBeTheRest) {
  PetriNet net;
  build(net, "a=1 p=3 x", "h r", "a>h h>p*2 p>r*2 r>x");
  // r fires once on the 3 tokens and leaves 1, which is the very count asked for, so p==1 is met
  // and dropped. The proposition on x stays, and x has received the one token of that firing.
  net.getFinalCondition() = (place(net, "p") == 1u) && (place(net, "x") >= 0u);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_5), 1u);
  EXPECT_EQ(place(net, "x").getTokenCount(), 1u);
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(x>=0)");
}

// Rule 9

TEST(Rule9, JoinsEachInputTransitionWithTheOutputTransition) {
  PetriNet net;
  // u takes its tokens from p one by one, needs nothing else and carries no label, so tokens on p
  // can be passed on to x at once: 3 tokens times weight 2 make 6. The joined transition puts 1 *
  // 2 = 2 on x per firing.
  build(net, "a=1 p=3 x", "h u", "a>h h>p p>u u>x*2");
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_9), 1u);
  // u fires once for each of the three tokens of p.
  EXPECT_EQ(netDump(net), std::string("place a tokens=1 capacity=0\n"
                                      "place x tokens=6 capacity=0\n"
                                      "transition t1 type=INTERNAL cost=0 history=t1,h,p,u\n"
                                      "arc a -> t1 weight=1\n"
                                      "arc t1 -> x weight=2\n") +
                              defaultPort + "final TRUE\n");
}

TEST(Rule9, CarriesTheLabelsOfTheInputTransitions) {
  PetriNet net;
  // One firing of h brings 2 tokens to p and so two firings of u. x gets 1 from h and 2 * 1 from
  // u, together 3, and y gets 2.
  build(net, "a=1 p x y", "h u", "a>h h>p*2 h>x p>u u>x u>y");
  // A synchronized input transition is accepted here, while rule 5 refuses one. The label keeps
  // multiplicity one, as h still fires once, and the type of the new transition stays INTERNAL.
  transition(net, "h").addLabel(net.createSynchronizeLabel("s"), 1);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_9), 1u);
  EXPECT_EQ(netDump(net), "place a tokens=1 capacity=0\n"
                          "place x tokens=0 capacity=0\n"
                          "place y tokens=0 capacity=0\n"
                          "transition t1 type=INTERNAL cost=0 history=t1,h,p,u labels=/s:s*1\n"
                          "arc a -> t1 weight=1\n"
                          "arc t1 -> x weight=3\n"
                          "arc t1 -> y weight=2\n"
                          "port \"\" input= output= synchronous=s\n"
                          "final TRUE\n");
}

class Rule9Kept : public ::testing::TestWithParam<Untouched> {};
TEST_P(Rule9Kept, NothingIsJoined) { expectUntouched(GetParam(), &PetriNet::reduce_rule_9); }
// u must be a pure forwarder: it takes one token from p and nothing else, gives to some place
// other than p, and has no label that would make its early firing visible. OutputWithTwoInputs
// breaks this because u would have to wait for q as well, and OutputWeightTwo because a single
// token on p would be left waiting.
INSTANTIATE_TEST_SUITE_P(
    Rule9, Rule9Kept,
    ::testing::Values(
        Untouched{"OutputBackToPlace", [](PetriNet& net) { build(net, "a=1 p x", "h u", "a>h h>p p>u u>x u>p"); }},
        Untouched{"OutputWithoutOutputPlace", [](PetriNet& net) { build(net, "a=1 p", "h u", "a>h h>p p>u"); }},
        Untouched{"OutputWeightZero", [](PetriNet& net) { build(net, "a=1 p=2 x", "h u", "a>h h>p p>u*0 u>x"); }},
        Untouched{"OutputWeightTwo", [](PetriNet& net) { build(net, "a=1 p x", "h u", "a>h h>p p>u*2 u>x"); }},
        Untouched{"OutputLabelled",
                  [](PetriNet& net) {
                    build(net, "a=1 p x", "h u", "a>h h>p p>u u>x");
                    transition(net, "u").addLabel(net.createOutputLabel("o"), 1);
                  }},
        Untouched{"OutputWithTwoInputs",
                  [](PetriNet& net) { build(net, "a=1 p x q=1", "h u", "a>h h>p p>u q>u u>x"); }},
        Untouched{"FinalCountOther",
                  [](PetriNet& net) {
                    build(net, "a=1 p x", "h u", "a>h h>p p>u u>x");
                    // The rule passes all tokens of p on, so a condition that wants at least one
                    // to stay there cannot be kept.
                    net.getFinalCondition() = (place(net, "p") >= 1u);
                  }}),
    title);

TEST(Rules569, ShareNoTransitionWithinOneCall) {
  // Both places need t; the first in pointer order is taken, the other waits for the next call.
  PetriNet net;
  build(net, "a=1 p q x", "t u v", "a>t t>p t>q p>u u>x q>v v>x");
  // Rule 9 is the one run here. Both candidates would replace t, and once the first has done so, t
  // is gone; handling the second in the same pass would work on a removed transition. The net goes
  // from 4 places to 3 and then to 2.
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_9), 1u);
  EXPECT_EQ(net.getPlaces().size(), 3u);
  EXPECT_EQ(run(net, &PetriNet::reduce_rule_9), 1u);
  EXPECT_EQ(net.getPlaces().size(), 2u);
}

// Rules outside the driver

TEST(UnusedStatusPlaces, RemovesUnmarkedPlacesWithoutOutputTransition) {
  PetriNet net;
  // sink receives tokens that nothing takes, and lonely has no arcs at all; both are empty and go.
  // marked is like sink but holds a token and stays, and used has the output transition t.
  build(net, "sink marked=1 lonely used", "t", "used>t t>sink t>marked");
  // lonely is about to go, so the condition is expected to hold trivially afterwards.
  net.getFinalCondition() = (place(net, "lonely") == 0u);
  EXPECT_EQ(net.reduce_unused_status_places(), 2u);
  // Checked here by hand, as the rule is called directly and not through run.
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(net.findPlace("sink"), nullptr);
  EXPECT_EQ(net.findPlace("lonely"), nullptr);
  EXPECT_NE(net.findPlace("marked"), nullptr);
  EXPECT_TRUE(net.getFinalCondition() == true);
  // A second call finds nothing more, since the first took both places at once.
  EXPECT_EQ(net.reduce_unused_status_places(), 0u);
}

struct SuspiciousCase {
  const char* title;
  // Arcs between t and the places p, which holds a token, and q.
  const char* arcs;
  int label; // -1 none, else the Label::Type
  bool removed;
};

class SuspiciousTransitions : public ::testing::TestWithParam<SuspiciousCase> {};

// Takes a transition without output place, or without input place, and varies its label, since a
// label can stand in for the side that has no arcs.
TEST_P(SuspiciousTransitions, AreThoseThatNeedOrGiveNothing) {
  const SuspiciousCase& c = GetParam();
  PetriNet net;
  build(net, "p=1 q", "t", c.arcs);
  // The enumerators are stored as int so that -1 can mean no label; this relies on their values
  // not being negative.
  if (c.label >= 0) {
    // Goes through the port with the type from the table, where the create functions for labels
    // would need one call for each type.
    Label& label = net.getInterface().getPort("")->addLabel("l", static_cast<Label::Type>(c.label));
    transition(net, "t").addLabel(label, 1);
  }
  EXPECT_EQ(net.reduce_suspicious_transitions(), c.removed ? 1u : 0u);
  // Checks both directions: a transition reported as removed must be gone, and a kept one must
  // still be found.
  EXPECT_EQ(net.findTransition("t") == nullptr, c.removed);
  EXPECT_TRUE(netInvariantsHold(net));
}

// Without an output place t is kept by an output or synchronous label, while an input label does
// not help it. Without an input place the roles are reversed: the input label keeps t and the
// output label does not. With no arcs and no label t goes, and with arcs on both sides it needs no
// label.
INSTANTIATE_TEST_SUITE_P(SuspiciousTransitions, SuspiciousTransitions,
                         ::testing::Values(SuspiciousCase{"NoOutputInputLabel", "p>t", Label::INPUT, true},
                                           SuspiciousCase{"NoOutputOutputLabel", "p>t", Label::OUTPUT, false},
                                           SuspiciousCase{"NoInputOutputLabel", "t>q", Label::OUTPUT, true},
                                           SuspiciousCase{"NoInputInputLabel", "t>q", Label::INPUT, false},
                                           SuspiciousCase{"NoArcsNoLabel", "", -1, true},
                                           SuspiciousCase{"NoArcsSynchronous", "", Label::SYNCHRONOUS, false},
                                           SuspiciousCase{"SynchronousWithoutOutput", "p>t", Label::SYNCHRONOUS, false},
                                           SuspiciousCase{"BothSides", "p>t t>q", -1, false}),
                         [](const ::testing::TestParamInfo<SuspiciousCase>& info) { return info.param.title; });

TEST(RulesOutsideTheDriver, CanGoOnRemovingWhenCalledInTurn) {
  PetriNet net;
  // Removing the sink leaves u without output; removing u leaves q without output transition.
  build(net, "p=1 q sink", "t u", "p>t t>q q>u u>sink");
  EXPECT_EQ(net.reduce_unused_status_places(), 1u);
  EXPECT_EQ(net.reduce_suspicious_transitions(), 1u);
  EXPECT_EQ(net.reduce_unused_status_places(), 1u);
  EXPECT_EQ(net.reduce_suspicious_transitions(), 1u);
  // Nothing more goes: p has lost its last output transition with t, but it holds a token, and
  // this rule takes only unmarked places.
  EXPECT_EQ(net.reduce_unused_status_places(), 0u);
  EXPECT_EQ(netDump(net), std::string("place p tokens=1 capacity=0\n") + defaultPort + "final TRUE\n");
}

} // namespace
