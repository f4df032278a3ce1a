/*
 * Tests a net's cross-references against one another and turns the outcome into a gtest result.
 * The checks share one string stream: a check appends a phrase for a broken rule and goes on, so a
 * single run can report several of them. Links that are kept on two sides are followed from both,
 * arcs with their end nodes and labels with their transitions. A stream that is still empty at the
 * end means success; otherwise its text becomes the failure message.
 */
#include "invariants.h"

#include <sstream>

#include "port.h"

namespace vondrel {
namespace testing {

namespace {

// Synchronous labels set neither flag, so a transition that carries only those, or no label, comes
// out as INTERNAL.
Transition::Type typeFromLabels(const Transition& transition) {
  bool input = false;
  bool output = false;
  for (const auto& entry : transition.getLabels()) {
    input = input || entry.first->getType() == Label::INPUT;
    output = output || entry.first->getType() == Label::OUTPUT;
  }
  if (input && output) {
    return Transition::INOUT;
  }
  return input ? Transition::INPUT : output ? Transition::OUTPUT : Transition::INTERNAL;
}

void checkNodes(const PetriNet& net, std::ostringstream& errors) {
  std::set<Node*> union_;
  union_.insert(net.getPlaces().begin(), net.getPlaces().end());
  union_.insert(net.getTransitions().begin(), net.getTransitions().end());
  // The set swallows a node that is both place and transition, so the sizes are compared too:
  // places {x, y} and transitions {x} give a union of 2 against a sum of 3.
  if (union_ != net.getNodes() || union_.size() != net.getPlaces().size() + net.getTransitions().size()) {
    errors << "node set is not the disjoint union of places and transitions; ";
  }
  for (const Node* node : net.getNodes()) {
    // Looking up by name and comparing pointers also catches two nodes with one name, since the
    // lookup can return only one of them.
    if (net.findNode(node->getName()) != node) {
      errors << "node '" << node->getName() << "' is not filed under its name; ";
    }
    if (&node->getPetriNet() != &net) {
      errors << "node '" << node->getName() << "' belongs to another net; ";
    }
  }
}

// Works in two directions: first from the net's arcs to their end nodes, then from the nodes back
// to the arcs they list. Either pass alone would miss entries left over on the other side.
void checkArcs(const PetriNet& net, std::ostringstream& errors) {
  std::set<std::pair<const Node*, const Node*>> pairs;
  for (Arc* arc : net.getArcs()) {
    Node& source = arc->getSourceNode();
    Node& target = arc->getTargetNode();
    const std::string name = source.getName() + "->" + target.getName();
    if (net.getNodes().count(&source) == 0 || net.getNodes().count(&target) == 0) {
      errors << "arc " << name << " has an end outside the net; ";
      // The remaining checks take both ends to be nodes of this net, so they are skipped for such
      // an arc.
      continue;
    }
    if (arc->getPlace() == nullptr || arc->getTransition() == nullptr) {
      errors << "arc " << name << " does not join a place and a transition; ";
    }
    // The pair is ordered, so a->b and b->a may both exist, while a second a->b makes insert
    // return false.
    if (!pairs.insert({&source, &target}).second) {
      errors << "second arc " << name << "; ";
    }
    // A node holds its arcs and its neighbours in separate sets, so each end is tested in both.
    if (source.getPostsetArcs().count(arc) == 0 || target.getPresetArcs().count(arc) == 0 ||
        source.getPostset().count(&target) == 0 || target.getPreset().count(&source) == 0) {
      errors << "arc " << name << " is not wired at its ends; ";
    }
  }
  for (const Node* node : net.getNodes()) {
    // Rebuilt from the arcs alone, so that the comparison below finds a neighbour that no longer
    // has an arc as well as one that is absent.
    std::set<Node*> preset;
    for (Arc* arc : node->getPresetArcs()) {
      preset.insert(&arc->getSourceNode());
      if (net.getArcs().count(arc) == 0 || &arc->getTargetNode() != node) {
        errors << "stale preset arc at '" << node->getName() << "'; ";
      }
    }
    std::set<Node*> postset;
    for (Arc* arc : node->getPostsetArcs()) {
      postset.insert(&arc->getTargetNode());
      if (net.getArcs().count(arc) == 0 || &arc->getSourceNode() != node) {
        errors << "stale postset arc at '" << node->getName() << "'; ";
      }
    }
    if (preset != node->getPreset() || postset != node->getPostset()) {
      errors << "pre- or postset of '" << node->getName() << "' differs from its arcs; ";
    }
  }
}

// Whether the type is the one the labels give, or, when lagging is allowed, covers those labels.
bool typeFits(Transition::Type type, Transition::Type fromLabels, TypeCheck types) {
  if (type == fromLabels) {
    return true;
  }
  // INOUT covers whatever the labels give, and labels that give INTERNAL are covered by whatever
  // type was left. An INPUT transition that lost its labels passes, but INPUT with labels that
  // give OUTPUT or INOUT fails.
  return types == TypeCheck::COVERS_LABELS && (type == Transition::INOUT || fromLabels == Transition::INTERNAL);
}

// Collects label pointers from the ports, so that membership can be tested by address without
// touching the label. The cast is there to reach getInterface; the net is only read.
std::set<const Label*> interfaceLabels(const PetriNet& net) {
  std::set<const Label*> labels;
  for (const auto& entry : const_cast<PetriNet&>(net).getInterface().getPorts()) {
    labels.insert(entry.second->getAllLabels().begin(), entry.second->getAllLabels().end());
  }
  return labels;
}

void checkTransitions(const PetriNet& net, TypeCheck types, std::ostringstream& errors) {
  const std::set<const Label*> labels = interfaceLabels(net);
  std::set<Transition*> synchronized;
  for (Transition* transition : net.getTransitions()) {
    // A label outside the interface may be freed already: it is reported and not looked at.
    bool foreign = false;
    for (const auto& entry : transition->getLabels()) {
      foreign = foreign || labels.count(entry.first) == 0;
    }
    if (foreign) {
      errors << "'" << transition->getName() << "' carries a label outside the interface; ";
      // Leaves before the label is dereferenced. The transition is not entered in the synchronized
      // set either, so a net that lists it as synchronized gets that message as well.
      continue;
    }
    if (transition->isSynchronized()) {
      synchronized.insert(transition);
    }
    if (!typeFits(transition->getType(), typeFromLabels(*transition), types)) {
      errors << "type of '" << transition->getName() << "' does not follow its labels; ";
    }
    for (const auto& entry : transition->getLabels()) {
      // Follows the link from transition to label; checkInterface follows it from label to
      // transition.
      if (entry.first->getTransitions().count(transition) == 0) {
        errors << "label '" << entry.first->getName() << "' does not know '" << transition->getName()
               << "'; ";
      }
    }
  }
  if (synchronized != net.getSynchronizedTransitions()) {
    errors << "synchronized transitions are not exactly those with a synchronous label; ";
  }
}

void checkInterface(const PetriNet& net, std::ostringstream& errors) {
  auto& interface = const_cast<PetriNet&>(net).getInterface();
  for (const auto& entry : interface.getPorts()) {
    const Port& port = *entry.second;
    if (port.getName() != entry.first) {
      errors << "port filed under a name it does not bear; ";
    }
    for (Label* label : port.getAllLabels()) {
      if (&label->getPort() != &port) {
        errors << "label '" << label->getName() << "' points into another port; ";
      }
      if (&label->getPetriNet() != &net) {
        errors << "label '" << label->getName() << "' belongs to another net; ";
      }
      // Only a transition of the net is looked at: any other may be freed already.
      for (Transition* transition : label->getTransitions()) {
        // The order of the operands matters: getLabels is called only once the pointer is known to
        // be in the net.
        if (net.getTransitions().count(transition) == 0 || transition->getLabels().count(label) == 0) {
          errors << "label '" << label->getName() << "' lists a transition that does not carry it; ";
        }
      }
    }
  }
}

void checkFinalCondition(const PetriNet& net, std::ostringstream& errors) {
  for (const Place* place : net.getFinalCondition().concerningPlaces()) {
    // The cast only matches the set's key type; count compares pointers and does not look into the
    // place.
    if (net.getPlaces().count(const_cast<Place*>(place)) == 0) {
      errors << "final condition mentions a place outside the net; ";
    }
  }
}

} // namespace

::testing::AssertionResult netInvariantsHold(const PetriNet& net, TypeCheck types) {
  std::ostringstream errors;
  // The order of the calls decides only the order of the messages, as no check depends on the
  // result of another.
  checkNodes(net, errors);
  checkArcs(net, errors);
  checkTransitions(net, types, errors);
  checkInterface(net, errors);
  checkFinalCondition(net, errors);
  const std::string text = errors.str();
  if (text.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << text;
}

} // namespace testing
} // namespace vondrel
