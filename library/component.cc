/*
 * Implements the nodes and weighted arcs of a Petri net, including how two nodes are folded into
 * one. Constructors, renames, synchronous label changes and arc reversals report to the observer,
 * while changes of weights, token counts, costs and types go unreported. The neighbour and arc
 * sets are only read here, so new arcs are made through the net. Merging first carries everything
 * worth keeping from the other node to this one and then has the net delete the other, which makes
 * the order of steps matter throughout.
 */
#include "component.h"

#include <iterator>

#include "petrinet.h"
#include "port.h"

namespace vondrel {

// Node

Node::Node(PetriNet& net, util::ComponentObserver& observer, const std::string& name)
    : net_(&net), observer_(&observer), name_(name) {}

// Copies the current and former names under the prefix, but no arcs: the copy starts without
// neighbours. The observer is not told here; the Place and Transition constructors do that once
// their own fields are set.
Node::Node(PetriNet& net, util::ComponentObserver& observer, const Node& other, const std::string& prefix)
    : net_(&net), observer_(&observer), name_(prefix + other.name_), formerNames_(other.formerNames_) {
  if (!prefix.empty()) {
    for (std::string& name : formerNames_) {
      name.insert(0, prefix);
    }
  }
}

Node::~Node() = default;

PetriNet& Node::getPetriNet() const { return *net_; }
const std::set<Node*>& Node::getPreset() const { return preset_; }
const std::set<Node*>& Node::getPostset() const { return postset_; }
const std::set<Arc*>& Node::getPresetArcs() const { return presetArcs_; }
const std::set<Arc*>& Node::getPostsetArcs() const { return postsetArcs_; }
std::string Node::getName() const { return name_; }

// Lists the current name first, then former names from the most recent back. A node named a,
// renamed to b and then to c, yields c, b, a.
std::deque<std::string> Node::getNameHistory() const {
  std::deque<std::string> history(formerNames_.begin(), formerNames_.end());
  history.push_front(name_);
  return history;
}

void Node::setName(const std::string& name) {
  // Copied first: the argument may be this node's own current name.
  std::string newName = name;
  // The old name is saved before the swap, so if this insertion throws, the node still has its old
  // name. It also becomes the front entry that is passed to the observer as the previous name.
  formerNames_.insert(formerNames_.begin(), name_);
  name_.swap(newName);
  observer_->updateNodeName(*this, formerNames_.front());
}

void Node::mergeNameHistory(const Node& other) {
  // Built apart first, so that a node may merge its own history.
  std::vector<std::string> appended;
  appended.reserve(1 + other.formerNames_.size());
  appended.push_back(other.name_);
  appended.insert(appended.end(), other.formerNames_.begin(), other.formerNames_.end());
  formerNames_.insert(formerNames_.end(), std::make_move_iterator(appended.begin()),
                      std::make_move_iterator(appended.end()));
  // The node's own name has not changed, so it is passed as the old name too; the call lets the
  // observer see the enlarged history.
  observer_->updateNodeName(*this, name_);
}

// Rewrites the whole history in place instead of adding to it, unlike setName. With the prefix
// "n.", the history b, a becomes n.b, n.a, and the plain b is no longer kept as a former name.
void Node::prefixNameHistory(const std::string& prefix) {
  const std::string oldName = name_;
  name_.insert(0, prefix);
  for (std::string& name : formerNames_) {
    name.insert(0, prefix);
  }
  observer_->updateNodeName(*this, oldName);
}

// Two different nodes are parallel when they have the same neighbours on both sides, joined by
// arcs of equal weight, and, if both are transitions, the same labels. Transitions fed by the same
// place with weights 1 and 2 are therefore not parallel.
bool Node::isParallel(const Node& other) const {
  if (&other == this) {
    return false;
  }
  if (preset_ != other.preset_ || postset_ != other.postset_) {
    return false;
  }
  for (const Arc* arc : presetArcs_) {
    const Arc* twin = net_->findArc(arc->getSourceNode(), other);
    if (twin == nullptr || twin->getWeight() != arc->getWeight()) {
      return false;
    }
  }
  for (const Arc* arc : postsetArcs_) {
    const Arc* twin = net_->findArc(other, arc->getTargetNode());
    if (twin == nullptr || twin->getWeight() != arc->getWeight()) {
      return false;
    }
  }
  const auto* thisTransition = dynamic_cast<const Transition*>(this);
  const auto* otherTransition = dynamic_cast<const Transition*>(&other);
  if (thisTransition != nullptr && otherTransition != nullptr) {
    return thisTransition->equalLabels(*otherTransition);
  }
  return true;
}

// Gives this node a counterpart of each of the other's arcs on one side. Where an arc to that
// neighbour exists already, addWeights decides: weights 2 and 3 become 5 with it and stay 2
// without it. The other node's arcs are left in place.
void Node::mergeArcs(const Node& other, bool addWeights, bool postset) {
  const std::set<Arc*> arcs = postset ? other.postsetArcs_ : other.presetArcs_;
  for (const Arc* arc : arcs) {
    Node& neighbour = postset ? arc->getTargetNode() : arc->getSourceNode();
    Node& source = postset ? *this : neighbour;
    Node& target = postset ? neighbour : *this;
    Arc* existing = net_->findArc(source, target);
    if (existing == nullptr) {
      net_->createArc(source, target, arc->getWeight());
    } else if (addWeights) {
      existing->setWeight(existing->getWeight() + arc->getWeight());
    }
  }
}

// The names and arcs are read from the other node, so its deletion comes last. The caller must not
// use the reference afterwards.
void Node::merge(Node& other, bool addWeights) {
  mergeNameHistory(other);
  mergeArcs(other, addWeights, false);
  mergeArcs(other, addWeights, true);
  if (auto* place = dynamic_cast<Place*>(&other)) {
    net_->deletePlace(*place);
  } else {
    net_->deleteTransition(static_cast<Transition&>(other));
  }
}

// Place

Place::Place(PetriNet& net, util::ComponentObserver& observer, const std::string& name, unsigned tokens,
             unsigned capacity)
    : Node(net, observer, name), tokens_(tokens), capacity_(capacity), wasInterface_(false),
      maxOccurrence_(-1) {
  observer_->updatePlaces(*this);
}

Place::Place(PetriNet& net, util::ComponentObserver& observer, const Place& other, const std::string& prefix)
    : Node(net, observer, other, prefix), tokens_(other.tokens_), capacity_(other.capacity_),
      wasInterface_(other.wasInterface_), maxOccurrence_(other.maxOccurrence_) {
  observer_->updatePlaces(*this);
}

Place::~Place() = default;

unsigned Place::getTokenCount() const { return tokens_; }
void Place::setTokenCount(unsigned tokens) { tokens_ = tokens; }
unsigned Place::getCapacity() const { return capacity_; }
bool Place::wasInterface() const { return wasInterface_; }
void Place::setWasInterface(bool wasInterface) { wasInterface_ = wasInterface; }
int Place::getMaxOccurrence() const { return maxOccurrence_; }
void Place::setMaxOccurrence(int maxOccurrence) { maxOccurrence_ = maxOccurrence; }

// The fields are combined before Node::merge, which deletes the other place. Tokens and capacity
// take the larger value rather than the sum: places with 1 and 2 tokens give one with 2.
void Place::merge(Place& other, bool addWeights) {
  wasInterface_ = wasInterface_ || other.wasInterface_;
  capacity_ = std::max(capacity_, other.capacity_);
  tokens_ = std::max(tokens_, other.tokens_);
  Node::merge(other, addWeights);
}

// Transition

Transition::Transition(PetriNet& net, util::ComponentObserver& observer, const std::string& name)
    : Node(net, observer, name), type_(INTERNAL), cost_(0) {
  observer_->updateTransitions(*this);
}

// Type, cost and roles are copied, but labels are not, so the copy starts with an empty label map
// even if its type is INPUT or OUTPUT.
Transition::Transition(PetriNet& net, util::ComponentObserver& observer, const Transition& other,
                       const std::string& prefix)
    : Node(net, observer, other, prefix), type_(other.type_), cost_(other.cost_), roles_(other.roles_) {
  observer_->updateTransitions(*this);
}

Transition::~Transition() {
  // Only the labels' half of the link: the net has taken the transition out of its sets already,
  // and a notification would file it there again.
  for (const auto& entry : labels_) {
    entry.first->removeCarrier(*this);
  }
}

Transition::Type Transition::getType() const { return type_; }
void Transition::setType(Type type) { type_ = type; }
int Transition::getCost() const { return cost_; }
void Transition::setCost(int cost) { cost_ = cost; }
const std::set<std::string>& Transition::getRoles() const { return roles_; }
const std::map<Label*, unsigned>& Transition::getLabels() const { return labels_; }

void Transition::carry(Label& label, unsigned multiplicity) {
  auto entry = labels_.emplace(&label, 0);
  try {
    label.addCarrier(*this);
  } catch (...) {
    // Both sides hold the link or neither does.
    if (entry.second) {
      labels_.erase(entry.first);
    }
    throw;
  }
  // A new entry starts at 0, so this one addition serves both cases: carrying a label twice with
  // multiplicity 1 leaves one entry of 2.
  entry.first->second += multiplicity;
}

void Transition::addLabel(Label& label, unsigned multiplicity) {
  carry(label, multiplicity);
  updateType(label);
  // Only a synchronous label can make the transition synchronized.
  if (label.getType() == Label::SYNCHRONOUS) {
    observer_->updateTransitionLabels(*this);
  }
}

void Transition::removeLabel(const Label& label) {
  Label& carried = const_cast<Label&>(label);
  labels_.erase(&carried);
  carried.removeCarrier(*this);
  observer_->updateTransitionLabels(*this);
}

// Moves the type on by a single label. INOUT is final, and synchronous labels have no influence.
// From INTERNAL, an input label gives INPUT, and a following output label gives INOUT.
void Transition::updateType(const Label& label) {
  if (type_ == INOUT) {
    return;
  }
  switch (label.getType()) {
  case Label::INPUT:
    type_ = type_ == OUTPUT ? INOUT : INPUT;
    break;
  case Label::OUTPUT:
    type_ = type_ == INPUT ? INOUT : OUTPUT;
    break;
  case Label::SYNCHRONOUS:
    break;
  }
}

// Recomputes the type from all labels, discarding any value set by setType. The loop can stop at
// INOUT because no further label changes it.
void Transition::updateType() {
  type_ = INTERNAL;
  for (const auto& entry : labels_) {
    updateType(*entry.first);
    if (type_ == INOUT) {
      return;
    }
  }
}

// Only INPUT and OUTPUT complement each other; INTERNAL and INOUT have no counterpart.
bool Transition::isComplementType(Type type) const {
  return (type_ == INPUT && type == OUTPUT) || (type_ == OUTPUT && type == INPUT);
}

// At most one label, carried once. A single label with multiplicity 2 already fails.
bool Transition::isNormal() const {
  return labels_.empty() || (labels_.size() == 1 && labels_.begin()->second == 1);
}

bool Transition::isSynchronized() const {
  for (const auto& entry : labels_) {
    if (entry.first->getType() == Label::SYNCHRONOUS) {
      return true;
    }
  }
  return false;
}

std::set<Label*> Transition::getLabelsOfType(int type) const {
  std::set<Label*> result;
  for (const auto& entry : labels_) {
    if (entry.first->getType() == type) {
      // The map is ordered by the same pointers as the set, so the end is always the right
      // insertion hint.
      result.insert(result.end(), entry.first);
    }
  }
  return result;
}

std::set<Label*> Transition::getInputLabels() const { return getLabelsOfType(Label::INPUT); }
std::set<Label*> Transition::getOutputLabels() const { return getLabelsOfType(Label::OUTPUT); }
std::set<Label*> Transition::getSynchronousLabels() const { return getLabelsOfType(Label::SYNCHRONOUS); }

std::set<std::string> Transition::getSynchronousLabelNames() const {
  std::set<std::string> names;
  for (const auto& entry : labels_) {
    if (entry.first->getType() == Label::SYNCHRONOUS) {
      names.insert(entry.first->getName());
    }
  }
  return names;
}

// With equal sizes, finding each entry in the other map is enough. Labels match by identity, not
// by name, and their multiplicities must agree.
bool Transition::equalLabels(const Transition& other) const {
  if (labels_.size() != other.labels_.size()) {
    return false;
  }
  for (const auto& entry : labels_) {
    auto found = other.labels_.find(entry.first);
    if (found == other.labels_.end() || found->second != entry.second) {
      return false;
    }
  }
  return true;
}

void Transition::addRole(const std::string& role) {
  roles_.insert(role);
  net_->addRole(role);
}

void Transition::addRoles(const std::set<std::string>& roles) {
  roles_.insert(roles.begin(), roles.end());
  net_->addRoles(roles);
}

// The labels must be carried over before Node::merge deletes the other transition. Since carry
// leaves the type alone and reports nothing, both are done once at the end. Arc weights are added,
// so the merged transition consumes and produces what both did together.
void Transition::merge(Transition& other) {
  for (const auto& entry : other.labels_) {
    carry(*entry.first, entry.second);
  }
  Node::merge(other, true);
  updateType();
  observer_->updateTransitionLabels(*this);
}

// Arc

Arc::Arc(PetriNet& net, util::ComponentObserver& observer, Node& source, Node& target, unsigned weight)
    : net_(&net), observer_(&observer), source_(&source), target_(&target), weight_(weight) {
  observer_->updateArcCreated(*this);
}

Arc::Arc(PetriNet& net, util::ComponentObserver& observer, const Arc& other, Node& source, Node& target)
    : Arc(net, observer, source, target, other.weight_) {}

// Finds the ends by name, so the net must already hold nodes with the current names of the other
// arc's ends. For nodes copied under a prefix, use the constructor that takes the nodes directly.
Arc::Arc(PetriNet& net, util::ComponentObserver& observer, const Arc& other)
    : Arc(net, observer, *net.findNode(other.source_->currentName()),
          *net.findNode(other.target_->currentName()), other.weight_) {}

Arc::~Arc() = default;

PetriNet& Arc::getPetriNet() const { return *net_; }
Node& Arc::getSourceNode() const { return *source_; }
Node& Arc::getTargetNode() const { return *target_; }
unsigned Arc::getWeight() const { return weight_; }
void Arc::setWeight(unsigned weight) { weight_ = weight; }

// Tries the source first, then the target, so the arc's direction does not matter; the result is
// null if neither end is a place.
Place* Arc::getPlace() const {
  if (auto* place = dynamic_cast<Place*>(source_)) {
    return place;
  }
  return dynamic_cast<Place*>(target_);
}

Transition* Arc::getTransition() const {
  if (auto* transition = dynamic_cast<Transition*>(source_)) {
    return transition;
  }
  return dynamic_cast<Transition*>(target_);
}

void Arc::merge(Arc& other) { weight_ += other.weight_; }

// The removal is reported while the arc still has its old ends and the creation once it has the
// new ones, so the observer sees each event with matching ends. Swapping earlier would report the
// removal of an arc in the wrong direction.
void Arc::mirror() {
  observer_->updateArcMirror(*this);
  observer_->updateArcRemoved(*this);
  std::swap(source_, target_);
  observer_->updateArcCreated(*this);
}

} // namespace vondrel
