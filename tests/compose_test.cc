/*
 * Checks the composition of nets on two levels. The first group joins only two interfaces, through
 * a constructor that reports the fate of each old label in one of three containers: kept as a new
 * label, turned into a channel place, or common to both sides as a synchronous label. The second
 * group composes whole nets and compares a text dump of the result, in which channels, fused
 * transitions and blocking places show as lines. Both groups use tables whose build functions fill
 * two empty nets; the tests then compose them, compare with the expected texts and check that the
 * operands that are only read stay unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "formula.h"
#include "formula_text.h"
#include "invariants.h"
#include "net_dump.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::formulaText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

// ---- Composition of interfaces -------------------------------------------------------------

// "port/name:type" of a label, for comparing containers without addresses.
std::string labelText(const Label* label) {
  // A label that is neither input nor output prints as "s".
  const char* type = label->getType() == Label::INPUT ? "i" : label->getType() == Label::OUTPUT ? "o" : "s";
  return label->getPort().getName() + "/" + label->getName() + ":" + type;
}

// What the composition made of the labels of two nets, as texts.
struct Composed {
  // Multisets, because different labels can have the same text: two inputs "a" in the default port
  // give "/a:i => /a:i" twice, and a set would hide the loss of one.
  std::multiset<std::string> kept;      // old label -> new label, "old => new"
  std::multiset<std::string> channels;  // old label -> place name, "old => place"
  std::multiset<std::string> common;    // common synchronous labels
  std::string dump;
  bool everyLabelOnce = true;
};

// The composed net lives only inside this function, and the containers point into it. Everything
// the caller compares is therefore turned into text before the return, while the checks that need
// the pointers are made here.
Composed composeInterfaces(PetriNet& first, PetriNet& second) {
  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  // The three containers start empty and are filled by the constructor. Their keys are labels of
  // the old nets, their values belong to the new one.
  PetriNet net(first.getInterface(), second.getInterface(), label2label, label2place, commonLabels);
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_TRUE(net.getTransitions().empty());
  EXPECT_TRUE(net.getArcs().empty());
  EXPECT_TRUE(net.getFinalCondition() == true);
  Composed result;
  for (const auto& entry : label2label) {
    result.kept.insert(labelText(entry.first) + " => " + labelText(entry.second));
    EXPECT_EQ(&entry.second->getPetriNet(), &net);
    // Kept labels come without transitions, because composing interfaces creates none; connecting
    // them is left to the composition of whole nets.
    EXPECT_TRUE(entry.second->getTransitions().empty());
  }
  for (const auto& entry : label2place) {
    result.channels.insert(labelText(entry.first) + " => " + entry.second->getName());
    EXPECT_EQ(net.getPlaces().count(entry.second), 1u);
  }
  for (const Label* label : commonLabels) {
    result.common.insert(labelText(label));
  }
  // Every label of both interfaces ends up in exactly one of the three containers.
  for (PetriNet* side : {&first, &second}) {
    for (const auto& port : side->getInterface().getPorts()) {
      for (Label* label : port.second->getAllLabels()) {
        // Each count is 0 or 1. A sum of 0 means that the label was lost, a sum of 2 or more that
        // it was filed twice, so only 1 is right.
        const std::size_t found = label2label.count(label) + label2place.count(label) + commonLabels.count(label);
        if (found != 1) {
          result.everyLabelOnce = false;
          ADD_FAILURE() << labelText(label) << " is in " << found << " containers";
        }
      }
    }
  }
  result.dump = netDump(net);
  return result;
}

TEST(InterfaceComposition, OnlyDefaultPorts) {
  PetriNet first;
  PetriNet second;
  const Composed result = composeInterfaces(first, second);
  EXPECT_TRUE(result.kept.empty());
  EXPECT_TRUE(result.channels.empty());
  EXPECT_TRUE(result.common.empty());
  // The default port, whose name is empty, is there even when neither side has a label.
  EXPECT_EQ(result.dump, "port \"\" input= output= synchronous=\nfinal TRUE\n");
}

TEST(InterfaceComposition, MatchedInputAndOutputBecomeOnePlace) {
  PetriNet first;
  PetriNet second;
  first.createPort("x");
  second.createPort("x");
  first.createInputLabel("a", "x");
  second.createOutputLabel("a", "x");
  const Composed result = composeInterfaces(first, second);
  EXPECT_TRUE(result.kept.empty());
  // Both labels of the pair lead to the same place, which takes over their name.
  EXPECT_EQ(result.channels, (std::multiset<std::string>{"x/a:i => a", "x/a:o => a"}));
  // Port "x" has no label left after the match and does not appear in the result.
  EXPECT_EQ(result.dump, "place a tokens=0 capacity=0\nport \"\" input= output= synchronous=\nfinal TRUE\n");
}

TEST(InterfaceComposition, SameNameInOtherPortsGivesNoPlace) {
  PetriNet first;
  PetriNet second;
  first.createPort("x");
  second.createPort("y");
  first.createInputLabel("a", "x");
  second.createOutputLabel("a", "y");
  const Composed result = composeInterfaces(first, second);
  // An equal name is not enough for a channel; the port has to agree as well. Each port exists on
  // one side only here, so both are copied with their labels.
  EXPECT_EQ(result.kept, (std::multiset<std::string>{"x/a:i => x/a:i", "y/a:o => y/a:o"}));
  EXPECT_TRUE(result.channels.empty());
  EXPECT_EQ(result.dump, R"(port "" input= output= synchronous=
port "x" input=a output= synchronous=
port "y" input= output=a synchronous=
final TRUE
)");
}

// One composition of two interfaces. The build function receives two empty nets, and the remaining
// fields are the texts that composeInterfaces() has to return for them.
struct PortCase {
  const char* name;
  std::function<void(PetriNet&, PetriNet&)> build;
  std::multiset<std::string> kept;
  std::multiset<std::string> channels;
  std::multiset<std::string> common;
  const char* dump;
};

const PortCase portCases[] = {
    {"TwoInputsOfOneName",
     [](PetriNet& a, PetriNet& b) {
       // Two inputs make no pair. Both are kept, so the composed port holds two labels of one
       // name.
       a.createInputLabel("a");
       b.createInputLabel("a");
     },
     {"/a:i => /a:i", "/a:i => /a:i"}, {}, {},
     "port \"\" input=a,a output= synchronous=\nfinal TRUE\n"},
    {"CommonSynchronousLabel",
     [](PetriNet& a, PetriNet& b) {
       // A common synchronous label is reported for both sides but gets no successor, so the
       // composed port ends up empty.
       a.createSynchronizeLabel("s");
       b.createSynchronizeLabel("s");
     },
     {}, {}, {"/s:s", "/s:s"},
     "port \"\" input= output= synchronous=\nfinal TRUE\n"},
    {"SynchronousMeetsInput",
     [](PetriNet& a, PetriNet& b) {
       // A synchronous label pairs neither with an input nor with a place: both labels "s" stay on
       // the port, each with its own type.
       a.createSynchronizeLabel("s");
       b.createInputLabel("s");
     },
     {"/s:s => /s:s", "/s:i => /s:i"}, {}, {},
     "port \"\" input=s output= synchronous=s\nfinal TRUE\n"},
    {"OutputOfTheSecondMeetsInputOfTheFirst",
     [](PetriNet& a, PetriNet& b) {
       // Channels arise in both directions: "m" is an output of the first net and "k" an output of
       // the second. Each pair gives two entries but one place, while "z" finds no partner and
       // stays.
       a.createOutputLabel("m");
       a.createInputLabel("k");
       b.createInputLabel("m");
       b.createOutputLabel("k");
       b.createOutputLabel("z");
     },
     {"/z:o => /z:o"}, {"/k:i => k", "/k:o => k", "/m:o => m", "/m:i => m"}, {},
     "place k tokens=0 capacity=0\nplace m tokens=0 capacity=0\n"
     "port \"\" input= output=z synchronous=\nfinal TRUE\n"},
    {"PortOfOneSideIsCopiedEvenEmpty",
     [](PetriNet& a, PetriNet& b) {
       // A port that exists on one side only is taken over whole, and so "only" appears although
       // it has no label.
       a.createPort("only");
       b.createPort("other");
       b.createSynchronizeLabel("q", "other");
       b.createInputLabel("r", "other");
     },
     {"other/q:s => other/q:s", "other/r:i => other/r:i"}, {}, {},
     "port \"\" input= output= synchronous=\nport \"only\" input= output= synchronous=\n"
     "port \"other\" input=r output= synchronous=q\nfinal TRUE\n"},
    {"SharedPortWithOnlyMatchesIsLeftOut",
     [](PetriNet& a, PetriNet& b) {
       // A port that both sides have is created only if a label remains for it. "x" loses its
       // single pair and "y" was empty from the start, so neither is in the dump. The default port
       // is the exception.
       a.createPort("x");
       b.createPort("x");
       a.createSynchronizeLabel("s", "x");
       b.createSynchronizeLabel("s", "x");
       a.createPort("y");
       b.createPort("y");
     },
     {}, {}, {"x/s:s", "x/s:s"},
     "port \"\" input= output= synchronous=\nfinal TRUE\n"},
};

class PortComposition : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortComposition, Containers) {
  PetriNet first;
  PetriNet second;
  GetParam().build(first, second);
  // Taken before the composition, so that the comparison at the end shows any change to the two
  // source nets.
  const std::string firstBefore = netDump(first);
  const std::string secondBefore = netDump(second);
  const Composed result = composeInterfaces(first, second);
  EXPECT_EQ(result.kept, GetParam().kept);
  EXPECT_EQ(result.channels, GetParam().channels);
  EXPECT_EQ(result.common, GetParam().common);
  EXPECT_EQ(result.dump, GetParam().dump);
  EXPECT_EQ(netDump(first), firstBefore);
  EXPECT_EQ(netDump(second), secondBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, PortComposition, ::testing::ValuesIn(portCases),
                         [](const ::testing::TestParamInfo<PortCase>& info) { return info.param.name; });

TEST(InterfaceComposition, LabelsAreFiledByType) {
  PetriNet first;
  PetriNet second;
  first.createInputLabel("i");
  first.createOutputLabel("o");
  second.createSynchronizeLabel("s");
  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  PetriNet net(first.getInterface(), second.getInterface(), label2label, label2place, commonLabels);
  // Both nets have the default port, so labels of the first and the second net meet on a single
  // port here.
  Port& port = *net.getInterface().getPort("");
  ASSERT_EQ(port.getInputLabels().size(), 1u);
  ASSERT_EQ(port.getOutputLabels().size(), 1u);
  ASSERT_EQ(port.getSynchronousLabels().size(), 1u);
  // The ASSERTs on the sizes have to come first: begin() of an empty set must not be dereferenced.
  EXPECT_EQ((*port.getInputLabels().begin())->getName(), "i");
  EXPECT_EQ((*port.getOutputLabels().begin())->getName(), "o");
  EXPECT_EQ((*port.getSynchronousLabels().begin())->getName(), "s");
  EXPECT_EQ(port.getAllLabels().size(), 3u);
  EXPECT_EQ(&(*port.getInputLabels().begin())->getPort(), &port);
}

// With two labels of one name in a port, the first of them in pointer order decides a lookup;
// a label that no pass joined to a partner is still kept on the composed interface.
TEST(InterfaceComposition, SecondInputOfOneNameIsNotDropped) {
  PetriNet first;
  PetriNet second;
  first.createOutputLabel("a");
  Label& one = second.createInputLabel("a");
  Label& two = second.createInputLabel("a");
  // Addresses vary between runs, so the expected partner is worked out here: the lookup meets the
  // label with the lower address first.
  Label* partner = &one < &two ? &one : &two;
  Label* other = partner == &one ? &two : &one;
  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  PetriNet net(first.getInterface(), second.getInterface(), label2label, label2place, commonLabels);
  EXPECT_EQ(label2place.count(partner), 1u);
  EXPECT_EQ(label2place.count(other), 0u);
  ASSERT_EQ(label2label.count(other), 1u);
  EXPECT_EQ(label2label.at(other)->getType(), Label::INPUT);
  // The single output of the first net yields one place. The input left over keeps the name "a" on
  // the port, so place and label share it.
  EXPECT_EQ(net.getPlaces().size(), 1u);
  EXPECT_EQ(netDump(net), "place a tokens=0 capacity=0\nport \"\" input=a output= synchronous=\nfinal TRUE\n");
  // Runs the same nets through the helper for its check that each label lands in exactly one
  // container.
  composeInterfaces(first, second);
}

TEST(InterfaceComposition, SynchronousLabelBehindAnInputOfItsNameIsNotDropped) {
  PetriNet first;
  PetriNet second;
  Label& s = first.createSynchronizeLabel("s");
  Label& sync = second.createSynchronizeLabel("s");
  Label& input = second.createInputLabel("s");
  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  PetriNet net(first.getInterface(), second.getInterface(), label2label, label2place, commonLabels);
  // The first net has no output "s" with which this input could form a channel, so it is kept.
  EXPECT_EQ(label2label.count(&input), 1u);
  // Of the two labels named s, the input label comes first by type and decides the lookup: no
  // pair, and both synchronous labels stay, wherever the labels lie in memory.
  EXPECT_TRUE(commonLabels.empty());
  EXPECT_EQ(label2label.count(&s), 1u);
  EXPECT_EQ(label2label.count(&sync), 1u);
  EXPECT_EQ(netDump(net), "port \"\" input=s output= synchronous=s,s\nfinal TRUE\n");
  composeInterfaces(first, second);
}

TEST(InterfaceComposition, LabelJoinedByAnEarlierPassIsOnlyAChannel) {
  // The first port holds an input and an output named a, the second an output a: the input takes
  // the second port's output as partner, whatever the pointer order of the first port's labels.
  PetriNet first;
  PetriNet second;
  Label& input = first.createInputLabel("a");
  Label& output = first.createOutputLabel("a");
  Label& partner = second.createOutputLabel("a");
  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  PetriNet net(first.getInterface(), second.getInterface(), label2label, label2place, commonLabels);
  // An ASSERT, because at() in the next line throws if the label is missing.
  ASSERT_EQ(label2place.count(&input), 1u);
  EXPECT_EQ(label2place.at(&partner), label2place.at(&input));
  // The partner is already used up by the input. Were it filed again as a kept label, the composed
  // port would show a second output "a" next to the one left over from the first net.
  EXPECT_EQ(label2label.count(&partner), 0u);
  EXPECT_EQ(label2label.count(&output), 1u);
  EXPECT_EQ(netDump(net), "place a tokens=0 capacity=0\nport \"\" input= output=a synchronous=\nfinal TRUE\n");
  composeInterfaces(first, second);
}

TEST(InterfaceComposition, PlacesFollowPortNameOrderInputsFirst) {
  PetriNet first;
  PetriNet second;
  first.createPort("b");
  first.createPort("a");
  second.createPort("a");
  second.createPort("b");
  first.createOutputLabel("", "b");
  first.createOutputLabel("x", "a");
  first.createInputLabel("", "a");
  second.createInputLabel("", "b");
  second.createInputLabel("x", "a");
  second.createOutputLabel("", "a");
  // Empty label names make places with unique names, which shows the order of creation.
  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  PetriNet net(first.getInterface(), second.getInterface(), label2label, label2place, commonLabels);
  EXPECT_TRUE(netInvariantsHold(net));
  // Port "a" is handled before "b" although "b" was created first, so the unnamed channel of "a"
  // becomes "p1" and that of "b" becomes "p2". The channel "x" has a name of its own and uses up
  // no number.
  EXPECT_EQ(label2place.at(first.getInterface().getPort("a")->findLabel(""))->getName(), "p1");
  EXPECT_EQ(label2place.at(first.getInterface().getPort("a")->findLabel("x"))->getName(), "x");
  EXPECT_EQ(label2place.at(first.getInterface().getPort("b")->findLabel(""))->getName(), "p2");
}

// ---- Composition of open nets ---------------------------------------------------------------

struct ComposeCase {
  // The first prefix goes before the names of the net that is composed, the second before those of
  // the other net. A fused transition uses only the second: t and u with "A." and "B." give
  // "tB.u", with "-" they give "t-u". Channel and blocking places get no prefix.
  const char* name;
  std::function<void(PetriNet&, PetriNet&)> build;
  const char* prefix;
  const char* netPrefix;
  const char* dump;
};

const ComposeCase composeCases[] = {
    {"NoInterfaceLabels",
     [](PetriNet& a, PetriNet& b) {
       Place& p = a.createPlace("p", 1, 0);
       Transition& t = a.createTransition("t");
       a.createArc(p, t, 2);
       Place& q = b.createPlace("q", 0, 0);
       Transition& u = b.createTransition("u");
       b.createArc(u, q, 1);
       // The condition has to follow its place to the new name: p==0 becomes A.p==0. The TRUE of
       // the other net adds no operand to the conjunction.
       a.getFinalCondition() = (p == 0);
     },
     "A.", "B.",
     R"(place A.p tokens=1 capacity=0
place B.q tokens=0 capacity=0
transition A.t type=INTERNAL cost=0
transition B.u type=INTERNAL cost=0
arc A.p -> A.t weight=2
arc B.u -> B.q weight=1
port "" input= output= synchronous=
final AND(A.p==0)
)"},
    {"ChannelPlaceWithWeights",
     [](PetriNet& a, PetriNet& b) {
       a.createPort("x");
       b.createPort("x");
       Transition& t = a.createTransition("t");
       // The multiplicity of a label becomes the weight of the arc to the channel place. The input
       // with 2 gives an arc from the channel to t with weight 2, the output of u an arc to the
       // channel with weight 1. With its labels turned into arcs, each transition is INTERNAL
       // again.
       t.addLabel(a.createInputLabel("a", "x"), 2);
       Transition& u = b.createTransition("u");
       u.addLabel(b.createOutputLabel("a", "x"), 1);
       Place& q = b.createPlace("q", 0, 0);
       b.getFinalCondition() = (q >= 1);
     },
     "A.", "B.",
     R"(place B.q tokens=0 capacity=0
place a tokens=0 capacity=0
transition A.t type=INTERNAL cost=0
transition B.u type=INTERNAL cost=0
arc B.u -> a weight=1
arc a -> A.t weight=2
port "" input= output= synchronous=
final AND(B.q>=1)
)"},
    {"FusionOfCommonSynchronousLabel",
     [](PetriNet& a, PetriNet& b) {
       Place& p = a.createPlace("p", 1, 0);
       Transition& t = a.createTransition("t");
       // Costs are added when transitions are fused: 2 + 3 = 5. The result also takes the arcs of
       // both, the one from p and the one to q, with their weights.
       t.setCost(2);
       a.createArc(p, t, 1);
       t.addLabel(a.createSynchronizeLabel("s"), 1);
       Place& q = b.createPlace("q", 0, 0);
       Transition& u = b.createTransition("u");
       u.setCost(3);
       b.createArc(u, q, 4);
       u.addLabel(b.createSynchronizeLabel("s"), 1);
     },
     "A.", "B.",
     R"(place A.p tokens=1 capacity=0
place B.q tokens=0 capacity=0
transition tB.u type=INTERNAL cost=5
arc A.p -> tB.u weight=1
arc tB.u -> B.q weight=4
port "" input= output= synchronous=
final AND()
)"},
    {"FusedCostAboveIntRangeSaturates",
     [](PetriNet& a, PetriNet& b) {
       a.createTransition("t").addLabel(a.createSynchronizeLabel("s"), 1);
       // The sum INT_MAX + 1 does not fit into an int, and signed overflow is undefined. The cost
       // has to stop at the largest value.
       a.findTransition("t")->setCost(INT_MAX);
       b.createTransition("u").addLabel(b.createSynchronizeLabel("s"), 1);
       b.findTransition("u")->setCost(1);
     },
     "A.", "-",
     R"(transition t-u type=INTERNAL cost=2147483647
port "" input= output= synchronous=
final AND()
)"},
    {"FusedCostBelowIntRangeSaturates",
     [](PetriNet& a, PetriNet& b) {
       a.createTransition("t").addLabel(a.createSynchronizeLabel("s"), 1);
       // The same at the lower end: INT_MIN - 1 has to stop at the smallest value.
       a.findTransition("t")->setCost(INT_MIN);
       b.createTransition("u").addLabel(b.createSynchronizeLabel("s"), 1);
       b.findTransition("u")->setCost(-1);
     },
     "A.", "-",
     R"(transition t-u type=INTERNAL cost=-2147483648
port "" input= output= synchronous=
final AND()
)"},
    {"MultiplicitiesAreNotCompared",
     [](PetriNet& a, PetriNet& b) {
       // One side carries "s" twice, the other once. Only the presence of the label counts, so the
       // pair is fused and gets no blocking place.
       a.createTransition("t").addLabel(a.createSynchronizeLabel("s"), 2);
       b.createTransition("u").addLabel(b.createSynchronizeLabel("s"), 1);
     },
     "A.", "-",
     R"(transition t-u type=INTERNAL cost=0
port "" input= output= synchronous=
final AND()
)"},
    {"UnmatchedCarrierIsBlocked",
     [](PetriNet& a, PetriNet& b) {
       Transition& t = a.createTransition("t");
       t.addLabel(a.createSynchronizeLabel("s"), 1);
       t.addLabel(a.createOutputLabel("o"), 1);
       // Makes "s" common without giving it to a transition of this net. Nothing can join t, so it
       // gets an arc from the new unmarked place "p1" and can never fire. Its output "o" stays all
       // the same, and u, which carries no label, is not blocked.
       b.createSynchronizeLabel("s");
       b.createTransition("u");
     },
     "A.", "B.",
     R"(place p1 tokens=0 capacity=0
transition A.t type=OUTPUT cost=0 labels=/o:o*1
transition B.u type=INTERNAL cost=0
arc p1 -> A.t weight=1
port "" input= output=o synchronous=
final AND()
)"},
    {"UnmatchedCarrierOfTheOtherNetIsBlocked",
     [](PetriNet& a, PetriNet& b) {
       // The roles are exchanged: here the first net declares "s" without a carrier, and the
       // transition of the second net is the one to be blocked.
       a.createSynchronizeLabel("s");
       b.createTransition("u").addLabel(b.createSynchronizeLabel("s"), 1);
     },
     "A.", "B.",
     R"(place p1 tokens=0 capacity=0
transition B.u type=INTERNAL cost=0
arc p1 -> B.u weight=1
port "" input= output= synchronous=
final AND()
)"},
    {"MismatchedPairIsFusedAndBlocked",
     [](PetriNet& a, PetriNet& b) {
       Transition& t = a.createTransition("t");
       t.addLabel(a.createSynchronizeLabel("s"), 1);
       // The pair shares "s", which is enough for a fusion, but u does not carry the common label
       // "r" that t needs. The fused transition therefore gets an arc from an unmarked place.
       t.addLabel(a.createSynchronizeLabel("r"), 1);
       b.createTransition("u").addLabel(b.createSynchronizeLabel("s"), 1);
       b.createSynchronizeLabel("r");
     },
     "A.", "B.",
     R"(place p1 tokens=0 capacity=0
transition tB.u type=INTERNAL cost=0
arc p1 -> tB.u weight=1
port "" input= output= synchronous=
final AND()
)"},
    {"OneTransitionMeetsTwo",
     [](PetriNet& a, PetriNet& b) {
       // t carries "s" and "r". It shares "s" with u and both labels with v, so it is fused twice,
       // and each result gets its own copy of the arc to p. Only t.u is blocked, because u lacks
       // "r"; the labels of t and v agree.
       Place& p = a.createPlace("p", 0, 0);
       Transition& t = a.createTransition("t");
       a.createArc(t, p, 1);
       t.addLabel(a.createSynchronizeLabel("s"), 1);
       t.addLabel(a.createSynchronizeLabel("r"), 1);
       Label& s = b.createSynchronizeLabel("s");
       Label& r = b.createSynchronizeLabel("r");
       b.createTransition("u").addLabel(s, 1);
       Transition& v = b.createTransition("v");
       v.addLabel(s, 1);
       v.addLabel(r, 1);
     },
     "A.", ".",
     R"(place A.p tokens=0 capacity=0
place p1 tokens=0 capacity=0
transition t.u type=INTERNAL cost=0
transition t.v type=INTERNAL cost=0
arc p1 -> t.u weight=1
arc t.u -> A.p weight=1
arc t.v -> A.p weight=1
port "" input= output= synchronous=
final AND()
)"},
    {"SynchronousLabelWithoutPartnerStays",
     [](PetriNet& a, PetriNet& b) {
       Transition& t = a.createTransition("t");
       // "z" and "y" each exist on one side only, so they are not common. They stay on the
       // interface, and t keeps its label and is not blocked.
       t.addLabel(a.createSynchronizeLabel("z"), 1);
       b.createSynchronizeLabel("y");
     },
     "A.", "B.",
     R"(transition A.t type=INTERNAL cost=0 labels=/z:s*1
port "" input= output= synchronous=y,z
final AND()
)"},
    {"EmptyNetPrefixJoinsNamesDirectly",
     [](PetriNet& a, PetriNet& b) {
       // With both prefixes empty nothing separates the two names, and t and u become "tu".
       a.createTransition("t").addLabel(a.createSynchronizeLabel("s"), 1);
       b.createTransition("u").addLabel(b.createSynchronizeLabel("s"), 1);
     },
     "", "",
     R"(transition tu type=INTERNAL cost=0
port "" input= output= synchronous=
final AND()
)"},
    {"FusedTransitionTakesChannelsAndKeptLabels",
     [](PetriNet& a, PetriNet& b) {
       a.createPort("x");
       b.createPort("x");
       Transition& t = a.createTransition("t");
       t.addLabel(a.createSynchronizeLabel("s", "x"), 1);
       // "m" is an output of t and an input of u, so after the fusion a single transition has arcs
       // in both directions with the channel: it takes 3 and puts back 2. "e" and "f" have no
       // partner, stay as labels and make the result INOUT. They also keep port "x" alive,
       // although "s" and "m" are gone from it.
       t.addLabel(a.createOutputLabel("m", "x"), 2);
       t.addLabel(a.createInputLabel("e", "x"), 1);
       Transition& u = b.createTransition("u");
       u.addLabel(b.createSynchronizeLabel("s", "x"), 1);
       u.addLabel(b.createInputLabel("m", "x"), 3);
       u.addLabel(b.createOutputLabel("f", "x"), 1);
     },
     "A.", "B.",
     R"(place m tokens=0 capacity=0
transition tB.u type=INOUT cost=0 labels=x/e:i*1,x/f:o*1
arc m -> tB.u weight=3
arc tB.u -> m weight=2
port "" input= output= synchronous=
port "x" input=e output=f synchronous=
final AND()
)"},
};

class Compose : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(Compose, Result) {
  const ComposeCase& c = GetParam();
  PetriNet net;
  PetriNet other;
  c.build(net, other);
  // The net on which compose() is called is operand and result in one, whereas the argument must
  // not change. Its dump is kept here for the comparison below.
  const std::string otherBefore = netDump(other);
  net.compose(other, c.prefix, c.netPrefix);
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(netDump(net), c.dump);
  EXPECT_EQ(netDump(other), otherBefore);
  EXPECT_TRUE(netInvariantsHold(other));
}

INSTANTIATE_TEST_SUITE_P(Cases, Compose, ::testing::ValuesIn(composeCases),
                         [](const ::testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

TEST(Compose, TwoTrueConditionsGiveAnEmptyConjunction) {
  PetriNet net;
  PetriNet other;
  net.compose(other, "A.", "B.");
  // Both conditions are TRUE and give no operand, so the result is a conjunction of nothing. Its
  // type is CONJUNCTION, and it does not compare equal to true.
  EXPECT_EQ(net.getFinalCondition().getFormula().getType(), formula::Formula::CONJUNCTION);
  EXPECT_FALSE(net.getFinalCondition() == true);
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND()");
  EXPECT_EQ(net.getInterface().getPorts().size(), 1u);
  EXPECT_NE(net.getInterface().getPort(""), nullptr);
}

TEST(Compose, BothConditionsAreConjoined) {
  PetriNet net;
  PetriNet other;
  Place& p = net.createPlace("p", 0, 0);
  Place& q = other.createPlace("p", 0, 0);
  // Both nets use the name "p"; only the prefixes tell the places apart afterwards. The operands
  // of the second net's conjunction are taken directly into the new one, whereas the disjunction
  // stays together as a single operand.
  net.getFinalCondition() = (p == 1) || (p == 2);
  other.getFinalCondition() = (q == 0) && (q <= 4);
  net.compose(other, "1.", "2.");
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(2.p<=4, 2.p==0, OR(1.p==1, 1.p==2))");
}

TEST(Compose, ResultConsistsOfNewObjects) {
  PetriNet net;
  PetriNet other;
  // Token count, cost, arc weight, current name and the additional port have to survive the
  // composition. Capacity, older names, the interface mark, roles, warnings and constraint labels
  // set below have to be gone.
  Place& p = net.createPlace("p", 3, 7);
  p.setName("p2");
  p.setWasInterface(true);
  p.setMaxOccurrence(4);
  Transition& t = net.createTransition("t");
  t.addRole("worker");
  t.setCost(6);
  net.createArc(p, t, 1);
  net.setWarnings(9);
  net.setConstraintLabels({{&t, {"x"}}});
  net.createPort("extra");
  net.compose(other, "A.", "B.");
  EXPECT_TRUE(netInvariantsHold(net));
  // Fresh places and transitions: one-entry histories, no capacity, marks and roles unset.
  EXPECT_EQ(netDump(net), R"(place A.p2 tokens=3 capacity=0
transition A.t type=INTERNAL cost=6
arc A.p2 -> A.t weight=1
port "" input= output= synchronous=
port "extra" input= output= synchronous=
final AND()
)");
  EXPECT_EQ(net.getWarnings(), 0u);
  EXPECT_TRUE(net.getRoles().empty());
  // The old names are no longer found, because the places and transitions in the net are new
  // objects with prefixed names. The references p and t must not be used from here on.
  EXPECT_EQ(net.findNode("p2"), nullptr);
  EXPECT_EQ(net.findNode("t"), nullptr);
  // The constraint labels are gone: a product with this net as constraint net changes nothing
  // but the names.
  PetriNet constrained;
  constrained.createTransition("x");
  constrained.produce(net, "", "c");
  // Had the entry for "x" survived, the product would have treated x as constrained. As it is, x
  // only gets a new name, formed with the empty prefix.
  EXPECT_NE(constrained.findTransition(".x"), nullptr);
}

TEST(Compose, WithItselfWorksOnACopy) {
  PetriNet net;
  Place& p = net.createPlace("p", 1, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  // Both operands are the same net, so "s" is common and t is fused with its own counterpart to
  // "tR.t". The same happens to v through "r".
  t.addLabel(net.createSynchronizeLabel("s"), 1);
  // Label names are unique in the port: a channel would need an input and an output of one name,
  // and which of the two a lookup meets first would depend on addresses.
  Transition& u = net.createTransition("u");
  net.createArc(u, p, 1);
  // Two outputs of one name form no channel. Both are kept, which puts "m" on the port twice and
  // leaves L.u and R.u separate.
  u.addLabel(net.createOutputLabel("m"), 1);
  Transition& v = net.createTransition("v");
  v.addLabel(net.createSynchronizeLabel("r"), 1);
  net.getFinalCondition() = (p == 1);

  // The expected result comes from two separate copies, where reading the argument cannot collide
  // with rebuilding the net. Composing the net with itself has to give the same dump, so the
  // argument must be read as it was before the first change.
  PetriNet expected(net);
  const PetriNet copy(net);
  expected.compose(copy, "L.", "R.");
  net.compose(net, "L.", "R.");
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(netDump(net), netDump(expected));
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(L.p==1, R.p==1)");
  EXPECT_EQ(netDump(net), R"(place L.p tokens=1 capacity=0
place R.p tokens=1 capacity=0
transition L.u type=OUTPUT cost=0 labels=/m:o*1
transition R.u type=OUTPUT cost=0 labels=/m:o*1
transition tR.t type=INTERNAL cost=0
transition vR.v type=INTERNAL cost=0
arc L.p -> tR.t weight=1
arc L.u -> L.p weight=1
arc R.p -> tR.t weight=1
arc R.u -> R.p weight=1
port "" input= output=m,m synchronous=
final AND(L.p==1, R.p==1)
)");
}

TEST(Compose, ManySynchronousPartnersFuseByName) {
  // Transitions meet only through shared names: s0 joins one pair, s1 two pairs, s2 none.
  PetriNet net;
  PetriNet other;
  for (int i = 0; i < 3; ++i) {
    const std::string s = "s" + std::to_string(i);
    net.createTransition("a" + std::to_string(i)).addLabel(net.createSynchronizeLabel(s), 1);
    // Declares each label on the other side without a carrier. This makes "s2" common although no
    // transition there will use it, which is what blocks a2.
    other.createSynchronizeLabel(s);
  }
  Label* s1 = other.getInterface().findLabel("s1");
  Label* s0 = other.getInterface().findLabel("s0");
  other.createTransition("b0").addLabel(*s0, 1);
  // b1 and c1 both carry "s1", so a1 is fused once with each and does not remain as a transition
  // of its own.
  other.createTransition("b1").addLabel(*s1, 1);
  other.createTransition("c1").addLabel(*s1, 1);
  // The first prefix is empty, so the unmatched a2 keeps its plain name. The second one serves as
  // separator in the fused names, as in "a0_b0".
  net.compose(other, "", "_");
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(netDump(net), R"(place p1 tokens=0 capacity=0
transition a0_b0 type=INTERNAL cost=0
transition a1_b1 type=INTERNAL cost=0
transition a1_c1 type=INTERNAL cost=0
transition a2 type=INTERNAL cost=0
arc p1 -> a2 weight=1
port "" input= output= synchronous=
final AND()
)");
}

} // namespace
