#include "state.h"

#include "marking.h"

namespace vondrel {

State::State(Marking& marking, std::map<const Place*, unsigned>* weights, unsigned& counter)
    : name_(counter++), final_(false), initial_(false), marking_(&marking), hashValue_(0) {
  setHashValue(weights);
}

State::State(unsigned name) : name_(name), final_(false), initial_(false), marking_(nullptr), hashValue_(0) {}

State::State(unsigned* counter)
    : name_((*counter)++), final_(false), initial_(false), marking_(nullptr), hashValue_(0) {}

State::State(const State& state)
    : name_(state.name_), preset_(state.preset_), postset_(state.postset_), final_(state.final_),
      initial_(state.initial_), marking_(nullptr), hashValue_(state.hashValue_) {
  if (state.marking_ != nullptr) {
    marking_ = new Marking(*state.marking_);
  }
}

State::State(const State& state, PetriNet* net, std::map<const Place*, const Place*>* placeMap)
    : name_(state.name_), final_(state.final_), initial_(state.initial_), marking_(nullptr),
      hashValue_(state.hashValue_) {
  if (state.marking_ != nullptr) {
    marking_ = new Marking(*state.marking_, net, *placeMap);
  }
}

State::State(Marking* marking, unsigned name, unsigned hashValue)
    : name_(name), final_(false), initial_(false), marking_(marking), hashValue_(hashValue) {}

State::~State() { delete marking_; }

unsigned State::getName() const { return name_; }
const std::set<State*>& State::getPreset() const { return preset_; }
const std::set<State*>& State::getPostset() const { return postset_; }
const std::set<Edge*>& State::getPostsetEdges() const { return postsetEdges_; }
bool State::isFinal() const { return final_; }
bool State::isInitial() const { return initial_; }
void State::setFinal() { final_ = true; }
void State::setInitial() { initial_ = true; }
Marking* State::getMarking() const { return marking_; }
unsigned State::getHashValue() const { return hashValue_; }
unsigned State::size() const { return marking_ == nullptr ? 0 : marking_->size(); }

bool State::operator==(const State& other) const {
  if (marking_ != nullptr || other.marking_ != nullptr) {
    return marking_ != nullptr && other.marking_ != nullptr && *marking_ == *other.marking_;
  }
  return name_ == other.name_;
}

void State::setHashValue(std::map<const Place*, unsigned>* weights) {
  if (marking_ == nullptr) {
    return;
  }
  // Unsigned 32-bit arithmetic throughout: products and the sum wrap, each term is reduced
  // modulo 65535 before it is added, and the result lies in 0..65534.
  unsigned sum = 0;
  for (const auto& entry : marking_->getMap()) {
    unsigned weight = 0;
    if (weights != nullptr) {
      weight = (*weights)[entry.first];
    }
    sum += (entry.second * weight) % 65535u;
  }
  hashValue_ = sum % 65535u;
}

void State::addPostEdge(Edge& edge) { postsetEdges_.insert(&edge); }
void State::addPostState(State& state) { postset_.insert(&state); }
void State::addPreState(State& state) { preset_.insert(&state); }

Edge::Edge(State& source, State& destination, const std::string& label, Type type)
    : label_(label), source_(source), destination_(destination), type_(type) {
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
