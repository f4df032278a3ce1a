/*
 * Holds token counts in a map keyed by place address, next to a pointer to the net. Firing works
 * on a copy: activates tests the input places, and getSuccessor then moves the tokens without
 * testing again, so activates must have returned true for the same transition.
 */
#include "marking.h"

#include "petrinet.h"

namespace vondrel {

Marking::Marking() : net_(nullptr) {}

Marking::Marking(PetriNet& net, bool empty) : net_(&net) {
  for (const Place* place : net.getPlaces()) {
    m_.emplace_hint(m_.end(), place, empty ? 0 : place->getTokenCount());
  }
}

Marking::Marking(std::map<const Place*, unsigned> map, PetriNet* net) : m_(std::move(map)), net_(net) {}

Marking::Marking(const Marking& other) : m_(other.m_), net_(other.net_) {}

Marking::Marking(const Marking& other, PetriNet* net, std::map<const Place*, const Place*>& placeMap)
    : net_(net) {
  for (const auto& entry : other.m_) {
    // at throws std::out_of_range for a place that the map lacks. If two places map to one, the
    // later count replaces the earlier; they are not added.
    m_[placeMap.at(entry.first)] = entry.second;
  }
}

Marking::~Marking() = default;

unsigned Marking::operator[](const Place& place) const {
  auto entry = m_.find(&place);
  return entry == m_.end() ? 0 : entry->second;
}

unsigned& Marking::operator[](const Place& place) { return m_[&place]; }

// The net is not compared, and an entry of 0 differs from a missing entry.
bool Marking::operator==(const Marking& other) const { return m_ == other.m_; }

Marking& Marking::operator=(const Marking& other) {
  m_ = other.m_;
  net_ = other.net_;
  return *this;
}

bool Marking::activates(const Transition& transition) const {
  for (const Arc* arc : transition.getPresetArcs()) {
    // find leaves the map unchanged, whereas the mutable operator[] would insert the place.
    auto entry = m_.find(static_cast<const Place*>(&arc->getSourceNode()));
    if (entry == m_.end() || entry->second < arc->getWeight()) {
      return false;
    }
  }
  return true;
}

Marking* Marking::getSuccessor(const Transition& transition) const {
  Marking* successor = new Marking(*this);
  for (const Arc* arc : transition.getPresetArcs()) {
    // The counts are unsigned: taking 1 from 0 would wrap to the largest value, hence the need for
    // activates first. A place on both sides gets both changes, so 1 token with weights 1 in and 2
    // out ends at 1 - 1 + 2 = 2.
    successor->m_[static_cast<const Place*>(&arc->getSourceNode())] -= arc->getWeight();
  }
  for (const Arc* arc : transition.getPostsetArcs()) {
    successor->m_[static_cast<const Place*>(&arc->getTargetNode())] += arc->getWeight();
  }
  return successor;
}

void Marking::clear() { m_.clear(); }
unsigned Marking::size() const { return static_cast<unsigned>(m_.size()); }
Marking::const_iterator Marking::begin() const { return m_.begin(); }
Marking::const_iterator Marking::end() const { return m_.end(); }
const std::map<const Place*, unsigned>& Marking::getMap() const { return m_; }
PetriNet* Marking::getPetriNet() const { return net_; }

} // namespace vondrel
