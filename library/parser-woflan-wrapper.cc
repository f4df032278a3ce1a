/*
 * Builds a net from woflan input while the generated parser calls the methods below. A place must
 * be declared before an arc can name it, because arcs look names up in places. A transition must
 * exist, created by its name or its label, before the first arc, which uses the transition pointer
 * unchecked.
 */
#include "parser-woflan-wrapper.h"

#include <utility>

namespace vondrel {
namespace parser {
namespace woflan {

Parser::Parser()
    : AbstractParser(*this), transition(nullptr), unnamedTransition(false), inPreset(true) {}

Parser::~Parser() = default;

void Parser::declarePlace(const char* name, unsigned int tokens) {
  check(!net_.containsNode(name), "node name already used");
  Place& declared = net_.createPlace(name);
  places[name] = &declared;
  if (tokens != 0) {
    declared.setTokenCount(tokens);
  }
}

void Parser::declareTransition(const char* name) {
  check(!net_.containsNode(name), "node name already used");
  transition = &net_.createTransition(name);
  transitionName = name;
  unnamedTransition = false;
}

void Parser::declareUnnamedTransition() {
  transition = nullptr;
  transitionName.clear();
  unnamedTransition = true;
}

void Parser::keepTransitionName() {
  check(!unnamedTransition, "transition must be labeled");
}

void Parser::labelTransition(const char* label) {
  if (unnamedTransition) {
    check(!net_.containsNode(label), "node name already used");
    transition = &net_.createTransition(label);
    return;
  }
  // A label that repeats the declared name passes unchecked and enters the history once more.
  if (transitionName != label) {
    check(!net_.containsNode(label), "node name already used");
  }
  transition->setName(label);
}

void Parser::startArcs(bool preset) {
  inPreset = preset;
  // Without the clearing, a place named in both lists would have its out-list entry add weight to
  // the in-list's arc.
  listArcs.clear();
}

void Parser::addArc(const char* name) {
  const auto declared = places.find(name);
  check(declared != places.end(), "unknown place");
  Place& place = *declared->second;
  // The look-up inserts null for a new place, and the reference files the arc created below. An
  // in-list of p, p thus gives one arc of weight 2.
  Arc*& arc = listArcs[&place];
  if (arc != nullptr) {
    arc->setWeight(arc->getWeight() + 1);
  } else if (inPreset) {
    arc = &net_.createArc(place, *transition, 1);
  } else {
    arc = &net_.createArc(*transition, place, 1);
  }
}

PetriNet parse(std::istream& is) { return parseNet<Parser>(is); }

} // namespace woflan
} // namespace parser
} // namespace vondrel
