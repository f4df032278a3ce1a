/*
 * Checks how formulas over token counts are built, copied, rewritten, evaluated and stripped of
 * places. Trees are mostly compared as text, with the children of an operator in string order, so
 * the expected texts do not depend on where nodes lie in memory. The logical operators and the
 * copying constructors simplify one level, while evaluatePlace and removeNegation can leave trees
 * unsimplified, and several tests build on that difference. The last part draws random trees from
 * a fixed seed beside a plain model, applies the same removals to both and expects equal
 * intervals, results and texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "formula.h"
#include "formula_text.h"
#include "marking.h"
#include "petrinet.h"

namespace vondrel {
namespace {

using formula::Formula;
using testing::formulaText;

// One row of a table of text comparisons. Both texts are computed while the table is built, so an
// exception in one row stops the test before expectTexts compares anything.
struct TextCase {
  std::string name;
  std::string actual;
  std::string expected;
};

void expectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

/// Takes ownership of a formula returned by pointer and gives its text.
std::string owned(Formula* formula) {
  const std::unique_ptr<Formula> guard(formula);
  return formulaText(*formula);
}

// The places are created by member initializers, which run in declaration order, so net has to
// stand before them. Formulas and markings refer to places by address and must not outlive the
// fixture. A token count set in one test does not reach the next, since the fixture is built anew
// for each.
class FormulaTest : public ::testing::Test {
protected:
  Marking marking(std::map<const Place*, unsigned> counts) { return Marking(std::move(counts), &net); }

  PetriNet net;
  Place& p = net.createPlace("p");
  Place& q = net.createPlace("q");
  Place& r = net.createPlace("r");
  Place& p2 = net.createPlace("p2");
};

TEST_F(FormulaTest, AdoptingBuildsTheTreesOfTheCopyingConstructors) {
  // Operands of every kind: constants, a proposition, operators of both classes, a negation and
  // an empty conjunction; every pair is joined both ways.
  const std::vector<std::unique_ptr<Formula>> operands = [&] {
    std::vector<std::unique_ptr<Formula>> all;
    all.emplace_back(new formula::FormulaTrue());
    all.emplace_back(new formula::FormulaFalse());
    all.emplace_back((p == 1).clone(nullptr));
    all.emplace_back((p == 2 && q > 1).clone(nullptr));
    all.emplace_back((r < 3 && p == 4 && q == 0).clone(nullptr));
    all.emplace_back((p == 2 || q > 1).clone(nullptr));
    all.emplace_back((r < 3 || p == 4 || q == 0).clone(nullptr));
    all.emplace_back((!(p == 5 || formula::FormulaTrue())).clone(nullptr));
    all.emplace_back(formula::Conjunction().clone(nullptr));
    return all;
  }();
  for (const auto& first : operands) {
    for (const auto& second : operands) {
      SCOPED_TRACE(formulaText(*first) + " with " + formulaText(*second));
      // adopting empties its arguments, so each call gets fresh clones and the operands stay
      // intact for the other pairs. With nine operands there are 81 ordered pairs.
      std::unique_ptr<Formula> left(first->clone(nullptr));
      std::unique_ptr<Formula> right(second->clone(nullptr));
      EXPECT_EQ(formulaText(*formula::Conjunction::adopting(left, right)), formulaText(*first && *second));
      // Null pointers show that the nodes now belong to the new tree; if the arguments still held
      // them, they would be freed twice.
      EXPECT_EQ(left, nullptr);
      EXPECT_EQ(right, nullptr);
      left.reset(first->clone(nullptr));
      right.reset(second->clone(nullptr));
      EXPECT_EQ(formulaText(*formula::Disjunction::adopting(left, right)), formulaText(*first || *second));
    }
    std::unique_ptr<Formula> operand(first->clone(nullptr));
    EXPECT_EQ(formulaText(*formula::Negation::adopting(operand)), formulaText(!*first));
    EXPECT_EQ(operand, nullptr);
  }
}

TEST_F(FormulaTest, AdoptingBuildsDeepTrees) {
  const unsigned depth = 10000;
  std::unique_ptr<Formula> chain((p == 1).clone(nullptr));
  // Each step wraps the chain without copying it. Cloning the operand at every step instead would
  // copy about 50 million nodes in total at this depth.
  for (unsigned i = 0; i < depth; ++i) {
    chain = formula::Negation::adopting(chain);
  }
  EXPECT_EQ(formulaText(*chain), testing::negationChainText(depth, "p==1"));

  std::unique_ptr<Formula> nest((p == depth).clone(nullptr));
  // Runs from 9999 down to 0, because i is compared before it is decremented. So p==10000 sits
  // innermost and the disjunction with p==0 outermost. The kinds alternate because a child of the
  // same kind would be lifted into its parent and the nest would collapse into a flat list.
  for (unsigned i = depth; i-- > 0;) {
    std::unique_ptr<Formula> own((p == i).clone(nullptr));
    if (i % 2 == 0) {
      nest = formula::Disjunction::adopting(own, nest);
    } else {
      nest = formula::Conjunction::adopting(own, nest);
    }
  }
  EXPECT_EQ(formulaText(*nest), testing::andOrNestText(depth, "p"));
}

TEST_F(FormulaTest, TypeCodes) {
  const formula::FormulaTrue t;
  const formula::FormulaFalse f;
  // The numbers matter beyond this test: ModelTest draws a comparison as FORMULA_EQUAL plus 0 to 5
  // and treats every type from FORMULA_EQUAL upwards as a comparison.
  const std::vector<std::pair<const Formula*, int>> cases = {
      {new formula::Negation(t), 0},
      {new formula::Conjunction(), 1},
      {new formula::Disjunction(), 2},
      {new formula::FormulaTrue(), 3},
      {new formula::FormulaFalse(), 4},
      {new formula::FormulaEqual(p, 1, nullptr), 5},
      {new formula::FormulaNotEqual(p, 1, nullptr), 6},
      {new formula::FormulaGreater(p, 1, nullptr), 7},
      {new formula::FormulaGreaterEqual(p, 1, nullptr), 8},
      {new formula::FormulaLess(p, 1, nullptr), 9},
      {new formula::FormulaLessEqual(p, 1, nullptr), 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.first->getType(), c.second);
    delete c.first;
  }
  EXPECT_EQ(Formula::NEGATION, 0);
  EXPECT_EQ(Formula::FORMULA_LESS_EQUAL, 10);
}

// Simplifying drops the neutral constant, TRUE in a conjunction and FALSE in a disjunction, and
// lifts the children of a child of the same kind. It does nothing else: false && a stays
// AND(FALSE, p==1), and an operator with one child or none is not replaced. In the texts p2==4
// stands before p==1 because the character 2 sorts before the equals sign.
TEST_F(FormulaTest, ConstructorsSimplifyOneLevel) {
  const formula::FormulaTrue t;
  const formula::FormulaFalse f;
  const auto a = p == 1;
  const auto b = q == 2;
  const auto c = r == 3;
  const auto d = p2 == 4;
  const formula::Conjunction emptyAnd;
  const formula::Disjunction emptyOr;
  expectTexts({
      {"true && true", formulaText(t && t), "AND()"},
      {"false || false", formulaText(f || f), "OR()"},
      {"(a && b) && c", formulaText((a && b) && c), "AND(p==1, q==2, r==3)"},
      {"a && (b && c)", formulaText(a && (b && c)), "AND(p==1, q==2, r==3)"},
      {"(a || b) && c", formulaText((a || b) && c), "AND(OR(p==1, q==2), r==3)"},
      {"(a || b) || (c || d)", formulaText((a || b) || (c || d)), "OR(p2==4, p==1, q==2, r==3)"},
      {"true || a", formulaText(t || a), "OR(TRUE, p==1)"},
      {"false && a", formulaText(f && a), "AND(FALSE, p==1)"},
      {"true && a", formulaText(t && a), "AND(p==1)"},
      {"false || a", formulaText(f || a), "OR(p==1)"},
      {"a && a keeps both copies", formulaText(a && a), "AND(p==1, p==1)"},
      {"one-formula conjunction of a conjunction", formulaText(formula::Conjunction(a && b)), "AND(p==1, q==2)"},
      {"one-formula conjunction of true", formulaText(formula::Conjunction(t)), "AND()"},
      {"one-formula conjunction of a proposition", formulaText(formula::Conjunction(a)), "AND(p==1)"},
      {"empty conjunction inside a conjunction is lifted", formulaText(emptyAnd && a), "AND(p==1)"},
      {"empty conjunction inside a disjunction stays", formulaText(emptyAnd || a), "OR(AND(), p==1)"},
      {"empty disjunction inside a disjunction is lifted", formulaText(emptyOr || a), "OR(p==1)"},
      {"negation does not simplify", formulaText(!t), "NOT(TRUE)"},
      {"negation of a negation", formulaText(!!a), "NOT(NOT(p==1))"},
      {"no absorption", formulaText((a && f) || (b && t)), "OR(AND(FALSE, p==1), AND(q==2))"},
  });
  // Both constants are dropped, yet the result is an empty conjunction and not a FormulaTrue. Code
  // that branches on the type has to expect this.
  EXPECT_EQ((t && t).getType(), Formula::CONJUNCTION);
  EXPECT_EQ((f || f).getType(), Formula::DISJUNCTION);
}

TEST_F(FormulaTest, SetConstructorClonesAndSimplifies) {
  const formula::FormulaTrue t;
  const auto a = p == 1;
  const auto inner = q == 2 && r == 3;
  // The set holds addresses of local objects, so the constructors must clone and not adopt. From
  // the same children the conjunction drops TRUE and lifts q==2 and r==3, while the disjunction
  // keeps TRUE and the inner conjunction whole.
  const std::set<const Formula*> children = {&t, &a, &inner};
  expectTexts({
      {"conjunction", formulaText(formula::Conjunction(children, nullptr)), "AND(p==1, q==2, r==3)"},
      {"disjunction", formulaText(formula::Disjunction(children, nullptr)), "OR(AND(q==2, r==3), TRUE, p==1)"},
      {"negation", formulaText(formula::Negation(std::set<const Formula*>{&a}, nullptr)), "NOT(p==1)"},
  });
}

TEST_F(FormulaTest, CopiesAreIndependent) {
  auto a = p == 1;
  formula::Conjunction both = a && (q == 2);
  formula::Conjunction copy(both);
  // The result is false because q==2 is left over.
  EXPECT_TRUE(both.removePlace(p) == false);
  EXPECT_EQ(formulaText(both), "AND(q==2)");
  EXPECT_EQ(formulaText(copy), "AND(p==1, q==2)");
  EXPECT_EQ(formulaText(a), "p==1");
  // The copy may share no node with its source, or removing a place from one tree would change the
  // other.
  for (const Formula* child : copy.getChildren()) {
    EXPECT_EQ(both.getChildren().count(child), 0u);
  }
}

TEST_F(FormulaTest, CopyingDropsTrueChildrenOfUnsimplifiedTrees) {
  net.findPlace("p")->setTokenCount(0);
  const auto original = p == 0 && q == 1;
  // evaluatePlace reads the token count stored in p itself, here 0, and puts TRUE where p == 0
  // stood without simplifying. Cloning and copy construction do simplify, so the text of a copy
  // can differ from that of its source.
  const std::unique_ptr<Formula> evaluated(original.evaluatePlace(p));
  EXPECT_EQ(formulaText(*evaluated), "AND(TRUE, q==1)");
  EXPECT_EQ(owned(evaluated->clone(nullptr)), "AND(q==1)");
  EXPECT_EQ(formulaText(formula::Conjunction(static_cast<const formula::Conjunction&>(*evaluated))), "AND(q==1)");
}

TEST_F(FormulaTest, CloneFlattensOneLevelOfUnsimplifiedTrees) {
  const auto x = p == 1;
  const auto y = q == 2;
  const auto z = r == 3;
  const auto original = x && !(y || z);
  // Negating y || z gives a conjunction of two disjunctions, which removeNegation places as it is
  // under the outer conjunction. The clone lifts it, so two children become three with the same
  // meaning.
  const std::unique_ptr<Formula> rewritten(original.removeNegation());
  EXPECT_EQ(formulaText(*rewritten), "AND(AND(OR(q<2, q>2), OR(r<3, r>3)), p==1)");
  EXPECT_EQ(owned(rewritten->clone(nullptr)), "AND(OR(q<2, q>2), OR(r<3, r>3), p==1)");
}

TEST_F(FormulaTest, CloneThroughPlaceMap) {
  const auto original = (p == 1 && q < 2) || !(p > 3);
  // Places are exchanged through the map while counts and kinds of comparison stay. A null map
  // keeps the places, and neither call touches the original.
  const std::map<const Place*, const Place*> map = {{&p, &p2}, {&q, &r}};
  EXPECT_EQ(owned(original.clone(&map)), "OR(AND(p2==1, r<2), NOT(p2>3))");
  EXPECT_EQ(owned(original.clone(nullptr)), "OR(AND(p==1, q<2), NOT(p>3))");
  EXPECT_EQ(formulaText(original), "OR(AND(p==1, q<2), NOT(p>3))");
  EXPECT_EQ(formula::FormulaLessEqual(p, 7, &map).getPlace().getName(), "p2");
}

TEST_F(FormulaTest, PlaceMapWithoutAPlaceFails) {
  const std::map<const Place*, const Place*> map = {{&p, &p2}};
  const auto original = p == 1 && (q == 2 || !(r == 3));
  // The map lacks q and r, so cloning fails below the top of the tree. The delete frees the clone
  // in case no exception comes and the expectation fails.
  EXPECT_THROW(delete original.clone(&map), std::out_of_range);
  EXPECT_THROW(formula::FormulaEqual(q, 1, &map), std::out_of_range);
  EXPECT_THROW(formula::FormulaNotEqual(q, 1, &map), std::out_of_range);
  EXPECT_THROW(formula::FormulaGreater(q, 1, &map), std::out_of_range);
  EXPECT_THROW(formula::FormulaGreaterEqual(q, 1, &map), std::out_of_range);
  EXPECT_THROW(formula::FormulaLess(q, 1, &map), std::out_of_range);
  EXPECT_THROW(formula::FormulaLessEqual(q, 1, &map), std::out_of_range);
  const std::set<const Formula*> children = {&original};
  EXPECT_THROW(delete new formula::Disjunction(children, &map), std::out_of_range);
}

TEST_F(FormulaTest, Evaluation) {
  const formula::FormulaTrue t;
  const formula::FormulaFalse f;
  // A place without an entry counts as holding 0 tokens, so this marking satisfies p == 0 and p <
  // 2.
  const Marking none = marking({});
  const Marking p2q0 = marking({{&p, 2}, {&q, 0}});
  const Marking p5 = marking({{&p, 5}});
  struct Case {
    std::string name;
    bool none, p2q0, p5;
    std::unique_ptr<Formula> formula;
  };
  std::vector<Case> cases;
  // The three flags are the expected results on none, p2q0 and p5, in that order. The formula is
  // cloned because callers mostly pass temporaries, which are gone when the loop below evaluates
  // the cases.
  auto add = [&cases](std::string name, bool a, bool b, bool c, const Formula& formula) {
    cases.push_back({std::move(name), a, b, c, std::unique_ptr<Formula>(formula.clone(nullptr))});
  };
  add("p < 0", false, false, false, p < 0);
  add("p >= 0", true, true, true, p >= 0);
  add("p == 0 on a marking without p", true, false, false, p == 0);
  add("p != 2", true, false, true, p != 2);
  add("p > 2", false, false, true, p > 2);
  add("p >= 2", false, true, true, p >= 2);
  add("p < 2", true, false, false, p < 2);
  add("p <= 2", true, true, false, p <= 2);
  add("true", true, true, true, t);
  add("false", false, false, false, f);
  add("!(p == 2)", true, false, true, !(p == 2));
  // An empty conjunction is true and an empty disjunction false, which is why dropping a neutral
  // constant as the last child keeps the meaning.
  add("empty conjunction", true, true, true, t && t);
  add("empty disjunction", false, false, false, f || f);
  add("p == 2 && q == 0", false, true, false, p == 2 && q == 0);
  add("p == 5 || q == 1", false, false, true, p == 5 || q == 1);
  // This is the largest 32-bit unsigned value, so no count exceeds it. Compared as signed it would
  // be -1, and all three markings would wrongly satisfy it.
  add("unsigned comparison with large numbers", false, false, false, p > 4294967295u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.formula->isSatisfied(none), c.none);
    EXPECT_EQ(c.formula->isSatisfied(p2q0), c.p2q0);
    EXPECT_EQ(c.formula->isSatisfied(p5), c.p5);
  }
}

TEST_F(FormulaTest, GetPlaces) {
  const formula::FormulaTrue t;
  EXPECT_TRUE(t.getPlaces().empty());
  EXPECT_TRUE((t && t).getPlaces().empty());
  EXPECT_EQ((p == 1).getPlaces(), std::set<const Place*>({&p}));
  // The place below the negation is found too, and p, used in two comparisons, appears once.
  EXPECT_EQ(((p == 1 || !(q > 2)) && (p < 3 || r != 1)).getPlaces(), std::set<const Place*>({&p, &q, &r}));
}

TEST_F(FormulaTest, GetEmptyPlaces) {
  using Places = std::set<const Place*>;
  const formula::FormulaFalse f;
  struct Case {
    std::string name;
    Places actual;
    Places expected;
  };
  // A comparison names its place if it allows no count above 0, including p < 0, which no count
  // satisfies. A conjunction unites the sets of its children and a disjunction keeps what they
  // share: {p, q}, {q, r} and {q} leave {q}. Negations add nothing, so !(p > 0) gives no place
  // although it means p <= 0.
  const std::vector<Case> cases = {
      {"p == 0", (p == 0).getEmptyPlaces(), {&p}},
      {"p <= 0", (p <= 0).getEmptyPlaces(), {&p}},
      {"p < 1", (p < 1).getEmptyPlaces(), {&p}},
      {"p < 0", (p < 0).getEmptyPlaces(), {&p}},
      {"p == 1", (p == 1).getEmptyPlaces(), {}},
      {"p <= 1", (p <= 1).getEmptyPlaces(), {}},
      {"p < 2", (p < 2).getEmptyPlaces(), {}},
      {"p != 1", (p != 1).getEmptyPlaces(), {}},
      {"p != 0", (p != 0).getEmptyPlaces(), {}},
      {"p > 0", (p > 0).getEmptyPlaces(), {}},
      {"p >= 0", (p >= 0).getEmptyPlaces(), {}},
      {"!(p > 0)", (!(p > 0)).getEmptyPlaces(), {}},
      {"false", f.getEmptyPlaces(), {}},
      {"(p == 0) && (q <= 0)", (p == 0 && q <= 0).getEmptyPlaces(), {&p, &q}},
      {"(p == 0) || (q == 0)", (p == 0 || q == 0).getEmptyPlaces(), {}},
      {"(p == 0) || (p < 1)", (p == 0 || p < 1).getEmptyPlaces(), {&p}},
      {"disjunction without children", (f || f).getEmptyPlaces(), {}},
      {"conjunction without children", formula::Conjunction().getEmptyPlaces(), {}},
      {"conjunction with a disjunction", (r == 0 && (p == 0 || (p == 0 && q == 0))).getEmptyPlaces(), {&p, &r}},
      {"disjunction of conjunctions", ((p == 0 && q == 0) || (q < 1 && r == 0) || (q == 0)).getEmptyPlaces(),
       {&q}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST_F(FormulaTest, GetEmptyPlacesOfAnUnsimplifiedConjunction) {
  const auto original = p == 0 && !(q > 0 || r > 0);
  const std::unique_ptr<Formula> rewritten(original.removeNegation());
  ASSERT_EQ(formulaText(*rewritten), "AND(AND(q<=0, r<=0), p==0)");
  // The inner conjunction has not been lifted, so the union must reach through it; the comparisons
  // directly below the root would give p alone.
  EXPECT_EQ(rewritten->getEmptyPlaces(), std::set<const Place*>({&p, &q, &r}));
}

// removePlace returns true when nothing of the formula is left, which tells the owner to drop it.
// An operator drops the children that answer true and itself answers true once it has none.
TEST_F(FormulaTest, RemovePlace) {
  formula::Conjunction both = p == 1 && q == 2;
  EXPECT_FALSE(both.removePlace(p));
  EXPECT_EQ(formulaText(both), "AND(q==2)");
  EXPECT_TRUE(both.removePlace(q));
  EXPECT_EQ(formulaText(both), "AND()");

  formula::Negation negation = !(p == 1);
  // A negation goes when its child goes.
  EXPECT_TRUE(negation.removePlace(p));

  formula::Disjunction either = p == 1 || q == 2;
  EXPECT_FALSE(either.removePlace(p));
  EXPECT_EQ(formulaText(either), "OR(q==2)");

  const formula::FormulaFalse f;
  formula::Disjunction empty = f || f;
  // An operator without children answers true even for a place it never mentioned, whereas the
  // constants below answer false and stay.
  EXPECT_TRUE(empty.removePlace(p));
  formula::Conjunction emptyAnd;
  EXPECT_TRUE(emptyAnd.removePlace(q));

  formula::FormulaFalse constant;
  EXPECT_FALSE(constant.removePlace(p));
  formula::FormulaTrue yes;
  EXPECT_FALSE(yes.removePlace(p));

  formula::FormulaEqual onP = p == 3;
  // A comparison only reports that it depends on the place; taking it out of the tree is up to the
  // operator that holds it.
  EXPECT_TRUE(onP.removePlace(p));
  EXPECT_FALSE(onP.removePlace(p2));

  // Removing p takes the first disjunction completely, since both of its parts depend on p. The
  // second shrinks to OR(q==1) and the negation to NOT(AND(r==1)); neither is replaced by its
  // single child. Removing q then takes the disjunction, and removing r empties the rest.
  formula::Conjunction nested = (p == 1 || !(p == 2)) && (q == 1 || p == 3) && !(r == 1 && p == 4);
  EXPECT_FALSE(nested.removePlace(p));
  EXPECT_EQ(formulaText(nested), "AND(NOT(AND(r==1)), OR(q==1))");
  EXPECT_FALSE(nested.removePlace(q));
  EXPECT_EQ(formulaText(nested), "AND(NOT(AND(r==1)))");
  EXPECT_TRUE(nested.removePlace(r));
}

TEST_F(FormulaTest, NegationHasOneChild) {
  const formula::FormulaTrue t;
  EXPECT_EQ((!t).getChildren().size(), 1u);
  // The conjunction is the one child; its two parts are not lifted into the negation.
  EXPECT_EQ((!(p == 1 && q == 2)).getChildren().size(), 1u);
  EXPECT_EQ(formula::Negation(!(p == 1)).getChildren().size(), 1u);
}

TEST_F(FormulaTest, Accessors) {
  const auto a = p >= 7;
  EXPECT_EQ(&a.getPlace(), &p);
  EXPECT_EQ(a.getTokens(), 7u);
  EXPECT_EQ(formulaText(p != 1), "p!=1");
  EXPECT_EQ(formulaText(p < 1), "p<1");
  EXPECT_EQ(formulaText(p <= 1), "p<=1");
  EXPECT_EQ(formulaText(p > 1), "p>1");
  EXPECT_EQ(formulaText(p >= 1), "p>=1");
}

TEST_F(FormulaTest, Negate) {
  const formula::FormulaTrue t;
  const formula::FormulaFalse f;
  const formula::Conjunction emptyAnd;
  const formula::Disjunction emptyOr;
  // Negating p == 1 gives the pair p<1, p>1 and not p!=1. In a negated conjunction the pair is
  // lifted into the resulting disjunction, in a negated disjunction it stays a child of its own.
  // For p == 0 the pair still contains p<0, which no count satisfies. Empty operators swap kinds
  // just as TRUE and FALSE do.
  expectTexts({
      {"true", owned(t.negate()), "FALSE"},
      {"false", owned(f.negate()), "TRUE"},
      {"p == 1", owned((p == 1).negate()), "OR(p<1, p>1)"},
      {"p == 0", owned((p == 0).negate()), "OR(p<0, p>0)"},
      {"p != 1", owned((p != 1).negate()), "p==1"},
      {"p < 1", owned((p < 1).negate()), "p>=1"},
      {"p <= 1", owned((p <= 1).negate()), "p>1"},
      {"p > 1", owned((p > 1).negate()), "p<=1"},
      {"p >= 0", owned((p >= 0).negate()), "p<0"},
      {"!(p == 1 && q == 2)", owned((!(p == 1 && q == 2)).negate()), "AND(p==1, q==2)"},
      {"!!x keeps the inner negation", owned((!!(p == 1)).negate()), "NOT(p==1)"},
      {"conjunction", owned((p == 1 && q < 2).negate()), "OR(p<1, p>1, q>=2)"},
      {"disjunction", owned((p == 1 || q < 2).negate()), "AND(OR(p<1, p>1), q>=2)"},
      {"empty conjunction", owned(emptyAnd.negate()), "OR()"},
      {"empty disjunction", owned(emptyOr.negate()), "AND()"},
  });
}

TEST_F(FormulaTest, RemoveNegation) {
  const auto a = p == 1;
  const auto b = q < 2;
  const auto x = p == 1;
  const auto y = q == 2;
  const auto z = r == 3;
  // A negation is replaced by the negated form of its operand, and that result is not searched
  // again, so the q!=5 and NOT(p==1) that surface from inside stay as they are. A p != 1 outside a
  // negation does become a pair. Rebuilt disjunctions are simplified and conjunctions are not,
  // which explains the TRUE that stays and the conjunction nested in another.
  expectTexts({
      {"p != 1", owned((p != 1).removeNegation()), "OR(p<1, p>1)"},
      {"!(p >= 2)", owned((!(p >= 2)).removeNegation()), "p<2"},
      {"!!(p == 1)", owned((!!(p == 1)).removeNegation()), "p==1"},
      {"!(a && b)", owned((!(a && b)).removeNegation()), "OR(p<1, p>1, q>=2)"},
      {"x && !(y || z)", owned((x && !(y || z)).removeNegation()), "AND(AND(OR(q<2, q>2), OR(r<3, r>3)), p==1)"},
      {"x || !(y && z)", owned((x || !(y && z)).removeNegation()), "OR(p==1, q<2, q>2, r<3, r>3)"},
      {"nothing rewritten below a negation", owned((!(a && !(q != 5))).removeNegation()), "OR(p<1, p>1, q!=5)"},
      {"!!x keeps negations inside x", owned((!!(!(p == 1) && r == 2)).removeNegation()), "AND(NOT(p==1), r==2)"},
      {"conjunction keeps true results", owned((!(p < 3) && !formula::FormulaFalse()).removeNegation()),
       "AND(TRUE, p>=3)"},
      {"disjunction drops false results", owned((p == 1 || !formula::FormulaTrue()).removeNegation()), "OR(p==1)"},
      {"propositions", owned((p > 1).removeNegation()), "p>1"},
  });
}

TEST_F(FormulaTest, Dnf) {
  const auto a = p == 1;
  const auto b = q == 2;
  const auto c = r == 3;
  const auto d = p2 == 4;
  const formula::Disjunction emptyOr;
  const formula::Conjunction emptyAnd;
  // A conjunction is multiplied out by taking one child from each disjunction directly below it:
  // two pairs give 2 * 2 = 4 conjunctions, three pairs give 8. An empty disjunction offers nothing
  // to take, so the product is OR(), which is false like the input. With no disjunction among the
  // children the result stays a conjunction.
  expectTexts({
      {"(a || b) && (c || d)", owned(((a || b) && (c || d)).dnf()),
       "OR(AND(p2==4, p==1), AND(p2==4, q==2), AND(p==1, r==3), AND(q==2, r==3))"},
      {"(a || b) && c", owned(((a || b) && c).dnf()), "OR(AND(p==1, r==3), AND(q==2, r==3))"},
      {"a && b", owned((a && b).dnf()), "AND(p==1, q==2)"},
      {"((a && b) || c) && d", owned((((a && b) || c) && d).dnf()), "OR(AND(p2==4, p==1, q==2), AND(p2==4, r==3))"},
      {"conjunction with an empty disjunction", owned((a && emptyOr).dnf()), "OR()"},
      {"conjunction without children", owned(emptyAnd.dnf()), "AND()"},
      {"!(a || b) is kept", owned((!(a || b)).dnf()), "NOT(OR(p==1, q==2))"},
      {"disjunction lifts dnf results", owned((a || ((b || c) && d)).dnf()), "OR(AND(p2==4, q==2), AND(p2==4, r==3), p==1)"},
      {"three alternatives", owned(((a || b) && (c || d) && (p == 9 || q == 9)).dnf()),
       "OR(AND(p2==4, p==1, p==9), AND(p2==4, p==1, q==9), AND(p2==4, p==9, q==2), AND(p2==4, q==2, q==9), "
       "AND(p==1, p==9, r==3), AND(p==1, q==9, r==3), AND(p==9, q==2, r==3), AND(q==2, q==9, r==3))"},
      {"proposition", owned(a.dnf()), "p==1"},
  });
  // dnf keeps a negation whole, so removeNegation has to run first for a full expansion. Here it
  // yields two pairs, which multiply out to four conjunctions.
  const std::unique_ptr<Formula> rewritten((!(a || b)).removeNegation());
  EXPECT_EQ(formulaText(*rewritten), "AND(OR(p<1, p>1), OR(q<2, q>2))");
  EXPECT_EQ(owned(rewritten->dnf()), "OR(AND(p<1, q<2), AND(p<1, q>2), AND(p>1, q<2), AND(p>1, q>2))");
}

TEST_F(FormulaTest, DnfLeavesADisjunctionInsideANestedConjunction) {
  // removeNegation builds conjunctions without simplifying them; dnf expands only direct
  // disjunction children, and the nested conjunction is only flattened one level.
  const auto original = p == 1 && !(!(q == 1 || r == 1) || p2 == 1);
  // Negating the outer disjunction gives a conjunction of OR(q==1, r==1) and the pair for p2,
  // nested beside p==1. Neither direct child of the root is a disjunction, so nothing is
  // multiplied out, and the two disjunctions only surface through the lifting.
  const std::unique_ptr<Formula> rewritten(original.removeNegation());
  ASSERT_EQ(formulaText(*rewritten), "AND(AND(OR(p2<1, p2>1), OR(q==1, r==1)), p==1)");
  EXPECT_EQ(owned(rewritten->dnf()), "AND(OR(p2<1, p2>1), OR(q==1, r==1), p==1)");
}

TEST_F(FormulaTest, EvaluatePlace) {
  net.findPlace("p")->setTokenCount(0);
  net.findPlace("q")->setTokenCount(3);
  const formula::FormulaFalse f;
  // The counts come from the places, not from a marking. With q = 3 the comparisons q == 3, q <= 3
  // and q > 2 become TRUE and the other three FALSE, while comparisons on other places stay. Under
  // the negation the TRUE from p == 0 has vanished, because the negation copies its operand and
  // copying simplifies.
  expectTexts({
      {"(p == 0) && (q == 1)", owned((p == 0 && q == 1).evaluatePlace(p)), "AND(TRUE, q==1)"},
      {"p > 0", owned((p > 0).evaluatePlace(p)), "FALSE"},
      {"q > 0 for p", owned((q > 0).evaluatePlace(p)), "q>0"},
      {"q comparisons", owned((q == 3 || q != 3 || q < 3 || q <= 3 || q > 2 || q >= 4).evaluatePlace(q)),
       "OR(FALSE, FALSE, FALSE, TRUE, TRUE, TRUE)"},
      {"negation copies the result", owned((!(p == 0 && r == 1)).evaluatePlace(p)), "NOT(AND(r==1))"},
      {"constant", owned(f.evaluatePlace(p)), "FALSE"},
  });
  const std::unique_ptr<Formula> evaluated((p == 0 && q == 1).evaluatePlace(p));
  EXPECT_EQ(evaluated->getType(), Formula::CONJUNCTION);
  // Neither marking has an entry for p: that part is already settled as TRUE, so q == 1 alone
  // decides.
  EXPECT_TRUE(evaluated->isSatisfied(marking({{&q, 1}})));
  EXPECT_FALSE(evaluated->isSatisfied(marking({{&q, 2}})));
}

TEST_F(FormulaTest, ReplacePlace) {
  const auto original = p == 1 || q == 2;
  EXPECT_EQ(owned(original.replacePlace(p, r)), "OR(q==2, r==1)");
  EXPECT_EQ(formulaText(original), "OR(p==1, q==2)");
  net.findPlace("p")->setTokenCount(1);
  // With one token on p, p == 1 has become TRUE. replacePlace keeps that TRUE in the new tree,
  // where a clone would drop it.
  const std::unique_ptr<Formula> unsimplified((p == 1 && q == 2).evaluatePlace(p));
  expectTexts({
      {"all comparisons", owned((p != 1 && p < 2 && p <= 3 && p > 4 && p >= 5 && q == 6).replacePlace(p, r)),
       "AND(q==6, r!=1, r<2, r<=3, r>4, r>=5)"},
      {"negation", owned((!(p == 1 && q == 1)).replacePlace(p, p2)), "NOT(AND(p2==1, q==1))"},
      {"not simplified", owned(unsimplified->replacePlace(q, r)), "AND(TRUE, r==2)"},
      {"constant", owned(formula::FormulaTrue().replacePlace(p, q)), "TRUE"},
  });
}

// Operators with many children answer removePlace and getPlaceInterval through a place index; a
// model of the tree, worked on with the rules directly, must give the same answers.
struct Model {
  // The default is the constant TRUE. place is an index into ModelTest::places and stays 0 for
  // types without a place, which is still a valid index when build looks it up. Only negations,
  // with one entry, and operators use children.
  int type = Formula::FORMULA_TRUE;
  int place = 0;
  unsigned tokens = 0;
  std::vector<Model> children;
};

class ModelTest : public ::testing::Test {
protected:
  ModelTest() {
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
      // The position is the number by which models name a place, so a to f are 0 to 5.
      places.push_back(&net.createPlace(name));
    }
  }

  Model proposition(std::mt19937& random) {
    Model model;
    // Depends on the six comparison types having consecutive codes from FORMULA_EQUAL on. The few
    // counts, 0 to 4, make comparisons on the same place overlap and repeat.
    model.type = Formula::FORMULA_EQUAL + static_cast<int>(random() % 6);
    model.place = static_cast<int>(random() % places.size());
    model.tokens = random() % 5;
    return model;
  }

  /// A small simplified subtree: a proposition, a constant, a negation or a small operator.
  Model small(std::mt19937& random, int depth) {
    // Values 0 to 4 give a comparison, 5 a constant, 6 a negation, 8 a conjunction, 7 and 9 a
    // disjunction. Depth 0 allows comparisons alone, which ends the recursion.
    const unsigned choice = random() % 10;
    if (depth == 0 || choice < 5) {
      return proposition(random);
    }
    if (choice == 5) {
      Model constant;
      constant.type = random() % 2 == 0 ? Formula::FORMULA_TRUE : Formula::FORMULA_FALSE;
      return constant;
    }
    if (choice == 6) {
      Model negation;
      negation.type = Formula::NEGATION;
      negation.children.push_back(small(random, depth - 1));
      return negation;
    }
    return op(random, choice % 2 == 0 ? Formula::CONJUNCTION : Formula::DISJUNCTION, 1 + random() % 4, depth - 1);
  }

  /// An operator with the given number of simplified children.
  Model op(std::mt19937& random, int type, unsigned count, int depth) {
    Model model;
    model.type = type;
    while (model.children.size() < count) {
      Model child = random() % 8 == 0 ? small(random, depth) : proposition(random);
      // Children that the real operator would drop or lift are thrown away and drawn again until
      // count is reached. Otherwise the model would stop matching the tree: a TRUE in a
      // conjunction would keep the model's child list from ever becoming empty, while the real
      // conjunction, which had dropped it, could lose its last child.
      const int neutral = type == Formula::CONJUNCTION ? Formula::FORMULA_TRUE : Formula::FORMULA_FALSE;
      if (child.type == neutral || child.type == type) {
        continue;
      }
      model.children.push_back(std::move(child));
    }
    return model;
  }

  // Turns a model into a real tree that the caller owns. The comparisons get a null place map and
  // so refer directly to the places of the fixture.
  Formula* build(const Model& model) {
    const Place& place = *places[model.place];
    switch (model.type) {
    case Formula::FORMULA_TRUE:
      return new formula::FormulaTrue();
    case Formula::FORMULA_FALSE:
      return new formula::FormulaFalse();
    case Formula::FORMULA_EQUAL:
      return new formula::FormulaEqual(place, model.tokens, nullptr);
    case Formula::FORMULA_NOT_EQUAL:
      return new formula::FormulaNotEqual(place, model.tokens, nullptr);
    case Formula::FORMULA_GREATER:
      return new formula::FormulaGreater(place, model.tokens, nullptr);
    case Formula::FORMULA_GREATER_EQUAL:
      return new formula::FormulaGreaterEqual(place, model.tokens, nullptr);
    case Formula::FORMULA_LESS:
      return new formula::FormulaLess(place, model.tokens, nullptr);
    case Formula::FORMULA_LESS_EQUAL:
      return new formula::FormulaLessEqual(place, model.tokens, nullptr);
    case Formula::NEGATION: {
      // Negation copies its operand, so the one built here still has to be freed.
      const std::unique_ptr<Formula> child(build(model.children.front()));
      return new formula::Negation(*child);
    }
    default: {
      // Owns the children until the operator has cloned them. The set tells them apart by address,
      // so two equal comparisons remain two children, as in the model.
      std::vector<std::unique_ptr<Formula>> built;
      std::set<const Formula*> children;
      for (const Model& child : model.children) {
        built.emplace_back(build(child));
        children.insert(built.back().get());
      }
      if (model.type == Formula::CONJUNCTION) {
        return new formula::Conjunction(children, nullptr);
      }
      return new formula::Disjunction(children, nullptr);
    }
    }
  }

  std::string text(const Model& model) {
    // Building a real tree first makes both texts follow the same order and format.
    const std::unique_ptr<Formula> formula(build(model));
    return formulaText(*formula);
  }

  // Strips the place from the model itself and returns true if nothing is left. Negations take the
  // same path as operators, with a list of one child.
  bool removePlace(Model& model, int place) {
    if (model.type >= Formula::FORMULA_EQUAL) {
      return model.place == place;
    }
    if (model.type == Formula::FORMULA_TRUE || model.type == Formula::FORMULA_FALSE) {
      return false;
    }
    std::vector<Model> kept;
    for (Model& child : model.children) {
      // Every child has to be visited, even after one is known to stay, because the call also
      // strips the parts inside it. A survivor is moved over in its reduced form.
      if (!removePlace(child, place)) {
        kept.push_back(std::move(child));
      }
    }
    model.children = std::move(kept);
    return model.children.empty();
  }

  formula::Interval interval(const Model& model, int place) {
    if (model.type == Formula::CONJUNCTION) {
      // The start value of the fold must not restrict the result, so it differs between the two
      // kinds of operator.
      formula::Interval result(0, -2);
      for (const Model& child : model.children) {
        // The value of this expression is dropped on purpose: the operator changes result in
        // place, as the one for disjunctions does below.
        result && interval(child, place);
      }
      return result;
    }
    if (model.type == Formula::DISJUNCTION) {
      formula::Interval result(0, -1);
      for (const Model& child : model.children) {
        result || interval(child, place);
      }
      return result;
    }
    // Leaves and small negations: the small operators are checked against evaluation elsewhere.
    const std::unique_ptr<Formula> formula(build(model));
    // The answer for these comes from the formula class itself, so the comparison with the model
    // tests how an operator combines its children, not how a single comparison or negation
    // computes its interval.
    return formula->getPlaceInterval(*places[place]);
  }

  PetriNet net;
  std::vector<Place*> places;
};

TEST_F(ModelTest, LargeOperatorsAnswerAsTheRulesSay) {
  // The fixed seed makes a failing round repeatable. All draws share this one generator, so an
  // extra draw anywhere changes every tree after it.
  std::mt19937 random(20240611);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int type = round % 2 == 0 ? Formula::CONJUNCTION : Formula::DISJUNCTION;
    // Every third round has 5 children, the others 40 to 159, so that small and large operators
    // both meet the same rules.
    const unsigned count = round % 3 == 0 ? 5 : 40 + random() % 120;
    Model model = op(random, type, count, 2);
    std::unique_ptr<Formula> formula(build(model));
    ASSERT_EQ(formulaText(*formula), text(model));

    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    std::shuffle(order.begin(), order.end(), random);
    for (int place : order) {
      // All six places are asked before each removal, including those already removed, so anything
      // the formula keeps for faster answers has to follow the removals.
      for (int asked = 0; asked < 6; ++asked) {
        EXPECT_EQ(testing::intervalText(formula->getPlaceInterval(*places[asked])),
                  testing::intervalText(interval(model, asked)))
            << "interval of " << places[asked]->getName();
      }
      // The tree is already simplified and removals leave it so, hence this call must not change
      // any answer. It comes between question and removal to catch bookkeeping that does not
      // survive it.
      if (random() % 3 == 0) {
        static_cast<formula::Operator&>(*formula).simplifyChildren();
      }
      // The model goes first: its return value is the expected one, and its reduced form is needed
      // for the text comparison below.
      const bool expected = removePlace(model, place);
      EXPECT_EQ(formula->removePlace(*places[place]), expected);
      // Once nothing is left, the owner would drop the formula, so the round ends here and the
      // remaining places are not tried.
      if (expected) {
        EXPECT_TRUE(static_cast<formula::Operator&>(*formula).getChildren().empty());
        break;
      }
      EXPECT_EQ(formulaText(*formula), text(model)) << "after removing " << places[place]->getName();
      EXPECT_EQ(formula->getPlaces().size(), std::set<const Place*>(formula->getPlaces()).size());
    }
  }
}

TEST_F(ModelTest, LargeDisjunctionOfOnePlaceUnitesItsChildren) {
  std::set<const Formula*> children;
  std::vector<std::unique_ptr<Formula>> built;
  // Fifty comparisons, p == 0, 2, and so on up to 98, written here for the first place. They are
  // owned by built and cloned by the disjunction.
  for (unsigned k = 0; k < 100; k += 2) {
    built.emplace_back(new formula::FormulaEqual(*places[0], k, nullptr));
    children.insert(built.back().get());
  }
  const formula::Disjunction evens(children, nullptr);
  const formula::Interval interval = evens.getPlaceInterval(*places[0]);
  EXPECT_EQ(interval.getLower(), 0);
  EXPECT_EQ(interval.getUpper(), 98);
  // The bounds 0 and 98 alone would also admit the odd numbers between them, so the interval must
  // remember its gaps. The loop runs to 100 to test values above the upper bound as well.
  for (int x = 0; x <= 100; ++x) {
    EXPECT_EQ(interval.isIn(x), x % 2 == 0 && x <= 98) << x;
  }
  // No child mentions the second place, so the disjunction does not restrict it. The result is the
  // same pair from which the model starts a conjunction.
  EXPECT_EQ(testing::intervalText(evens.getPlaceInterval(*places[1])), "(0, -2)");
}

} // namespace
} // namespace vondrel
