#include "condition.h"

#include <memory>
#include <vector>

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

Condition::Condition() : formula_(new formula::FormulaTrue()) {}

Condition::Condition(const Condition& other, const std::map<const Place*, const Place*>& placeMap)
    : formula_(other.formula_->clone(&placeMap)) {}

Condition::~Condition() { delete formula_; }

const formula::Formula& Condition::getFormula() const { return *formula_; }

bool Condition::isSatisfied(const Marking& marking) const { return formula_->isSatisfied(marking); }

Condition& Condition::operator=(const formula::Formula& formula) {
  // Copied before the old tree goes, so that the formula may be a part of that tree.
  replaceTree(formula_, formula.clone(nullptr));
  return *this;
}

Condition& Condition::operator=(bool value) {
  formula::Formula* constant = nullptr;
  if (value) {
    constant = new formula::FormulaTrue();
  } else {
    constant = new formula::FormulaFalse();
  }
  replaceTree(formula_, constant);
  return *this;
}

bool Condition::operator==(bool value) const {
  return formula_->getType() == (value ? formula::Formula::FORMULA_TRUE : formula::Formula::FORMULA_FALSE);
}

std::set<const Place*> Condition::concerningPlaces() const { return formula_->getPlaces(); }

formula::Interval Condition::getPlaceInterval(const Place& place) const {
  return formula_->getPlaceInterval(place);
}

void Condition::removeNegation() { replaceTree(formula_, formula_->removeNegation()); }

void Condition::dnf() {
  replaceTree(formula_, formula_->removeNegation());
  replaceTree(formula_, formula_->dnf());
}

// An operator root is rewritten in place, which visits only the propositions on the place and
// the operators on the way to them, and leaves the tree that the rebuilding rewrite of the root
// gives: every negation's subtree is already as a copy leaves it (negations copy their child, and
// removing places keeps that shape), so below a negation only the constants that the rewrite
// creates need the copy's simplification.
void Condition::evaluatePlace(const Place& place) {
  if (auto* root = dynamic_cast<formula::Operator*>(formula_)) {
    root->rewritePlaceInPlace(place, nullptr, false);
    return;
  }
  replaceTree(formula_, formula_->evaluatePlace(place));
}

void Condition::replacePlace(const Place& place, const Place& replacement) {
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
  if (formula_->removePlace(place)) {
    replaceTree(formula_, new formula::FormulaTrue());
  }
}

void Condition::negate() {
  // The copy of the negation that the operator would build has the same shape as the negation
  // itself, so the negation is stored directly.
  replaceTree(formula_, new formula::Negation(*formula_));
}

void Condition::conjunct(const Condition& other, const std::map<const Place*, const Place*>& placeMap) {
  const std::unique_ptr<const formula::Formula> mapped(other.formula_->clone(&placeMap));
  replaceTree(formula_, new formula::Conjunction(*formula_, *mapped));
}

void Condition::allOtherPlacesEmpty(PetriNet& net) {
  // Both sets are in pointer order, so one walk over the net's places finds the unmentioned ones
  // in that order, without copying the net's places into a set first.
  const std::set<const Place*> mentioned = formula_->getPlaces();
  std::vector<const Place*> unmentioned;
  unmentioned.reserve(net.getPlaces().size());
  auto next = mentioned.begin();
  for (const Place* place : net.getPlaces()) {
    while (next != mentioned.end() && std::less<const Place*>()(*next, place)) {
      ++next;
    }
    if (next == mentioned.end() || *next != place) {
      unmentioned.push_back(place);
    }
  }
  if (unmentioned.empty()) {
    return;
  }
  // Conjoining p == 0 one place at a time and copying the tree each time gives the conjunction of
  // the copied old root and every p == 0: the copy of the constant true is dropped, the children of
  // a copied conjunction are lifted, any other root stays one child. That tree is built at once.
  std::unique_ptr<formula::Formula> base(formula_->clone(nullptr));
  auto result = std::make_unique<formula::Conjunction>();
  if (base->getType() == formula::Formula::FORMULA_TRUE) {
    base.reset();
  } else if (auto* conjunction = dynamic_cast<formula::Conjunction*>(base.get())) {
    result->adoptChildrenOf(*conjunction);
  } else {
    result->adopt(base.release());
  }
  for (const Place* place : unmentioned) {
    result->adopt(new formula::FormulaEqual(*place, 0, nullptr));
  }
  replaceTree(formula_, result.release());
}

void Condition::addProposition(const formula::Proposition& proposition, bool conjunction) {
  formula::Formula* combined = nullptr;
  if (conjunction) {
    combined = new formula::Conjunction(*formula_, proposition);
  } else {
    combined = new formula::Disjunction(*formula_, proposition);
  }
  replaceTree(formula_, combined);
}

void Condition::addMarking(const Marking& marking) {
  const PetriNet& net = *marking.getPetriNet();
  auto final = std::make_unique<formula::Conjunction>();
  for (const Place* place : net.getPlaces()) {
    final->adopt(new formula::FormulaEqual(*place, marking[*place], nullptr));
  }
  if (dynamic_cast<const formula::FormulaTrue*>(formula_) != nullptr) {
    replaceTree(formula_, final.release());
    return;
  }
  // The disjunction of copies of the old root and the marking's conjunction, simplified and copied
  // once more, has the same shape as this one: a copied false is dropped, the children of a copied
  // disjunction are lifted, any other root stays one child.
  std::unique_ptr<formula::Formula> base(formula_->clone(nullptr));
  auto result = std::make_unique<formula::Disjunction>();
  if (base->getType() == formula::Formula::FORMULA_FALSE) {
    base.reset();
  } else if (auto* disjunction = dynamic_cast<formula::Disjunction*>(base.get())) {
    result->adoptChildrenOf(*disjunction);
  } else {
    result->adopt(base.release());
  }
  result->adopt(final.release());
  replaceTree(formula_, result.release());
}

} // namespace vondrel
