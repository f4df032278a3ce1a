/*
 * Rebuilds a net object by object in a random order, with unrelated allocations in between, so
 * that a test can tell whether a result depends on creation order or on addresses. Nodes and
 * labels come first, then the links and arcs between them, then types, roles, constraint labels
 * and the final condition, because each later step looks up objects that an earlier one made.
 * Every random choice comes from the one generator in the clutter, so the seed and the sequence of
 * calls fix the outcome.
 */
#include "shuffled_copy.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "formula.h"
#include "myio.h"
#include "port.h"

namespace vondrel {
namespace testing {

void Clutter::scatter() {
  // Adds 0 to 3 blocks of 16 to 515 bytes each. They stay allocated until one is picked below or
  // the clutter is destroyed.
  for (unsigned i = 0, count = random_() % 4; i < count; ++i) {
    blocks_.push_back(std::make_unique<char[]>(16 + random_() % 500));
  }
  if (!blocks_.empty() && random_() % 3 == 0) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(random_() % blocks_.size()));
  }
}

namespace {

/// The members of a set in name order, which does not depend on where they lie, so that the
/// clutter alone decides the order of creation.
template <typename Element, typename Name>
std::vector<Element*> byName(const std::set<Element*>& elements, Name name) {
  std::vector<Element*> ordered(elements.begin(), elements.end());
  // Elements with equal names keep the set's order, which is by address, so the result is
  // independent of addresses only as long as the names differ.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&name](const Element* a, const Element* b) { return name(a) < name(b); });
  return ordered;
}

const std::string& nodeName(const Node* node) {
  return node->currentName();
}

/// Gives the copy of a node the names of the original, the oldest first, so that it ends with
/// the same history.
void copyHistory(const Node& original, Node& copy) {
  const std::deque<std::string> history = original.getNameHistory();
  // The history lists the newest name first, and the copy was created with the oldest, so the walk
  // starts one step after it. For the history c, b, a the copy is created as a and then renamed to
  // b and c. The history must hold at least one name.
  for (auto name = history.rbegin() + 1; name != history.rend(); ++name) {
    copy.setName(*name);
  }
}

void copyPlaces(const PetriNet& source, PetriNet& net, std::map<const Place*, const Place*>& places,
                Clutter& clutter) {
  for (Place* place : clutter.shuffled(byName(source.getPlaces(), nodeName))) {
    Place& copy = net.createPlace(place->getNameHistory().back(), place->getTokenCount(), place->getCapacity());
    copyHistory(*place, copy);
    copy.setWasInterface(place->wasInterface());
    copy.setMaxOccurrence(place->getMaxOccurrence());
    // The final condition refers to places by pointer; this map later lets its clone refer to the
    // copies instead.
    places[place] = &copy;
    clutter.scatter();
  }
}

/// Creates the ports, then their labels; gives each label of the source its copy.
std::map<const Label*, Label*> copyInterface(const PetriNet& source, PetriNet& net, Clutter& clutter) {
  std::vector<Port*> ports;
  for (const auto& entry : const_cast<PetriNet&>(source).getInterface().getPorts()) {
    ports.push_back(entry.second);
  }
  std::vector<Label*> sourceLabels;
  const auto labelName = [](const Label* label) { return label->getName(); };
  for (Port* port : clutter.shuffled(ports)) {
    // The port with the empty name is not created here, so the lookup below relies on a new net
    // already having one.
    if (!port->getName().empty()) {
      net.createPort(port->getName());
    }
    for (Label* label : byName(port->getAllLabels(), labelName)) {
      sourceLabels.push_back(label);
    }
  }
  std::map<const Label*, Label*> labels;
  for (Label* label : clutter.shuffled(sourceLabels)) {
    Port& port = *net.getInterface().getPort(label->getPort().getName());
    // Any type other than input and output is created as a synchronous label.
    labels[label] = label->getType() == Label::INPUT    ? &net.createInputLabel(label->getName(), port)
                    : label->getType() == Label::OUTPUT ? &net.createOutputLabel(label->getName(), port)
                                                        : &net.createSynchronizeLabel(label->getName(), port);
    clutter.scatter();
  }
  return labels;
}

/// Creates the transitions, then their label links.
void copyTransitions(const PetriNet& source, PetriNet& net, const std::map<const Label*, Label*>& labels,
                     Clutter& clutter) {
  // The links wait until all transitions exist, so that they can be shuffled across transitions
  // and not just within one.
  std::vector<std::pair<Transition*, std::pair<const Label*, unsigned>>> links;
  for (Transition* transition : clutter.shuffled(byName(source.getTransitions(), nodeName))) {
    Transition& copy = net.createTransition(transition->getNameHistory().back());
    copyHistory(*transition, copy);
    copy.setCost(transition->getCost());
    copy.addRoles(transition->getRoles());
    for (const auto& entry : transition->getLabels()) {
      links.push_back({&copy, {entry.first, entry.second}});
    }
    clutter.scatter();
  }
  // Sorting by transition name and then label name gives the shuffle a starting order that does
  // not depend on how getLabels lists its entries.
  std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) {
    return std::make_pair(a.first->currentName(), a.second.first->getName()) <
           std::make_pair(b.first->currentName(), b.second.first->getName());
  });
  for (const auto& link : clutter.shuffled(links)) {
    link.first->addLabel(*labels.at(link.second.first), link.second.second);
  }
}

void copyArcs(const PetriNet& source, PetriNet& net, Clutter& clutter) {
  const auto arcName = [](const Arc* arc) {
    return arc->getSourceNode().currentName() + " -> " + arc->getTargetNode().currentName();
  };
  for (Arc* arc : clutter.shuffled(byName(source.getArcs(), arcName))) {
    // Both ends are found by name in the new net, so all nodes must exist and have gone through
    // their renames by now.
    net.createArc(*net.findNode(arc->getSourceNode().getName()), *net.findNode(arc->getTargetNode().getName()),
                  arc->getWeight());
    clutter.scatter();
  }
}

void copyConstraintLabels(const PetriNet& source, PetriNet& net) {
  std::map<Transition*, std::set<std::string>> constraints;
  for (Transition* transition : source.getTransitions()) {
    // A null result means that the transition has no constraint labels, and it then gets no entry
    // in the map.
    if (const std::set<std::string>* labels = io::util::NetAccess::getConstraintLabels(source, *transition)) {
      constraints[net.findTransition(transition->getName())] = *labels;
    }
  }
  net.setConstraintLabels(constraints);
}

} // namespace

PetriNet shuffledCopy(const PetriNet& source, Clutter& clutter) {
  clutter.scatter();
  PetriNet net;
  std::map<const Place*, const Place*> places;
  copyPlaces(source, net, places, clutter);
  const std::map<const Label*, Label*> labels = copyInterface(source, net, clutter);
  copyTransitions(source, net, labels, clutter);
  copyArcs(source, net, clutter);
  // The types are set after the label links and arcs, so that the source's type stands whatever
  // those calls did to it.
  for (Transition* transition : source.getTransitions()) {
    net.findTransition(transition->getName())->setType(transition->getType());
  }
  net.addRoles(source.getRoles());
  copyConstraintLabels(source, net);
  // The clone is given the map from source places to their copies, which is why copyPlaces must
  // have filled it before.
  const std::unique_ptr<formula::Formula> condition(source.getFinalCondition().getFormula().clone(&places));
  net.getFinalCondition() = *condition;
  return net;
}

} // namespace testing
} // namespace vondrel
