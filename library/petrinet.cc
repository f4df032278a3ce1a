#include "petrinet.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>

#include "content-order.h"
#include "exception.h"
#include "formula.h"
#include "keyed-hash.h"

namespace vondrel {

std::string PetriNet::pathToPetrify_;
std::string PetriNet::pathToGenet_;

namespace util {

namespace {
/// Files a node or arc in one of the net's or a node's sets. New objects mostly lie above all
/// earlier ones in memory, so the end of the set is offered as the place: then no search down the
/// tree is needed, and otherwise the set searches as usual.
template <typename Set, typename Element> void fileNew(Set& set, Element* element) { set.insert(set.end(), element); }
} // namespace

namespace {
/// A keyed hash: no input can choose names that crowd a few home slots into one long run.
std::size_t hashOf(const std::string& name) { return static_cast<std::size_t>(keyedHash(name)); }
} // namespace

Node* NameIndex::find(const std::string& name) const {
  if (count_ == 0) {
    return nullptr;
  }
  const std::size_t hash = hashOf(name);
  for (std::size_t slot = home(hash); slots_[slot].node != nullptr; slot = next(slot)) {
    if (slots_[slot].hash == hash && slots_[slot].node->currentName() == name) {
      return slots_[slot].node;
    }
  }
  return nullptr;
}

void NameIndex::file(Node& node) {
  // At most three quarters of the slots are taken, so every probe ends at an empty slot.
  if (4 * (count_ + 1) > 3 * slots_.size()) {
    rehash(std::max<std::size_t>(16, 2 * slots_.size()));
  }
  const std::size_t hash = hashOf(node.currentName());
  std::size_t slot = home(hash);
  for (; slots_[slot].node != nullptr; slot = next(slot)) {
    if (slots_[slot].hash == hash && slots_[slot].node->currentName() == node.currentName()) {
      slots_[slot].node = &node;
      return;
    }
  }
  slots_[slot] = Slot{&node, hash};
  ++count_;
}

bool NameIndex::remove(const std::string& name, const Node& node) {
  if (count_ == 0) {
    return false;
  }
  std::size_t gap = home(hashOf(name));
  while (slots_[gap].node != &node) {
    if (slots_[gap].node == nullptr) {
      return false;
    }
    gap = next(gap);
  }
  // The later nodes of the run move back into the gap where their probe passes it, so that no
  // probe meets an empty slot before its node.
  for (std::size_t slot = next(gap); slots_[slot].node != nullptr; slot = next(slot)) {
    const std::size_t wanted = home(slots_[slot].hash);
    const bool passesGap = gap <= slot ? (wanted <= gap || wanted > slot) : (wanted <= gap && wanted > slot);
    if (passesGap) {
      slots_[gap] = slots_[slot];
      gap = slot;
    }
  }
  slots_[gap] = Slot{nullptr, 0};
  --count_;
  return true;
}

void NameIndex::reserve(std::size_t count) {
  std::size_t capacity = std::max<std::size_t>(16, slots_.size());
  while (3 * capacity < 4 * count) {
    capacity *= 2;
  }
  if (capacity > slots_.size()) {
    rehash(capacity);
  }
}

void NameIndex::rehash(std::size_t capacity) {
  std::vector<Slot> old(capacity, Slot{nullptr, 0});
  old.swap(slots_);
  for (const Slot& entry : old) {
    if (entry.node != nullptr) {
      std::size_t slot = home(entry.hash);
      while (slots_[slot].node != nullptr) {
        slot = next(slot);
      }
      slots_[slot] = entry;
    }
  }
}

void NameIndex::clear() {
  slots_.clear();
  count_ = 0;
}

void NameIndex::swap(NameIndex& other) noexcept {
  slots_.swap(other.slots_);
  std::swap(count_, other.count_);
}

ComponentObserver::ComponentObserver(PetriNet& net) : net_(net) {}

PetriNet& ComponentObserver::getPetriNet() const { return net_; }

// A node or arc reports itself at the end of its constructor; when filing it fails, the
// constructor fails and the object is freed, so nothing may keep a pointer to it.

void ComponentObserver::forgetNode(Node& node) {
  net_.forgetKeptOrders();
  net_.nodes_.erase(&node);
  if (auto* place = dynamic_cast<Place*>(&node)) {
    net_.places_.erase(place);
  } else if (auto* transition = dynamic_cast<Transition*>(&node)) {
    net_.transitions_.erase(transition);
    net_.synchronizedTransitions_.erase(transition);
  }
  net_.nodesByName_.remove(node.currentName(), node);
}

void ComponentObserver::updatePlaces(Place& place) {
  try {
    fileNew(net_.nodes_, &place);
    initializeNodeNameHistory(place);
    fileNew(net_.places_, &place);
  } catch (...) {
    forgetNode(place);
    throw;
  }
}

void ComponentObserver::updateTransitions(Transition& transition) {
  try {
    fileNew(net_.nodes_, &transition);
    initializeNodeNameHistory(transition);
    fileNew(net_.transitions_, &transition);
    // Not filed as synchronized: a new transition carries no labels yet.
  } catch (...) {
    forgetNode(transition);
    throw;
  }
}

void ComponentObserver::updateTransitionLabels(Transition& transition) {
  if (transition.isSynchronized()) {
    fileNew(net_.synchronizedTransitions_, &transition);
  } else {
    net_.synchronizedTransitions_.erase(&transition);
  }
}

void ComponentObserver::updateNodes(Node& node) {
  fileNew(net_.nodes_, &node);
  initializeNodeNameHistory(node);
}

void ComponentObserver::initializeNodeNameHistory(Node& node) {
  net_.forgetKeptOrders();
  net_.nodesByName_.file(node);
}

void ComponentObserver::updateNodeNameHistory(Node& node, const std::deque<std::string>& oldHistory) {
  updateNodeName(node, oldHistory.front());
}

void ComponentObserver::updateNodeName(Node& node, const std::string& oldName) {
  // Only the entry that still designates this node goes: another node may have been filed under
  // the old name since, and it must stay findable.
  if (net_.nodesByName_.remove(oldName, node)) {
    net_.forgetName(oldName);
  }
  initializeNodeNameHistory(node);
}

namespace {
void updateTransitionEnd(Arc& arc) {
  if (Transition* transition = arc.getTransition()) {
    transition->updateType();
  }
}
} // namespace

void ComponentObserver::updateArcCreated(Arc& arc) {
  Node& source = *arc.source_;
  Node& target = *arc.target_;
  try {
    fileNew(net_.arcs_, &arc);
    // A net built in order mostly links its newest node, which also lies at the end of the other
    // node's neighbours.
    fileNew(target.preset_, &source);
    fileNew(target.presetArcs_, &arc);
    fileNew(source.postset_, &target);
    fileNew(source.postsetArcs_, &arc);
  } catch (...) {
    net_.arcs_.erase(&arc);
    updateArcRemoved(arc);
    throw;
  }
  updateTransitionEnd(arc);
}

void ComponentObserver::updateArcRemoved(Arc& arc) {
  Node& source = *arc.source_;
  Node& target = *arc.target_;
  target.preset_.erase(&source);
  target.presetArcs_.erase(&arc);
  source.postset_.erase(&target);
  source.postsetArcs_.erase(&arc);
  updateTransitionEnd(arc);
}

void ComponentObserver::updateArcMirror(Arc& arc) { net_.arcs_.erase(&arc); }

} // namespace util

std::uint64_t PetriNet::nextSerial() {
  static std::uint64_t last = 0;
  return ++last;
}

PetriNet::PetriNet()
    : observer_(*this), warnings_(0), reductionCache_(nullptr), capacity_(2), converter_(STATEMACHINE),
      interface_(*this) {}

PetriNet::PetriNet(const PetriNet& net)
    : observer_(*this), roles_(net.roles_), meta_(net.meta_), warnings_(net.warnings_),
      reductionCache_(nullptr), capacity_(2), converter_(STATEMACHINE), interface_(*this) {
  try {
    copyFrom(net);
  } catch (...) {
    destroyNodes();
    throw;
  }
}

PetriNet::PetriNet(PetriNet&& net)
    : observer_(*this), warnings_(0), reductionCache_(nullptr), capacity_(2), converter_(STATEMACHINE),
      interface_(*this) {
  takeContentOf(net);
}

PetriNet& PetriNet::operator=(PetriNet&& net) {
  if (&net == this) {
    return *this;
  }
  clear();
  reductionCache_ = nullptr;
  capacity_ = 2;
  converter_ = STATEMACHINE;
  takeContentOf(net);
  return *this;
}

PetriNet::~PetriNet() { destroyNodes(); }

void PetriNet::takeContentOf(PetriNet& net) {
  forgetKeptOrders();
  net.forgetKeptOrders();
  nodes_.swap(net.nodes_);
  nodesByName_.swap(net.nodesByName_);
  places_.swap(net.places_);
  transitions_.swap(net.transitions_);
  synchronizedTransitions_.swap(net.synchronizedTransitions_);
  arcs_.swap(net.arcs_);
  roles_.swap(net.roles_);
  meta_.swap(net.meta_);
  constraintLabels_.swap(net.constraintLabels_);
  std::swap(warnings_, net.warnings_);
  uniqueNameHints_.swap(net.uniqueNameHints_);
  for (Node* node : nodes_) {
    node->net_ = this;
    node->observer_ = &observer_;
  }
  for (Arc* arc : arcs_) {
    arc->net_ = this;
    arc->observer_ = &observer_;
  }
  interface_.ports_.swap(net.interface_.ports_);
  for (Interface* interface : {&interface_, &net.interface_}) {
    for (const auto& entry : interface->ports_) {
      entry.second->net_ = &interface->net_;
      for (Label* label : entry.second->allLabels_) {
        label->net_ = &interface->net_;
      }
    }
  }
  std::swap(finalCondition_.formula_, net.finalCondition_.formula_);
  std::swap(finalCondition_.copyShaped_, net.finalCondition_.copyShaped_);
  finalCondition_.changed();
  net.finalCondition_.changed();
}

void PetriNet::destroyNodes() {
  // The net dies as a whole: nothing needs to be told, so the arcs and nodes are freed without
  // the bookkeeping of the delete operations, and nothing is allocated on the way. A dying
  // transition detaches itself from its labels; the interface frees ports and labels afterwards.
  for (Arc* arc : arcs_) {
    delete arc;
  }
  arcs_.clear();
  for (Node* node : nodes_) {
    delete node;
  }
  nodes_.clear();
  places_.clear();
  transitions_.clear();
  forgetKeptOrders();
  synchronizedTransitions_.clear();
  nodesByName_.clear();
  constraintLabels_.clear();
}

void PetriNet::forgetKeptOrders() {
  keptOrders_.places.clear();
  keptOrders_.transitions.clear();
  keptOrders_.placesKnown = keptOrders_.transitionsKnown = false;
  keptOrders_.finalCondition.reset();
}

void PetriNet::copyFrom(const PetriNet& net) {
  const std::map<const Place*, const Place*> placeMap = copyStructure(net, "");
  const std::unique_ptr<formula::Formula> condition(net.finalCondition_.getFormula().clone(&placeMap));
  finalCondition_ = *condition;
  setConstraintLabels(net.constraintLabels_);
}

PetriNet& PetriNet::operator=(const PetriNet& net) {
  if (&net == this) {
    return *this;
  }
  // Cleared and rebuilt in place: nodes, ports and labels refer to this net by address, so the
  // contents of two nets cannot be swapped.
  clear();
  roles_ = net.roles_;
  meta_ = net.meta_;
  warnings_ = net.warnings_;
  reductionCache_ = nullptr;
  capacity_ = 2;
  converter_ = STATEMACHINE;
  copyFrom(net);
  return *this;
}

const std::set<Node*>& PetriNet::getNodes() const { return nodes_; }
const std::set<Place*>& PetriNet::getPlaces() const { return places_; }
const std::set<Transition*>& PetriNet::getTransitions() const { return transitions_; }
const std::set<Transition*>& PetriNet::getSynchronizedTransitions() const { return synchronizedTransitions_; }
const std::set<Arc*>& PetriNet::getArcs() const { return arcs_; }
const std::set<std::string>& PetriNet::getRoles() const { return roles_; }
unsigned int PetriNet::getWarnings() const { return warnings_; }
void PetriNet::setWarnings(unsigned int warnings) { warnings_ = warnings; }
Interface& PetriNet::getInterface() { return interface_; }
Condition& PetriNet::getFinalCondition() { return finalCondition_; }
const Condition& PetriNet::getFinalCondition() const { return finalCondition_; }

Place& PetriNet::createPlace(const std::string& name, unsigned int tokens, unsigned int capacity) {
  return *new Place(*this, observer_, name.empty() ? getUniqueNodeName("p") : name, tokens, capacity);
}

Transition& PetriNet::createTransition(const std::string& name) {
  return *new Transition(*this, observer_, name.empty() ? getUniqueNodeName("t") : name);
}

Transition& PetriNet::createTransition(const Transition& transition, const std::string& prefix) {
  return *new Transition(*this, observer_, transition, prefix);
}

Arc& PetriNet::createArc(Node& source, Node& target, unsigned int weight) {
  return *new Arc(*this, observer_, source, target, weight);
}

Label& PetriNet::createInputLabel(const std::string& name, const std::string& port) {
  return interface_.addInputLabel(name, port);
}
Label& PetriNet::createOutputLabel(const std::string& name, const std::string& port) {
  return interface_.addOutputLabel(name, port);
}
Label& PetriNet::createSynchronizeLabel(const std::string& name, const std::string& port) {
  return interface_.addSynchronousLabel(name, port);
}
Label& PetriNet::createInputLabel(const std::string& name, Port& port) {
  return interface_.addInputLabel(name, port);
}
Label& PetriNet::createOutputLabel(const std::string& name, Port& port) {
  return interface_.addOutputLabel(name, port);
}
Label& PetriNet::createSynchronizeLabel(const std::string& name, Port& port) {
  return interface_.addSynchronousLabel(name, port);
}
Port& PetriNet::createPort(const std::string& name) { return interface_.addPort(name); }

namespace {
// The number n when name is base followed by n in plain decimal (no sign, no leading zero), else 0.
int numberAfterBase(const std::string& name, const std::string& base) {
  if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0 || name[base.size()] == '0') {
    return 0;
  }
  long long number = 0;
  for (std::size_t i = base.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') {
      return 0;
    }
    number = number * 10 + (name[i] - '0');
    if (number > INT_MAX) {
      return 0;
    }
  }
  return static_cast<int>(number);
}

// Bases whose search position is remembered; a few are enough (the library itself uses "p" and "t").
constexpr std::size_t maxRememberedBases = 8;
} // namespace

std::string PetriNet::getUniqueNodeName(const std::string& base) const {
  // Every number below the remembered one is known to be taken, except the freed numbers, so the
  // smallest free number is the smallest freed one that is still free, else the first free one
  // from the remembered number on. Freed numbers are kept apart, so that names freed in any order
  // do not make later searches walk the taken numbers above them again.
  auto hint = uniqueNameHints_.find(base);
  if (hint == uniqueNameHints_.end()) {
    if (uniqueNameHints_.size() >= maxRememberedBases) {
      uniqueNameHints_.clear();
    }
    hint = uniqueNameHints_.emplace(base, UniqueNameHint()).first;
  }
  std::set<int>& freed = hint->second.freed;
  while (!freed.empty()) {
    std::string name = base + std::to_string(*freed.begin());
    if (nodesByName_.find(name) == nullptr) {
      return name;
    }
    freed.erase(freed.begin());
  }
  int& number = hint->second.next;
  std::string name = base + std::to_string(number);
  while (nodesByName_.find(name) != nullptr) {
    name = base + std::to_string(++number);
  }
  return name;
}

void PetriNet::forgetName(const std::string& name) {
  for (auto& hint : uniqueNameHints_) {
    const int number = numberAfterBase(name, hint.first);
    if (number != 0 && number < hint.second.next) {
      hint.second.freed.insert(number);
    }
  }
}

void PetriNet::reserveNodeNames(std::size_t count) { nodesByName_.reserve(nodesByName_.size() + count); }

Node* PetriNet::findNode(const std::string& name) const { return nodesByName_.find(name); }

Place* PetriNet::findPlace(const std::string& name) const { return dynamic_cast<Place*>(findNode(name)); }

Transition* PetriNet::findTransition(const std::string& name) const {
  return dynamic_cast<Transition*>(findNode(name));
}

bool PetriNet::containsNode(const std::string& name) const { return nodesByName_.find(name) != nullptr; }

// A living node belongs to the net that created it for its whole life, so its net tells.
bool PetriNet::containsNode(const Node& node) const { return &node.getPetriNet() == this; }

Arc* PetriNet::findArc(const Node& source, const Node& target) const {
  // Arcs from source to target lie in both the source's postset arcs and the target's preset arcs,
  // in the same pointer order, so the smaller of the two sets gives the same first arc.
  const std::set<Arc*>& outgoing = source.getPostsetArcs();
  const std::set<Arc*>& incoming = target.getPresetArcs();
  if (outgoing.size() <= incoming.size()) {
    for (Arc* arc : outgoing) {
      if (&arc->getTargetNode() == &target) {
        return arc;
      }
    }
  } else {
    for (Arc* arc : incoming) {
      if (&arc->getSourceNode() == &source) {
        return arc;
      }
    }
  }
  return nullptr;
}

void PetriNet::deleteArc(Arc& arc) {
  arcs_.erase(&arc);
  observer_.updateArcRemoved(arc);
  delete &arc;
}

void PetriNet::deletePlace(Place& place) {
  finalCondition_.removePlace(place);
  places_.erase(&place);
  forgetKeptOrders();
  deleteNode(place);
}

void PetriNet::deleteTransition(Transition& transition) {
  synchronizedTransitions_.erase(&transition);
  transitions_.erase(&transition);
  forgetKeptOrders();
  constraintLabels_.erase(&transition);
  deleteNode(transition);
}

void PetriNet::deleteNode(Node& node) {
  // The node's own arc sets name every arc at it, also when a caller joined two nodes twice.
  while (!node.getPresetArcs().empty()) {
    deleteArc(**node.getPresetArcs().begin());
  }
  while (!node.getPostsetArcs().empty()) {
    deleteArc(**node.getPostsetArcs().begin());
  }
  if (nodesByName_.remove(node.currentName(), node)) {
    forgetName(node.currentName());
  }
  nodes_.erase(&node);
  delete &node;
}

void PetriNet::clear() {
  meta_.clear();
  constraintLabels_.clear();
  finalCondition_ = true;
  warnings_ = 0;
  roles_.clear();
  interface_.clear();
  const std::set<Place*> places = places_;
  for (Place* place : places) {
    deletePlace(*place);
  }
  const std::set<Transition*> transitions = transitions_;
  for (Transition* transition : transitions) {
    deleteTransition(*transition);
  }
  uniqueNameHints_.clear();
}

void PetriNet::addRole(const std::string& role) { roles_.insert(role); }

void PetriNet::addRoles(const std::set<std::string>& roles) { roles_.insert(roles.begin(), roles.end()); }

bool PetriNet::isRoleSpecified(const std::string& role) const { return roles_.count(role) != 0; }

std::string PetriNet::getMetaInformation(std::ios_base& stream, io::MetaInformation key,
                                         const std::string& defaultValue) const {
  const io::util::MetaMap& streamMeta = io::util::StreamMetaData<io::util::MetaMap>::data(stream);
  auto entry = streamMeta.find(key);
  if (entry != streamMeta.end()) {
    return entry->second;
  }
  entry = meta_.find(key);
  if (entry != meta_.end()) {
    return entry->second;
  }
  return defaultValue;
}

void PetriNet::setPetrify(const std::string& path) { pathToPetrify_ = path; }

void PetriNet::setGenet(const std::string& path) { pathToGenet_ = path; }

std::map<const Place*, const Place*> PetriNet::copyStructure(const PetriNet& net, const std::string& prefix) {
  std::map<Label*, Label*> labelMap;
  for (const auto& entry : net.interface_.getPorts()) {
    const Port& sourcePort = *entry.second;
    Port& port = entry.first.empty() ? *interface_.getPort("") : interface_.addPort(entry.first);
    for (Label* label : sourcePort.labelsIndexedFirst()) {
      Label* copy = new Label(*this, port, label->getName(), label->getType());
      port.addLabel(*copy);
      labelMap[label] = copy;
    }
  }
  std::map<const Node*, Node*> nodeMap;
  for (const Transition* transition : net.transitions_) {
    Transition& copy = createTransition(*transition, prefix);
    for (const auto& entry : transition->getLabels()) {
      copy.addLabel(*labelMap.at(entry.first), entry.second);
    }
    nodeMap[transition] = &copy;
  }
  const std::map<const Place*, const Place*> placeMap = copyPlaces(net, prefix);
  for (const auto& entry : placeMap) {
    nodeMap[entry.first] = const_cast<Place*>(entry.second);
  }
  // Arc ends are found through the map of copied nodes, which also holds when prefixed names
  // would find nothing or another node.
  for (const Arc* arc : net.arcs_) {
    new Arc(*this, observer_, *arc, *nodeMap.at(&arc->getSourceNode()), *nodeMap.at(&arc->getTargetNode()));
  }
  return placeMap;
}

std::map<const Place*, const Place*> PetriNet::copyPlaces(const PetriNet& net, const std::string& prefix) {
  std::map<const Place*, const Place*> placeMap;
  for (const Place* place : net.places_) {
    placeMap[place] = new Place(*this, observer_, *place, prefix);
  }
  return placeMap;
}

void PetriNet::setConstraintLabels(const std::map<Transition*, std::set<std::string>>& labels) {
  // The given map may be this net's own.
  const std::map<Transition*, std::set<std::string>> entries = labels;
  constraintLabels_.clear();
  for (const auto& entry : entries) {
    if (Transition* transition = findTransition(entry.first->currentName())) {
      constraintLabels_[transition] = entry.second;
    }
  }
}

PetriNet& PetriNet::prefixNames(const std::string& prefix) {
  prefixLabelNames(prefix);
  prefixNodeNames(prefix);
  return *this;
}

PetriNet& PetriNet::prefixLabelNames(const std::string& prefix) {
  for (const auto& entry : interface_.getPorts()) {
    entry.second->prefixLabels(prefix);
  }
  return *this;
}

PetriNet& PetriNet::prefixNodeNames(const std::string& prefix) {
  for (Node* node : nodes_) {
    node->prefixNameHistory(prefix);
  }
  return *this;
}

void PetriNet::canonicalNames() {
  // The numbers follow the former names, taken before the first rename.
  int counter = 1;
  for (Node* node : util::inNameOrder(nodes_)) {
    node->setName("p" + std::to_string(counter++));
  }
}

void PetriNet::mirror() {
  interface_.mirror();
  // The labels changed their types; the transitions' types follow them.
  for (Transition* transition : transitions_) {
    transition->updateType();
  }
}

} // namespace vondrel

namespace vondrel {

namespace util {

template unsigned dfsTarjan<Node*>(Node*, std::stack<Node*>&, std::set<Node*>&, unsigned&, std::map<Node*, int>&,
                                   std::map<Node*, unsigned>&);

} // namespace util

PetriNet::PetriNet(const Interface& firstInterface, const Interface& secondInterface,
                   std::map<Label*, Label*>& label2label, std::map<Label*, Place*>& label2place,
                   std::set<Label*>& commonLabels)
    : observer_(*this), warnings_(0), reductionCache_(nullptr), capacity_(2), converter_(STATEMACHINE),
      interface_(*this, firstInterface, secondInterface, label2label, label2place, commonLabels) {}

namespace {

// The sum of two costs, held to the range of int: a fused transition costs at most the largest
// and at least the smallest int instead of wrapping around.
int saturatedSum(int first, int second) {
  const long long sum = static_cast<long long>(first) + second;
  return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, sum)));
}

// Whether the transition carries one of the labels of the set.
bool carriesOneOf(const Transition& transition, const std::set<Label*>& labels) {
  for (const auto& entry : transition.getLabels()) {
    if (labels.count(entry.first) != 0) {
      return true;
    }
  }
  return false;
}

} // namespace

void PetriNet::compose(const PetriNet& otherNet, const std::string& prefix, const std::string& netPrefix) {
  if (&otherNet == this) {
    // Both sides are read by object identity (place map, label maps), so the other side must be
    // another object than this net.
    const PetriNet copy(*this);
    compose(copy, prefix, netPrefix);
    return;
  }

  std::map<Label*, Label*> label2label;
  std::map<Label*, Place*> label2place;
  std::set<Label*> commonLabels;
  PetriNet composed(interface_, otherNet.interface_, label2label, label2place, commonLabels);

  std::map<const Place*, const Place*> placeMap;
  for (const Place* place : places_) {
    placeMap[place] = &composed.createPlace(prefix + place->currentName(), place->getTokenCount(), 0);
  }
  for (const Place* place : otherNet.places_) {
    placeMap[place] = &composed.createPlace(netPrefix + place->currentName(), place->getTokenCount(), 0);
  }

  auto copyArcs = [&](Transition& target, const Transition& source) {
    for (const Arc* arc : source.getPresetArcs()) {
      composed.createArc(*const_cast<Place*>(placeMap.at(arc->getPlace())), target, arc->getWeight());
    }
    for (const Arc* arc : source.getPostsetArcs()) {
      composed.createArc(target, *const_cast<Place*>(placeMap.at(arc->getPlace())), arc->getWeight());
    }
  };
  // Moves one label of a given transition onto its stand-in; false for a common synchronous label,
  // which no transition of the result carries.
  auto transferLabel = [&](Transition& target, Label* label, unsigned multiplicity) {
    auto kept = label2label.find(label);
    if (kept != label2label.end()) {
      target.addLabel(*kept->second, multiplicity);
      return true;
    }
    auto channel = label2place.find(label);
    if (channel != label2place.end()) {
      if (label->getType() == Label::INPUT) {
        composed.createArc(*channel->second, target, multiplicity);
      } else {
        composed.createArc(target, *channel->second, multiplicity);
      }
      return true;
    }
    return false;
  };
  auto copyTransition = [&](const Transition& transition, const std::string& namePrefix) -> Transition& {
    Transition& copy = composed.createTransition(namePrefix + transition.currentName());
    copy.setCost(transition.getCost());
    copyArcs(copy, transition);
    for (const auto& entry : transition.getLabels()) {
      transferLabel(copy, entry.first, entry.second);
    }
    return copy;
  };

  std::set<Transition*> firstToFuse;
  std::set<Transition*> secondToFuse;
  for (Transition* transition : transitions_) {
    if (transition->isSynchronized() && carriesOneOf(*transition, commonLabels)) {
      firstToFuse.insert(transition);
    } else {
      copyTransition(*transition, prefix);
    }
  }
  for (Transition* transition : otherNet.transitions_) {
    if (transition->isSynchronized() && carriesOneOf(*transition, commonLabels)) {
      secondToFuse.insert(transition);
    } else {
      copyTransition(*transition, netPrefix);
    }
  }

  // Partners meet by synchronous label names: each name leads to the transitions of the other net
  // that bear it, so only pairs that fuse are looked at.
  std::map<std::string, std::vector<Transition*>> secondByName;
  for (Transition* transition : secondToFuse) {
    for (const std::string& name : transition->getSynchronousLabelNames()) {
      secondByName[name].push_back(transition);
    }
  }
  std::set<Transition*> secondUnmatched = secondToFuse;
  std::set<Transition*> firstUnmatched;
  std::set<Transition*> blocked;
  for (Transition* first : firstToFuse) {
    const std::set<std::string> firstNames = first->getSynchronousLabelNames();
    std::set<Transition*> partners;
    for (const std::string& name : firstNames) {
      auto entry = secondByName.find(name);
      if (entry != secondByName.end()) {
        partners.insert(entry->second.begin(), entry->second.end());
      }
    }
    if (partners.empty()) {
      firstUnmatched.insert(first);
      continue;
    }
    for (Transition* second : partners) {
      const std::set<std::string> names = util::setIntersection(firstNames, second->getSynchronousLabelNames());
      Transition& fused = composed.createTransition(first->currentName() + netPrefix + second->currentName());
      fused.setCost(saturatedSum(first->getCost(), second->getCost()));
      copyArcs(fused, *first);
      copyArcs(fused, *second);
      bool mismatched = false;
      for (const Transition* side : {first, second}) {
        for (const auto& entry : side->getLabels()) {
          if (!transferLabel(fused, entry.first, entry.second) && names.count(entry.first->getName()) == 0) {
            mismatched = true;
          }
        }
      }
      if (mismatched) {
        blocked.insert(&fused);
      }
      secondUnmatched.erase(second);
    }
  }
  for (Transition* transition : firstUnmatched) {
    blocked.insert(&copyTransition(*transition, prefix));
  }
  for (Transition* transition : secondUnmatched) {
    blocked.insert(&copyTransition(*transition, netPrefix));
  }
  // A place that never gets a token keeps a blocked transition from firing; the places take the
  // next free names in the order of their transitions' names.
  for (Transition* transition : util::inNameOrder(blocked)) {
    composed.createArc(composed.createPlace("", 0, 0), *transition, 1);
  }

  composed.finalCondition_.conjunct(finalCondition_, placeMap);
  composed.finalCondition_.conjunct(otherNet.finalCondition_, placeMap);
  *this = std::move(composed);
}

std::map<Transition*, std::set<Transition*>> PetriNet::translateConstraintLabels(const PetriNet& otherNet) {
  const std::map<Transition*, std::set<std::string>> labels = otherNet.constraintLabels_;
  std::map<Transition*, std::set<Transition*>> result;
  for (const auto& entry : labels) {
    for (const std::string& name : entry.second) {
      Transition* transition = findTransition(name);
      if (transition == nullptr) {
        auto file = otherNet.meta_.find(io::INPUTFILENAME);
        throw exception::InputError(exception::InputError::SEMANTIC_ERROR,
                                    file == otherNet.meta_.end() ? std::string() : file->second, 0, name,
                                    "unknown transition");
      }
      result[entry.first].insert(transition);
    }
  }
  return result;
}

void PetriNet::createArcs(Transition& targetTransition, Transition& sourceTransition,
                          const std::map<const Place*, const Place*>* placeMap) {
  // All place ends are found before the first arc is made, so a map that lacks a place fails
  // (as std::out_of_range) without leaving half of the arcs behind.
  auto placeOf = [placeMap](const Arc* arc) {
    Place* place = arc->getPlace();
    return placeMap == nullptr ? place : const_cast<Place*>(placeMap->at(place));
  };
  const std::set<Arc*> presetArcs = sourceTransition.getPresetArcs();
  const std::set<Arc*> postsetArcs = sourceTransition.getPostsetArcs();
  std::vector<std::pair<const Arc*, Place*>> incoming;
  std::vector<std::pair<const Arc*, Place*>> outgoing;
  for (const Arc* arc : presetArcs) {
    incoming.emplace_back(arc, placeOf(arc));
  }
  for (const Arc* arc : postsetArcs) {
    outgoing.emplace_back(arc, placeOf(arc));
  }
  for (const auto& entry : incoming) {
    new Arc(*this, observer_, *entry.first, *entry.second, targetTransition);
  }
  for (const auto& entry : outgoing) {
    new Arc(*this, observer_, *entry.first, targetTransition, *entry.second);
  }
}

void PetriNet::produce(const PetriNet& otherNet, const std::string& prefix, const std::string& netPrefix) {
  if (&otherNet == this) {
    // Prefixing this net and copying into it would change the constraint net while it is read.
    const PetriNet copy(*this);
    produce(copy, prefix, netPrefix);
    return;
  }
  const std::string ownPrefix = prefix + ".";
  const std::string otherPrefix = netPrefix + ".";
  const std::map<Transition*, std::set<Transition*>> constraints = translateConstraintLabels(otherNet);

  // Renaming one node drops only the index entry that still designates that node, so a node that
  // already bears the new name of another one stays findable until it is renamed itself.
  for (Node* node : nodes_) {
    node->prefixNameHistory(ownPrefix);
  }
  const std::map<const Place*, const Place*> placeMap = copyPlaces(otherNet, otherPrefix);
  finalCondition_.conjunct(otherNet.finalCondition_, placeMap);

  for (Transition* transition : otherNet.transitions_) {
    if (constraints.count(transition) == 0) {
      Transition& copy = createTransition(*transition, otherPrefix);
      // The copy carries none of the labels its type came from; a copy without arcs would
      // otherwise never have its type recomputed.
      copy.updateType();
      createArcs(copy, *transition, &placeMap);
    }
  }
  // The product transitions take the next free names, so they are made in name order of the
  // constraint net's transitions and, for each, of the transitions they name.
  const std::map<Transition*, std::set<Transition*>, util::ByNameThenAddress> byName(constraints.begin(),
                                                                                    constraints.end());
  std::set<Transition*> constrained;
  for (const auto& entry : byName) {
    for (Transition* transition : util::inNameOrder(entry.second)) {
      constrained.insert(transition);
      Transition& product = createTransition("");
      createArcs(product, *transition, nullptr);
      createArcs(product, *entry.first, &placeMap);
    }
  }
  for (Transition* transition : constrained) {
    deleteTransition(*transition);
  }
}

bool PetriNet::isNormal() const {
  for (const Transition* transition : transitions_) {
    if (!transition->isNormal()) {
      return false;
    }
  }
  return true;
}

void PetriNet::normalize_classical() {
  // The propositions of all treated labels are conjoined with the final condition in one step at
  // the end: conjoining them label by label would copy the growing condition once per label.
  std::vector<std::unique_ptr<formula::Formula>> propositions;

  auto treat = [&](Label& label, bool input) {
    Place& buffer = createPlace("", 0, 0);
    Place& capacity = createPlace("", 0, 0);
    const std::set<Transition*> carriers = label.getTransitions();
    unsigned bound = 0;
    for (Transition* carrier : carriers) {
      const unsigned multiplicity = carrier->getLabels().at(&label);
      if (input) {
        createArc(buffer, *carrier, multiplicity);
        createArc(*carrier, capacity, multiplicity);
      } else {
        createArc(*carrier, buffer, multiplicity);
        createArc(capacity, *carrier, multiplicity);
      }
      carrier->removeLabel(label);
      carrier->updateType();
      bound = std::max(bound, multiplicity);
    }
    Transition& exchange = createTransition("");
    exchange.addLabel(label, 1);
    if (input) {
      createArc(exchange, buffer, 1);
      createArc(capacity, exchange, 1);
    } else {
      createArc(buffer, exchange, 1);
      createArc(exchange, capacity, 1);
    }
    capacity.setTokenCount(bound);
    propositions.emplace_back(new formula::FormulaEqual(buffer, 0, nullptr));
    propositions.emplace_back(new formula::FormulaEqual(capacity, bound, nullptr));
  };
  auto needsTreatment = [](const Label& label) {
    for (const Transition* carrier : label.getTransitions()) {
      if (!carrier->isNormal()) {
        return true;
      }
    }
    return false;
  };

  // Treating a label can make its carriers normal, which decides whether a later label needs
  // treatment, and the new nodes take the next free names: the labels go in name order.
  for (Label* label : interface_.labelsInNameOrder(Label::INPUT)) {
    if (needsTreatment(*label)) {
      treat(*label, true);
    }
  }
  for (Label* label : interface_.labelsInNameOrder(Label::OUTPUT)) {
    if (needsTreatment(*label)) {
      treat(*label, false);
    }
  }
  if (propositions.empty()) {
    return;
  }
  // The simplifying conjunction takes over the children of a conjunction and drops a constant
  // true, as conjoining the propositions one at a time would.
  std::set<const formula::Formula*> children{&finalCondition_.getFormula()};
  for (const auto& proposition : propositions) {
    children.insert(proposition.get());
  }
  const formula::Conjunction condition(children, nullptr);
  finalCondition_ = condition;
}

void PetriNet::normalize_rules() { normalize_classical(); }

std::map<Transition*, std::string> PetriNet::normalize() {
  normalize_classical();
  // A transition is named after its label of the last type (input, output, synchronous), of
  // several of that type after the last in content order; one without labels of the interface
  // is TAU.
  auto namedLater = [](const Label* first, const Label* second) {
    return first->getType() != second->getType() ? first->getType() < second->getType()
                                                 : util::ByNameThenAddress()(first, second);
  };
  std::map<Transition*, std::string> names;
  for (Transition* transition : transitions_) {
    const Label* last = nullptr;
    for (const auto& entry : transition->getLabels()) {
      if (interface_.getPort(entry.first->getPort().getName()) == &entry.first->getPort() &&
          (last == nullptr || namedLater(last, entry.first))) {
        last = entry.first;
      }
    }
    names.emplace_hint(names.end(), transition, last == nullptr ? "TAU" : last->getName());
  }
  return names;
}

bool PetriNet::isWorkflow() {
  Place* source = nullptr;
  Place* sink = nullptr;
  for (Place* place : places_) {
    if (place->getPreset().empty()) {
      if (source != nullptr) {
        return false;
      }
      source = place;
    }
    if (place->getPostset().empty()) {
      if (sink != nullptr) {
        return false;
      }
      sink = place;
    }
  }
  if (source == nullptr || sink == nullptr) {
    return false;
  }

  // The search runs as if a transition led from the sink back to the source. That transition
  // stands in the search as the null node, the only successor of the sink (whose postset is
  // empty), with the source as its only successor; the net itself is not touched, so no node of
  // the net loses its name or its place in the name index.
  Node* const bridge = nullptr;
  const std::set<Node*> toBridge{bridge};
  const std::set<Node*> toSource{source};
  auto successors = [&](Node* node) -> const std::set<Node*>& {
    if (node == bridge) {
      return toSource;
    }
    return node == sink ? toBridge : node->getPostset();
  };

  // The search keeps the number, the low value and the visited mark of a node in one hash entry:
  // no result depends on the order of these containers, and on large nets one entry per node
  // costs far fewer allocations and memory accesses than three trees.
  struct Entry {
    int number = 0;
    unsigned low = 0;
    bool visited = false;
  };
  using Entries = std::unordered_map<Node*, Entry>;
  struct Numbers {
    Entries& entries;
    int& operator[](Node* node) { return entries[node].number; }
  };
  struct LowValues {
    Entries& entries;
    unsigned& operator[](Node* node) { return entries[node].low; }
  };
  struct Visited {
    Entries& entries;
    void insert(Node* node) { entries[node].visited = true; }
    std::size_t count(Node* node) const {
      auto entry = entries.find(node);
      return entry != entries.end() && entry->second.visited ? 1 : 0;
    }
  };
  Entries entries(nodes_.size() + 1);
  entries[bridge].number = -1;
  for (Node* node : places_) {
    entries[node].number = -1;
  }
  for (Node* node : transitions_) {
    entries[node].number = -1;
  }
  std::stack<Node*> stack;
  unsigned counter = 0;
  Numbers numbers{entries};
  LowValues low{entries};
  Visited visited{entries};
  const unsigned roots = util::detail::tarjanSearch<Node*>(source, successors, stack, visited, counter, numbers, low);
  if (roots != 1) {
    return false;
  }
  // Every place and transition must have been visited.
  auto isVisited = [&visited](Node* node) { return visited.count(node) != 0; };
  return std::all_of(places_.begin(), places_.end(), isVisited) &&
         std::all_of(transitions_.begin(), transitions_.end(), isVisited);
}

bool PetriNet::isFreeChoice() const {
  // Two transitions break free choice exactly when their presets share a node but differ, so it
  // suffices that all transitions after one node have the same preset. Each node keeps the preset
  // of the first transition after it; a later transition is compared with the preset that its
  // nodes already keep, and its other nodes keep that same preset. So one preset stands for all
  // equal presets, and a transition is compared at most once unless the net fails: no pairs of
  // transitions are formed.
  std::unordered_map<const Node*, const std::set<Node*>*> presetAfter;
  for (const Transition* transition : transitions_) {
    const std::set<Node*>& preset = transition->getPreset();
    const std::set<Node*>* known = nullptr;
    for (const Node* node : preset) {
      auto entry = presetAfter.find(node);
      if (entry == presetAfter.end() || entry->second == known) {
        continue;
      }
      if (*entry->second != preset) {
        return false;
      }
      known = entry->second;
    }
    for (const Node* node : preset) {
      presetAfter.emplace(node, known != nullptr ? known : &preset);
    }
  }
  return true;
}

} // namespace vondrel
