#include "parser-owfn-wrapper.h"

#include <algorithm>

#include "component.h"
#include "condition.h"
#include "interface.h"
#include "port.h"

namespace vondrel {
namespace parser {
namespace owfn {

Parser::Parser()
    : AbstractParser(*this), transition(nullptr), place(nullptr), currentPort(net_.getInterface().getPort("")),
      label(nullptr), labelType(Label::INPUT), capacity(0), inInitialMarking(false), consuming(false),
      wildcard(false) {}

Parser::~Parser() = default;

void Parser::setNodeName(const char* name) { replaceText(nodeName, name); }

void Parser::setNodeName(unsigned int number) { replaceText(nodeName, number); }

Place* Parser::findPlace(const std::string& name) const {
  auto entry = places.find(name);
  return entry == places.end() ? nullptr : entry->second;
}

Label* Parser::findLabel(const std::string& name) const {
  auto entry = labels.find(name);
  return entry == labels.end() ? nullptr : entry->second;
}

void Parser::checkNewName(const std::string& name) {
  check(findLabel(name) == nullptr, "node name already used");
  check(findPlace(name) == nullptr, "node name already used");
}

void Parser::declareLabel() {
  const std::string name = nodeName.str();
  checkNewName(name);
  label = &currentPort->addLabel(name, labelType);
  labels[name] = label;
  // Control commands after a label concern no place.
  place = nullptr;
}

void Parser::declarePlace() {
  const std::string name = nodeName.str();
  checkNewName(name);
  place = &net_.createPlace(name, 0, capacity);
  places[name] = place;
}

void Parser::setMaxOccurrence(int occurrences) {
  if (place != nullptr) {
    place->setMaxOccurrence(occurrences);
  }
}

void Parser::selectPort() {
  // A port named again goes on collecting labels; a second port under the same name would
  // replace the first one and take its labels with it.
  const std::string name = nodeName.str();
  Interface& interface = net_.getInterface();
  currentPort = interface.getPort(name);
  if (currentPort == nullptr) {
    currentPort = &interface.addPort(name);
  }
}

void Parser::moveLabelToPort() {
  const std::string name = nodeName.str();
  label = findLabel(name);
  check(label != nullptr, "unknown interface label");
  if (!label->getPort().getName().empty()) {
    check(false, "interface label already assigned to port '" + label->getPort().getName() + "'");
  }
  const Label::Type type = label->getType();
  net_.getInterface().getPort("")->removeLabel(name);
  label = &currentPort->addLabel(name, type);
  labels[name] = label;
}

void Parser::markPlace(unsigned int tokens) {
  place = findPlace(nodeName.str());
  check(place != nullptr, "unknown place");
  if (inInitialMarking) {
    place->setTokenCount(tokens);
  } else {
    (*finalMarking)[*place] = tokens;
  }
}

unsigned int Parser::markingCount(NumberText& number) {
  if (inInitialMarking) {
    return takeNumber<unsigned int>(number);
  }
  return static_cast<unsigned int>(takeNumber<int>(number));
}

void Parser::startFinalMarkings() { finalMarking.reset(new Marking(net_, true)); }

void Parser::addFinalMarking() {
  net_.getFinalCondition().addMarking(*finalMarking);
  finalMarking.reset(new Marking(net_, true));
}

void Parser::setFinalCondition(const formula::Formula& condition) {
  depths.clear();
  net_.getFinalCondition() = condition;
  if (wildcard) {
    wildcard = false;
    net_.getFinalCondition().allOtherPlacesEmpty(net_);
  }
}

formula::Formula* Parser::createProposition(formula::Formula::Type type, int number) {
  // The grammar gives no negative number here.
  const unsigned int tokens = static_cast<unsigned int>(number);
  const Place* target = findPlace(nodeName.str());
  check(target != nullptr, "unknown place");
  switch (type) {
  case formula::Formula::FORMULA_NOT_EQUAL:
    return withDepth(std::make_unique<formula::Negation>(formula::FormulaEqual(*target, tokens, nullptr)), 2);
  case formula::Formula::FORMULA_LESS:
    return new formula::FormulaLess(*target, tokens, nullptr);
  case formula::Formula::FORMULA_GREATER:
    return new formula::FormulaGreater(*target, tokens, nullptr);
  case formula::Formula::FORMULA_GREATER_EQUAL:
    return new formula::FormulaGreaterEqual(*target, tokens, nullptr);
  case formula::Formula::FORMULA_LESS_EQUAL:
    return new formula::FormulaLessEqual(*target, tokens, nullptr);
  default:
    return new formula::FormulaEqual(*target, tokens, nullptr);
  }
}

unsigned Parser::depthOf(const formula::Formula* value) const {
  auto entry = depths.find(value);
  return entry == depths.end() ? 1 : entry->second;
}

formula::Formula* Parser::withDepth(std::unique_ptr<formula::Formula> value, unsigned depth) {
  check(depth <= kMaxFormulaDepth, "formula nested too deeply");
  if (depth > 1) {
    depths[value.get()] = depth;
  }
  return value.release();
}

// The operands are taken over, not copied: every formula value is built by these operations from
// propositions and constants, so it has the shape that a copy has, and the trees are those that
// the copying constructors build.
formula::Formula* Parser::negate(formula::Formula*& operand) {
  const unsigned depth = depthOf(operand) + 1;
  depths.erase(operand);
  std::unique_ptr<formula::Formula> inner(operand);
  operand = nullptr;
  return withDepth(formula::Negation::adopting(inner), depth);
}

formula::Formula* Parser::combine(formula::Formula::Type type, formula::Formula*& left, formula::Formula*& right) {
  const formula::Formula::Type neutral =
      type == formula::Formula::CONJUNCTION ? formula::Formula::FORMULA_TRUE : formula::Formula::FORMULA_FALSE;
  // An operand lies one level below the new operator, unless it is dropped as the neutral
  // constant or gives its children to it as an operator of the same type.
  unsigned depth = 1;
  for (const formula::Formula* operand : {left, right}) {
    if (operand->getType() != neutral) {
      depth = std::max(depth, depthOf(operand) + (operand->getType() == type ? 0 : 1));
    }
    depths.erase(operand);
  }
  std::unique_ptr<formula::Formula> first(left);
  left = nullptr;
  std::unique_ptr<formula::Formula> second(right);
  right = nullptr;
  std::unique_ptr<formula::Formula> combined;
  if (type == formula::Formula::CONJUNCTION) {
    combined = formula::Conjunction::adopting(first, second);
  } else {
    combined = formula::Disjunction::adopting(first, second);
  }
  return withDepth(std::move(combined), depth);
}

void Parser::createTransition(int cost) {
  const std::string name = nodeName.str();
  check(findLabel(name) == nullptr, "node name already used");
  check(!net_.containsNode(name), "node name already used");
  transition = &net_.createTransition(name);
  transition->setCost(cost);
}

void Parser::addTransitionRole() {
  const std::string name = nodeName.str();
  check(transition->getPetriNet().isRoleSpecified(name), "role has not been specified");
  transition->addRole(name);
}

void Parser::startArcs(bool consume) {
  consuming = consume;
  arcNames.clear();
}

void Parser::createArc(unsigned int weight) {
  const std::string name = nodeName.str();
  place = findPlace(name);
  // Places and labels share one name space, so a place's name names no label.
  label = place == nullptr ? findLabel(name) : nullptr;
  check(place != nullptr || label != nullptr, "unknown place");
  // Entered before the remaining checks: a failing check ends the read, so the list is not
  // looked at again.
  check(arcNames.insert(name).second, consuming ? "place already in preset" : "place already in postset");
  if (consuming) {
    check(label == nullptr || label->getType() == Label::INPUT, "can only consume from places and input labels");
  } else {
    check(label == nullptr || label->getType() == Label::OUTPUT, "can only produce to places and output labels");
  }
  if (place != nullptr) {
    if (consuming) {
      net_.createArc(*place, *transition, weight);
    } else {
      net_.createArc(*transition, *place, weight);
    }
  } else {
    transition->addLabel(*label, weight);
  }
}

void Parser::synchronize() {
  label = findLabel(nodeName.str());
  check(label != nullptr, "unknown label");
  check(label->getType() == Label::SYNCHRONOUS, "can only synchronize with synchronous labels");
  transition->addLabel(*label, 1);
}

PetriNet parse(std::istream& is) { return parseNet<Parser>(is); }

} // namespace owfn
} // namespace parser
} // namespace vondrel
