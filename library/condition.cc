#include "condition.h"

#include <memory>

#include "marking.h"
#include "petrinet.h"

namespace vondrel {

namespace {

/// Stores a tree built from the old root, then deletes the old root.
void replaceTree(formula::Formula*& root, formula::Formula* tree) {
  delete root;
  root = tree;
}

} // namespace

Condition::Condition() : formula_(new formula::FormulaTrue()), copyShaped_(true) {}

Condition::Condition(const Condition& other, const std::map<const Place*, const Place*>& placeMap)
    : formula_(other.formula_->clone(&placeMap)), copyShaped_(true) {}

Condition::~Condition() { delete formula_; }

const formula::Formula& Condition::getFormula() const { return *formula_; }

bool Condition::isSatisfied(const Marking& marking) const { return formula_->isSatisfied(marking); }

Condition& Condition::operator=(const formula::Formula& formula) {
  changed();
  // Copied before the old tree goes, so that the formula may be a part of that tree.
  replaceTree(formula_, formula.clone(nullptr));
  copyShaped_ = true;
  return *this;
}

Condition& Condition::operator=(bool value) {
  changed();
  formula::Formula* constant = nullptr;
  if (value) {
    constant = new formula::FormulaTrue();
  } else {
    constant = new formula::FormulaFalse();
  }
  replaceTree(formula_, constant);
  copyShaped_ = true;
  return *this;
}

bool Condition::operator==(bool value) const {
  return formula_->getType() == (value ? formula::Formula::FORMULA_TRUE : formula::Formula::FORMULA_FALSE);
}

std::set<const Place*> Condition::concerningPlaces() const { return formula_->getPlaces(); }

formula::Interval Condition::getPlaceInterval(const Place& place) const {
  return formula_->getPlaceInterval(place);
}

// The rewrites below build trees that need not have a copy's shape (evaluatePlace leaves the
// constants it creates in place); moving and removing propositions keeps the shape as it is.

void Condition::removeNegation() {
  changed();
  replaceTree(formula_, formula_->removeNegation());
  copyShaped_ = false;
}

void Condition::dnf() {
  changed();
  replaceTree(formula_, formula_->removeNegation());
  copyShaped_ = false;
  replaceTree(formula_, formula_->dnf());
}

// An operator root is rewritten in place, which visits only the propositions on the place and
// the operators on the way to them, and leaves the tree that the rebuilding rewrite of the root
// gives: every negation's subtree is already as a copy leaves it (negations copy their child, and
// removing places keeps that shape), so below a negation only the constants that the rewrite
// creates need the copy's simplification.
void Condition::evaluatePlace(const Place& place) {
  changed();
  copyShaped_ = false;
  if (auto* root = dynamic_cast<formula::Operator*>(formula_)) {
    root->rewritePlaceInPlace(place, nullptr, false);
    return;
  }
  replaceTree(formula_, formula_->evaluatePlace(place));
}

void Condition::replacePlace(const Place& place, const Place& replacement) {
  changed();
  if (&place == &replacement) {
    return;
  }
  if (auto* root = dynamic_cast<formula::Operator*>(formula_)) {
    root->rewritePlaceInPlace(place, &replacement, false);
    return;
  }
  replaceTree(formula_, formula_->replacePlace(place, replacement));
}

void Condition::removePlace(const Place& place) {
  changed();
  if (formula_->removePlace(place)) {
    replaceTree(formula_, new formula::FormulaTrue());
  }
}

void Condition::makeCopyShaped() {
  if (!copyShaped_) {
    replaceTree(formula_, formula_->clone(nullptr));
    copyShaped_ = true;
  }
}

// Each combination is defined on a copy of the old tree. A copy-shaped tree is its own copy,
// so it is taken over instead, and each combination costs what it adds.
template <typename Combine> void Condition::combineRoot(Combine combine) {
  changed();
  makeCopyShaped();
  std::unique_ptr<formula::Formula> root(formula_);
  try {
    formula_ = combine(root).release();
  } catch (...) {
    formula_ = root.release();
    throw;
  }
}

void Condition::negate() {
  combineRoot([](std::unique_ptr<formula::Formula>& root) { return formula::Negation::adopting(root); });
}

void Condition::conjunct(const Condition& other, const std::map<const Place*, const Place*>& placeMap) {
  std::unique_ptr<formula::Formula> mapped(other.formula_->clone(&placeMap));
  combineRoot([&](std::unique_ptr<formula::Formula>& root) { return formula::Conjunction::adopting(root, mapped); });
}

void Condition::allOtherPlacesEmpty(PetriNet& net) {
  // Both sets are in pointer order, so one walk over the net's places finds the unmentioned ones
  // in that order, without copying the net's places into a set first.
  const std::set<const Place*> mentioned = formula_->getPlaces();
  std::unique_ptr<formula::Formula> empty(new formula::Conjunction());
  auto& emptyPlaces = static_cast<formula::Conjunction&>(*empty);
  auto next = mentioned.begin();
  for (const Place* place : net.getPlaces()) {
    while (next != mentioned.end() && std::less<const Place*>()(*next, place)) {
      ++next;
    }
    if (next == mentioned.end() || *next != place) {
      emptyPlaces.adopt(new formula::FormulaEqual(*place, 0, nullptr));
    }
  }
  if (emptyPlaces.getChildren().empty()) {
    return;
  }
  // Conjoining p == 0 one place at a time drops the constant true, adds the propositions to a
  // conjunction as further children and makes any other root one child of a new conjunction
  // beside them: the conjunction of the old tree with all of them at once gives the same tree.
  combineRoot([&](std::unique_ptr<formula::Formula>& root) { return formula::Conjunction::adopting(root, empty); });
}

void Condition::addProposition(const formula::Proposition& proposition, bool conjunction) {
  std::unique_ptr<formula::Formula> copy(proposition.clone(nullptr));
  combineRoot([&](std::unique_ptr<formula::Formula>& root) -> std::unique_ptr<formula::Formula> {
    if (conjunction) {
      return formula::Conjunction::adopting(root, copy);
    }
    return formula::Disjunction::adopting(root, copy);
  });
}

void Condition::addMarking(const Marking& marking) {
  changed();
  const PetriNet& net = *marking.getPetriNet();
  auto final = std::make_unique<formula::Conjunction>();
  for (const Place* place : net.getPlaces()) {
    final->adopt(new formula::FormulaEqual(*place, marking[*place], nullptr));
  }
  if (dynamic_cast<const formula::FormulaTrue*>(formula_) != nullptr) {
    replaceTree(formula_, final.release());
    copyShaped_ = true;
    return;
  }
  // A root disjunction takes the marking's conjunction as one more child; a constant false is
  // dropped; any other root becomes one child of a new disjunction beside it.
  std::unique_ptr<formula::Formula> added(std::move(final));
  combineRoot([&](std::unique_ptr<formula::Formula>& root) { return formula::Disjunction::adopting(root, added); });
}

} // namespace vondrel
