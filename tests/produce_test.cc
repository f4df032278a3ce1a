/*
 * Exercises PetriNet::produce, which joins a constraint net to a net, by comparing text dumps of
 * the result with expected ones. Constraint labels tie a constraint transition to transitions of
 * the net by name; each such pair is replaced by one product transition that has the arcs of both,
 * and the remaining nodes are taken over with a prefix and a full stop. A table of cases feeds the
 * general test, which also dumps the constraint before and after to show that it is left alone.
 * The tests after it look at single steps: resolving the names, copying arcs, prefixing, and a net
 * joined with itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "exception.h"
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

// The constrained net: p -> t1 -> q -> t2 -> p, t1 carries the input label a, t3 stands apart.
void buildConstrained(PetriNet& net) {
  // The numbers after the name are the tokens and the capacity, as the dumps show: p appears as
  // tokens=1 capacity=0.
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  Transition& t3 = net.createTransition("t3");
  net.createArc(p, t1, 1);
  net.createArc(t1, q, 1);
  // This weight differs from the others so that the dumps reveal whether a product transition took
  // over the arc weights of its partner.
  net.createArc(q, t2, 2);
  net.createArc(t2, p, 1);
  t1.addLabel(net.createInputLabel("a"), 1);
  t3.addRole("r");
  net.getFinalCondition() = (q == 1);
}

// One row of the table. prefix goes to the nodes of the net that produce is called on and
// netPrefix to those of the constraint: with "n" and "c", p becomes n.p and r becomes c.r. The
// name is more than a title, since the Result test compares it to decide how tX and tY in the dump
// are filled in; a renamed row must be renamed there too.
struct ProduceCase {
  const char* name;
  std::function<void(PetriNet&)> buildConstraint;
  const char* prefix;
  const char* netPrefix;
  const char* dump;
};

const ProduceCase produceCases[] = {
    {"WithoutConstraintLabels",
     [](PetriNet& c) {
       Place& r = c.createPlace("r", 2, 5);
       Transition& x = c.createTransition("x");
       x.setCost(3);
       c.createArc(r, x, 1);
       // Both nets have a final condition here, and the result must demand both: AND(c.r==0,
       // n.q==1).
       c.getFinalCondition() = (r == 0);
     },
     "n", "c",
     R"(place c.r tokens=2 capacity=5
place n.p tokens=1 capacity=0
place n.q tokens=0 capacity=0
transition c.x type=INTERNAL cost=3
transition n.t1 type=INPUT cost=0 labels=/a:i*1
transition n.t2 type=INTERNAL cost=0
transition n.t3 type=INTERNAL cost=0 roles=r
arc c.r -> c.x weight=1
arc n.p -> n.t1 weight=1
arc n.q -> n.t2 weight=2
arc n.t1 -> n.q weight=1
arc n.t2 -> n.p weight=1
port "" input=a output= synchronous=
roles r
final AND(c.r==0, n.q==1)
)"},
    {"EmptyPrefixesStillGetAFullStop",
     [](PetriNet& c) { c.createPlace("r", 0, 0); },
     "", "",
     R"(place .p tokens=1 capacity=0
place .q tokens=0 capacity=0
place .r tokens=0 capacity=0
transition .t1 type=INPUT cost=0 labels=/a:i*1
transition .t2 type=INTERNAL cost=0
transition .t3 type=INTERNAL cost=0 roles=r
arc .p -> .t1 weight=1
arc .q -> .t2 weight=2
arc .t1 -> .q weight=1
arc .t2 -> .p weight=1
port "" input=a output= synchronous=
roles r
final AND(.q==1)
)"},
    {"OneConstraintOnTwoTransitions",
     [](PetriNet& c) {
       Place& r = c.createPlace("r", 1, 0);
       Place& s = c.createPlace("s", 0, 0);
       Transition& x = c.createTransition("x");
       c.createArc(r, x, 1);
       c.createArc(x, s, 3);
       // x is tied to two transitions, so it is multiplied: each product gets its own copy of the
       // arcs of x, c.r with weight 1 and c.s with weight 3, plus the arcs of t1 or t2. None of
       // c.x, n.t1 and n.t2 remains.
       c.setConstraintLabels({{&x, {"t1", "t2"}}});
     },
     "n", "c",
     R"(place c.r tokens=1 capacity=0
place c.s tokens=0 capacity=0
place n.p tokens=1 capacity=0
place n.q tokens=0 capacity=0
transition n.t3 type=INTERNAL cost=0 roles=r
transition t1 type=INTERNAL cost=0
transition t2 type=INTERNAL cost=0
arc c.r -> t1 weight=1
arc c.r -> t2 weight=1
arc n.p -> tX weight=1
arc n.q -> tY weight=2
arc t1 -> c.s weight=3
arc t2 -> c.s weight=3
arc tX -> n.q weight=1
arc tY -> n.p weight=1
port "" input=a output= synchronous=
roles r
final AND(n.q==1)
)"},
    {"TwoConstraintsOnOneTransition",
     [](PetriNet& c) {
       Place& r = c.createPlace("r", 0, 0);
       Transition& x = c.createTransition("x");
       Transition& y = c.createTransition("y");
       Transition& z = c.createTransition("z");
       c.createArc(x, r, 1);
       c.createArc(r, y, 1);
       c.createArc(z, r, 1);
       // Here t2 is the one multiplied: both products take its arcs from n.q with weight 2 and to
       // n.p, one adding the arc of x into c.r and the other the arc of y out of it. z has no
       // label and is copied as c.z.
       c.setConstraintLabels({{&x, {"t2"}}, {&y, {"t2"}}});
     },
     "n", "c",
     R"(place c.r tokens=0 capacity=0
place n.p tokens=1 capacity=0
place n.q tokens=0 capacity=0
transition c.z type=INTERNAL cost=0
transition n.t1 type=INPUT cost=0 labels=/a:i*1
transition n.t3 type=INTERNAL cost=0 roles=r
transition t1 type=INTERNAL cost=0
transition t2 type=INTERNAL cost=0
arc c.r -> tY weight=1
arc c.z -> c.r weight=1
arc n.p -> n.t1 weight=1
arc n.q -> t1 weight=2
arc n.q -> t2 weight=2
arc n.t1 -> n.q weight=1
arc t1 -> n.p weight=1
arc t2 -> n.p weight=1
arc tX -> c.r weight=1
port "" input=a output= synchronous=
roles r
final AND(n.q==1)
)"},
};

class Produce : public ::testing::TestWithParam<ProduceCase> {};

// The product transitions get unique names in the order of the constraint transitions' addresses;
// the dumps above write them as tX and tY where that order decides, and these are filled in here.
std::string withProductNames(std::string dump, const std::string& x, const std::string& y) {
  // The search starts from the beginning after each replacement and ends because the names filled
  // in do not contain the marker themselves.
  for (std::size_t at; (at = dump.find("tX")) != std::string::npos;) {
    dump.replace(at, 2, x);
  }
  for (std::size_t at; (at = dump.find("tY")) != std::string::npos;) {
    dump.replace(at, 2, y);
  }
  return dump;
}

// The lines of a text in sorted order (filling in names can break the order within a group).
std::string sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A piece is taken when a line break follows it, so text after the last break is dropped:
  // "b\na\nc" gives "a\nb\n".
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  std::sort(lines.begin(), lines.end());
  std::string result;
  for (const std::string& line : lines) {
    result += line + "\n";
  }
  return result;
}

TEST_P(Produce, Result) {
  const ProduceCase& c = GetParam();
  PetriNet net;
  PetriNet constraint;
  buildConstrained(net);
  c.buildConstraint(constraint);
  const std::string constraintBefore = netDump(constraint);
  // Looked up before produce, because afterwards the names t1 and t2 can belong to product
  // transitions. The addresses are what the expected names depend on.
  Transition* t1 = net.findTransition("t1");
  Transition* t2 = net.findTransition("t2");
  // Some cases have no x or y, and these pointers are then null; they are compared only for the
  // case that creates both.
  Transition* x = constraint.findTransition("x");
  Transition* y = constraint.findTransition("y");
  net.produce(constraint, c.prefix, c.netPrefix);
  EXPECT_TRUE(netInvariantsHold(net));
  std::string expected = c.dump;
  if (std::string(c.name) == "OneConstraintOnTwoTransitions") {
    // t1 and t2 are visited in their pointer order.
    expected = withProductNames(expected, t1 < t2 ? "t1" : "t2", t1 < t2 ? "t2" : "t1");
  } else if (std::string(c.name) == "TwoConstraintsOnOneTransition") {
    // If x has the lower address, its product is made first and takes the name t1, leaving t2 for
    // the product of y; otherwise the names are swapped.
    expected = withProductNames(expected, x < y ? "t1" : "t2", x < y ? "t2" : "t1");
  }
  // Both sides are sorted, so the comparison is about which lines occur and how often, not about
  // their order.
  EXPECT_EQ(sortedLines(netDump(net)), sortedLines(expected));
  EXPECT_EQ(netDump(constraint), constraintBefore);
  EXPECT_TRUE(netInvariantsHold(constraint));
}

// The name of the case becomes part of the test name, so it must be unique in the table and
// consist of letters, digits and underscores. The resulting suite is called Cases/Produce and is
// separate from the plain tests named Produce below.
INSTANTIATE_TEST_SUITE_P(Cases, Produce, ::testing::ValuesIn(produceCases),
                         [](const ::testing::TestParamInfo<ProduceCase>& info) { return info.param.name; });

TEST(Produce, ProductTransitionsCarryNoLabels) {
  PetriNet net;
  PetriNet constraint;
  buildConstrained(net);
  Transition& x = constraint.createTransition("x");
  constraint.setConstraintLabels({{&x, {"t1"}}});
  // Kept from before the call, so that the check afterwards can tell the same label object from a
  // new one with the same name.
  Label* a = net.getInterface().findLabel("a");
  net.produce(constraint, "n", "c");
  EXPECT_TRUE(netInvariantsHold(net));
  // The label stays on the interface, carried by nobody.
  ASSERT_EQ(net.getInterface().findLabel("a"), a);
  EXPECT_TRUE(a->getTransitions().empty());
  Transition* product = net.findTransition("t1");
  ASSERT_NE(product, nullptr);
  EXPECT_TRUE(product->getLabels().empty());
  EXPECT_EQ(product->getType(), Transition::INTERNAL);
  // The product starts a history of its own, without the prefixed name of the transition it
  // replaces.
  EXPECT_EQ(product->getNameHistory(), (std::deque<std::string>{"t1"}));
  EXPECT_EQ(net.findNode("n.t1"), nullptr);
}

// token is the name that the error must report, which matters when several of the labels are
// wrong.
struct UnknownCase {
  const char* name;
  std::set<std::string> labels;
  const char* token;
};

class UnknownTransition : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownTransition, IsAnInputErrorAndChangesNothing) {
  PetriNet net;
  PetriNet constraint;
  buildConstrained(net);
  Place& r = constraint.createPlace("r", 0, 0);
  Transition& x = constraint.createTransition("x");
  constraint.createArc(r, x, 1);
  constraint.setConstraintLabels({{&x, GetParam().labels}});
  // Taken once both nets are complete, so that the comparison after the error shows whether the
  // failed call altered either of them.
  const std::string netBefore = netDump(net);
  const std::string constraintBefore = netDump(constraint);
  try {
    net.produce(constraint, "n", "c");
    FAIL() << "no error";
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.type_, exception::InputError::SEMANTIC_ERROR);
    EXPECT_EQ(error.filename_, "");
    EXPECT_EQ(error.line_, 0);
    EXPECT_EQ(error.token_, GetParam().token);
    EXPECT_EQ(error.message_, "unknown transition");
  }
  // The names must be resolved before anything is renamed or copied; otherwise the net would be
  // left half changed when the error is thrown.
  EXPECT_EQ(netDump(net), netBefore);
  EXPECT_EQ(netDump(constraint), constraintBefore);
  EXPECT_TRUE(netInvariantsHold(net));
  // The resolving step raises the same error when called alone.
  EXPECT_THROW(net.translateConstraintLabels(constraint), exception::InputError);
}

// The labels are a std::set and are met in string order: of t1, zz, q and aa the first is aa, so
// it is reported although q, a place, and zz would fail as well. The row with n.t1 shows that
// names are looked up before the prefix is added.
const UnknownCase unknownCases[] = {
    {"NoNode", {"t9"}, "t9"},
    {"APlace", {"p"}, "p"},
    {"FirstFailingNameInStringOrder", {"t1", "zz", "q", "aa"}, "aa"},
    {"PrefixedNameIsNotKnownYet", {"n.t1"}, "n.t1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnknownTransition, ::testing::ValuesIn(unknownCases),
                         [](const ::testing::TestParamInfo<UnknownCase>& info) { return info.param.name; });

TEST(Produce, TranslateConstraintLabels) {
  PetriNet net;
  PetriNet constraint;
  buildConstrained(net);
  Transition& x = constraint.createTransition("x");
  Transition& y = constraint.createTransition("y");
  constraint.createTransition("z");
  // y has an empty set and z no entry at all; neither appears in the resolved map. Its keys are
  // transitions of the constraint, its values transitions of the net.
  constraint.setConstraintLabels({{&x, {"t1", "t3"}}, {&y, {}}});
  const std::map<Transition*, std::set<Transition*>> resolved = net.translateConstraintLabels(constraint);
  EXPECT_EQ(resolved, (std::map<Transition*, std::set<Transition*>>{
                          {&x, {net.findTransition("t1"), net.findTransition("t3")}}}));
}

TEST(Produce, CreateArcsCopiesArcsWithOrWithoutMap) {
  PetriNet net;
  PetriNet other;
  Place& p = net.createPlace("p", 0, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 2);
  net.createArc(t, q, 3);
  Transition& u = net.createTransition("u");
  // Gives u the arcs of t. Without a map the places are used as they are, so p -> t with weight 2
  // leads to p -> u with weight 2, and t -> q with weight 3 to u -> q.
  net.createArcs(u, t, nullptr);
  EXPECT_TRUE(netInvariantsHold(net));
  ASSERT_NE(net.findArc(p, u), nullptr);
  EXPECT_EQ(net.findArc(p, u)->getWeight(), 2u);
  ASSERT_NE(net.findArc(u, q), nullptr);
  EXPECT_EQ(net.findArc(u, q)->getWeight(), 3u);

  Place& r = other.createPlace("r", 0, 0);
  Transition& v = other.createTransition("v");
  other.createArc(v, r, 5);
  // The prefix is used here exactly as passed, with its full stop. The map leads from a place of
  // other to its copy in net.
  const std::map<const Place*, const Place*> placeMap = net.copyPlaces(other, "o.");
  Transition& w = net.createTransition("w");
  // The arc of v ends at r, which belongs to other; the map replaces it by o.r, so that the new
  // arc stays within net.
  net.createArcs(w, v, &placeMap);
  EXPECT_TRUE(netInvariantsHold(net));
  ASSERT_NE(net.findArc(w, *net.findPlace("o.r")), nullptr);
  EXPECT_EQ(net.findArc(w, *net.findPlace("o.r"))->getWeight(), 5u);
  EXPECT_EQ(w.getPresetArcs().size(), 0u);
  EXPECT_EQ(other.getArcs().size(), 1u);

  // A map without the place of an arc fails before any arc is made.
  const std::map<const Place*, const Place*> partial;
  Transition& y = net.createTransition("y");
  // This is the exception std::map::at throws for a missing key.
  EXPECT_THROW(net.createArcs(y, v, &partial), std::out_of_range);
  EXPECT_TRUE(y.getPostsetArcs().empty());
}

// Prefixing renames node by node; a node that already bears the new name of another one must stay
// findable, whichever of the two is renamed first.
TEST(Produce, PrefixingNeverLosesANodeFromTheNameIndex) {
  // The two rounds create the places in opposite orders. In both, x takes the name a.x, which
  // another node bears until it becomes a.a.x itself.
  for (bool prefixedFirst : {false, true}) {
    PetriNet net;
    PetriNet constraint;
    if (prefixedFirst) {
      net.createPlace("a.x", 0, 0);
      net.createPlace("x", 0, 0);
    } else {
      net.createPlace("x", 0, 0);
      net.createPlace("a.x", 0, 0);
    }
    net.createTransition("a.t");
    net.createTransition("t");
    net.produce(constraint, "a", "c");
    EXPECT_TRUE(netInvariantsHold(net)) << prefixedFirst;
    EXPECT_NE(net.findPlace("a.x"), nullptr);
    EXPECT_NE(net.findPlace("a.a.x"), nullptr);
    EXPECT_NE(net.findTransition("a.t"), nullptr);
    EXPECT_NE(net.findTransition("a.a.t"), nullptr);
    EXPECT_EQ(net.findNode("x"), nullptr);
    EXPECT_EQ(net.findNode("t"), nullptr);
    // The prefix is put on the entries already in the history and does not add one, so a node that
    // was never renamed still has a single name.
    EXPECT_EQ(net.findPlace("a.a.x")->getNameHistory(), (std::deque<std::string>{"a.a.x"}));
  }
}

TEST(Produce, WithItselfWorksOnACopy) {
  PetriNet net;
  buildConstrained(net);
  // The net plays both parts: its t3 is the constraint transition and its t1 the partner.
  net.setConstraintLabels({{net.findTransition("t3"), {"t1"}}});
  PetriNet expected(net);
  // The expected result comes from two independent copies, made before net is changed; they have
  // to carry the constraint labels along for the dumps to agree.
  const PetriNet copy(net);
  expected.produce(copy, "l", "r");
  net.produce(net, "l", "r");
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(netDump(net), netDump(expected));
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "AND(l.q==1, r.q==1)");
  // On the constraint side t1 is not tied to anything and stays as r.t1, while r.t3 and its
  // partner l.t1 are gone, replaced by their product.
  EXPECT_NE(net.findTransition("r.t1"), nullptr);
  EXPECT_EQ(net.findTransition("r.t3"), nullptr);
  EXPECT_EQ(net.findTransition("l.t1"), nullptr);
}

TEST(Produce, FreeConstraintTransitionsKeepTypeCostRolesButNoLabels) {
  PetriNet net;
  PetriNet constraint;
  Transition& x = constraint.createTransition("x");
  x.setCost(4);
  x.addRole("boss");
  x.addLabel(constraint.createOutputLabel("o"), 1);
  // Renaming puts the new name in front of the old one, so the history is x2, x; the copy must
  // have the prefix on both.
  x.setName("x2");
  net.produce(constraint, "n", "c");
  EXPECT_TRUE(netInvariantsHold(net));
  Transition* copy = net.findTransition("c.x2");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getNameHistory(), (std::deque<std::string>{"c.x2", "c.x"}));
  EXPECT_EQ(copy->getCost(), 4);
  EXPECT_EQ(copy->getRoles(), (std::set<std::string>{"boss"}));
  EXPECT_TRUE(copy->getLabels().empty());
  // Without the label its type came from, the copy is internal.
  EXPECT_EQ(copy->getType(), Transition::INTERNAL);
  // The interface of the constraint is not carried over, so its label is unknown in the result.
  EXPECT_EQ(net.getInterface().findLabel("o"), nullptr);
}

} // namespace
