/*
 * Keeps the marking of a state in one of two forms, an owned Marking object or a row number in a
 * table of token counts that the state does not own, and never in both. Hashing and comparison
 * read either form through forEachEntry, so they need not build an object. The first getMarking
 * call replaces the row by an object. Until then the table must stay alive. Neighbour sets are
 * filled from outside, above all by constructing an Edge, which registers itself with both of its
 * states.
 */
#include "state.h"

#include <utility>
#include <vector>

#include "marking-rows.h"
#include "marking.h"

namespace vondrel {

State::State(Marking& marking, std::map<const Place*, unsigned>* weights, unsigned& counter)
    : name_(counter++), final_(false), initial_(false), marking_(&marking), hashValue_(0), row_(0),
      rows_(nullptr) {
  // Needs marking_ to be set already: without a marking, setHashValue returns early and the hash
  // would stay 0.
  setHashValue(weights);
}

State::State(unsigned name)
    : name_(name), final_(false), initial_(false), marking_(nullptr), hashValue_(0), row_(0), rows_(nullptr) {}

State::State(unsigned* counter)
    : name_((*counter)++), final_(false), initial_(false), marking_(nullptr), hashValue_(0), row_(0),
      rows_(nullptr) {}

// A copy may outlive the automaton that holds the rows, so it owns a built marking.
State::State(const State& state)
    : name_(state.name_), preset_(state.preset_), postset_(state.postset_), final_(state.final_),
      initial_(state.initial_), marking_(nullptr), hashValue_(state.hashValue_), row_(0), rows_(nullptr) {
  if (state.marking_ != nullptr) {
    marking_ = new Marking(*state.marking_);
  } else if (state.rows_ != nullptr) {
    marking_ = state.rows_->createMarking(state.row_);
  }
}

State::State(const State& state, PetriNet* net, std::map<const Place*, const Place*>* placeMap)
    : name_(state.name_), final_(state.final_), initial_(state.initial_), marking_(nullptr),
      hashValue_(state.hashValue_), row_(0), rows_(nullptr) {
  if (state.marking_ != nullptr) {
    marking_ = new Marking(*state.marking_, net, *placeMap);
  } else if (state.rows_ != nullptr) {
    std::map<const Place*, unsigned> counts;
    // The row names places of the old net, so each count is refiled under the mapped place. A
    // place absent from the map makes at() throw std::out_of_range.
    state.forEachEntry([&](const Place* place, unsigned count) { counts[placeMap->at(place)] = count; });
    marking_ = new Marking(std::move(counts), net);
  }
}

State::State(const MarkingRows& rows, std::uint32_t row, unsigned name, unsigned hashValue)
    : name_(name), final_(false), initial_(false), marking_(nullptr), hashValue_(hashValue), row_(row),
      rows_(&rows) {}

State::~State() { delete marking_; }

bool State::hasMarking() const { return marking_ != nullptr || rows_ != nullptr; }

template <typename Visit> void State::forEachEntry(Visit visit) const {
  if (marking_ != nullptr) {
    for (const auto& entry : marking_->getMap()) {
      visit(entry.first, entry.second);
    }
  } else if (rows_ != nullptr) {
    const std::vector<const Place*>& places = rows_->getPlaces();
    // Position i of the row belongs to places[i]. Places without tokens are visited too: tokens 2,
    // 0 for places p, q give visit(p, 2) and visit(q, 0).
    std::vector<std::uint32_t> tokens(places.size());
    rows_->load(row_, tokens.data());
    for (std::size_t place = 0; place < places.size(); ++place) {
      visit(places[place], tokens[place]);
    }
  }
}

unsigned State::getName() const { return name_; }
const std::set<State*>& State::getPreset() const { return preset_; }
const std::set<State*>& State::getPostset() const { return postset_; }
const std::set<Edge*>& State::getPostsetEdges() const { return postsetEdges_; }
bool State::isFinal() const { return final_; }
bool State::isInitial() const { return initial_; }
void State::setFinal() { final_ = true; }
void State::setInitial() { initial_ = true; }

Marking* State::getMarking() const {
  if (marking_ == nullptr && rows_ != nullptr) {
    marking_ = rows_->createMarking(row_);
    // Cleared only after the marking was built, so the row remains usable if building throws. From
    // here on all reads go to the object, but hashValue_ is not recomputed when a caller changes
    // it.
    rows_ = nullptr;
  }
  return marking_;
}

unsigned State::getHashValue() const { return hashValue_; }

unsigned State::size() const {
  if (marking_ != nullptr) {
    return marking_->size();
  }
  return rows_ == nullptr ? 0 : static_cast<unsigned>(rows_->getPlaces().size());
}

bool State::operator==(const State& other) const {
  if (!hasMarking() && !other.hasMarking()) {
    return name_ == other.name_;
  }
  if (!hasMarking() || !other.hasMarking()) {
    return false;
  }
  // Rows of one table share the same place list, so comparing the token counts is enough.
  if (rows_ != nullptr && rows_ == other.rows_) {
    std::vector<std::uint32_t> tokens(rows_->getPlaces().size());
    rows_->load(other.row_, tokens.data());
    return rows_->equals(row_, tokens.data());
  }
  // Both markings as entry lists in place-pointer order: equal when the lists are.
  std::vector<std::pair<const Place*, unsigned>> entries;
  forEachEntry([&](const Place* place, unsigned count) { entries.emplace_back(place, count); });
  std::size_t position = 0;
  bool equal = true;
  other.forEachEntry([&](const Place* place, unsigned count) {
    // The bounds check precedes the access because the other marking may have more entries; a
    // surplus entry makes the result false.
    equal = equal && position < entries.size() && entries[position] == std::make_pair(place, count);
    ++position;
  });
  // Catches the opposite case: with three entries here and two there, all visited pairs may match,
  // but position ends at 2.
  return equal && position == entries.size();
}

void State::setHashValue(std::map<const Place*, unsigned>* weights) {
  if (!hasMarking()) {
    return;
  }
  // Unsigned 32-bit arithmetic throughout: products and the sum wrap, each term is reduced
  // modulo 65535 before it is added, and the result lies in 0..65534.
  unsigned sum = 0;
  forEachEntry([&](const Place* place, unsigned count) {
    unsigned weight = 0;
    if (weights != nullptr) {
      weight = (*weights)[place];
    }
    // Counts 2 and 1 with weights 40000 and 3 add 80000 % 65535 = 14465 and 3, giving 14468.
    // Without a weight table every term is 0.
    sum += (count * weight) % 65535u;
  });
  hashValue_ = sum % 65535u;
}

// Edges and states are mostly made in ascending memory order, so the end of each set is offered
// as the place of the new entry; the set searches as usual when it is not.
void State::addPostEdge(Edge& edge) { postsetEdges_.insert(postsetEdges_.end(), &edge); }
void State::addPostState(State& state) { postset_.insert(postset_.end(), &state); }
void State::addPreState(State& state) { preset_.insert(preset_.end(), &state); }

Edge::Edge(State& source, State& destination, const std::string& label, Type type)
    : label_(label), source_(source), destination_(destination), type_(type) {
  // Neighbours are sets: two edges from a to b leave one entry in each neighbour set, but two in
  // a's outgoing edges.
  source.addPostState(destination);
  destination.addPreState(source);
  source.addPostEdge(*this);
}

Edge::~Edge() = default;

const std::string& Edge::getLabel() const { return label_; }
State& Edge::getSource() const { return source_; }
State& Edge::getDestination() const { return destination_; }
Edge::Type Edge::getType() const { return type_; }

} // namespace vondrel
