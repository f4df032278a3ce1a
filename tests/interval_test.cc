/*
 * Checks intervals of token counts and the intervals that formulas yield for a single place. An
 * upper bound of -2 means unbounded, and the bounds (0, -1) are the one form of the empty interval
 * that operations produce. Hand-written tables fix the exact bounds and gaps, while seeded random
 * tests compare each result with a plain table of members computed separately. The same comparison
 * then serves for formulas, where evaluating the formula on markings supplies the expected
 * members. With one place the interval must be exact; with two it need only contain every count
 * that occurs in a satisfying marking.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formula.h"
#include "formula_text.h"
#include "marking.h"
#include "petrinet.h"

namespace vondrel {
namespace {

using formula::Formula;
using formula::Interval;
using testing::intervalText;

/// An interval built from bounds and a sequence of excludes.
Interval make(int lower, int upper, const std::vector<std::pair<int, int>>& excludes = {}) {
  // The excludes are applied in the order given, which matters to the tables below, since they
  // test the same runs in different orders.
  Interval interval(lower, upper);
  for (const auto& run : excludes) {
    interval.exclude(run.first, run.second);
  }
  return interval;
}

TEST(IntervalTest, ConstructorAndAccessors) {
  const Interval all;
  EXPECT_EQ(all.getLower(), 0);
  EXPECT_EQ(all.getUpper(), -2);
  // The constructor stores its bounds unchecked and unchanged, even when the lower one exceeds the
  // upper one.
  const Interval stored(7, 3);
  EXPECT_EQ(stored.getLower(), 7);
  EXPECT_EQ(stored.getUpper(), 3);
}

TEST(IntervalTest, Exclude) {
  struct Case {
    std::string name;
    Interval interval;
    std::string expected;
  };
  // The expected texts describe a canonical form: bounds are members themselves, gaps lie strictly
  // between them, and touching gaps are merged. For "gap reaching the cut", [5,8] and [9,9] merge
  // to [5,9]; excluding 9 to 10 then reaches the upper bound, and as 5 to 9 are already missing
  // the bound falls to 4. For "cut from below into a gap", removing 0 to 3 would leave 4 as the
  // lower bound, but the gap [3,5] moves it on to 6.
  const std::vector<Case> cases = {
      {"cut from below", make(0, -2, {{0, 2}}), "(3, -2)"},
      {"adjacent runs merge", make(0, -2, {{3, 3}, {4, 4}}), "(0, -2) gaps [3,4]"},
      {"adjacent runs merge from above", make(0, -2, {{4, 4}, {3, 3}}), "(0, -2) gaps [3,4]"},
      {"unbounded run cuts from above", make(0, -2, {{5, -2}}), "(0, 4)"},
      {"run reaching the upper bound", make(0, 10, {{4, 10}}), "(0, 3)"},
      {"run above the interval", make(0, 10, {{12, 15}}), "(0, 10)"},
      {"run covering everything", make(0, 5, {{0, 5}}), "(0, -1)"},
      {"gap extended by a touching run", make(0, 10, {{5, 8}, {9, 9}}), "(0, 10) gaps [5,9]"},
      {"gap reaching the cut", make(0, 10, {{5, 8}, {9, 9}, {9, 10}}), "(0, 4)"},
      {"run bridging two gaps", make(0, -2, {{3, 4}, {8, 9}, {5, 7}}), "(0, -2) gaps [3,9]"},
      {"run swallowing gaps", make(0, -2, {{3, 4}, {6, 6}, {8, 9}, {12, 12}, {2, 10}}), "(0, -2) gaps [2,10] [12,12]"},
      {"run touching the next gap", make(0, -2, {{3, 4}, {8, 9}, {5, 6}}), "(0, -2) gaps [3,6] [8,9]"},
      {"separate gaps", make(0, -2, {{3, 4}, {6, 7}}), "(0, -2) gaps [3,4] [6,7]"},
      {"cut from below swallows a gap", make(0, -2, {{3, 5}, {0, 2}}), "(6, -2)"},
      {"cut from below into a gap", make(0, -2, {{3, 5}, {0, 3}}), "(6, -2)"},
      {"run below the interval", make(5, 10, {{1, 2}}), "(5, 10)"},
      {"cut from above drops a gap at the top", make(0, 20, {{10, 12}, {13, 20}}), "(0, 9)"},
      {"unbounded cut drops a gap above", make(0, -2, {{10, 12}, {8, -2}}), "(0, 7)"},
      {"empty stays empty", make(0, -1, {{3, 4}}), "(0, -1)"},
      {"empty stays empty for a cut", make(0, -1, {{0, -2}}), "(0, -1)"},
      {"single member", make(3, 3, {{4, -2}}), "(3, 3)"},
      {"last member removed", make(3, 3, {{3, 3}}), "(0, -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intervalText(c.interval), c.expected);
  }
}

TEST(IntervalTest, IsIn) {
  EXPECT_FALSE(Interval().isIn(-1));
  EXPECT_TRUE(Interval().isIn(0));
  // The largest int is a member because the upper bound -2 is a marker and must not be compared as
  // a number.
  EXPECT_TRUE(Interval().isIn(2147483647));
  const Interval gap = make(0, -2, {{3, 3}});
  EXPECT_FALSE(gap.isIn(3));
  EXPECT_TRUE(gap.isIn(4));
  EXPECT_TRUE(gap.isIn(2));
  const Interval empty(0, -1);
  // The loop starts below zero so that it also passes -2 and -1, the values that have a special
  // meaning as upper bounds.
  for (int x = -3; x < 10; ++x) {
    EXPECT_FALSE(empty.isIn(x)) << x;
  }
  const Interval bounded = make(2, 8, {{4, 5}});
  EXPECT_FALSE(bounded.isIn(1));
  EXPECT_TRUE(bounded.isIn(2));
  EXPECT_FALSE(bounded.isIn(4));
  EXPECT_TRUE(bounded.isIn(6));
  EXPECT_TRUE(bounded.isIn(8));
  EXPECT_FALSE(bounded.isIn(9));
}

TEST(IntervalTest, IntersectionAndUnion) {
  struct Case {
    std::string name;
    Interval left;
    Interval right;
    bool unite;
    std::string expected;
  };
  const Interval gap23 = make(0, 5, {{2, 3}});
  const Interval empty(0, -1);
  // A union has to record a hole between its operands as a gap: (0, 2) and (5, 7) give (0, 7)
  // without 3 and 4. In the case with a shifted lower bound, 6 is missing on the left but present
  // on the right and 8 and 9 the other way round, so they are filled; 5 is missing on both sides,
  // and 15 and 16 lie above the right operand, so those gaps stay. An intersection that starts in
  // a gap moves its lower bound past it, from 3 to 5.
  const std::vector<Case> cases = {
      {"union with the empty interval", gap23, empty, true, "(0, 5) gaps [2,3]"},
      {"union of the empty interval", empty, gap23, true, "(0, 5) gaps [2,3]"},
      {"union filling a gap", make(0, -2, {{3, 3}}), Interval(3, 3), true, "(0, -2)"},
      {"union filling a gap, swapped", Interval(3, 3), make(0, -2, {{3, 3}}), true, "(0, -2)"},
      {"union with a hole", Interval(0, 2), Interval(5, 7), true, "(0, 7) gaps [3,4]"},
      {"union with a hole, swapped", Interval(5, 7), Interval(0, 2), true, "(0, 7) gaps [3,4]"},
      {"union of common gaps", make(0, 10, {{2, 8}}), make(0, 10, {{4, 5}}), true, "(0, 10) gaps [4,5]"},
      {"union covering a gap", Interval(0, 5), make(0, 10, {{4, 5}}), true, "(0, 10)"},
      {"union keeps gaps above the other", make(0, -2, {{10, 12}}), Interval(0, 5), true, "(0, -2) gaps [10,12]"},
      {"union of touching ranges", Interval(0, 2), Interval(3, 7), true, "(0, 7)"},
      {"union of two empty intervals", empty, empty, true, "(0, -1)"},
      {"union with a shifted lower bound", make(3, 20, {{5, 6}, {15, 16}}), make(1, 10, {{5, 5}, {8, 9}}), true,
       "(1, 20) gaps [5,5] [15,16]"},
      {"intersection with gaps", make(0, 10, {{3, 4}}), make(2, -2, {{7, 7}}), false, "(2, 10) gaps [3,4] [7,7]"},
      {"intersection with the empty interval", make(0, 10, {{3, 4}}), empty, false, "(0, -1)"},
      {"intersection of the empty interval", empty, make(0, 10, {{3, 4}}), false, "(0, -1)"},
      {"intersection of disjoint ranges", Interval(0, 3), Interval(5, 9), false, "(0, -1)"},
      {"intersection leaving one member", Interval(0, 5), Interval(5, -2), false, "(5, 5)"},
      {"intersection moving the lower bound past a gap", make(0, -2, {{3, 4}}), Interval(2, -2), false,
       "(2, -2) gaps [3,4]"},
      {"intersection starting in a gap", make(0, -2, {{3, 4}}), Interval(3, -2), false, "(5, -2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Interval result = c.left;
    // These overloaded operators change their left operand and return it, so they work on a copy
    // of the case's interval. Unlike the built-in ones they evaluate both sides.
    Interval& returned = c.unite ? (result || c.right) : (result && c.right);
    EXPECT_EQ(&returned, &result);
    EXPECT_EQ(intervalText(result), c.expected);
  }
}

/// A set of counts over [0, kRange); counts from kRange on behave as kRange - 1.
constexpr int kRange = 48;
using Members = std::vector<bool>;

Members members(const Interval& interval) {
  Members result(kRange);
  for (int x = 0; x < kRange; ++x) {
    result[x] = interval.isIn(x);
  }
  return result;
}

::testing::AssertionResult canonicalFor(const Interval& interval, const Members& expected) {
  // Membership is compared first, because the bounds expected below are derived from the same
  // table and would mean little if it differed.
  if (members(interval) != expected) {
    return ::testing::AssertionFailure() << "members differ: " << intervalText(interval);
  }
  int first = -1;
  int last = -1;
  for (int x = 0; x < kRange; ++x) {
    if (expected[x]) {
      first = first < 0 ? x : first;
      last = x;
    }
  }
  // No members means the bounds (0, -1). If the last slot, 47, is a member, the interval must be
  // unbounded; otherwise the largest member is the upper bound. For example, the members 2, 3 and
  // 5 give lower 2 and upper 5.
  const int lower = first < 0 ? 0 : first;
  const int upper = first < 0 ? -1 : (expected[kRange - 1] ? -2 : last);
  if (interval.getLower() != lower || interval.getUpper() != upper) {
    return ::testing::AssertionFailure() << "not canonical: " << intervalText(interval) << ", expected bounds "
                                         << lower << ", " << upper;
  }
  // These probes look where the table cannot: below zero, just above a finite upper bound, and far
  // out for an unbounded interval.
  if (interval.isIn(-1) || (upper != -2 && interval.isIn(upper + 1)) || (upper == -2 && !interval.isIn(1000000))) {
    return ::testing::AssertionFailure() << "wrong members outside the range: " << intervalText(interval);
  }
  return ::testing::AssertionSuccess();
}

// A fixed seed gives the same sequence with every standard library, since the output of
// std::mt19937 is specified and the plain modulo avoids the distributions, whose results may
// differ. The argument of below() must be positive; results run from 0 to n - 1.
struct Random {
  explicit Random(unsigned seed) : engine(seed) {}
  int below(int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); }
  std::mt19937 engine;
};

/// A random canonical interval with counts below 30 and its members.
std::pair<Interval, Members> randomInterval(Random& random) {
  // The interval and its table of members start out as "every count" and are changed side by side,
  // so the table never depends on the code under test.
  Interval interval;
  Members expected(kRange, true);
  // The starting shapes are everything, bounded above, bounded below, a single count and the empty
  // interval.
  switch (random.below(5)) {
  case 0:
    break;
  case 1: {
    const int upper = random.below(30);
    interval = Interval(0, upper);
    for (int x = upper + 1; x < kRange; ++x) {
      expected[x] = false;
    }
    break;
  }
  case 2: {
    const int lower = random.below(30);
    interval = Interval(lower, -2);
    for (int x = 0; x < lower; ++x) {
      expected[x] = false;
    }
    break;
  }
  case 3: {
    const int k = random.below(30);
    interval = Interval(k, k);
    expected.assign(kRange, false);
    expected[k] = true;
    break;
  }
  default:
    interval = Interval(0, -1);
    expected.assign(kRange, false);
    break;
  }
  const int runs = random.below(6);
  for (int i = 0; i < runs; ++i) {
    const int a = random.below(30);
    // About one run in eight is unbounded; the others cover one to four counts. The highest finite
    // end is 29 + 3 = 32, well below kRange, so slot 47 can stand for all larger counts.
    const int b = random.below(8) == 0 ? -2 : a + random.below(4);
    interval.exclude(a, b);
    // An unbounded run has b == -2, which has to be tested separately because x <= b would stop
    // the loop at once.
    for (int x = a; x < kRange && (b == -2 || x <= b); ++x) {
      expected[x] = false;
    }
  }
  return {interval, expected};
}

TEST(IntervalTest, RandomisedOperationsAreCanonicalSetOperations) {
  Random random(7);
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto left = randomInterval(random);
    // The operand is checked before it is used, so that an error in exclude() shows up here and
    // not as a wrong intersection.
    ASSERT_TRUE(canonicalFor(left.first, left.second));
    const auto right = randomInterval(random);

    // Copies are needed because the operators overwrite their left operand, while left.first is
    // used again for the union and in the failure messages.
    Interval both = left.first;
    both && right.first;
    // The expected result is formed slot by slot from the two tables, without using the interval
    // operators.
    Members meet(kRange);
    for (int x = 0; x < kRange; ++x) {
      meet[x] = left.second[x] && right.second[x];
    }
    ASSERT_TRUE(canonicalFor(both, meet)) << intervalText(left.first) << " && " << intervalText(right.first);

    Interval either = left.first;
    either || right.first;
    Members join(kRange);
    for (int x = 0; x < kRange; ++x) {
      join[x] = left.second[x] || right.second[x];
    }
    ASSERT_TRUE(canonicalFor(either, join)) << intervalText(left.first) << " || " << intervalText(right.first);
  }
}

// Provides a net with two places and a way to build markings for them; each test gets a new
// instance.
class PlaceIntervalTest : public ::testing::Test {
protected:
  Marking marking(unsigned pTokens, unsigned qTokens) {
    return Marking(std::map<const Place*, unsigned>{{&p, pTokens}, {&q, qTokens}}, &net);
  }

  // Members are initialised in the order of declaration, so the net must come before the places
  // that are created in it.
  PetriNet net;
  Place& p = net.createPlace("p");
  Place& q = net.createPlace("q");
};

TEST_F(PlaceIntervalTest, Table) {
  const formula::FormulaTrue t;
  const formula::FormulaFalse f;
  struct Case {
    std::string name;
    Interval interval;
    std::string expected;
  };
  // Each case looks at a formula from one place only, so conditions on q do not limit p: even q <
  // 0, which no count fulfils, leaves p free. In p == 1 || q == 2 the second branch permits any p,
  // so the union is everything. A negation cannot just complement the child's interval: for p == 1
  // || q == 1 that is everything, and its complement would be empty, but p != 1 && q != 1 leaves
  // every p except 1.
  const std::vector<Case> cases = {
      {"true", t.getPlaceInterval(p), "(0, -2)"},
      {"false", f.getPlaceInterval(p), "(0, -1)"},
      {"p == 3", (p == 3).getPlaceInterval(p), "(3, 3)"},
      {"q == 3 for p", (q == 3).getPlaceInterval(p), "(0, -2)"},
      {"p != 0", (p != 0).getPlaceInterval(p), "(1, -2)"},
      {"p != 2", (p != 2).getPlaceInterval(p), "(0, -2) gaps [2,2]"},
      {"p < 0", (p < 0).getPlaceInterval(p), "(0, -1)"},
      {"p < 3", (p < 3).getPlaceInterval(p), "(0, 2)"},
      {"p <= 3", (p <= 3).getPlaceInterval(p), "(0, 3)"},
      {"p > 4", (p > 4).getPlaceInterval(p), "(5, -2)"},
      {"p >= 4", (p >= 4).getPlaceInterval(p), "(4, -2)"},
      {"q < 0 for p", (q < 0).getPlaceInterval(p), "(0, -2)"},
      {"p >= 2 && p <= 1", (p >= 2 && p <= 1).getPlaceInterval(p), "(0, -1)"},
      {"p == 1 || p == 3", (p == 1 || p == 3).getPlaceInterval(p), "(1, 3) gaps [2,2]"},
      {"p == 1 || q == 2", (p == 1 || q == 2).getPlaceInterval(p), "(0, -2)"},
      {"p == 1 && q == 2", (p == 1 && q == 2).getPlaceInterval(p), "(1, 1)"},
      {"empty conjunction", (t && t).getPlaceInterval(p), "(0, -2)"},
      {"empty disjunction", (f || f).getPlaceInterval(p), "(0, -1)"},
      {"only child of a disjunction", (f || (p <= 5 && p != 2 && p != 3)).getPlaceInterval(p), "(0, 5) gaps [2,3]"},
      {"!(p < 3)", (!(p < 3)).getPlaceInterval(p), "(3, -2)"},
      {"!(p == 2)", (!(p == 2)).getPlaceInterval(p), "(0, -2) gaps [2,2]"},
      {"!true", (!t).getPlaceInterval(p), "(0, -1)"},
      {"!(p == 1 || q == 1)", (!(p == 1 || q == 1)).getPlaceInterval(p), "(0, -2) gaps [1,1]"},
      {"false && q == 1", (f && q == 1).getPlaceInterval(p), "(0, -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intervalText(c.interval), c.expected);
  }
}

TEST_F(PlaceIntervalTest, LargeConstantsGiveEveryCount) {
  struct Case {
    std::string name;
    Interval interval;
    int lower;
    int upper;
  };
  // This is the largest constant that still gets exact bounds, one less than the largest int. From
  // limit + 1 on, a comparison yields the full range, whatever its operator, so the interval may
  // hold too many counts but not too few. Combined with p >= 3, such a comparison therefore leaves
  // (3, -2). Being unsigned, limit + 2 does not overflow.
  const unsigned limit = 2147483646u;
  const std::vector<Case> cases = {
      {"p == 2^31 - 2", (p == limit).getPlaceInterval(p), 2147483646, 2147483646},
      {"p <= 2^31 - 2", (p <= limit).getPlaceInterval(p), 0, 2147483646},
      {"p > 2^31 - 2", (p > limit).getPlaceInterval(p), 2147483647, -2},
      {"p >= 2^31 - 2", (p >= limit).getPlaceInterval(p), 2147483646, -2},
      {"p < 2^31 - 2", (p < limit).getPlaceInterval(p), 0, 2147483645},
      {"p == 2^31 - 1", (p == limit + 1).getPlaceInterval(p), 0, -2},
      {"p == 2^31", (p == limit + 2).getPlaceInterval(p), 0, -2},
      {"p == 2^32 - 1", (p == 4294967295u).getPlaceInterval(p), 0, -2},
      {"p != 2^32 - 1", (p != 4294967295u).getPlaceInterval(p), 0, -2},
      {"p < 2^32 - 1", (p < 4294967295u).getPlaceInterval(p), 0, -2},
      {"p <= 2^31 - 1", (p <= limit + 1).getPlaceInterval(p), 0, -2},
      {"p > 2^31 - 1", (p > limit + 1).getPlaceInterval(p), 0, -2},
      {"p >= 2^31 - 1", (p >= limit + 1).getPlaceInterval(p), 0, -2},
      {"p >= 3 && p == 2^32 - 1", (p >= 3 && p == 4294967295u).getPlaceInterval(p), 3, -2},
      {"!(p < 2^32 - 1)", (!(p < 4294967295u)).getPlaceInterval(p), 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.interval.getLower(), c.lower);
    EXPECT_EQ(c.interval.getUpper(), c.upper);
  }
  // The gap sits directly below the largest int, so its neighbours on both sides are checked to
  // remain members.
  EXPECT_TRUE((p != limit).getPlaceInterval(p).isIn(2147483645));
  EXPECT_FALSE((p != limit).getPlaceInterval(p).isIn(2147483646));
  EXPECT_TRUE((p != limit).getPlaceInterval(p).isIn(2147483647));
  EXPECT_TRUE((p != 4294967295u).getPlaceInterval(p).isIn(2147483647));
}

/// A random formula over the given places with small constants.
class FormulaGenerator {
public:
  // The generator keeps a reference to the random source, which must outlive it, and draws from
  // the caller's sequence. The list of places must not be empty, because its size is passed to
  // below().
  FormulaGenerator(Random& random, std::vector<const Place*> places) : random_(random), places_(std::move(places)) {}

  std::unique_ptr<Formula> make(int depth) {
    // At depth 0 only the eight leaf kinds can be chosen, which ends the recursion.
    const int choice = random_.below(depth > 0 ? 12 : 8);
    const Place& place = *places_[random_.below(static_cast<int>(places_.size()))];
    // Constants run from 0 to 6, so all counts from 7 on satisfy the same comparisons. This is
    // what lets the tests below check only a small range of counts.
    const unsigned k = static_cast<unsigned>(random_.below(7));
    switch (choice) {
    case 0:
      return std::make_unique<formula::FormulaEqual>(place, k, nullptr);
    case 1:
      return std::make_unique<formula::FormulaNotEqual>(place, k, nullptr);
    case 2:
      return std::make_unique<formula::FormulaLess>(place, k, nullptr);
    case 3:
      return std::make_unique<formula::FormulaLessEqual>(place, k, nullptr);
    case 4:
      return std::make_unique<formula::FormulaGreater>(place, k, nullptr);
    case 5:
      return std::make_unique<formula::FormulaGreaterEqual>(place, k, nullptr);
    case 6:
      return std::make_unique<formula::FormulaTrue>();
    case 7:
      return std::make_unique<formula::FormulaFalse>();
    case 8: {
      const std::unique_ptr<Formula> child = make(depth - 1);
      // The child is destroyed when this function returns, so the code relies on Negation keeping
      // a copy of its own.
      return std::make_unique<formula::Negation>(*child);
    }
    default: {
      // This vector owns the operands while the set only points to them. Both are gone after the
      // return, so here too the result depends on the constructors making copies.
      std::vector<std::unique_ptr<Formula>> built;
      std::set<const Formula*> children;
      // The count may be 0, so conjunctions and disjunctions without operands are generated as
      // well.
      const int count = random_.below(4);
      for (int i = 0; i < count; ++i) {
        built.push_back(make(depth - 1));
        children.insert(built.back().get());
      }
      // Choices 9 to 11 get here: 10 builds a conjunction, 9 and 11 a disjunction.
      if (choice % 2 == 0) {
        return std::make_unique<formula::Conjunction>(children, nullptr);
      }
      return std::make_unique<formula::Disjunction>(children, nullptr);
    }
    }
  }

private:
  Random& random_;
  std::vector<const Place*> places_;
};

TEST_F(PlaceIntervalTest, RandomisedSinglePlaceFormulasAreExact) {
  Random random(11);
  FormulaGenerator generator(random, {&p});
  for (int round = 0; round < 3000; ++round) {
    const std::unique_ptr<Formula> formula = generator.make(4);
    const Interval interval = formula->getPlaceInterval(p);
    // Evaluating the formula on a marking for each count gives the expected members without using
    // any interval code. The formulas mention only p, so the tokens on q can stay at 0.
    Members expected(kRange);
    for (int x = 0; x < kRange; ++x) {
      expected[x] = formula->isSatisfied(marking(static_cast<unsigned>(x), 0));
    }
    ASSERT_TRUE(canonicalFor(interval, expected)) << testing::formulaText(*formula);
    // Rewritten trees allow the same counts.
    const std::unique_ptr<Formula> rewritten(formula->removeNegation());
    // Removing negations must not change the meaning, so the rewritten tree is held to the same
    // table as the formula it came from.
    ASSERT_TRUE(canonicalFor(rewritten->getPlaceInterval(p), expected)) << testing::formulaText(*rewritten);
  }
}

// With two places the interval can be larger than the set of satisfying counts, so only
// containment is required. In (p == 1 || q == 1) && (p == 2 || q == 2), each disjunction leaves p
// free and so does their intersection, yet only p = 1 with q = 2 and p = 2 with q = 1 satisfy the
// formula.
TEST_F(PlaceIntervalTest, RandomisedMultiPlaceFormulasContainEverySatisfyingCount) {
  Random random(13);
  FormulaGenerator generator(random, {&p, &q});
  for (int round = 0; round < 2000; ++round) {
    const std::unique_ptr<Formula> formula = generator.make(4);
    const Interval forP = formula->getPlaceInterval(p);
    const Interval forQ = formula->getPlaceInterval(q);
    // Counts from 0 to 11 are enough, since the constants end at 6 and larger counts behave alike.
    for (unsigned x = 0; x < 12; ++x) {
      for (unsigned y = 0; y < 12; ++y) {
        if (formula->isSatisfied(marking(x, y))) {
          // A satisfying marking proves that both of its counts are possible, so each must be in
          // the interval of its own place.
          ASSERT_TRUE(forP.isIn(static_cast<int>(x)) && forQ.isIn(static_cast<int>(y)))
              << testing::formulaText(*formula) << " at p=" << x << ", q=" << y;
        }
      }
    }
  }
}

} // namespace
} // namespace vondrel
