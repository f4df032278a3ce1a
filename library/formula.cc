/*
 * Builds, copies, rewrites and evaluates boolean formulas over the token counts of places. A
 * formula is a tree: operators own their children in a set ordered by address, and propositions
 * compare one place's count with a constant. Rewrites such as negate, dnf and evaluatePlace return
 * a new tree that the caller owns, while removePlace and rewritePlaceInPlace change the tree
 * itself. Copying a conjunction or disjunction also flattens it and drops neutral constants.
 * Interval arithmetic turns a tree into the range of counts it allows for one place, and operators
 * with many children answer such lookups through an index.
 */
#include "formula.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "component.h"
#include "marking.h"
#include "myio.h"
#include "petrinet.h"

namespace vondrel {
namespace formula {

namespace {

/// Owns formulas collected as partial results; deletes them when it goes out of scope.
class OwnedFormulas {
public:
  OwnedFormulas() = default;
  OwnedFormulas(const OwnedFormulas&) = delete;
  OwnedFormulas& operator=(const OwnedFormulas&) = delete;
  ~OwnedFormulas() {
    for (const Formula* formula : set_) {
      delete formula;
    }
  }

  // Takes ownership at once: if the set insertion throws, the guard deletes the formula, so the
  // result of new or negate() can be passed in directly.
  void insert(const Formula* formula) {
    std::unique_ptr<const Formula> guard(formula);
    set_.insert(formula);
    guard.release();
  }
  const std::set<const Formula*>& get() const { return set_; }

private:
  std::set<const Formula*> set_;
};

/// The largest proposition constant that the signed interval bounds can hold together with k + 1.
constexpr unsigned kMaxIntervalConstant = 2147483646u;

/// Operators with at least this many children answer place lookups through their place index.
constexpr std::size_t kIndexThreshold = 32;

// Empty intervals have the single form (0, -1). An upper bound of -2 stands for no limit, so (0,
// -2) allows every count.
bool isEmpty(const Interval& interval) { return interval.getLower() == 0 && interval.getUpper() == -1; }

/// Collects the places of a whole tree into one set.
void collectPlaces(const Formula& root, std::set<const Place*>& places) {
  std::vector<const Formula*> stack{&root};
  while (!stack.empty()) {
    const Formula* formula = stack.back();
    stack.pop_back();
    if (const auto* op = dynamic_cast<const Operator*>(formula)) {
      stack.insert(stack.end(), op->getChildren().begin(), op->getChildren().end());
    } else if (const auto* proposition = dynamic_cast<const Proposition*>(formula)) {
      places.insert(&proposition->getPlace());
    } else {
      const std::set<const Place*> own = formula->getPlaces();
      places.insert(own.begin(), own.end());
    }
  }
}

/// Adds the empty places of a conjunction's children to one set; the union over nested
/// conjunctions is the same as over their flattened children.
void collectConjunctionEmptyPlaces(const Conjunction& conjunction, std::set<const Place*>& places) {
  // A conjunction needs all its children to hold, so a place emptied by one child is empty for the
  // whole: p == 0 && q < 1 && r <= 2 gives p and q.
  for (const Formula* child : conjunction.getChildren()) {
    if (const auto* inner = dynamic_cast<const Conjunction*>(child)) {
      collectConjunctionEmptyPlaces(*inner, places);
    } else if (const auto* proposition = dynamic_cast<const Proposition*>(child)) {
      if (proposition->forcesPlaceEmpty()) {
        places.insert(&proposition->getPlace());
      }
    } else {
      const std::set<const Place*> own = child->getEmptyPlaces();
      places.insert(own.begin(), own.end());
    }
  }
}

/// Whether the child is a proposition on a place other than the given one; such a child allows
/// every count of the place.
bool isPropositionOnOtherPlace(const Formula* child, const Place& place) {
  const auto* proposition = dynamic_cast<const Proposition*>(child);
  return proposition != nullptr && &proposition->getPlace() != &place;
}

/// The interval of a proposition on the place: the range of counts, or every count for constants
/// beyond the interval's bounds.
Interval propositionInterval(Formula::Type type, unsigned tokens) {
  // Above 2147483646 the k + 1 of a greater-than bound would not fit in an int. Such a proposition
  // gets the full range, which is wider than what it allows.
  if (tokens > kMaxIntervalConstant) {
    return Interval(0, -2);
  }
  const int k = static_cast<int>(tokens);
  switch (type) {
  case Formula::FORMULA_EQUAL:
    return Interval(k, k);
  case Formula::FORMULA_NOT_EQUAL: {
    Interval interval(0, -2);
    interval.exclude(k, k);
    return interval;
  }
  case Formula::FORMULA_LESS:
    return k == 0 ? Interval(0, -1) : Interval(0, k - 1);
  case Formula::FORMULA_LESS_EQUAL:
    return Interval(0, k);
  case Formula::FORMULA_GREATER:
    return Interval(k + 1, -2);
  case Formula::FORMULA_GREATER_EQUAL:
    return Interval(k, -2);
  default:
    return Interval(0, -2);
  }
}

} // namespace

// Interval

Interval::Interval(int lower, int upper) : lower_(lower), upper_(upper) {}

int Interval::getLower() const { return lower_; }

int Interval::getUpper() const { return upper_; }

// The gaps are disjoint and sorted, so the first one that ends at or after x decides. With the
// gaps 2..3 and 6..7, x = 5 meets 6..7 and lies before it, so it is in; x = 6 is not.
bool Interval::isIn(int x) const {
  if (x < lower_) {
    return false;
  }
  if (upper_ != -2 && x > upper_) {
    return false;
  }
  for (const auto& gap : gaps_) {
    if (gap.second >= x) {
      return x < gap.first;
    }
  }
  return true;
}

// Removes the counts a..b, where b = -2 means no upper end. It keeps the form the other methods
// rely on: gaps lie strictly inside the bounds and neither overlap nor touch, and an empty result
// is stored as (0, -1). From (0, 9), exclude(7, 12) gives (0, 6), exclude(0, 2) then gives (3, 6),
// and exclude(4, 5) adds the gap 4..5.
void Interval::exclude(int a, int b) {
  const int upper = upper_;
  if (b == -2 || (upper != -2 && b >= upper)) {
    // The run reaches the top: cut the interval from above.
    if (upper == -2 || upper >= a - 1) {
      upper_ = a - 1;
    }
    if (upper_ != -2 && upper_ < lower_) {
      lower_ = 0;
      upper_ = -1;
      gaps_.clear();
      return;
    }
    // The new bound may end in a gap. With the gap 3..4 and a cut at 5, the upper bound is first
    // 4, and excluding 3..4 again lowers it to 2.
    renormalise();
    return;
  }
  if (a <= lower_) {
    // The run reaches the bottom: cut the interval from below.
    lower_ = std::max(b + 1, lower_);
    // Likewise, after exclude(0, 2) with the gap 3..4, the lower bound has to move on from 3 to 5.
    renormalise();
    return;
  }
  // A run inside the interval: a gap of its own, or merged with the gaps it overlaps or touches.
  auto gap = gaps_.begin();
  while (gap != gaps_.end() && gap->second < a - 1) {
    ++gap;
  }
  if (gap == gaps_.end() || gap->first > b + 1) {
    gaps_[a] = b;
    return;
  }
  const int start = std::min(a, gap->first);
  int end = std::max(b, gap->second);
  gap = gaps_.erase(gap);
  // Gaps covered by the merged run vanish, and the next one may still touch its end. With the gaps
  // 2..3 and 6..7, exclude(4, 5) first grows to 2..5 and then to the one gap 2..7.
  while (gap != gaps_.end() && gap->second <= end) {
    gap = gaps_.erase(gap);
  }
  if (gap != gaps_.end() && gap->first <= end + 1) {
    end = gap->second;
    gaps_.erase(gap);
  }
  gaps_[start] = end;
}

// Excludes the stored gaps once more after a bound has moved. The map is emptied first, so a
// nested call from exclude sees no more than the gaps already put back, and a gap that reaches a
// bound is absorbed by it.
void Interval::renormalise() {
  std::map<int, int> gaps;
  gaps.swap(gaps_);
  for (const auto& gap : gaps) {
    exclude(gap.first, gap.second);
  }
}

// Intersects in place, so the plain statement a && b changes a. Whatever the other interval lacks
// is excluded: the counts below and above its bounds and those in its gaps. The own gaps are set
// aside first and excluded again once the bounds have been cut. (0, 8) with (3, -2) and its gap
// 5..6 gives (3, 8) with that gap.
Interval& Interval::operator&&(const Interval& other) {
  std::map<int, int> own;
  own.swap(gaps_);
  if (other.lower_ != 0) {
    exclude(0, other.lower_ - 1);
  }
  if (other.upper_ != -2) {
    exclude(other.upper_ + 1, -2);
  }
  for (const auto& gap : own) {
    exclude(gap.first, gap.second);
  }
  for (const auto& gap : other.gaps_) {
    exclude(gap.first, gap.second);
  }
  return *this;
}

// Unites in place. The result starts as the span of both operands without gaps, and then the
// counts that neither operand allows are excluded. (0, 2) with (5, -2) spans (0, -2) and gets the
// gap 3..4.
Interval& Interval::operator||(const Interval& other) {
  // L is the operand with the smaller lower bound (the argument on a tie), H the other one.
  const bool thisIsLow = lower_ < other.lower_;
  const Interval low = thisIsLow ? *this : other;
  const Interval high = thisIsLow ? other : *this;

  gaps_.clear();
  lower_ = low.lower_;
  upper_ = (low.upper_ == -2 || high.upper_ == -2) ? -2 : std::max(low.upper_, high.upper_);

  // The hole between the operands.
  if (low.upper_ != -2 && low.upper_ < high.lower_ - 1) {
    exclude(low.upper_ + 1, high.lower_ - 1);
  }

  // L's gaps below H.
  auto lowGap = low.gaps_.begin();
  for (; lowGap != low.gaps_.end(); ++lowGap) {
    if (lowGap->second < high.lower_) {
      exclude(lowGap->first, lowGap->second);
    } else {
      // This gap reaches into the range of the high operand. Its part below high.lower_ is in
      // neither operand; the rest is compared with the high gaps next, so lowGap stays on it.
      if (lowGap->first < high.lower_) {
        exclude(lowGap->first, high.lower_ - 1);
      }
      break;
    }
  }

  // The counts that lie in a gap of both operands.
  auto highGap = high.gaps_.begin();
  // Walks both sorted gap lists and excludes their overlaps. The gap that ends first is passed, as
  // the other may overlap further gaps: 2..5 and 4..8 give 4..5, and 4..8 stays.
  while (lowGap != low.gaps_.end() && highGap != high.gaps_.end()) {
    const bool highFirst = highGap->first <= lowGap->first;
    auto& first = highFirst ? highGap : lowGap;
    auto& second = highFirst ? lowGap : highGap;
    if (first->second < second->first) {
      ++first;
    } else if (first->second < second->second) {
      exclude(second->first, first->second);
      ++first;
    } else {
      exclude(second->first, second->second);
      ++second;
    }
  }

  // The gaps of one operand above the other operand's upper bound.
  int bound = -2;
  std::map<int, int>::const_iterator rest;
  std::map<int, int>::const_iterator restEnd;
  // Once one operand has no gaps left, it allows every count from here up to its upper bound, so
  // the other's gaps matter only above that bound. With the bound 3 and the gap 2..6, the counts
  // 4..6 are excluded.
  if (lowGap == low.gaps_.end()) {
    bound = low.upper_;
    rest = highGap;
    restEnd = high.gaps_.end();
  } else {
    bound = high.upper_;
    rest = lowGap;
    restEnd = low.gaps_.end();
  }
  if (bound != -2) {
    for (; rest != restEnd; ++rest) {
      if (rest->second > bound) {
        exclude(std::max(bound + 1, rest->first), rest->second);
      }
    }
  }
  return *this;
}

// Formula

Formula::Formula() = default;

Formula::~Formula() = default;

// Answering false keeps the formula in its parent; true would ask the parent to delete it.
bool Formula::removePlace(const Place&) { return false; }

std::set<const Place*> Formula::getPlaces() const { return {}; }

std::set<const Place*> Formula::getEmptyPlaces() const { return {}; }

Formula* Formula::removeNegation() const { return clone(nullptr); }

// Negation and the propositions keep this default, so dnf passes them through as copies without
// expanding them.
Formula* Formula::dnf() const { return clone(nullptr); }

Formula* Formula::evaluatePlace(const Place&) const { return clone(nullptr); }

Formula* Formula::replacePlace(const Place&, const Place&) const { return clone(nullptr); }

// Operator

/// The direct children of a large operator, split for lookups by place: the propositions ordered
/// by (place, child), the operators and the constants false in pointer order. The constants true
/// are left out: no lookup needs them, and rewrites may leave one for every former proposition.
/// removePlace and the in-place rewrites keep it up to date; any other change of the children
/// drops the whole index.
struct Operator::PlaceIndex {
  using Entry = std::pair<const Place*, const Formula*>;
  using Propositions = std::set<Entry>;

  Propositions propositions;
  std::set<const Formula*> operators;
  std::set<const Formula*> falseConstants;

  /// Records a child that is no proposition.
  void addOther(const Formula* child) {
    if (dynamic_cast<const Operator*>(child) != nullptr) {
      operators.insert(child);
    } else if (child->getType() == FORMULA_FALSE) {
      falseConstants.insert(child);
    }
  }

  /// The entries on the place.
  std::pair<Propositions::iterator, Propositions::iterator> on(const Place& place) const {
    const Place* key = &place;
    const auto lower = propositions.lower_bound(Entry(key, nullptr));
    auto upper = lower;
    while (upper != propositions.end() && upper->first == key) {
      ++upper;
    }
    return {lower, upper};
  }
};

Operator::Operator() = default;

Operator::Operator(const Formula& formula) { adopt(formula.clone(nullptr)); }

Operator::Operator(const Formula& first, const Formula& second) {
  adopt(first.clone(nullptr));
  // A destructor does not run for an object whose constructor throws, so the children adopted so
  // far have to be deleted here.
  try {
    adopt(second.clone(nullptr));
  } catch (...) {
    deleteChildren();
    throw;
  }
}

Operator::Operator(const std::set<const Formula*>& children,
                   const std::map<const Place*, const Place*>* placeMap) {
  // The same cleanup as above. A placeMap is passed down the tree so that the copied propositions
  // refer to the mapped places.
  try {
    for (const Formula* child : children) {
      adopt(child->clone(placeMap));
    }
  } catch (...) {
    deleteChildren();
    throw;
  }
}

Operator::~Operator() { deleteChildren(); }

// Takes ownership of the child even if the insertion throws, and drops the index, which would
// otherwise miss the new child.
void Operator::adopt(const Formula* child) {
  std::unique_ptr<const Formula> guard(child);
  index_.reset();
  // A child is mostly made just before it is adopted, so it lies above the earlier children.
  children_.insert(children_.end(), child);
  guard.release();
}

// Moves the children over without cloning them. Both sets change, so both indexes go; afterwards
// the other operator is empty and can be deleted without harm to the moved children.
void Operator::adoptChildrenOf(Operator& other) {
  index_.reset();
  other.index_.reset();
  if (children_.empty()) {
    children_.swap(other.children_);
    return;
  }
  // The children belong to both sets until every one is in; a failed insertion takes the ones
  // inserted so far out again.
  auto child = other.children_.begin();
  try {
    for (; child != other.children_.end(); ++child) {
      children_.insert(*child);
    }
  } catch (...) {
    for (auto inserted = other.children_.begin(); inserted != child; ++inserted) {
      children_.erase(*inserted);
    }
    throw;
  }
  other.children_.clear();
}

// Joins two formulas into one operator of class Same without cloning them. On success both
// pointers are left null; after an exception both still own their formulas. The neutral constant
// is dropped: true in a conjunction, false in a disjunction. Joining a && b with c puts c into the
// existing conjunction, and true with true gives a conjunction without children, which holds.
template <typename Same>
std::unique_ptr<Same> Operator::combineAdopting(std::unique_ptr<Formula>& first, std::unique_ptr<Formula>& second,
                                                Type neutral) {
  auto* firstSame = dynamic_cast<Same*>(first.get());
  auto* secondSame = dynamic_cast<Same*>(second.get());
  if (firstSame == nullptr && secondSame == nullptr) {
    std::unique_ptr<Same> result(new Same());
    try {
      for (const auto* operand : {&first, &second}) {
        if ((*operand)->getType() != neutral) {
          result->children_.insert(operand->get());
        }
      }
    } catch (...) {
      // The operands still belong to the caller.
      result->children_.clear();
      throw;
    }
    // Nothing can throw from here on, so ownership passes to the result, which already holds the
    // children.
    for (auto* operand : {&first, &second}) {
      if ((*operand)->getType() == neutral) {
        operand->reset();
      } else {
        operand->release();
      }
    }
    return result;
  }
  // The operand of class Same with more children takes the other one in, so that joining many
  // operands one at a time moves each child only a logarithmic number of times.
  const bool keepSecond =
      secondSame != nullptr && (firstSame == nullptr || secondSame->children_.size() > firstSame->children_.size());
  std::unique_ptr<Formula>& kept = keepSecond ? second : first;
  std::unique_ptr<Formula>& other = keepSecond ? first : second;
  Same& result = static_cast<Same&>(*kept);
  if (auto* same = dynamic_cast<Same*>(other.get())) {
    result.adoptChildrenOf(*same);
    other.reset();
  } else if (other->getType() == neutral) {
    other.reset();
  } else {
    result.index_.reset();
    result.children_.insert(other.get());
    other.release();
  }
  return std::unique_ptr<Same>(static_cast<Same*>(kept.release()));
}

void Operator::deleteChildren() {
  index_.reset();
  for (const Formula* child : children_) {
    delete child;
  }
  children_.clear();
}

// The direct walks do not update an index, so one that exists has to stay in use even when fewer
// than 32 children are left.
bool Operator::useIndex() const { return index_ != nullptr || children_.size() >= kIndexThreshold; }

// Builds the index on first use, so even a const lookup may set index_. It is put together aside
// and stored when complete, so a failed allocation leaves no partial index. Sorting first lets
// each entry be inserted at the end of the set.
Operator::PlaceIndex& Operator::placeIndex() const {
  if (index_ == nullptr) {
    auto index = std::make_unique<PlaceIndex>();
    std::vector<PlaceIndex::Entry> propositions;
    for (const Formula* child : children_) {
      if (const auto* proposition = dynamic_cast<const Proposition*>(child)) {
        propositions.emplace_back(&proposition->getPlace(), child);
      } else {
        index->addOther(child);
      }
    }
    std::sort(propositions.begin(), propositions.end());
    for (const auto& entry : propositions) {
      index->propositions.insert(index->propositions.end(), entry);
    }
    index_ = std::move(index);
  }
  return *index_;
}

// Moves the propositions on the place to the replacement or, if that is null, turns them into the
// constants given by the place's current token count. The copying evaluatePlace loses neutral
// constants below a negation, because Negation clones its operand's result; the flag simplified,
// passed on as true below a negation, has the same effect here.
void Operator::rewritePlaceInPlace(const Place& place, const Place* replacement, bool simplified) {
  const bool childrenSimplified = simplified || getType() == NEGATION;
  // The constant that a copy of this operator drops; FORMULA_EQUAL stands for none.
  Type neutral = FORMULA_EQUAL;
  // With 3 tokens on p, p > 2 && q == 1 becomes true && q == 1 outside a negation and just q == 1
  // below one.
  if (childrenSimplified && replacement == nullptr) {
    if (getType() == CONJUNCTION) {
      neutral = FORMULA_TRUE;
    } else if (getType() == DISJUNCTION) {
      neutral = FORMULA_FALSE;
    }
  }
  // The propositions are collected first, because replacing them changes children_ and the index,
  // which a running walk would not survive.
  std::vector<Proposition*> onPlace;
  std::vector<Operator*> operators;
  PlaceIndex* index = useIndex() ? &placeIndex() : nullptr;
  if (index != nullptr) {
    const auto range = index->on(place);
    for (auto entry = range.first; entry != range.second; ++entry) {
      onPlace.push_back(static_cast<Proposition*>(const_cast<Formula*>(entry->second)));
    }
    for (const Formula* child : index->operators) {
      operators.push_back(static_cast<Operator*>(const_cast<Formula*>(child)));
    }
  } else {
    for (const Formula* child : children_) {
      if (const auto* proposition = dynamic_cast<const Proposition*>(child)) {
        if (proposition->place_ == &place) {
          onPlace.push_back(const_cast<Proposition*>(proposition));
        }
      } else if (const auto* op = dynamic_cast<const Operator*>(child)) {
        operators.push_back(const_cast<Operator*>(op));
      }
    }
  }
  // The operator children keep their identity, so neither the set nor the index changes for them.
  for (Operator* op : operators) {
    op->rewritePlaceInPlace(place, replacement, childrenSimplified);
  }
  if (onPlace.empty()) {
    return;
  }
  try {
    if (replacement != nullptr) {
      // The propositions move first, which cannot fail; then their index entries are re-keyed.
      for (Proposition* proposition : onPlace) {
        // children_ is ordered by the proposition's address, so a new place does not disturb it.
        // The formula keeps the address of the replacement, which has to outlive it.
        proposition->place_ = replacement;
      }
      if (index != nullptr) {
        for (Proposition* proposition : onPlace) {
          index->propositions.erase(PlaceIndex::Entry(&place, proposition));
          index->propositions.insert(PlaceIndex::Entry(replacement, proposition));
        }
      }
      return;
    }
    const unsigned tokens = place.getTokenCount();
    for (Proposition* proposition : onPlace) {
      const bool holds = proposition->holds(tokens);
      std::unique_ptr<const Formula> constant;
      // The constant enters the set before the proposition leaves it, so a failed allocation loses
      // no child. A negation has no neutral constant here and therefore keeps its one child.
      if ((holds ? FORMULA_TRUE : FORMULA_FALSE) != neutral) {
        if (holds) {
          constant.reset(new FormulaTrue());
        } else {
          constant.reset(new FormulaFalse());
        }
        children_.insert(constant.get());
      }
      const Formula* added = constant.release();
      // The set and the index have to let go of the proposition before it is deleted.
      children_.erase(proposition);
      if (index != nullptr) {
        index->propositions.erase(PlaceIndex::Entry(&place, proposition));
      }
      delete proposition;
      if (added != nullptr && index != nullptr) {
        index->addOther(added);
      }
    }
  } catch (...) {
    // A half-updated index is dropped; it is rebuilt from the children on the next lookup.
    index_.reset();
    throw;
  }
}

const std::set<const Formula*>& Operator::getChildren() const { return children_; }

// Builds an operator that owns the rewritten children. Nothing is simplified here, so constants
// and nested operators stay until the result is copied. If a rewrite throws, the guard deletes the
// unfinished result.
template <typename Result, typename Rewrite> Formula* Operator::rewrittenChildren(Rewrite rewrite) const {
  std::unique_ptr<Result> result(new Result());
  for (const Formula* child : children_) {
    result->adopt(rewrite(child));
  }
  return result.release();
}

// Flattens a freshly copied operator: a && (b && c) && true ends with the children a, b and c.
// Grandchildren are cloned because the inner operator owns the originals and deletes them with
// itself.
template <typename Same> void Operator::dropNeutralAndLift(Type neutral) {
  // Only the children present at the start are visited; lifted grandchildren are copies of the
  // children of an operator that was simplified when it was copied.
  index_.reset();
  std::vector<std::unique_ptr<const Formula>> lifted;
  for (auto child = children_.begin(); child != children_.end();) {
    const Formula* formula = *child;
    if (formula->getType() == neutral) {
      child = children_.erase(child);
      delete formula;
    } else if (const auto* inner = dynamic_cast<const Same*>(formula)) {
      for (const Formula* grandchild : inner->children_) {
        lifted.emplace_back(grandchild->clone(nullptr));
      }
      child = children_.erase(child);
      delete formula;
    } else {
      ++child;
    }
  }
  // The clones go in after the walk: the set is ordered by address, so a clone inserted earlier
  // could land ahead of the position and be visited too.
  for (auto& formula : lifted) {
    children_.insert(formula.get());
    formula.release();
  }
}

// Deletes the propositions on the place and the operators left empty; true tells the parent to
// delete this operator as well. For p == 1 && (p > 2 || q == 0), removing p leaves q == 0 in the
// disjunction. Removing q then empties both operators, and the root answers true, so its owner has
// to discard it.
bool Operator::removePlace(const Place& place) {
  if (useIndex()) {
    // Only the propositions on the place and the children that are no propositions can answer
    // true; every other proposition is left untouched without being visited.
    PlaceIndex& index = placeIndex();
    const auto range = index.on(place);
    for (auto entry = range.first; entry != range.second; ++entry) {
      children_.erase(entry->second);
      delete entry->second;
    }
    // These entries still hold the addresses of deleted formulas; erasing by iterator does not
    // read the formulas.
    index.propositions.erase(range.first, range.second);
    // Constants never answer true, so only the operators are asked.
    for (auto child = index.operators.begin(); child != index.operators.end();) {
      const Formula* formula = *child;
      if (const_cast<Formula*>(formula)->removePlace(place)) {
        children_.erase(formula);
        delete formula;
        child = index.operators.erase(child);
      } else {
        ++child;
      }
    }
    return children_.empty();
  }
  // Removing a child does not touch the other children, so the set is walked in place.
  for (auto child = children_.begin(); child != children_.end();) {
    Formula* formula = const_cast<Formula*>(*child);
    if (formula->removePlace(place)) {
      child = children_.erase(child);
      delete formula;
    } else {
      ++child;
    }
  }
  return children_.empty();
}

std::set<const Place*> Operator::getPlaces() const {
  std::set<const Place*> places;
  collectPlaces(*this, places);
  return places;
}

// Negation

std::unique_ptr<Negation> Negation::adopting(std::unique_ptr<Formula>& operand) {
  std::unique_ptr<Negation> negation(new Negation());
  // The operand stays with the caller until the set holds it, so a failed insertion loses nothing.
  negation->children_.insert(operand.get());
  operand.release();
  return negation;
}

// Chosen for an argument of static type Formula, even if the object is a negation; the result is
// then a double negation. An argument of static type Negation goes to the copy constructor.
Negation::Negation(const Formula& formula) : Operator(formula) {}

Negation::Negation(const Negation& other) : Operator(other.children_, nullptr) {}

Negation::Negation(const std::set<const Formula*>& children,
                   const std::map<const Place*, const Place*>* placeMap)
    : Operator(children, placeMap) {}

// The methods of this class read the one child without a check. After removePlace has returned
// true the child is gone, and the negation can just be destroyed.
bool Negation::isSatisfied(const Marking& marking) const {
  return !(*children_.begin())->isSatisfied(marking);
}

Negation* Negation::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new Negation(children_, placeMap);
}

std::ostream& Negation::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

// The complement of the child's interval would be wrong when other places take part. For !(p <= 3
// && q == 0) the child gives p the range (0, 3), yet p = 1 is possible with q = 1. The negated
// child, p > 3 || q < 0 || q > 0, gives (0, -2).
Interval Negation::getPlaceInterval(const Place& place) const {
  const std::unique_ptr<Formula> negated((*children_.begin())->negate());
  return negated->getPlaceInterval(place);
}

Formula::Type Negation::getType() const { return NEGATION; }

// Pushes the negation into the child: !(p > 2 && q == 1) becomes p <= 2 || q < 1 || q > 1.
Formula* Negation::removeNegation() const { return (*children_.begin())->negate(); }

Formula* Negation::negate() const { return (*children_.begin())->clone(nullptr); }

Formula* Negation::evaluatePlace(const Place& place) const {
  // The constructor clones its argument and thereby simplifies it, so the intermediate result is
  // held by a guard that deletes it.
  const std::unique_ptr<const Formula> result((*children_.begin())->evaluatePlace(place));
  return new Negation(*result);
}

Formula* Negation::replacePlace(const Place& place, const Place& replacement) const {
  const std::unique_ptr<const Formula> result((*children_.begin())->replacePlace(place, replacement));
  return new Negation(*result);
}

void Negation::simplifyChildren() {}

// Conjunction

std::unique_ptr<Conjunction> Conjunction::adopting(std::unique_ptr<Formula>& first, std::unique_ptr<Formula>& second) {
  return combineAdopting<Conjunction>(first, second, FORMULA_TRUE);
}

Conjunction::Conjunction() = default;

Conjunction::Conjunction(const Formula& formula) : Operator(formula) { simplifyChildren(); }

Conjunction::Conjunction(const Formula& first, const Formula& second) : Operator(first, second) {
  simplifyChildren();
}

Conjunction::Conjunction(const Conjunction& other) : Operator(other.children_, nullptr) { simplifyChildren(); }

Conjunction::Conjunction(const std::set<const Formula*>& children,
                         const std::map<const Place*, const Place*>* placeMap)
    : Operator(children, placeMap) {
  simplifyChildren();
}

// Without children nothing objects, so an empty conjunction holds.
bool Conjunction::isSatisfied(const Marking& marking) const {
  for (const Formula* child : children_) {
    if (!child->isSatisfied(marking)) {
      return false;
    }
  }
  return true;
}

Conjunction* Conjunction::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new Conjunction(children_, placeMap);
}

std::ostream& Conjunction::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

std::set<const Place*> Conjunction::getEmptyPlaces() const {
  std::set<const Place*> places;
  collectConjunctionEmptyPlaces(*this, places);
  return places;
}

// Intersects the ranges of the children: p >= 2, p <= 5 and p != 5 take (0, -2) to (2, -2), then
// (2, 5), then (2, 4).
Interval Conjunction::getPlaceInterval(const Place& place) const {
  // A proposition on another place contributes (0, -2), which leaves a canonical running
  // intersection unchanged, and once the intersection is empty it stays empty; both are skipped.
  Interval result(0, -2);
  if (!useIndex()) {
    for (const Formula* child : children_) {
      if (isPropositionOnOtherPlace(child, place)) {
        continue;
      }
      // This is the Interval operator, which updates result; both sides are evaluated.
      result && child->getPlaceInterval(place);
      if (isEmpty(result)) {
        break;
      }
    }
    return result;
  }
  // A constant false empties the intersection wherever it comes, and a constant true leaves it
  // unchanged. The remaining children, the propositions on the place and the operators, are
  // merged back into pointer order.
  PlaceIndex& index = placeIndex();
  if (!index.falseConstants.empty()) {
    return Interval(0, -1);
  }
  const auto range = index.on(place);
  auto proposition = range.first;
  auto other = index.operators.begin();
  while (true) {
    const Formula* child = nullptr;
    // Both sequences are sorted by address, so taking the smaller head keeps the order of the
    // direct walk.
    if (proposition != range.second && (other == index.operators.end() || proposition->second < *other)) {
      child = (proposition++)->second;
    } else if (other != index.operators.end()) {
      child = *other++;
    } else {
      break;
    }
    result && child->getPlaceInterval(place);
    if (isEmpty(result)) {
      break;
    }
  }
  return result;
}

Formula::Type Conjunction::getType() const { return CONJUNCTION; }

Formula* Conjunction::removeNegation() const {
  return rewrittenChildren<Conjunction>([](const Formula* child) { return child->removeNegation(); });
}

// De Morgan's rule: the negated children become alternatives. The constructor clones them and
// lifts those that are disjunctions themselves, while parts deletes the originals on return.
Formula* Conjunction::negate() const {
  OwnedFormulas parts;
  for (const Formula* child : children_) {
    parts.insert(child->negate());
  }
  return new Disjunction(parts.get(), nullptr);
}

// Multiplies out the disjunctions among the children and adds the other children to every
// combination: a && (b || c) && (d || e) gives four conjunctions, with b d, b e, c d and c e next
// to a. The size is the product of the numbers of alternatives. A negation or p != k counts as a
// fixed member; calling removeNegation first turns p != k into a disjunction that can be expanded.
Formula* Conjunction::dnf() const {
  OwnedFormulas alternatives;
  std::set<const Formula*> fixed;
  for (const Formula* child : children_) {
    if (child->getType() == DISJUNCTION) {
      alternatives.insert(child->dnf());
    } else {
      fixed.insert(child);
    }
  }
  if (alternatives.get().empty()) {
    return clone(nullptr);
  }

  // The combinations borrow their pointers from alternatives, which has to live until the new
  // conjunctions have cloned them.
  std::set<std::set<const Formula*>> combinations;
  bool first = true;
  for (const Formula* alternative : alternatives.get()) {
    const auto* disjunction = dynamic_cast<const Operator*>(alternative);
    const std::set<const Formula*> none;
    // A disjunction without children is false: it leaves no combination, and the result is then an
    // empty disjunction, false as well.
    const auto& choices = disjunction != nullptr ? disjunction->getChildren() : none;
    std::set<std::set<const Formula*>> extended;
    // The first disjunction seeds the list with single choices, since extending an empty list
    // would give nothing.
    if (first) {
      for (const Formula* choice : choices) {
        extended.insert({choice});
      }
      first = false;
    } else {
      for (const auto& combination : combinations) {
        for (const Formula* choice : choices) {
          std::set<const Formula*> grown = combination;
          grown.insert(choice);
          extended.insert(std::move(grown));
        }
      }
    }
    combinations.swap(extended);
  }

  OwnedFormulas conjunctions;
  for (const auto& combination : combinations) {
    std::set<const Formula*> members = fixed;
    members.insert(combination.begin(), combination.end());
    // A choice can be a conjunction itself; the constructor lifts its members into the new one.
    conjunctions.insert(new Conjunction(members, nullptr));
  }
  return new Disjunction(conjunctions.get(), nullptr);
}

Formula* Conjunction::evaluatePlace(const Place& place) const {
  return rewrittenChildren<Conjunction>([&](const Formula* child) { return child->evaluatePlace(place); });
}

Formula* Conjunction::replacePlace(const Place& place, const Place& replacement) const {
  return rewrittenChildren<Conjunction>([&](const Formula* child) { return child->replacePlace(place, replacement); });
}

void Conjunction::simplifyChildren() { dropNeutralAndLift<Conjunction>(FORMULA_TRUE); }

// Disjunction

std::unique_ptr<Disjunction> Disjunction::adopting(std::unique_ptr<Formula>& first, std::unique_ptr<Formula>& second) {
  return combineAdopting<Disjunction>(first, second, FORMULA_FALSE);
}

Disjunction::Disjunction() = default;

Disjunction::Disjunction(const Formula& first, const Formula& second) : Operator(first, second) {
  simplifyChildren();
}

Disjunction::Disjunction(const Disjunction& other) : Operator(other.children_, nullptr) { simplifyChildren(); }

Disjunction::Disjunction(const std::set<const Formula*>& children,
                         const std::map<const Place*, const Place*>* placeMap)
    : Operator(children, placeMap) {
  simplifyChildren();
}

// Without children no alternative holds, so an empty disjunction is false.
bool Disjunction::isSatisfied(const Marking& marking) const {
  for (const Formula* child : children_) {
    if (child->isSatisfied(marking)) {
      return true;
    }
  }
  return false;
}

Disjunction* Disjunction::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new Disjunction(children_, placeMap);
}

std::ostream& Disjunction::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

// A place counts as empty only if every alternative empties it: (p == 0 && q == 0) || p < 1 gives
// just p.
std::set<const Place*> Disjunction::getEmptyPlaces() const {
  if (children_.empty()) {
    return {};
  }
  auto child = children_.begin();
  std::set<const Place*> places = (*child)->getEmptyPlaces();
  // Once the intersection is empty it stays empty.
  for (++child; child != children_.end() && !places.empty(); ++child) {
    places = util::setIntersection(places, (*child)->getEmptyPlaces());
  }
  return places;
}

// Unites the ranges of the children, starting from the empty one. p <= 1 || p >= 4 gives (0, -2)
// with the gap 2..3, while p <= 1 || q == 0 gives the full range, as q == 0 puts no limit on p.
Interval Disjunction::getPlaceInterval(const Place& place) const {
  // The union with (0, -2) is (0, -2) and stays so, whatever the other children give: a child
  // that allows every count decides the result.
  if (useIndex()) {
    PlaceIndex& index = placeIndex();
    const auto range = index.on(place);
    const auto onPlace = static_cast<std::size_t>(std::distance(range.first, range.second));
    // More propositions than those on this place means that at least one is on another place.
    if (index.propositions.size() > onPlace) {
      return Interval(0, -2);
    }
  } else {
    for (const Formula* child : children_) {
      if (isPropositionOnOtherPlace(child, place)) {
        return Interval(0, -2);
      }
    }
  }
  Interval result(0, -1);
  for (const Formula* child : children_) {
    result || child->getPlaceInterval(place);
  }
  return result;
}

Formula::Type Disjunction::getType() const { return DISJUNCTION; }

// Goes through the copying constructor, which lifts nested results: p != 1 || q == 0 becomes the
// one disjunction p < 1 || p > 1 || q == 0.
Formula* Disjunction::removeNegation() const {
  OwnedFormulas parts;
  for (const Formula* child : children_) {
    parts.insert(child->removeNegation());
  }
  return new Disjunction(parts.get(), nullptr);
}

// The mirror image of the conjunction's rule: !(p < 2 || q == 0) becomes p >= 2 && (q < 0 || q >
// 0).
Formula* Disjunction::negate() const {
  OwnedFormulas parts;
  for (const Formula* child : children_) {
    parts.insert(child->negate());
  }
  return new Conjunction(parts.get(), nullptr);
}

// The constructor lifts the expansions of the children, so (a && (b || c)) || d gives three
// alternatives.
Formula* Disjunction::dnf() const {
  OwnedFormulas parts;
  for (const Formula* child : children_) {
    parts.insert(child->dnf());
  }
  return new Disjunction(parts.get(), nullptr);
}

Formula* Disjunction::evaluatePlace(const Place& place) const {
  return rewrittenChildren<Disjunction>([&](const Formula* child) { return child->evaluatePlace(place); });
}

Formula* Disjunction::replacePlace(const Place& place, const Place& replacement) const {
  return rewrittenChildren<Disjunction>([&](const Formula* child) { return child->replacePlace(place, replacement); });
}

void Disjunction::simplifyChildren() { dropNeutralAndLift<Disjunction>(FORMULA_FALSE); }

// Proposition

Proposition::Proposition(const Place& place, unsigned tokens,
                         const std::map<const Place*, const Place*>* placeMap)
    : place_(placeMap != nullptr ? placeMap->at(&place) : &place), tokens_(tokens) {}

// Changes nothing itself: true asks the parent operator to delete this proposition. Places are
// compared by address.
bool Proposition::removePlace(const Place& place) { return place_ == &place; }

bool Proposition::isSatisfied(const Marking& marking) const { return holds(marking[*place_]); }

std::set<const Place*> Proposition::getPlaces() const { return {place_}; }

std::set<const Place*> Proposition::getEmptyPlaces() const {
  if (forcesPlaceEmpty()) {
    return {place_};
  }
  return {};
}

Interval Proposition::getPlaceInterval(const Place& place) const {
  return &place == place_ ? propositionInterval(getType(), tokens_) : Interval(0, -2);
}

Formula* Proposition::evaluatePlace(const Place& place) const {
  if (&place != place_) {
    return clone(nullptr);
  }
  // The count comes from the place itself, whereas isSatisfied takes it from a marking.
  if (holds(place.getTokenCount())) {
    return new FormulaTrue();
  }
  return new FormulaFalse();
}

Formula* Proposition::replacePlace(const Place& place, const Place& replacement) const {
  // clone(nullptr) keeps the concrete class and the constant, so this one method serves all six
  // comparisons.
  auto* copy = static_cast<Proposition*>(clone(nullptr));
  if (place_ == &place) {
    copy->place_ = &replacement;
  }
  return copy;
}

// isSatisfied, evaluatePlace and rewritePlaceInPlace share this comparison. Both sides are
// unsigned, so p < 0 holds for no count.
bool Proposition::holds(unsigned count) const {
  switch (getType()) {
  case FORMULA_EQUAL:
    return count == tokens_;
  case FORMULA_NOT_EQUAL:
    return count != tokens_;
  case FORMULA_GREATER:
    return count > tokens_;
  case FORMULA_GREATER_EQUAL:
    return count >= tokens_;
  case FORMULA_LESS:
    return count < tokens_;
  case FORMULA_LESS_EQUAL:
    return count <= tokens_;
  default:
    return false;
  }
}

// Tells whether no count above zero can satisfy the comparison. p == 0, p <= 0 and p < 1 qualify,
// and so does p < 0, which no count satisfies.
bool Proposition::forcesPlaceEmpty() const {
  switch (getType()) {
  case FORMULA_EQUAL:
  case FORMULA_LESS_EQUAL:
    return tokens_ == 0;
  case FORMULA_LESS:
    return tokens_ <= 1;
  default:
    return false;
  }
}

const Place& Proposition::getPlace() const { return *place_; }

unsigned Proposition::getTokens() const { return tokens_; }

// FormulaEqual

FormulaEqual::FormulaEqual(const Place& place, unsigned tokens,
                           const std::map<const Place*, const Place*>* placeMap)
    : Proposition(place, tokens, placeMap) {}

FormulaEqual* FormulaEqual::clone(const std::map<const Place*, const Place*>* placeMap) const {
  // With a map the copy refers to the mapped place; the map's at() throws std::out_of_range for a
  // place without an entry.
  return new FormulaEqual(*place_, tokens_, placeMap);
}

std::ostream& FormulaEqual::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

Formula::Type FormulaEqual::getType() const { return FORMULA_EQUAL; }

// The result uses < and > instead of !=, so dnf can expand it: !(p == 3) becomes p < 3 || p > 3.
// For p == 0, the part p < 0 holds for no count.
Formula* FormulaEqual::negate() const {
  const Disjunction either(FormulaLess(*place_, tokens_, nullptr), FormulaGreater(*place_, tokens_, nullptr));
  return either.clone(nullptr);
}

// FormulaNotEqual

FormulaNotEqual::FormulaNotEqual(const Place& place, unsigned tokens,
                                 const std::map<const Place*, const Place*>* placeMap)
    : Proposition(place, tokens, placeMap) {}

FormulaNotEqual* FormulaNotEqual::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new FormulaNotEqual(*place_, tokens_, placeMap);
}

std::ostream& FormulaNotEqual::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

Formula::Type FormulaNotEqual::getType() const { return FORMULA_NOT_EQUAL; }

// Splits p != 3 into p < 3 || p > 3, which a later dnf can expand.
Formula* FormulaNotEqual::removeNegation() const {
  return new Disjunction(FormulaLess(*place_, tokens_, nullptr), FormulaGreater(*place_, tokens_, nullptr));
}

// Negating the result once more gives p < k || p > k and not an object of this class.
Formula* FormulaNotEqual::negate() const { return new FormulaEqual(*place_, tokens_, nullptr); }

// FormulaGreater

FormulaGreater::FormulaGreater(const Place& place, unsigned tokens,
                               const std::map<const Place*, const Place*>* placeMap)
    : Proposition(place, tokens, placeMap) {}

FormulaGreater* FormulaGreater::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new FormulaGreater(*place_, tokens_, placeMap);
}

std::ostream& FormulaGreater::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

Formula::Type FormulaGreater::getType() const { return FORMULA_GREATER; }

// A strict comparison turns into the weak one with the same constant: p > 5 becomes p <= 5. The
// constant is not shifted, so it cannot overflow.
Formula* FormulaGreater::negate() const { return new FormulaLessEqual(*place_, tokens_, nullptr); }

// FormulaGreaterEqual

FormulaGreaterEqual::FormulaGreaterEqual(const Place& place, unsigned tokens,
                                         const std::map<const Place*, const Place*>* placeMap)
    : Proposition(place, tokens, placeMap) {}

FormulaGreaterEqual* FormulaGreaterEqual::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new FormulaGreaterEqual(*place_, tokens_, placeMap);
}

std::ostream& FormulaGreaterEqual::output(std::ostream& stream) const {
  return io::util::operator<<(stream, *this);
}

Formula::Type FormulaGreaterEqual::getType() const { return FORMULA_GREATER_EQUAL; }

// p >= 4 becomes p < 4; p >= 0 becomes p < 0, which holds for no count.
Formula* FormulaGreaterEqual::negate() const { return new FormulaLess(*place_, tokens_, nullptr); }

// FormulaLess

FormulaLess::FormulaLess(const Place& place, unsigned tokens,
                         const std::map<const Place*, const Place*>* placeMap)
    : Proposition(place, tokens, placeMap) {}

FormulaLess* FormulaLess::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new FormulaLess(*place_, tokens_, placeMap);
}

std::ostream& FormulaLess::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

Formula::Type FormulaLess::getType() const { return FORMULA_LESS; }

Formula* FormulaLess::negate() const { return new FormulaGreaterEqual(*place_, tokens_, nullptr); }

// FormulaLessEqual

FormulaLessEqual::FormulaLessEqual(const Place& place, unsigned tokens,
                                   const std::map<const Place*, const Place*>* placeMap)
    : Proposition(place, tokens, placeMap) {}

FormulaLessEqual* FormulaLessEqual::clone(const std::map<const Place*, const Place*>* placeMap) const {
  return new FormulaLessEqual(*place_, tokens_, placeMap);
}

std::ostream& FormulaLessEqual::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

Formula::Type FormulaLessEqual::getType() const { return FORMULA_LESS_EQUAL; }

Formula* FormulaLessEqual::negate() const { return new FormulaGreater(*place_, tokens_, nullptr); }

// Constants

FormulaTrue::FormulaTrue() = default;

bool FormulaTrue::isSatisfied(const Marking&) const { return true; }

// A constant refers to no place, so the map is ignored.
FormulaTrue* FormulaTrue::clone(const std::map<const Place*, const Place*>*) const { return new FormulaTrue(); }

std::ostream& FormulaTrue::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

Interval FormulaTrue::getPlaceInterval(const Place&) const { return Interval(0, -2); }

Formula::Type FormulaTrue::getType() const { return FORMULA_TRUE; }

Formula* FormulaTrue::negate() const { return new FormulaFalse(); }

FormulaFalse::FormulaFalse() = default;

bool FormulaFalse::isSatisfied(const Marking&) const { return false; }

FormulaFalse* FormulaFalse::clone(const std::map<const Place*, const Place*>*) const { return new FormulaFalse(); }

std::ostream& FormulaFalse::output(std::ostream& stream) const { return io::util::operator<<(stream, *this); }

// The empty range empties an intersection and adds nothing to a union.
Interval FormulaFalse::getPlaceInterval(const Place&) const { return Interval(0, -1); }

Formula::Type FormulaFalse::getType() const { return FORMULA_FALSE; }

Formula* FormulaFalse::negate() const { return new FormulaTrue(); }

} // namespace formula

// The parameter is a Formula, so a negation passed in is wrapped again and not copied.
formula::Negation operator!(const formula::Formula& formula) { return formula::Negation(formula); }

// Both operands are cloned, so temporaries can be passed, and both are evaluated, as an overloaded
// && does not short-circuit. (a && b) && c ends as one conjunction with three children.
formula::Conjunction operator&&(const formula::Formula& first, const formula::Formula& second) {
  return formula::Conjunction(first, second);
}

formula::Disjunction operator||(const formula::Formula& first, const formula::Formula& second) {
  return formula::Disjunction(first, second);
}

// Comparing a place with a number yields a formula, not a bool. It keeps the address of the place,
// which has to outlive it; the same holds for the comparisons below.
formula::FormulaEqual operator==(const Place& place, unsigned tokens) {
  return formula::FormulaEqual(place, tokens, nullptr);
}

formula::FormulaNotEqual operator!=(const Place& place, unsigned tokens) {
  return formula::FormulaNotEqual(place, tokens, nullptr);
}

formula::FormulaLess operator<(const Place& place, unsigned tokens) {
  return formula::FormulaLess(place, tokens, nullptr);
}

formula::FormulaLessEqual operator<=(const Place& place, unsigned tokens) {
  return formula::FormulaLessEqual(place, tokens, nullptr);
}

formula::FormulaGreater operator>(const Place& place, unsigned tokens) {
  return formula::FormulaGreater(place, tokens, nullptr);
}

formula::FormulaGreaterEqual operator>=(const Place& place, unsigned tokens) {
  return formula::FormulaGreaterEqual(place, tokens, nullptr);
}

} // namespace vondrel
