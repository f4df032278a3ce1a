#include "parser-pn-wrapper.h"

namespace vondrel {
namespace parser {
namespace pn {

Parser::Parser() : AbstractParser(*this), markingPhase(false), arcPhase(false) {}

Parser::~Parser() = default;

void Parser::enterArcPhase() {
  arcPhase = true;
  markingPhase = false;
}

void Parser::addTransitionItem(const char* name, unsigned int weight) {
  if (!arcPhase) {
    interfaceNames.insert(name);
    transitionNames.insert(name);
    return;
  }
  pendingNodes[name] = weight;
  transitionNames.insert(name);
}

void Parser::addPlaceItem(const char* name, unsigned int weight) {
  placeNames.insert(name);
  pendingNodes[name] = weight;
}

void Parser::addMarking(const char* name, unsigned int tokens) {
  placeNames.insert(name);
  initialMarking[name] = tokens;
}

void Parser::finishTransitionLine(const char* name) {
  // A transition that stands only at the start of lines (one without input places) is a node of
  // the net all the same.
  transitionNames.insert(name);
  finishLine(name);
}

void Parser::finishPlaceLine(const char* name) {
  placeNames.insert(name);
  finishLine(name);
}

void Parser::finishLine(const std::string& source) {
  arcs[source].insert(pendingNodes.begin(), pendingNodes.end());
  pendingNodes.clear();
}

} // namespace pn
} // namespace parser
} // namespace vondrel
