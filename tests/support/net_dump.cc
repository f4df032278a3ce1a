/*
 * Writes a net as plain text that tests can compare as a string. Helpers turn places and
 * transitions into one line each, and netDump adds the lines for arcs and ports, sorts each group
 * and appends the roles and the final condition. The net's sets hold pointers, whose order can
 * change from run to run, so whatever comes out of them is sorted by its text before it is
 * written.
 */
#include "net_dump.h"

#include <algorithm>
#include <vector>

#include "formula_text.h"
#include "port.h"

namespace vondrel {
namespace testing {

namespace {

// Takes the items by value, so sorting leaves the caller's list alone. An empty list gives an
// empty string, and {"b", "a"} gives "a,b".
std::string joined(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i > 0 ? "," : "") + items[i];
  }
  return text;
}

std::string names(const std::set<Label*>& labels) {
  std::vector<std::string> items;
  for (const Label* label : labels) {
    items.push_back(label->getName());
  }
  return joined(items);
}

const char* typeName(Transition::Type type) {
  switch (type) {
  case Transition::INTERNAL:
    return "INTERNAL";
  case Transition::INPUT:
    return "INPUT";
  case Transition::OUTPUT:
    return "OUTPUT";
  case Transition::INOUT:
    return "INOUT";
  }
  // Reached only for a value outside the enumerators above; the switch has no default, so a
  // compiler can warn when a new one is not handled.
  return "?";
}

const char* labelTypeName(Label::Type type) {
  switch (type) {
  case Label::INPUT:
    return "i";
  case Label::OUTPUT:
    return "o";
  case Label::SYNCHRONOUS:
    return "s";
  }
  return "?";
}

std::string placeLine(Place& place) {
  std::string line = "place " + place.getName() + " tokens=" + std::to_string(place.getTokenCount()) +
                     " capacity=" + std::to_string(place.getCapacity());
  // The history is written in its own order and not through joined, because the sequence of names
  // is part of what is compared.
  const std::deque<std::string> history = place.getNameHistory();
  if (history.size() > 1) {
    line += " history=";
    for (std::size_t i = 0; i < history.size(); ++i) {
      line += (i > 0 ? "," : "") + history[i];
    }
  }
  if (place.wasInterface()) {
    line += " wasInterface";
  }
  // -1 is the value that leaves the field out, so 0 is still printed.
  if (place.getMaxOccurrence() != -1) {
    line += " maxOccurrence=" + std::to_string(place.getMaxOccurrence());
  }
  return line;
}

std::string transitionLine(const Transition& transition) {
  std::string line = "transition " + transition.getName() + " type=" + typeName(transition.getType()) +
                     " cost=" + std::to_string(transition.getCost());
  const std::deque<std::string> history = transition.getNameHistory();
  if (history.size() > 1) {
    line += " history=";
    for (std::size_t i = 0; i < history.size(); ++i) {
      line += (i > 0 ? "," : "") + history[i];
    }
  }
  if (!transition.getRoles().empty()) {
    // The braces build the vector that joined takes from the range of roles.
    line += " roles=" + joined({transition.getRoles().begin(), transition.getRoles().end()});
  }
  if (!transition.getLabels().empty()) {
    std::vector<std::string> labels;
    for (const auto& entry : transition.getLabels()) {
      // A label a of type INPUT in port left with the number 2 becomes "left/a:i*2". The port name
      // keeps labels of the same name in different ports apart.
      labels.push_back(entry.first->getPort().getName() + "/" + entry.first->getName() + ":" +
                       labelTypeName(entry.first->getType()) + "*" + std::to_string(entry.second));
    }
    line += " labels=" + joined(labels);
  }
  return line;
}

} // namespace

std::string netDump(const PetriNet& net) {
  std::vector<std::string> places;
  for (Place* place : net.getPlaces()) {
    places.push_back(placeLine(*place));
  }
  std::vector<std::string> transitions;
  for (const Transition* transition : net.getTransitions()) {
    transitions.push_back(transitionLine(*transition));
  }
  std::vector<std::string> arcs;
  for (const Arc* arc : net.getArcs()) {
    arcs.push_back("arc " + arc->getSourceNode().getName() + " -> " + arc->getTargetNode().getName() +
                   " weight=" + std::to_string(arc->getWeight()));
  }
  std::vector<std::string> ports;
  for (const auto& entry : const_cast<PetriNet&>(net).getInterface().getPorts()) {
    const Port& port = *entry.second;
    // The port name is quoted so that an empty one stays visible. A port without labels of some
    // type still gets that field, with nothing after the equals sign.
    ports.push_back("port \"" + entry.first + "\" input=" + names(port.getInputLabels()) +
                    " output=" + names(port.getOutputLabels()) +
                    " synchronous=" + names(port.getSynchronousLabels()));
  }
  std::string text;
  // The list holds pointers, so the vectors themselves are sorted and not copies of them. Its
  // order is the order of the groups in the text.
  for (std::vector<std::string>* group : {&places, &transitions, &arcs, &ports}) {
    // Compares whole lines as text, so place p10 comes before place p2.
    std::sort(group->begin(), group->end());
    for (const std::string& line : *group) {
      text += line + "\n";
    }
  }
  if (!net.getRoles().empty()) {
    text += "roles " + joined({net.getRoles().begin(), net.getRoles().end()}) + "\n";
  }
  text += "final " + formulaText(net.getFinalCondition().getFormula()) + "\n";
  return text;
}

} // namespace testing
} // namespace vondrel
