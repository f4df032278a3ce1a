/*
 * Checks how PetriNet::normalize() changes a net in which a transition carries several labels, or
 * one label with a multiplicity other than 1. A treated input or output label moves to a new
 * exchange transition, and two new places connect that transition to the former carriers. Builder
 * functions make small nets, and a table pairs them with the expected dump and label map.
 * Normalization changes a net in place, so the parameterized tests build fresh nets from the
 * table. The plain tests at the end cover label links, synchronous labels, treatment order and the
 * choice of new names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

// The label map with transitions replaced by their names.
std::map<std::string, std::string> byName(const std::map<Transition*, std::string>& labels) {
  // The keys of normalize()'s map are addresses, which differ from run to run; names let the
  // result be compared with a literal map.
  std::map<std::string, std::string> result;
  for (const auto& entry : labels) {
    result[entry.first->getName()] = entry.second;
  }
  return result;
}

// One row of the table. `normalBefore` is the expected isNormal() of the net as built, while
// `dump` and `labels` describe it after normalize(). `build` is called on several empty nets, so
// it must give the same net each time.
struct NormalizeCase {
  const char* name;
  std::function<void(PetriNet&)> build;
  bool normalBefore;
  const char* dump;
  std::map<std::string, std::string> labels;
};

void noLabels(PetriNet& net) {
  Place& p1 = net.createPlace("p1", 1, 0);
  Transition& t1 = net.createTransition("t1");
  net.createArc(p1, t1, 1);
}

// Input and output labels, each alone on its transition with multiplicity 1, beside the unlabelled
// t3. Nothing is treated, so no place is added and the condition stays TRUE.
void alreadyNormal(PetriNet& net) {
  Place& p1 = net.createPlace("p1", 0, 0);
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  net.createTransition("t3");
  net.createArc(t1, p1, 1);
  net.createArc(p1, t2, 1);
  t1.addLabel(net.createInputLabel("a"), 1);
  t2.addLabel(net.createOutputLabel("b"), 1);
}

// The basic exchange for an input. With p1 and p2 taken, the new places are p3 with 0 tokens and
// p4 with 2, the multiplicity. t2 receives one `a` by moving a token from p4 to p3, and t1 takes 2
// from p3 and puts 2 back on p4. The two places always hold 2 tokens together, and the condition
// asks for their initial marking again, so every received `a` has been used.
void inputTwice(PetriNet& net) {
  Place& p1 = net.createPlace("p1", 1, 0);
  Place& p2 = net.createPlace("p2", 0, 0);
  Transition& t1 = net.createTransition("t1");
  net.createArc(p1, t1, 1);
  net.createArc(t1, p2, 1);
  t1.addLabel(net.createInputLabel("a"), 2);
}

// An output runs the other way: t1 and t2 move 1 and 3 tokens from p2 to p1, and t3 sends one `b`
// for each token it moves back. p2 starts with 3, the larger multiplicity and not the sum 4, so
// that t2 can fire at all.
void outputOnTwo(PetriNet& net) {
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  Label& b = net.createOutputLabel("b");
  t1.addLabel(b, 1);
  t2.addLabel(b, 3);
}

// t1 alone would be normal, but t2 is not. The label is treated as a whole, so t1 loses it too and
// gets arcs of weight 1 where t2 gets weight 2.
void normalBesideNotNormal(PetriNet& net) {
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  Label& a = net.createInputLabel("a");
  t1.addLabel(a, 1);
  t2.addLabel(a, 2);
}

// Each label has multiplicity 1, but two labels on t1 make it not normal. Once the input pass has
// moved `a` to t2, only `b` is left on t1, which is then normal, so the output pass adds nothing.
void inputAndOutput(PetriNet& net) {
  net.createPort("x");
  Transition& t1 = net.createTransition("t1");
  t1.addLabel(net.createInputLabel("a", "x"), 1);
  t1.addLabel(net.createOutputLabel("b"), 1);
}

// The condition is already a conjunction. The four propositions for the new places join its
// children directly instead of nesting it in another conjunction.
void twoInputsWithCondition(PetriNet& net) {
  Place& q = net.createPlace("q", 0, 0);
  Transition& t1 = net.createTransition("t1");
  net.createArc(t1, q, 1);
  t1.addLabel(net.createInputLabel("a"), 2);
  t1.addLabel(net.createInputLabel("c"), 2);
  net.getFinalCondition() = (q == 1) && (q <= 3);
}

// Adding propositions to FALSE must not lose it: the conjunction keeps FALSE as a child, so the
// condition still cannot be met.
void falseCondition(PetriNet& net) {
  Transition& t1 = net.createTransition("t1");
  t1.addLabel(net.createOutputLabel("o"), 2);
  net.getFinalCondition() = false;
}

const NormalizeCase normalizeCases[] = {
    {"NoLabels", noLabels, true,
     R"(place p1 tokens=1 capacity=0
transition t1 type=INTERNAL cost=0
arc p1 -> t1 weight=1
port "" input= output= synchronous=
final TRUE
)",
     {{"t1", "TAU"}}},
    {"AlreadyNormal", alreadyNormal, true,
     R"(place p1 tokens=0 capacity=0
transition t1 type=INPUT cost=0 labels=/a:i*1
transition t2 type=OUTPUT cost=0 labels=/b:o*1
transition t3 type=INTERNAL cost=0
arc p1 -> t2 weight=1
arc t1 -> p1 weight=1
port "" input=a output=b synchronous=
final TRUE
)",
     {{"t1", "a"}, {"t2", "b"}, {"t3", "TAU"}}},
    {"InputWithMultiplicityTwo", inputTwice, false,
     R"(place p1 tokens=1 capacity=0
place p2 tokens=0 capacity=0
place p3 tokens=0 capacity=0
place p4 tokens=2 capacity=0
transition t1 type=INTERNAL cost=0
transition t2 type=INPUT cost=0 labels=/a:i*1
arc p1 -> t1 weight=1
arc p3 -> t1 weight=2
arc p4 -> t2 weight=1
arc t1 -> p2 weight=1
arc t1 -> p4 weight=2
arc t2 -> p3 weight=1
port "" input=a output= synchronous=
final AND(p3==0, p4==2)
)",
     {{"t1", "TAU"}, {"t2", "a"}}},
    {"OutputOnTwoTransitions", outputOnTwo, false,
     R"(place p1 tokens=0 capacity=0
place p2 tokens=3 capacity=0
transition t1 type=INTERNAL cost=0
transition t2 type=INTERNAL cost=0
transition t3 type=OUTPUT cost=0 labels=/b:o*1
arc p1 -> t3 weight=1
arc p2 -> t1 weight=1
arc p2 -> t2 weight=3
arc t1 -> p1 weight=1
arc t2 -> p1 weight=3
arc t3 -> p2 weight=1
port "" input= output=b synchronous=
final AND(p1==0, p2==3)
)",
     {{"t1", "TAU"}, {"t2", "TAU"}, {"t3", "b"}}},
    {"NormalCarrierIsRewiredToo", normalBesideNotNormal, false,
     R"(place p1 tokens=0 capacity=0
place p2 tokens=2 capacity=0
transition t1 type=INTERNAL cost=0
transition t2 type=INTERNAL cost=0
transition t3 type=INPUT cost=0 labels=/a:i*1
arc p1 -> t1 weight=1
arc p1 -> t2 weight=2
arc p2 -> t3 weight=1
arc t1 -> p2 weight=1
arc t2 -> p2 weight=2
arc t3 -> p1 weight=1
port "" input=a output= synchronous=
final AND(p1==0, p2==2)
)",
     {{"t1", "TAU"}, {"t2", "TAU"}, {"t3", "a"}}},
    {"InputPassLeavesANormalOutput", inputAndOutput, false,
     R"(place p1 tokens=0 capacity=0
place p2 tokens=1 capacity=0
transition t1 type=OUTPUT cost=0 labels=/b:o*1
transition t2 type=INPUT cost=0 labels=x/a:i*1
arc p1 -> t1 weight=1
arc p2 -> t2 weight=1
arc t1 -> p2 weight=1
arc t2 -> p1 weight=1
port "" input= output=b synchronous=
port "x" input=a output= synchronous=
final AND(p1==0, p2==1)
)",
     {{"t1", "b"}, {"t2", "a"}}},
    {"ConditionGainsTwoPropositionsPerLabel", twoInputsWithCondition, false,
     R"(place p1 tokens=0 capacity=0
place p2 tokens=2 capacity=0
place p3 tokens=0 capacity=0
place p4 tokens=2 capacity=0
place q tokens=0 capacity=0
transition t1 type=INTERNAL cost=0
transition t2 type=INPUT cost=0 labels=/X:i*1
transition t3 type=INPUT cost=0 labels=/Y:i*1
arc p1 -> t1 weight=2
arc p2 -> t2 weight=1
arc p3 -> t1 weight=2
arc p4 -> t3 weight=1
arc t1 -> p2 weight=2
arc t1 -> p4 weight=2
arc t1 -> q weight=1
arc t2 -> p1 weight=1
arc t3 -> p3 weight=1
port "" input=a,c output= synchronous=
final AND(p1==0, p2==2, p3==0, p4==2, q<=3, q==1)
)",
     {}},
    {"FalseConditionStaysAChild", falseCondition, false,
     R"(place p1 tokens=0 capacity=0
place p2 tokens=2 capacity=0
transition t1 type=INTERNAL cost=0
transition t2 type=OUTPUT cost=0 labels=/o:o*1
arc p1 -> t2 weight=1
arc p2 -> t1 weight=2
arc t1 -> p1 weight=2
arc t2 -> p2 weight=1
port "" input= output=o synchronous=
final AND(FALSE, p1==0, p2==2)
)",
     {{"t1", "TAU"}, {"t2", "o"}}},
};

// The table runs are registered as the suite Cases/Normalize. The plain TESTs below form a suite
// named Normalize, so the two do not clash although their fixture classes differ.
class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, ResultAndLabelMap) {
  const NormalizeCase& c = GetParam();
  PetriNet net;
  c.build(net);
  EXPECT_EQ(net.isNormal(), c.normalBefore);
  const std::map<Transition*, std::string> labels = net.normalize();
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_TRUE(net.isNormal());
  // Every transition has an entry, also those without a label, which map to TAU, and the exchange
  // transitions that normalize() created.
  EXPECT_EQ(labels.size(), net.getTransitions().size());
  if (std::string(c.name) == "ConditionGainsTwoPropositionsPerLabel") {
    // The two labels are treated in pointer order, so which of them takes t2 depends on addresses.
    Label* a = net.getInterface().findLabel("a");
    Label* c2 = net.getInterface().findLabel("c");
    const bool aFirst = a < c2;
    std::string expected = c.dump;
    const std::string first = aFirst ? "a" : "c";
    const std::string second = aFirst ? "c" : "a";
    // The expected dump has X and Y where the label names belong; the slash and colon in the
    // search text keep other text from matching. This row's own label map is empty and is not
    // compared, as the expected map is built here.
    expected.replace(expected.find("/X:"), 3, "/" + first + ":");
    expected.replace(expected.find("/Y:"), 3, "/" + second + ":");
    EXPECT_EQ(netDump(net), expected);
    EXPECT_EQ(byName(labels), (std::map<std::string, std::string>{{"t1", "TAU"}, {"t2", first}, {"t3", second}}));
  } else {
    EXPECT_EQ(netDump(net), c.dump);
    EXPECT_EQ(byName(labels), c.labels);
  }
}

// Treating a label again would add two more places and two more propositions. A normalized net
// must therefore come through another normalize(), and through both variants called directly, with
// the same dump.
TEST_P(Normalize, SecondRunChangesNothing) {
  PetriNet net;
  GetParam().build(net);
  net.normalize();
  const std::string once = netDump(net);
  const std::map<Transition*, std::string> labels = net.normalize();
  EXPECT_EQ(netDump(net), once);
  EXPECT_TRUE(netInvariantsHold(net));
  net.normalize_classical();
  net.normalize_rules();
  EXPECT_EQ(netDump(net), once);
}

TEST_P(Normalize, RulesVariantDoesTheSame) {
  PetriNet classical;
  PetriNet rules;
  GetParam().build(classical);
  GetParam().build(rules);
  classical.normalize_classical();
  rules.normalize_rules();
  EXPECT_TRUE(netInvariantsHold(rules));
  // Label pointer order may differ between the two nets; the dumps agree when it does not matter.
  if (std::string(GetParam().name) != "ConditionGainsTwoPropositionsPerLabel") {
    EXPECT_EQ(netDump(rules), netDump(classical));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Normalize, ::testing::ValuesIn(normalizeCases),
                         [](const ::testing::TestParamInfo<NormalizeCase>& info) { return info.param.name; });

// A label and its transitions refer to each other, so moving the label has to update both sides.
// `t1` and `a` are fetched before the call and used after it, which also relies on normalize()
// keeping those objects alive.
TEST(Normalize, StrippedTransitionsLeaveTheirLabels) {
  PetriNet net;
  inputTwice(net);
  Transition* t1 = net.findTransition("t1");
  Label* a = net.getInterface().findLabel("a");
  net.normalize();
  EXPECT_EQ(a->getTransitions(), (std::set<Transition*>{net.findTransition("t2")}));
  EXPECT_TRUE(t1->getLabels().empty());
  EXPECT_EQ(t1->getType(), Transition::INTERNAL);
}

TEST(Normalize, SynchronousLabelsStay) {
  PetriNet net;
  Transition& t1 = net.createTransition("t1");
  Label& r = net.createSynchronizeLabel("r");
  Label& s = net.createSynchronizeLabel("s");
  t1.addLabel(r, 1);
  t1.addLabel(s, 1);
  Transition& t2 = net.createTransition("t2");
  t2.addLabel(net.createSynchronizeLabel("u"), 2);
  const std::string before = netDump(net);
  // Both transitions are not normal, t1 through two labels and t2 through multiplicity 2.
  // Synchronous labels are not exchanged, so normalize() leaves the net as it is and isNormal()
  // stays false afterwards.
  EXPECT_FALSE(net.isNormal());
  const std::map<Transition*, std::string> labels = net.normalize();
  EXPECT_EQ(netDump(net), before);
  EXPECT_FALSE(net.isNormal());
  // The synchronous label that comes last in name order names the transition.
  EXPECT_EQ(labels.at(&t1), "s");
  EXPECT_EQ(labels.at(&t2), "u");
  EXPECT_TRUE(net.getFinalCondition() == true);
}

TEST(Normalize, LaterKindOfLabelWinsInTheMap) {
  // A synchronous label is not moved, so its transition keeps it beside the output label's
  // replacement; the map names the synchronous label.
  PetriNet net;
  Transition& t1 = net.createTransition("t1");
  t1.addLabel(net.createInputLabel("a"), 1);
  t1.addLabel(net.createSynchronizeLabel("s"), 1);
  const std::map<Transition*, std::string> labels = net.normalize();
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(labels.at(&t1), "s");
  EXPECT_EQ(labels.at(net.findTransition("t2")), "a");
  // With the input label gone the type falls back to INTERNAL, although the map still names `s`
  // for this transition.
  EXPECT_EQ(t1.getType(), Transition::INTERNAL);
}

TEST(Normalize, TransitionThatDroppedTheLabelIsNotTreated) {
  PetriNet net;
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  Label& a = net.createInputLabel("a");
  t1.addLabel(a, 2);
  t2.addLabel(a, 1);
  t2.addLabel(net.createInputLabel("b"), 1);
  t2.removeLabel(a);
  // Only t1 may be listed now. If `a` still listed t2, normalize() would wire t2 to the new places
  // as well; the missing arc from p1, the place an input's carriers consume from, shows that it
  // does not.
  ASSERT_EQ(a.getTransitions(), std::set<Transition*>{&t1});
  net.normalize();
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(a.getTransitions(), (std::set<Transition*>{net.findTransition("t3")}));
  EXPECT_EQ(net.findArc(*net.findPlace("p1"), t2), nullptr);
  const std::string once = netDump(net);
  net.normalize();
  EXPECT_EQ(netDump(net), once);
}

TEST(Normalize, IsNormalTable) {
  struct Row {
    std::vector<unsigned> multiplicities;
    bool normal;
  };
  // A transition is normal without labels or with one label of multiplicity exactly 1. {1, 1}
  // fails through the second label, and {0} fails because an attached label counts even with
  // multiplicity 0. The unlabelled `u` does not make up for a bad `t`.
  const Row rows[] = {{{}, true}, {{1}, true}, {{2}, false}, {{1, 1}, false}, {{0}, false}};
  for (const Row& row : rows) {
    PetriNet net;
    Transition& t = net.createTransition("t");
    net.createTransition("u");
    for (std::size_t i = 0; i < row.multiplicities.size(); ++i) {
      t.addLabel(net.createInputLabel("l" + std::to_string(i)), row.multiplicities[i]);
    }
    EXPECT_EQ(net.isNormal(), row.normal) << ::testing::PrintToString(row.multiplicities);
  }
  EXPECT_TRUE(PetriNet().isNormal());
}

TEST(Normalize, LabelsAreTreatedByNameThenPortNameInputsFirst) {
  // Each label sits twice on its own transition, so each one is treated and its exchange
  // transition takes the next free name: t1 for the first label treated, t2 for the next.
  PetriNet net;
  net.createPort("y");
  net.createPort("x");
  std::vector<Label*> labels = {&net.createInputLabel("a", "y"),  &net.createOutputLabel("a", "x"),
                                &net.createInputLabel("b", ""),   &net.createOutputLabel("0", ""),
                                &net.createInputLabel("a", "x"),  &net.createInputLabel("a", "")};
  // The carriers are named c0 to c5 to leave t1 to t6 free. Inputs come first as `a` in the
  // default port, `a` in x, `a` in y, then `b`, taking t1 to t4. Outputs follow as `0`, then `a`
  // in x, taking t5 and t6. So `b` comes after `a` in y although its port name sorts earlier, and
  // `0` comes after all inputs.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    net.createTransition("c" + std::to_string(i)).addLabel(*labels[i], 2);
  }
  net.normalize();
  EXPECT_TRUE(netInvariantsHold(net));
  std::vector<std::string> exchanges;
  for (const Label* label : labels) {
    ASSERT_EQ(label->getTransitions().size(), 1u);
    exchanges.push_back((*label->getTransitions().begin())->getName());
  }
  // In creation order: a in y, a in x (output), b, 0 (output), a in x, a in the default port.
  EXPECT_EQ(exchanges, (std::vector<std::string>{"t3", "t6", "t4", "t5", "t2", "t1"}));
}

// The existing names leave gaps: with p2 taken the new places are p1 and p3, and with t1 and t3
// taken the exchange transition is t2. The place created second, p3, gets the 2 tokens, and the
// condition refers to the places under these names.
TEST(Normalize, NewNodesTakeTheSmallestFreeNames) {
  PetriNet net;
  net.createPlace("p2", 0, 0);
  net.createTransition("t1");
  Transition& t3 = net.createTransition("t3");
  t3.addLabel(net.createInputLabel("a"), 2);
  net.normalize();
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_NE(net.findPlace("p1"), nullptr);
  EXPECT_NE(net.findPlace("p3"), nullptr);
  EXPECT_EQ(net.findPlace("p3")->getTokenCount(), 2u);
  ASSERT_NE(net.findTransition("t2"), nullptr);
  EXPECT_EQ(net.findTransition("t2")->getType(), Transition::INPUT);
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(p1==0, p3==2)");
}

} // namespace
