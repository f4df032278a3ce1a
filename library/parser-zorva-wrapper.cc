/*
 * Builds a net from zorva input, passing names through nodeName: setting it comes first, then the
 * call that declares, marks or looks up a node reads it. Places must be declared before a marking
 * or an arc names them. Arcs need createTransition and startArcs first.
 */
#include "parser-zorva-wrapper.h"

#include <utility>

namespace vondrel {
namespace parser {
namespace zorva {

Parser::Parser() : AbstractParser(*this), transition(nullptr), place(nullptr), consuming(false), capacity(0) {}

Parser::~Parser() = default;

void Parser::setNodeName(const char* name) { replaceText(nodeName, name); }

// Stores the number as text, so 7 and "7" name the same node.
void Parser::setNodeName(unsigned int number) { replaceText(nodeName, number); }

void Parser::declarePlace() {
  const std::string name = nodeName.str();
  check(places.count(name) == 0, "node name already used");
  places[name] = &net_.createPlace(name, 0, capacity);
}

Place& Parser::namedPlace() {
  auto entry = places.find(nodeName.str());
  check(entry != places.end(), "unknown place");
  return *entry->second;
}

void Parser::markPlace(unsigned int tokens) { namedPlace().setTokenCount(tokens); }

void Parser::createTransition() {
  const std::string name = nodeName.str();
  check(!net_.containsNode(name), "node name already used");
  transition = &net_.createTransition(name);
}

void Parser::startArcs(bool consume) {
  consuming = consume;
  // A fresh table rather than clear(), which would sweep every bucket that one long list left
  // behind, once for each later list.
  listArcs = decltype(listArcs)();
}

// Weights for one place add up: entries of 2 and 3 in one list leave a single arc of weight 5.
void Parser::addArc(unsigned int weight) {
  place = &namedPlace();
  Arc*& arc = listArcs[place];
  if (arc != nullptr) {
    arc->setWeight(arc->getWeight() + weight);
  } else if (consuming) {
    arc = &net_.createArc(*place, *transition, weight);
  } else {
    arc = &net_.createArc(*transition, *place, weight);
  }
}

PetriNet parse(std::istream& is) { return parseNet<Parser>(is); }

} // namespace zorva
} // namespace parser
} // namespace vondrel
