/*
 * Checks how a condition stores, combines, rewrites and evaluates the formula tree it holds,
 * chiefly by comparing the tree's text with an expected string. The fixture supplies a net with
 * two places, and the smaller tests pin exact tree shapes, because constants and one-child
 * operators are kept in some cases and dropped in others. Larger tests run the same operation
 * twice, once on the condition and once through simple helpers that copy the tree at each step,
 * and require equal text. The random test does the same over long sequences of rewrites and also
 * checks place intervals against a plain recursive walk. Tests that change a condition in steps
 * depend on the order of their statements, since each expectation describes the tree left by the
 * previous call.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "condition.h"
#include "formula.h"
#include "formula_text.h"
#include "marking.h"
#include "petrinet.h"

namespace vondrel {
namespace {

using formula::Formula;
using testing::formulaText;

// Expected strings list the children in text order, not in the order they were written: q == 2 ||
// p == 3 reads "OR(p==3, q==2)".
std::string text(const Condition& condition) { return formulaText(condition.getFormula()); }

class ConditionTest : public ::testing::Test {
protected:
  // Takes explicit counts, so the result does not depend on the tokens the places were created
  // with (2 on p, 0 on q).
  Marking marking(unsigned pTokens, unsigned qTokens) {
    return Marking(std::map<const Place*, unsigned>{{&p, pTokens}, {&q, qTokens}}, &net);
  }

  // The net must stay declared before p and q: members are initialised in declaration order, and
  // both references are bound to places that this net creates.
  PetriNet net;
  Place& p = net.createPlace("p", 2);
  Place& q = net.createPlace("q", 0);
  Condition condition;
};

TEST_F(ConditionTest, NewConditionIsTrue) {
  EXPECT_TRUE(condition == true);
  EXPECT_FALSE(condition == false);
  EXPECT_EQ(condition.getFormula().getType(), Formula::FORMULA_TRUE);
  EXPECT_TRUE(condition.isSatisfied(marking(0, 0)));
  EXPECT_TRUE(condition.isSatisfied(marking(7, 3)));
  EXPECT_TRUE(condition.concerningPlaces().empty());
  // (0, -2) is the interval of a condition that puts no limit on the place. False gives (0, -1)
  // instead, which admits no count, so the two differ only in the upper bound.
  EXPECT_EQ(testing::intervalText(condition.getPlaceInterval(p)), "(0, -2)");
}

TEST_F(ConditionTest, AssignConstants) {
  condition = false;
  EXPECT_TRUE(condition == false);
  EXPECT_FALSE(condition == true);
  EXPECT_FALSE(condition.isSatisfied(marking(0, 0)));
  EXPECT_EQ(testing::intervalText(condition.getPlaceInterval(p)), "(0, -1)");
  condition = true;
  EXPECT_TRUE(condition == true);
}

TEST_F(ConditionTest, AssignFormulaStoresACopy) {
  const auto formula = p == 1 && q == 2;
  condition = formula;
  EXPECT_EQ(text(condition), "AND(p==1, q==2)");
  EXPECT_NE(&condition.getFormula(), static_cast<const Formula*>(&formula));
  // The children are compared by address: a count of 0 means that the condition shares no child
  // with the assigned formula, so neither tree depends on the lifetime of the other.
  for (const Formula* child : formula.getChildren()) {
    EXPECT_EQ(static_cast<const formula::Operator&>(condition.getFormula()).getChildren().count(child), 0u);
  }
  // Comparison with a bool asks whether the tree is that constant, not whether it can be
  // satisfied, so an ordinary formula equals neither true nor false.
  EXPECT_FALSE(condition == true);
  EXPECT_FALSE(condition == false);
  EXPECT_TRUE(condition.isSatisfied(marking(1, 2)));
  EXPECT_FALSE(condition.isSatisfied(marking(1, 1)));
  EXPECT_EQ(condition.concerningPlaces(), std::set<const Place*>({&p, &q}));
}

TEST_F(ConditionTest, AssignAPartOfTheOwnTree) {
  condition = p == 1 && (q == 2 || p == 3);
  const Formula* part = nullptr;
  for (const Formula* child : static_cast<const formula::Operator&>(condition.getFormula()).getChildren()) {
    if (child->getType() == Formula::DISJUNCTION) {
      part = child;
    }
  }
  ASSERT_NE(part, nullptr);
  // The source lies inside the tree that this assignment replaces, so it has to be copied before
  // the old tree is released. Assigning the condition's own root below is the same case for the
  // whole tree.
  condition = *part;
  EXPECT_EQ(text(condition), "OR(p==3, q==2)");
  condition = condition.getFormula();
  EXPECT_EQ(text(condition), "OR(p==3, q==2)");
}

TEST_F(ConditionTest, CopyThroughAPlaceMap) {
  PetriNet other;
  Place& p2 = other.createPlace("p2");
  Place& q2 = other.createPlace("q2");
  condition = (p == 1 && q < 2) || !(p > 3);
  // Keys are the places of the source condition, values the places that the copy refers to
  // instead.
  const std::map<const Place*, const Place*> map = {{&p, &p2}, {&q, &q2}};
  const Condition copy(condition, map);
  EXPECT_EQ(text(copy), "OR(AND(p2==1, q2<2), NOT(p2>3))");
  EXPECT_EQ(text(condition), "OR(AND(p==1, q<2), NOT(p>3))");
  EXPECT_EQ(copy.concerningPlaces(), std::set<const Place*>({&p2, &q2}));

  const std::map<const Place*, const Place*> partial = {{&p, &p2}};
  // The formula mentions q, which the partial map lacks, so the constructor throws. The constant
  // true below mentions no place, needs no lookup and copies with the same map.
  EXPECT_THROW({ const Condition failed(condition, partial); }, std::out_of_range);
  const Condition fromTrue(Condition(), partial);
  EXPECT_TRUE(fromTrue == true);
}

TEST_F(ConditionTest, AddMarking) {
  // With false the marking takes the tokens the places were created with, here 2 and 0. With true,
  // used further down, it has 0 on each place.
  condition.addMarking(Marking(net, false));
  EXPECT_EQ(text(condition), "AND(p==2, q==0)");
  condition.addMarking(marking(0, 1));
  // The first marking replaced the constant true; from the second on, the conjunctions become
  // alternatives of one flat OR instead of nesting.
  EXPECT_EQ(text(condition), "OR(AND(p==0, q==1), AND(p==2, q==0))");
  condition.addMarking(marking(5, 5));
  EXPECT_EQ(text(condition), "OR(AND(p==0, q==1), AND(p==2, q==0), AND(p==5, q==5))");
  EXPECT_TRUE(condition.isSatisfied(marking(0, 1)));
  EXPECT_FALSE(condition.isSatisfied(marking(0, 0)));

  Condition fromFalse;
  fromFalse = false;
  fromFalse.addMarking(Marking(net, false));
  // FALSE adds nothing to an OR and is dropped, but the OR itself stays, even with a single child.
  EXPECT_EQ(text(fromFalse), "OR(AND(p==2, q==0))");

  Condition fromOther;
  fromOther = p == 1;
  fromOther.addMarking(Marking(net, true));
  EXPECT_EQ(text(fromOther), "OR(AND(p==0, q==0), p==1)");

  // A marking that lacks a place of its net counts it as 0 tokens.
  Condition partial;
  partial.addMarking(Marking(std::map<const Place*, unsigned>{{&q, 4}}, &net));
  EXPECT_EQ(text(partial), "AND(p==0, q==4)");

  PetriNet empty;
  Condition none;
  none.addMarking(Marking(empty, false));
  // A marking without places yields a conjunction without children. It is satisfied like true but
  // has another type, so a comparison with true would fail.
  EXPECT_EQ(text(none), "AND()");
  EXPECT_EQ(none.getFormula().getType(), Formula::CONJUNCTION);
}

/// addMarking as the rules build it: old tree OR the marking's conjunction, copied.
void addMarkingStepwise(Condition& condition, const Marking& marking) {
  std::set<const Formula*> equalities;
  // Keeps the equalities alive while the conjunction is built, since the set holds only raw
  // pointers to them.
  std::vector<std::unique_ptr<Formula>> owned;
  for (const Place* place : marking.getPetriNet()->getPlaces()) {
    owned.emplace_back(new formula::FormulaEqual(*place, marking[*place], nullptr));
    equalities.insert(owned.back().get());
  }
  const formula::Conjunction final(equalities, nullptr);
  // True means "nothing added yet" here, so the first marking replaces it. Joining with || would
  // leave TRUE as an alternative, and the condition would accept every marking.
  if (dynamic_cast<const formula::FormulaTrue*>(&condition.getFormula()) != nullptr) {
    condition = final;
  } else {
    condition = condition.getFormula() || final;
  }
}

/// allOtherPlacesEmpty as the rules build it: one place at a time, copying the tree each time.
void allOtherPlacesEmptyStepwise(Condition& condition, PetriNet& net) {
  // Read once before the loop, so only places the original tree leaves out get an equality: p == 1
  // gains q==0 but no p==0.
  const std::set<const Place*> mentioned = condition.concerningPlaces();
  for (const Place* place : net.getPlaces()) {
    if (mentioned.count(place) == 0) {
      condition = condition.getFormula() && (*place == 0);
    }
  }
}

/// Roots of every kind, some of them not simplified.
std::vector<std::unique_ptr<Formula>> sampleRoots(const Place& p, const Place& q) {
  // The clones and rewritten trees come back as raw pointers, and the vector takes ownership of
  // them.
  std::vector<std::unique_ptr<Formula>> roots;
  roots.emplace_back(new formula::FormulaTrue());
  roots.emplace_back(new formula::FormulaFalse());
  roots.emplace_back((p == 1).clone(nullptr));
  roots.emplace_back((p == 1 && q > 2).clone(nullptr));
  roots.emplace_back((p == 1 || q > 2).clone(nullptr));
  roots.emplace_back((!(p == 1 || q > 2)).clone(nullptr));
  roots.emplace_back(formula::Conjunction().clone(nullptr));
  roots.emplace_back(formula::Disjunction().clone(nullptr));
  // p was created with 2 tokens, so p == 2 turns into TRUE and stays as a child. Copying this AND
  // would drop that TRUE; in the OR on the next line TRUE is not neutral.
  roots.emplace_back((p == 2 && q == 1).evaluatePlace(p));
  roots.emplace_back((p == 2 || q == 1).evaluatePlace(p));
  // Removing a negation turns a negated OR into an AND, here inside another AND. The next line is
  // the mirror case, with an OR inside an OR.
  roots.emplace_back((q == 1 && !(q > 3 || q < 1)).removeNegation());
  roots.emplace_back((q == 1 || !(q > 3 && q < 1)).removeNegation());
  return roots;
}

TEST_F(ConditionTest, AddMarkingMatchesTheStepwiseRules) {
  for (const auto& root : sampleRoots(p, q)) {
    SCOPED_TRACE(formulaText(*root));
    Condition direct;
    Condition stepwise;
    direct = *root;
    stepwise = *root;
    // The texts are compared after each marking, so the result of one addition is also tested as
    // the start of the next.
    for (const Marking& m : {Marking(net, false), marking(0, 1), marking(3, 3)}) {
      direct.addMarking(m);
      addMarkingStepwise(stepwise, m);
      EXPECT_EQ(text(direct), text(stepwise));
    }
  }
}

TEST_F(ConditionTest, ThousandsOfMarkingsMatchTheStepwiseRules) {
  Condition direct;
  Condition stepwise;
  for (unsigned i = 0; i < 2000; ++i) {
    // Gives 2000 different pairs, with p from 0 to 39 and q from 0 to 49; i = 41, for example,
    // gives (1, 1).
    const Marking m = marking(i % 40, i / 40);
    direct.addMarking(m);
    addMarkingStepwise(stepwise, m);
  }
  EXPECT_EQ(text(direct), text(stepwise));
}

/// Each combination applied directly and as the rules build it, from copies of the tree.
struct Combination {
  const char* name;
  // Plain function pointers, so the lambdas assigned to them cannot capture anything. That is why
  // they look the places up by name in the net they receive.
  void (*direct)(Condition&, PetriNet&);
  void (*stepwise)(Condition&, PetriNet&);
};

const std::vector<Combination>& combinations() {
  static const std::vector<Combination> all = {
      {"negate", [](Condition& c, PetriNet&) { c.negate(); },
       [](Condition& c, PetriNet&) { c = !c.getFormula(); }},
      {"conjunct", [](Condition& c, PetriNet& net) {
         Condition other;
         other = *net.findPlace("q") == 3 && *net.findPlace("p") == 1;
         // conjunct translates the other condition's places through the map. Both conditions use
         // the same net here, so each place maps to itself, and leaving one out would throw.
         c.conjunct(other, {{net.findPlace("p"), net.findPlace("p")}, {net.findPlace("q"), net.findPlace("q")}});
       },
       [](Condition& c, PetriNet& net) { c = c.getFormula() && (*net.findPlace("q") == 3 && *net.findPlace("p") == 1); }},
      {"addProposition", [](Condition& c, PetriNet& net) { c.addProposition(*net.findPlace("q") > 1, true); },
       [](Condition& c, PetriNet& net) { c = c.getFormula() && (*net.findPlace("q") > 1); }},
      {"addProposition or", [](Condition& c, PetriNet& net) { c.addProposition(*net.findPlace("q") > 1, false); },
       [](Condition& c, PetriNet& net) { c = c.getFormula() || (*net.findPlace("q") > 1); }},
      {"addMarking", [](Condition& c, PetriNet& net) { c.addMarking(Marking(net, true)); },
       [](Condition& c, PetriNet& net) { addMarkingStepwise(c, Marking(net, true)); }},
      {"allOtherPlacesEmpty", [](Condition& c, PetriNet& net) { c.allOtherPlacesEmpty(net); },
       [](Condition& c, PetriNet& net) { allOtherPlacesEmptyStepwise(c, net); }},
  };
  return all;
}

TEST_F(ConditionTest, CombinationsAfterRewritesMatchTheStepwiseRules) {
  // The rewrites leave trees that a copy would simplify; the combinations start from such trees.
  net.createPlace("r");
  // The roots do not mention the extra place r, so the first allOtherPlacesEmpty has at least r==0
  // to add. In the second round nothing is left to add, which covers that case as well.
  const std::vector<std::pair<const char*, void (*)(Condition&, PetriNet&)>> rewrites = {
      {"none", [](Condition&, PetriNet&) {}},
      {"evaluatePlace", [](Condition& c, PetriNet& n) { c.evaluatePlace(*n.findPlace("p")); }},
      {"removeNegation", [](Condition& c, PetriNet&) { c.removeNegation(); }},
      {"dnf", [](Condition& c, PetriNet&) { c.dnf(); }},
      {"replacePlace", [](Condition& c, PetriNet& n) { c.replacePlace(*n.findPlace("p"), *n.findPlace("q")); }},
      {"removePlace", [](Condition& c, PetriNet& n) { c.removePlace(*n.findPlace("q")); }},
  };
  // 12 roots, 6 rewrites, 6 combinations and 2 rounds make 864 comparisons.
  for (const auto& root : sampleRoots(p, q)) {
    for (const auto& rewrite : rewrites) {
      for (const Combination& combination : combinations()) {
        SCOPED_TRACE(formulaText(*root) + ", " + rewrite.first + ", " + combination.name);
        Condition direct;
        Condition stepwise;
        direct = *root;
        stepwise = *root;
        // Both conditions get the same rewrite, so a difference in the texts comes from the
        // combination.
        rewrite.second(direct, net);
        rewrite.second(stepwise, net);
        // Twice, so that the second combination starts from the first one's tree.
        for (int round = 0; round < 2; ++round) {
          combination.direct(direct, net);
          combination.stepwise(stepwise, net);
          EXPECT_EQ(text(direct), text(stepwise));
        }
      }
    }
  }
}

TEST_F(ConditionTest, TenThousandNegations) {
  // Negations do not cancel out: each call wraps the tree in one more NOT. The tree ends up 10000
  // levels deep, and destroying it has to cope with that depth too.
  for (int i = 0; i < 10000; ++i) {
    condition.negate();
  }
  EXPECT_EQ(text(condition), testing::negationChainText(10000, "TRUE"));
}

TEST_F(ConditionTest, AllOtherPlacesEmpty) {
  condition.allOtherPlacesEmpty(net);
  EXPECT_EQ(text(condition), "AND(p==0, q==0)");

  Condition onP;
  onP = p == 1;
  onP.allOtherPlacesEmpty(net);
  EXPECT_EQ(text(onP), "AND(p==1, q==0)");

  Condition both;
  both = p == 1 || q == 1;
  const Formula* before = &both.getFormula();
  both.allOtherPlacesEmpty(net);
  // With both places already mentioned there is nothing to add, and the root must remain the very
  // same object rather than an equal copy.
  EXPECT_EQ(&both.getFormula(), before);
  EXPECT_EQ(text(both), "OR(p==1, q==1)");

  PetriNet single;
  const Place& only = single.createPlace("only");
  Condition one;
  one.allOtherPlacesEmpty(single);
  // TRUE is dropped from the conjunction, but the AND around the single equality remains.
  EXPECT_EQ(text(one), "AND(only==0)");
  EXPECT_EQ(one.getFormula().getType(), Formula::CONJUNCTION);
  EXPECT_EQ(one.concerningPlaces(), std::set<const Place*>({&only}));

  Condition fromFalse;
  fromFalse = false;
  fromFalse.allOtherPlacesEmpty(net);
  // FALSE is kept as a child; the conjunction is not reduced to the constant.
  EXPECT_EQ(text(fromFalse), "AND(FALSE, p==0, q==0)");

  PetriNet empty;
  Condition untouched;
  untouched.allOtherPlacesEmpty(empty);
  // With no place to add, the constant true stays as it is, whereas addMarking for an empty net
  // leaves "AND()".
  EXPECT_TRUE(untouched == true);
}

TEST_F(ConditionTest, AllOtherPlacesEmptyMatchesTheStepwiseRules) {
  net.createPlace("r");
  net.createPlace("s");
  for (const auto& root : sampleRoots(p, q)) {
    SCOPED_TRACE(formulaText(*root));
    Condition direct;
    Condition stepwise;
    direct = *root;
    stepwise = *root;
    direct.allOtherPlacesEmpty(net);
    allOtherPlacesEmptyStepwise(stepwise, net);
    EXPECT_EQ(text(direct), text(stepwise));
  }
}

TEST_F(ConditionTest, RemovePlace) {
  condition = p == 1;
  condition.removePlace(p);
  // When the last proposition disappears, the condition falls back to true, meaning no
  // restriction.
  EXPECT_TRUE(condition == true);

  condition = false;
  condition.removePlace(p);
  EXPECT_TRUE(condition == false);

  condition = p == 1 && q == 2;
  condition.removePlace(p);
  // An AND that loses all but one child stays an AND. Only when its last child goes does the whole
  // condition become true.
  EXPECT_EQ(text(condition), "AND(q==2)");
  EXPECT_EQ(condition.getFormula().getType(), Formula::CONJUNCTION);
  condition.removePlace(q);
  EXPECT_TRUE(condition == true);

  condition = !(p == 1);
  condition.removePlace(p);
  // A negation vanishes together with its child. The result is true, not the negation of true.
  EXPECT_TRUE(condition == true);

  condition = (p == 1 || q == 2) && !(p == 3);
  condition.removePlace(p);
  // Inside the OR only p == 1 goes, and the OR keeps its single child. NOT(p==3) loses its content
  // and leaves the outer AND.
  EXPECT_EQ(text(condition), "AND(OR(q==2))");

  // An operator without children answers true, whatever the place.
  Condition trues;
  trues.conjunct(Condition(), {});
  trues.removePlace(p);
  EXPECT_TRUE(trues == true);
}

TEST_F(ConditionTest, DeletingAPlaceRemovesItsPropositions) {
  Condition& final = net.getFinalCondition();
  final = p == 1 && q == 0;
  // The net itself takes the place's propositions out of its final condition; the test does not
  // call removePlace.
  net.deletePlace(p);
  EXPECT_EQ(text(final), "AND(q==0)");
}

TEST_F(ConditionTest, RemovePlaceOfEveryPlaceOfALargeCondition) {
  PetriNet large;
  std::vector<Place*> places;
  for (int i = 0; i < 300; ++i) {
    places.push_back(&large.createPlace(""));
  }
  Condition& final = large.getFinalCondition();
  final.addMarking(Marking(large, false));
  final.addMarking(Marking(large, true));
  std::size_t remaining = places.size();
  for (Place* place : places) {
    final.removePlace(*place);
    --remaining;
    // The last removal turns the root into the constant true, which is no operator, so the casts
    // below are valid only while places remain.
    if (remaining > 0) {
      const auto& alternatives = static_cast<const formula::Operator&>(final.getFormula()).getChildren();
      ASSERT_EQ(alternatives.size(), 2u);
      for (const Formula* alternative : alternatives) {
        ASSERT_EQ(static_cast<const formula::Operator*>(alternative)->getChildren().size(), remaining);
      }
      ASSERT_EQ(final.concerningPlaces().size(), remaining);
    }
  }
  EXPECT_TRUE(final == true);
}

TEST_F(ConditionTest, Negate) {
  condition.negate();
  // Negating a constant wraps it and does not fold it to FALSE. The condition therefore equals
  // neither bool, although no marking satisfies it.
  EXPECT_EQ(text(condition), "NOT(TRUE)");
  EXPECT_FALSE(condition == true);
  EXPECT_FALSE(condition == false);
  EXPECT_FALSE(condition.isSatisfied(marking(0, 0)));
  condition.negate();
  EXPECT_EQ(text(condition), "NOT(NOT(TRUE))");

  Condition onP;
  onP = p == 1 && q == 0;
  onP.negate();
  EXPECT_EQ(text(onP), "NOT(AND(p==1, q==0))");
  EXPECT_TRUE(onP.isSatisfied(marking(0, 0)));
}

TEST_F(ConditionTest, Conjunct) {
  Condition other;
  condition.conjunct(other, {});
  // TRUE is neutral in an AND, so both operands are dropped and an empty conjunction is left. It
  // accepts every marking but no longer equals true.
  EXPECT_EQ(text(condition), "AND()");
  EXPECT_FALSE(condition == true);
  EXPECT_TRUE(condition.isSatisfied(marking(4, 4)));
  EXPECT_EQ(testing::intervalText(condition.getPlaceInterval(p)), "(0, -2)");

  PetriNet second;
  Place& s = second.createPlace("s");
  Condition theirs;
  theirs = s == 3 || s == 4;
  Condition ours;
  ours = p == 1 && q == 0;
  // The map leads from the other condition's places to this one's, so s == 3 arrives as q==3. The
  // OR stays nested as one child, and the other condition is not changed.
  ours.conjunct(theirs, {{&s, &q}});
  EXPECT_EQ(text(ours), "AND(OR(q==3, q==4), p==1, q==0)");
  EXPECT_EQ(text(theirs), "OR(s==3, s==4)");

  Condition unmapped;
  unmapped = p == 1;
  EXPECT_THROW(unmapped.conjunct(theirs, {{&p, &q}}), std::out_of_range);
  // The map lacks s, so the call throws, and the condition must keep its old tree: a failed
  // conjunct leaves nothing half added.
  EXPECT_EQ(text(unmapped), "p==1");

  Condition self;
  self = p == 1 && q == 0;
  // The argument is the condition being changed, so its children must be copied without running
  // into the newly added ones. Equal propositions are not merged, hence each appears twice.
  self.conjunct(self, {{&p, &p}, {&q, &q}});
  EXPECT_EQ(text(self), "AND(p==1, p==1, q==0, q==0)");
}

TEST_F(ConditionTest, AddProposition) {
  // The flag chooses the operator: true joins with AND, false with OR. The constant neutral for
  // that operator is dropped, so true gives "AND(p==1)" here, but joined with OR it stays as
  // "OR(TRUE, p==1)" below.
  condition.addProposition(p == 1, true);
  EXPECT_EQ(text(condition), "AND(p==1)");
  condition.addProposition(q > 2, true);
  EXPECT_EQ(text(condition), "AND(p==1, q>2)");
  condition.addProposition(q < 1, false);
  EXPECT_EQ(text(condition), "OR(AND(p==1, q>2), q<1)");

  Condition fromFalse;
  fromFalse = false;
  fromFalse.addProposition(p == 1, false);
  EXPECT_EQ(text(fromFalse), "OR(p==1)");
  Condition fromTrue;
  fromTrue.addProposition(p == 1, false);
  EXPECT_EQ(text(fromTrue), "OR(TRUE, p==1)");
}

TEST_F(ConditionTest, EvaluatePlace) {
  condition = p == 2 && q == 0;
  condition.evaluatePlace(p);
  // Propositions on p are replaced by their truth for the 2 tokens p was created with. TRUE stays
  // in the AND, and even AND(TRUE, TRUE) is not reduced to the constant.
  EXPECT_EQ(text(condition), "AND(TRUE, q==0)");
  EXPECT_EQ(condition.getFormula().getType(), Formula::CONJUNCTION);
  condition.evaluatePlace(q);
  EXPECT_EQ(text(condition), "AND(TRUE, TRUE)");
  EXPECT_FALSE(condition == true);
}

TEST_F(ConditionTest, ReplacePlace) {
  Place& r = net.createPlace("r");
  condition = p == 1 || q == 2;
  condition.replacePlace(p, r);
  EXPECT_EQ(text(condition), "OR(q==2, r==1)");
  EXPECT_EQ(condition.concerningPlaces(), std::set<const Place*>({&q, &r}));
}

TEST_F(ConditionTest, EvaluatePlaceBelowANegationSimplifiesLikeACopy) {
  // The rewritten child of a negation is copied, which drops the neutral constants; the root
  // conjunction keeps them.
  Place& r = net.createPlace("r", 1);
  condition = (!(p == 2 && q == 1)) && (!(p == 0 || r == 1)) && (p == 2) && (!(p == 2));
  condition.evaluatePlace(p);
  // With 2 tokens on p, p == 2 becomes TRUE and leaves the first negated AND, while p == 0 becomes
  // FALSE and leaves the negated OR.
  EXPECT_EQ(text(condition), "AND(NOT(AND(q==1)), NOT(OR(r==1)), NOT(TRUE), TRUE)");
  condition.evaluatePlace(r);
  // r has 1 token, so r == 1 becomes TRUE. TRUE is not neutral in an OR and therefore survives the
  // copy as OR(TRUE).
  EXPECT_EQ(text(condition), "AND(NOT(AND(q==1)), NOT(OR(TRUE)), NOT(TRUE), TRUE)");
}

/// Builds random formulas through the public operators, so that every negation's subtree has the
/// shape of a copy, as in every tree a condition can hold.
class RandomFormulas {
public:
  // Keeps references to the generator and the places, so both must outlive this object, and each
  // draw advances the caller's generator.
  RandomFormulas(std::mt19937& random, const std::vector<Place*>& places) : random_(random), places_(places) {}

  std::unique_ptr<Formula> formula(int depth) {
    // At depth 0 only kinds 0 to 4 are possible, a proposition or a constant, which ends the
    // recursion. Otherwise 5 is a negation, 6 and 7 a conjunction, and 8 a disjunction.
    const unsigned kind = depth == 0 ? pick(5) : pick(9);
    if (kind < 4) {
      return proposition();
    }
    if (kind == 4) {
      return pick(2) == 0 ? std::unique_ptr<Formula>(new formula::FormulaTrue())
                          : std::unique_ptr<Formula>(new formula::FormulaFalse());
    }
    if (kind == 5) {
      const std::unique_ptr<Formula> child = formula(depth - 1);
      return std::make_unique<formula::Negation>(*child);
    }
    // Large operators answer lookups through their place index, small ones by a scan.
    const bool large = pick(3) == 0;
    // Draws 32 to 55 operands for a large operator and 1 to 4 for a small one.
    const unsigned count = large ? 32 + pick(24) : 1 + pick(4);
    const bool conjunction = kind <= 7;
    std::unique_ptr<Formula> result;
    for (unsigned i = 0; i < count; ++i) {
      // Five out of six operands of a large operator are plain propositions, which keeps the tree
      // from exploding when such operators nest.
      const std::unique_ptr<Formula> child = large && pick(6) != 0 ? proposition() : formula(depth - 1);
      if (result == nullptr) {
        if (conjunction) {
          result = std::make_unique<formula::Conjunction>(*child);
        } else {
          // FALSE adds nothing to an OR, so it serves as the second operand while there is only
          // one real one.
          result = std::make_unique<formula::Disjunction>(*child, formula::FormulaFalse());
        }
      } else if (conjunction) {
        result = std::make_unique<formula::Conjunction>(*result, *child);
      } else {
        result = std::make_unique<formula::Disjunction>(*result, *child);
      }
    }
    return result;
  }

  // Returns 0 to bound - 1. The bound must be at least 1, because 0 - 1 wraps around in unsigned
  // arithmetic; place() therefore needs a non-empty list.
  unsigned pick(unsigned bound) { return std::uniform_int_distribution<unsigned>(0, bound - 1)(random_); }
  const Place& place() { return *places_[pick(static_cast<unsigned>(places_.size()))]; }

private:
  std::unique_ptr<Formula> proposition() {
    const Place& on = place();
    // Counts from 0 to 3 are the same range the random test gives its places as initial tokens, so
    // evaluatePlace meets both true and false propositions.
    const unsigned tokens = pick(4);
    switch (pick(6)) {
    case 0:
      return std::make_unique<formula::FormulaEqual>(on == tokens);
    case 1:
      return std::make_unique<formula::FormulaNotEqual>(on != tokens);
    case 2:
      return std::make_unique<formula::FormulaLess>(on < tokens);
    case 3:
      return std::make_unique<formula::FormulaLessEqual>(on <= tokens);
    case 4:
      return std::make_unique<formula::FormulaGreater>(on > tokens);
    default:
      return std::make_unique<formula::FormulaGreaterEqual>(on >= tokens);
    }
  }

  std::mt19937& random_;
  const std::vector<Place*>& places_;
};

/// The interval of a place by a plain walk over every child, without place indexes or shortcuts.
formula::Interval plainInterval(const Formula& formula, const Place& place) {
  switch (formula.getType()) {
  case Formula::NEGATION: {
    // The interval of a negation is not derived from the child's interval. The only child is
    // negated into a new tree, owned here, and that tree is walked instead.
    const std::unique_ptr<Formula> negated(
        (*static_cast<const formula::Operator&>(formula).getChildren().begin())->negate());
    return plainInterval(*negated, place);
  }
  case Formula::CONJUNCTION: {
    // Starts from "no limit", the neutral value for AND; the OR case below starts from the empty
    // (0, -1). A childless operator returns this start value.
    formula::Interval result(0, -2);
    for (const Formula* child : static_cast<const formula::Operator&>(formula).getChildren()) {
      // The overloaded && changes result in place, so the discarded value is intended. Being
      // overloaded, it does not short-circuit, and each child is walked; || below works the same
      // way.
      result && plainInterval(*child, place);
    }
    return result;
  }
  case Formula::DISJUNCTION: {
    formula::Interval result(0, -1);
    for (const Formula* child : static_cast<const formula::Operator&>(formula).getChildren()) {
      result || plainInterval(*child, place);
    }
    return result;
  }
  default:
    return formula.getPlaceInterval(place);
  }
}

TEST(ConditionRewriteTest, InPlaceRewritesLeaveTheRebuiltTree) {
  // A condition rewritten in place is compared after every step with a tree that the rebuilding
  // rewrites of the formula classes produce, through evaluatePlace, replacePlace, removePlace,
  // negate and place intervals (which read the place indexes the rewrites maintain).
  std::mt19937 random(20261227);
  // The generator is created once, outside the loop, so the rounds differ from each other while
  // the fixed seed repeats the same sequence in the next run.
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    PetriNet net;
    std::vector<Place*> places;
    for (unsigned i = 0; i < 7; ++i) {
      places.push_back(&net.createPlace("p" + std::to_string(i), i % 4));
    }
    RandomFormulas formulas(random, places);
    Condition condition;
    // About a quarter of the rounds start from one marking's conjunction or an OR of two; the rest
    // start from a random formula of depth 1 to 3.
    if (formulas.pick(4) == 0) {
      condition.addMarking(Marking(net, false));
      if (formulas.pick(2) == 0) {
        condition.addMarking(Marking(net, true));
      }
    } else {
      condition = *formulas.formula(1 + static_cast<int>(formulas.pick(3)));
    }
    std::unique_ptr<Formula> rebuilt(condition.getFormula().clone(nullptr));
    ASSERT_EQ(text(condition), formulaText(*rebuilt));
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(step);
      const Place& place = formulas.place();
      // Of ten draws, three evaluate a place, three replace one, one removes one, one negates and
      // two only compare intervals.
      switch (formulas.pick(10)) {
      case 0:
      case 1:
      case 2:
        condition.evaluatePlace(place);
        // The new tree is complete before reset deletes the old one, because the argument is
        // evaluated first. The replacement and negation cases rely on the same order.
        rebuilt.reset(rebuilt->evaluatePlace(place));
        break;
      case 3:
      case 4:
      case 5: {
        // May be the same place as the one being replaced, so a move onto itself is covered too.
        const Place& replacement = formulas.place();
        condition.replacePlace(place, replacement);
        rebuilt.reset(rebuilt->replacePlace(place, replacement));
        break;
      }
      case 6:
        condition.removePlace(place);
        // A result of true means that nothing of the formula is left. The tree cannot replace its
        // own root, so the caller puts TRUE there, as the condition does by itself.
        if (rebuilt->removePlace(place)) {
          rebuilt.reset(new formula::FormulaTrue());
        }
        break;
      case 7:
        condition.negate();
        rebuilt.reset(new formula::Negation(*rebuilt));
        break;
      default:
        for (const Place* asked : places) {
          ASSERT_EQ(testing::intervalText(condition.getPlaceInterval(*asked)),
                    testing::intervalText(plainInterval(*rebuilt, *asked)));
        }
        break;
      }
      ASSERT_EQ(text(condition), formulaText(*rebuilt));
    }
    EXPECT_EQ(condition.concerningPlaces(), rebuilt->getPlaces());
  }
}

TEST(ConditionRewriteTest, ReplaceEveryPlaceOfALargeConjunction) {
  // A chain of moves through the place index of one large conjunction: every place moves to the
  // next one, so that finally every proposition is on the last place.
  PetriNet net;
  std::vector<Place*> places;
  for (int i = 0; i < 200; ++i) {
    places.push_back(&net.createPlace("", static_cast<unsigned>(i % 3)));
  }
  Condition& final = net.getFinalCondition();
  final.addMarking(Marking(net, false));
  // After step i the propositions of places 0 to i are all on place i + 1, so place i is
  // unrestricted again. Writing i + 1 < size() avoids a subtraction that would wrap for an empty
  // list.
  for (std::size_t i = 0; i + 1 < places.size(); ++i) {
    final.replacePlace(*places[i], *places[i + 1]);
    ASSERT_EQ(testing::intervalText(final.getPlaceInterval(*places[i])), "(0, -2)");
  }
  EXPECT_EQ(final.concerningPlaces(), std::set<const Place*>({places.back()}));
  // Propositions that become equal through the moves are not merged, so all 200 children remain.
  EXPECT_EQ(static_cast<const formula::Operator&>(final.getFormula()).getChildren().size(), places.size());
  // The tokens are 0, 1 and 2, so the conjunction of == on one place allows no count.
  EXPECT_EQ(testing::intervalText(final.getPlaceInterval(*places.back())), "(0, -1)");
  // The last place has 199 % 3 = 1 token, so the 67 propositions with ==1 become TRUE and the
  // other 133 FALSE.
  final.evaluatePlace(*places.back());
  EXPECT_TRUE(final.concerningPlaces().empty());
  EXPECT_FALSE(final.isSatisfied(Marking(net, true)));
  final.removePlace(*places.back());
  // After the evaluation only constants are left, which belong to no place, so removing the place
  // takes nothing away.
  EXPECT_EQ(static_cast<const formula::Operator&>(final.getFormula()).getChildren().size(), places.size());
}

TEST_F(ConditionTest, RemoveNegationAndDnf) {
  condition = !(p == 1 || q == 2);
  condition.removeNegation();
  // The negated OR becomes an AND of negated equalities, and each of these splits into "less" or
  // "greater": not p == 1 gives OR(p<1, p>1).
  EXPECT_EQ(text(condition), "AND(OR(p<1, p>1), OR(q<2, q>2))");
  condition.dnf();
  // Distributing two ORs with two alternatives each gives 2 * 2 = 4 conjunctions. Calling dnf
  // directly on the negated formula below leads to the same tree.
  EXPECT_EQ(text(condition), "OR(AND(p<1, q<2), AND(p<1, q>2), AND(p>1, q<2), AND(p>1, q>2))");

  Condition direct;
  direct = !(p == 1 || q == 2);
  direct.dnf();
  EXPECT_EQ(text(direct), "OR(AND(p<1, q<2), AND(p<1, q>2), AND(p>1, q<2), AND(p>1, q>2))");
}

TEST_F(ConditionTest, DnfMayLeaveADisjunctionInsideAConjunction) {
  Place& r = net.createPlace("r");
  Place& s = net.createPlace("s");
  condition = p == 1 && !(!(q == 1 || r == 1) || s == 1);
  condition.dnf();
  // The inner double negation resolves to OR(q==1, r==1) and the negated s == 1 to OR(s<1, s>1),
  // but neither is distributed over the AND. Callers cannot rely on the result being an OR of
  // plain conjunctions.
  EXPECT_EQ(text(condition), "AND(OR(q==1, r==1), OR(s<1, s>1), p==1)");
}

TEST_F(ConditionTest, GetPlaceInterval) {
  condition = (p >= 1 && p <= 3 && p != 2 && q == 0) || (p == 7 && q == 1);
  // The first alternative allows 1 and 3 on p, the second only 7. The union runs from 1 to 7
  // without 2 and without 4 to 6, which are reported as gaps.
  EXPECT_EQ(testing::intervalText(condition.getPlaceInterval(p)), "(1, 7) gaps [2,2] [4,6]");
  EXPECT_EQ(testing::intervalText(condition.getPlaceInterval(q)), "(0, 1)");
}

} // namespace
} // namespace vondrel
