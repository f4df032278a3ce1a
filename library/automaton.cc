#include "automaton.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <utility>

#include "content-order.h"
#include "formula.h"
#include "keyed-hash.h"
#include "marking-rows.h"
#include "marking.h"
#include "petrinet.h"

namespace vondrel {

namespace {

/// Weights of the marking hash spread over 0..65534, one bucket number per value.
constexpr unsigned hashBuckets = 65535u;

} // namespace

Automaton::Automaton()
    : transitionLabels_(nullptr), edgeTypes_(nullptr), weights_(nullptr), net_(nullptr), hashTable_(nullptr),
      counter_(0) {}

// The constructors below delegate to the default constructor, so an exception from their bodies
// runs the destructor, which releases everything built so far.
Automaton::Automaton(PetriNet& net) : Automaton() {
  net_ = new PetriNet(net);
  edgeTypes_ = new std::map<Transition*, Edge::Type>();
  weights_ = new std::map<const Place*, unsigned>();
  transitionLabels_ = new std::map<Transition*, std::string>(net_->normalize());

  Interface& interface = net_->getInterface();
  for (const Label* label : interface.getInputLabels("")) {
    inputLabels_.insert(label->getName());
  }
  for (const Label* label : interface.getOutputLabels("")) {
    outputLabels_.insert(label->getName());
  }
  for (const Label* label : interface.getSynchronousLabels("")) {
    synchronousLabels_.insert(label->getName());
  }

  for (Transition* transition : net_->getTransitions()) {
    switch (transition->getType()) {
    case Transition::INPUT:
      (*edgeTypes_)[transition] = Edge::INPUT;
      break;
    case Transition::OUTPUT:
      (*edgeTypes_)[transition] = Edge::OUTPUT;
      break;
    case Transition::INTERNAL:
      (*edgeTypes_)[transition] = transition->isSynchronized() ? Edge::SYNCHRONOUS : Edge::TAU;
      break;
    case Transition::INOUT:
      break;
    }
  }

  srand(static_cast<unsigned>(time(nullptr)));
  for (const Place* place : net_->getPlaces()) {
    (*weights_)[place] = static_cast<unsigned>(rand()) % hashBuckets;
  }

  std::unique_ptr<Marking> marking(new Marking(*net_, false));
  states_.push_back(nullptr);
  states_.back() = new State(*marking, weights_, counter_);
  marking.release();
  states_.back()->setInitial();

  dfs(*states_.back());

  releaseTables();
}

Automaton::Automaton(const Automaton& automaton) : Automaton() {
  inputLabels_ = automaton.inputLabels_;
  outputLabels_ = automaton.outputLabels_;
  synchronousLabels_ = automaton.synchronousLabels_;
  counter_ = automaton.counter_;

  std::map<const Place*, const Place*> placeMap;
  if (automaton.net_ != nullptr) {
    net_ = new PetriNet(*automaton.net_);
    for (const Place* place : automaton.net_->getPlaces()) {
      placeMap[place] = net_->findPlace(place->getName());
    }
  }

  // The rows of the explored states are carried over at once; their states then point to the
  // copy's rows, and only states whose markings are built get a marking copy of their own.
  if (automaton.markingRows_ != nullptr) {
    markingRows_ = automaton.markingRows_->carriedOver(net_, placeMap);
  }

  std::unordered_map<const State*, State*> copies;
  copies.reserve(automaton.states_.size());
  states_.reserve(automaton.states_.size());
  for (const State* state : automaton.states_) {
    states_.push_back(copyState(*state, automaton, placeMap));
    copies.emplace(state, states_.back());
  }
  edges_.reserve(automaton.edges_.size());
  for (const Edge* edge : automaton.edges_) {
    createEdge(*copies.at(&edge->getSource()), *copies.at(&edge->getDestination()), edge->getLabel(),
               edge->getType());
  }
}

State* Automaton::copyState(const State& state, const Automaton& automaton,
                            std::map<const Place*, const Place*>& placeMap) const {
  if (state.rows_ == nullptr || state.rows_ != automaton.markingRows_.get() || markingRows_ == nullptr) {
    return new State(state, net_, &placeMap);
  }
  State* copy = new State(*markingRows_, state.row_, state.name_, state.hashValue_);
  copy->final_ = state.final_;
  copy->initial_ = state.initial_;
  return copy;
}

Automaton::~Automaton() { release(); }

Automaton& Automaton::operator=(const Automaton& automaton) {
  if (this != &automaton) {
    // Copy first and swap then: a failed copy leaves this automaton untouched, and only the
    // copy's destructor frees the old contents.
    Automaton copy(automaton);
    swap(copy);
  }
  return *this;
}

Automaton::Automaton(Automaton&& automaton) noexcept : Automaton() { swap(automaton); }

Automaton& Automaton::operator=(Automaton&& automaton) noexcept {
  if (this != &automaton) {
    Automaton old(std::move(*this));
    swap(automaton);
  }
  return *this;
}

void Automaton::releaseTables() {
  delete transitionLabels_;
  transitionLabels_ = nullptr;
  delete edgeTypes_;
  edgeTypes_ = nullptr;
  delete weights_;
  weights_ = nullptr;
  delete hashTable_;
  hashTable_ = nullptr;
}

void Automaton::release() {
  delete net_;
  net_ = nullptr;
  for (Edge* edge : edges_) {
    delete edge;
  }
  edges_.clear();
  for (State* state : states_) {
    delete state;
  }
  states_.clear();
  markingRows_.reset();
  statesByName_.clear();
  indexed_ = false;
  releaseTables();
}

void Automaton::swap(Automaton& automaton) noexcept {
  std::swap(states_, automaton.states_);
  std::swap(edges_, automaton.edges_);
  std::swap(inputLabels_, automaton.inputLabels_);
  std::swap(outputLabels_, automaton.outputLabels_);
  std::swap(synchronousLabels_, automaton.synchronousLabels_);
  std::swap(transitionLabels_, automaton.transitionLabels_);
  std::swap(edgeTypes_, automaton.edgeTypes_);
  std::swap(weights_, automaton.weights_);
  std::swap(net_, automaton.net_);
  std::swap(hashTable_, automaton.hashTable_);
  std::swap(counter_, automaton.counter_);
  std::swap(markingRows_, automaton.markingRows_);
  std::swap(statesByName_, automaton.statesByName_);
  std::swap(indexed_, automaton.indexed_);
}

const std::set<std::string>& Automaton::getInputLabels() const { return inputLabels_; }
const std::set<std::string>& Automaton::getOutputLabels() const { return outputLabels_; }
const std::set<std::string>& Automaton::getSynchronousLabels() const { return synchronousLabels_; }
void Automaton::addInputLabel(const std::string& name) { inputLabels_.insert(name); }
void Automaton::addOutputLabel(const std::string& name) { outputLabels_.insert(name); }
void Automaton::addSynchronousLabel(const std::string& name) { synchronousLabels_.insert(name); }

void Automaton::setSynchronousLabels(const std::set<std::string>& labels) {
  if (&labels != &synchronousLabels_) {
    synchronousLabels_ = labels;
  }
}

std::size_t Automaton::NumberHash::operator()(unsigned number) const { return util::KeyedNumberHash()(number); }

State* Automaton::findState(unsigned name) const {
  // The index by number is built on the first look-up and kept current from then on; only a
  // number that several states share needs the scan for the first of them.
  if (!indexed_) {
    statesByName_.reserve(states_.size());
    for (State* state : states_) {
      statesByName_.emplace(state->getName(), state);
    }
    indexed_ = true;
  }
  const auto range = statesByName_.equal_range(name);
  if (range.first == range.second) {
    return nullptr;
  }
  if (std::next(range.first) == range.second) {
    return range.first->second;
  }
  for (State* state : states_) {
    if (state->getName() == name) {
      return state;
    }
  }
  return nullptr;
}

State& Automaton::appendState(std::unique_ptr<State> state) {
  states_.push_back(state.get());
  if (indexed_) {
    try {
      statesByName_.emplace(state->getName(), state.get());
    } catch (...) {
      states_.pop_back();
      throw;
    }
  }
  return *state.release();
}

State& Automaton::createState(unsigned name) {
  if (State* state = findState(name)) {
    return *state;
  }
  return appendState(std::make_unique<State>(name));
}

State& Automaton::createState() { return appendState(std::make_unique<State>(&counter_)); }

State& Automaton::createState(Marking& marking) {
  return appendState(std::make_unique<State>(marking, weights_, counter_));
}

void Automaton::deleteState(State& state) {
  if (!state.getPreset().empty() || !state.getPostset().empty()) {
    return;
  }
  // Searched from the back: a state that was just created and is deleted again stands last.
  auto position = std::find(states_.rbegin(), states_.rend(), &state);
  if (position == states_.rend()) {
    return;
  }
  *position = states_.back();
  states_.pop_back();
  if (indexed_) {
    const auto range = statesByName_.equal_range(state.getName());
    for (auto entry = range.first; entry != range.second; ++entry) {
      if (entry->second == &state) {
        statesByName_.erase(entry);
        break;
      }
    }
  }
  delete &state;
}

std::set<State*> Automaton::getInitialStates() const {
  std::set<State*> result;
  for (State* state : states_) {
    if (state->isInitial()) {
      result.insert(state);
    }
  }
  return result;
}

std::set<State*> Automaton::getFinalStates() const {
  std::set<State*> result;
  for (State* state : states_) {
    if (state->isFinal()) {
      result.insert(state);
    }
  }
  return result;
}

Edge& Automaton::appendEdge(State& source, State& destination, const std::string& label, Edge::Type type) {
  edges_.push_back(nullptr);
  try {
    edges_.back() = new Edge(source, destination, label, type);
  } catch (...) {
    edges_.pop_back();
    throw;
  }
  return *edges_.back();
}

Edge& Automaton::createEdge(State& source, State& destination, const std::string& label, Edge::Type type) {
  Edge& edge = appendEdge(source, destination, label, type);
  fileLabel(label, type);
  return edge;
}

Edge& Automaton::createEdge(State& source, State& destination) {
  return appendEdge(source, destination, "", Edge::TAU);
}

void Automaton::fileLabel(const std::string& label, Edge::Type type) {
  switch (type) {
  case Edge::INPUT:
    inputLabels_.insert(label);
    break;
  case Edge::OUTPUT:
    outputLabels_.insert(label);
    break;
  case Edge::SYNCHRONOUS:
    synchronousLabels_.insert(label);
    break;
  case Edge::TAU:
    break;
  }
}

/// The final condition compiled for token rows: each node holds its kind, the end of its subtree
/// in the node list and, for a comparison, the place position and the number. A comparison on a
/// place outside the net reads 0, as a marking does for a missing place, and is decided at once.
class Automaton::FinalTest {
public:
  FinalTest(const formula::Formula& formula, const std::unordered_map<const Place*, std::uint32_t>& index) {
    compile(formula, index);
  }

  bool holds(const std::uint32_t* tokens) const { return holds(0, tokens); }

private:
  struct Node {
    formula::Formula::Type type;
    std::uint32_t end;
    std::uint32_t place;
    std::uint32_t number;
  };

  static bool compare(formula::Formula::Type type, std::uint32_t count, std::uint32_t number) {
    switch (type) {
    case formula::Formula::FORMULA_EQUAL:
      return count == number;
    case formula::Formula::FORMULA_NOT_EQUAL:
      return count != number;
    case formula::Formula::FORMULA_GREATER:
      return count > number;
    case formula::Formula::FORMULA_GREATER_EQUAL:
      return count >= number;
    case formula::Formula::FORMULA_LESS:
      return count < number;
    default:
      return count <= number;
    }
  }

  void compile(const formula::Formula& formula, const std::unordered_map<const Place*, std::uint32_t>& index) {
    const auto position = nodes_.size();
    nodes_.push_back({formula.getType(), 0, 0, 0});
    switch (formula.getType()) {
    case formula::Formula::NEGATION:
    case formula::Formula::CONJUNCTION:
    case formula::Formula::DISJUNCTION:
      for (const formula::Formula* child : static_cast<const formula::Operator&>(formula).getChildren()) {
        compile(*child, index);
      }
      break;
    case formula::Formula::FORMULA_TRUE:
    case formula::Formula::FORMULA_FALSE:
      break;
    default: {
      const auto& proposition = static_cast<const formula::Proposition&>(formula);
      const auto found = index.find(&proposition.getPlace());
      if (found == index.end()) {
        const bool value = compare(formula.getType(), 0, proposition.getTokens());
        nodes_[position].type = value ? formula::Formula::FORMULA_TRUE : formula::Formula::FORMULA_FALSE;
      } else {
        nodes_[position].place = found->second;
        nodes_[position].number = proposition.getTokens();
      }
    }
    }
    nodes_[position].end = static_cast<std::uint32_t>(nodes_.size());
  }

  bool holds(std::uint32_t node, const std::uint32_t* tokens) const {
    const Node& current = nodes_[node];
    switch (current.type) {
    case formula::Formula::NEGATION:
      return !holds(node + 1, tokens);
    case formula::Formula::CONJUNCTION:
      for (std::uint32_t child = node + 1; child != current.end; child = nodes_[child].end) {
        if (!holds(child, tokens)) {
          return false;
        }
      }
      return true;
    case formula::Formula::DISJUNCTION:
      for (std::uint32_t child = node + 1; child != current.end; child = nodes_[child].end) {
        if (holds(child, tokens)) {
          return true;
        }
      }
      return false;
    case formula::Formula::FORMULA_TRUE:
      return true;
    case formula::Formula::FORMULA_FALSE:
      return false;
    default:
      return compare(current.type, tokens[current.place], current.number);
    }
  }

  std::vector<Node> nodes_;
};

/// The depth-first search of the exploring constructor. The marking of every known state is kept
/// as a row of token counts in the automaton's marking rows, so that a successor is computed,
/// hashed and looked up without building a marking or a state for it; only a successor that turns
/// out to be new becomes a state, whose Marking object is built only when a caller asks for it.
/// The token counts of the state on top of the stack are kept in one buffer: a step is fired on
/// it and taken back when its successor is known, and leaving a state takes back the step that
/// led to it. The pending steps live on an explicit stack, so the length of a path is limited by
/// memory only, not by the call stack.
class Automaton::Search {
public:
  explicit Search(Automaton& automaton);
  void run(State& start);

private:
  static constexpr std::uint32_t none = UINT32_MAX;
  static constexpr std::uint64_t emptySlot = UINT64_MAX;

  /// One transition of the net, in the name order of the net's transitions.
  struct Step {
    Transition* transition;
    const std::string* label;
    Edge::Type type;
    bool filed;
    std::uint64_t hashDelta;
    std::uint32_t preBegin, preEnd, postBegin, postEnd, touchedBegin, touchedEnd;
  };

  /// A state on the stack, the step that led to it and the position of its next enabled step in
  /// the enabled list.
  struct Frame {
    std::uint32_t row;
    std::uint32_t entry;
    std::uint32_t begin;
    std::uint32_t next;
    std::uint32_t end;
  };

  static std::uint64_t mix(std::uint64_t hash);
  static std::uint32_t term(std::uint32_t tokens, std::uint32_t weight) {
    return (tokens * weight) % hashBuckets;
  }

  std::uint64_t fullHash(const std::uint32_t* tokens) const;
  std::uint32_t fullSum(const std::uint32_t* tokens) const;
  /// Fires the step on the current counts; true when a count wrapped around.
  bool fire(const Step& step);
  /// Takes the step back on the current counts.
  void unfire(const Step& step);
  /// The raw hash sum of the current counts, from the sum before the step.
  std::uint32_t sumAfter(const Step& step, std::uint32_t before) const;
  std::uint32_t addRow(std::uint64_t hash, std::uint32_t sum, State& state);
  std::uint32_t find(std::uint64_t hash) const;
  void insert(std::uint32_t id);
  void place(std::vector<std::uint64_t>& slots, std::uint32_t id) const;
  void grow();
  void pushFrame(std::uint32_t id, std::uint32_t entry);
  void createEdge(State& source, State& destination, Step& step);

  Automaton& automaton_;
  MarkingRows& rows_;
  std::size_t places_;
  std::vector<std::uint32_t> weights_;
  std::vector<std::uint64_t> random_;
  std::vector<Step> steps_;
  std::vector<std::uint32_t> arcPlace_;
  std::vector<std::uint32_t> arcWeight_;
  std::vector<std::uint32_t> touched_;
  /// Per touched place of a step: its count after the step minus before, modulo 2^32.
  std::vector<std::uint32_t> touchedChange_;
  std::vector<std::uint32_t> triggerBegin_;
  std::vector<std::uint32_t> triggerStep_;
  std::vector<std::uint32_t> triggerWeight_;
  std::vector<std::uint32_t> always_;
  std::unique_ptr<FinalTest> finalTest_;

  /// Per row: its state, its 64-bit hash and the raw sum behind the state's hash value.
  std::vector<State*> states_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> sums_;
  /// Open addressing: each slot holds a row number (low half) and a tag of the row's hash (high
  /// half), so that a probe reads a row only when the tag matches.
  std::vector<std::uint64_t> slots_;
  std::size_t used_;

  std::vector<Frame> frames_;
  std::vector<std::uint32_t> enabled_;
  std::vector<std::uint32_t> candidates_;
  /// The token counts of the state on top of the stack, or of the successor being looked at.
  std::vector<std::uint32_t> current_;
};

Automaton::Search::Search(Automaton& automaton)
    : automaton_(automaton),
      rows_(*(automaton.markingRows_ = std::make_unique<MarkingRows>(
                  std::vector<const Place*>(automaton.net_->getPlaces().begin(), automaton.net_->getPlaces().end()),
                  automaton.net_))),
      used_(0) {
  PetriNet& net = *automaton.net_;
  places_ = net.getPlaces().size();

  std::unordered_map<const Place*, std::uint32_t> index;
  index.reserve(places_);
  std::uint64_t seed = 0x9e3779b97f4a7c15ull;
  for (const Place* place : net.getPlaces()) {
    index.emplace(place, static_cast<std::uint32_t>(weights_.size()));
    weights_.push_back((*automaton.weights_)[place]);
    // Fixed multipliers from a splitmix sequence: they only spread the rows over the slots.
    std::uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    random_.push_back((z ^ (z >> 31)) | 1u);
  }
  finalTest_ = std::make_unique<FinalTest>(net.getFinalCondition().getFormula(), index);

  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> triggers(places_);
  std::vector<std::uint32_t> change(places_, 0);
  // The steps follow the transitions' names, which fixes the state numbers and the order of the
  // edges by the net's content; the order is taken once here, not per state.
  for (Transition* transition : util::inNameOrder(net.getTransitions())) {
    Step step;
    step.transition = transition;
    step.label = &(*automaton.transitionLabels_)[transition];
    step.type = (*automaton.edgeTypes_)[transition];
    step.filed = false;
    step.hashDelta = 0;
    const auto stepIndex = static_cast<std::uint32_t>(steps_.size());

    step.preBegin = static_cast<std::uint32_t>(arcPlace_.size());
    std::uint32_t trigger = none;
    std::uint32_t triggerWeight = 0;
    for (const Arc* arc : transition->getPresetArcs()) {
      const std::uint32_t place = index.at(static_cast<const Place*>(&arc->getSourceNode()));
      arcPlace_.push_back(place);
      arcWeight_.push_back(arc->getWeight());
      step.hashDelta -= random_[place] * arc->getWeight();
      change[place] -= arc->getWeight();
      if (arc->getWeight() > triggerWeight) {
        trigger = place;
        triggerWeight = arc->getWeight();
      }
    }
    step.preEnd = static_cast<std::uint32_t>(arcPlace_.size());
    step.postBegin = step.preEnd;
    for (const Arc* arc : transition->getPostsetArcs()) {
      const std::uint32_t place = index.at(static_cast<const Place*>(&arc->getTargetNode()));
      arcPlace_.push_back(place);
      arcWeight_.push_back(arc->getWeight());
      step.hashDelta += random_[place] * arc->getWeight();
      change[place] += arc->getWeight();
    }
    step.postEnd = static_cast<std::uint32_t>(arcPlace_.size());

    step.touchedBegin = static_cast<std::uint32_t>(touched_.size());
    touched_.insert(touched_.end(), arcPlace_.begin() + step.preBegin, arcPlace_.begin() + step.postEnd);
    std::sort(touched_.begin() + step.touchedBegin, touched_.end());
    touched_.erase(std::unique(touched_.begin() + step.touchedBegin, touched_.end()), touched_.end());
    step.touchedEnd = static_cast<std::uint32_t>(touched_.size());
    for (std::uint32_t entry = step.touchedBegin; entry != step.touchedEnd; ++entry) {
      touchedChange_.push_back(change[touched_[entry]]);
      change[touched_[entry]] = 0;
    }

    // A transition is looked at only in states that mark its most demanding input place enough;
    // one without a demanding input place is enabled everywhere.
    if (trigger == none) {
      always_.push_back(stepIndex);
    } else {
      triggers[trigger].emplace_back(stepIndex, triggerWeight);
    }
    steps_.push_back(step);
  }
  triggerBegin_.reserve(places_ + 1);
  for (const auto& list : triggers) {
    triggerBegin_.push_back(static_cast<std::uint32_t>(triggerStep_.size()));
    for (const auto& entry : list) {
      triggerStep_.push_back(entry.first);
      triggerWeight_.push_back(entry.second);
    }
  }
  triggerBegin_.push_back(static_cast<std::uint32_t>(triggerStep_.size()));

  current_.resize(places_);
  slots_.assign(1024, emptySlot);
}

std::uint64_t Automaton::Search::mix(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hash;
}

std::uint64_t Automaton::Search::fullHash(const std::uint32_t* tokens) const {
  std::uint64_t hash = 0;
  for (std::size_t place = 0; place < places_; ++place) {
    hash += random_[place] * tokens[place];
  }
  return hash;
}

std::uint32_t Automaton::Search::fullSum(const std::uint32_t* tokens) const {
  std::uint32_t sum = 0;
  for (std::size_t place = 0; place < places_; ++place) {
    sum += term(tokens[place], weights_[place]);
  }
  return sum;
}

bool Automaton::Search::fire(const Step& step) {
  std::uint32_t* tokens = current_.data();
  for (std::uint32_t arc = step.preBegin; arc != step.preEnd; ++arc) {
    tokens[arcPlace_[arc]] -= arcWeight_[arc];
  }
  bool wrapped = false;
  for (std::uint32_t arc = step.postBegin; arc != step.postEnd; ++arc) {
    const std::uint32_t before = tokens[arcPlace_[arc]];
    tokens[arcPlace_[arc]] = before + arcWeight_[arc];
    wrapped = wrapped || tokens[arcPlace_[arc]] < before;
  }
  return wrapped;
}

void Automaton::Search::unfire(const Step& step) {
  std::uint32_t* tokens = current_.data();
  for (std::uint32_t entry = step.touchedBegin; entry != step.touchedEnd; ++entry) {
    tokens[touched_[entry]] -= touchedChange_[entry];
  }
}

std::uint32_t Automaton::Search::sumAfter(const Step& step, std::uint32_t before) const {
  std::uint32_t sum = before;
  for (std::uint32_t entry = step.touchedBegin; entry != step.touchedEnd; ++entry) {
    const std::uint32_t place = touched_[entry];
    const std::uint32_t now = current_[place];
    sum += term(now, weights_[place]) - term(now - touchedChange_[entry], weights_[place]);
  }
  return sum;
}

std::uint32_t Automaton::Search::addRow(std::uint64_t hash, std::uint32_t sum, State& state) {
  const std::uint32_t id = rows_.append(current_.data());
  states_.push_back(&state);
  hashes_.push_back(hash);
  sums_.push_back(sum);
  return id;
}

std::uint32_t Automaton::Search::find(std::uint64_t hash) const {
  const std::uint64_t mixed = mix(hash);
  const std::uint64_t tag = mixed >> 32;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = mixed & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = slots_[slot];
    if (entry == emptySlot) {
      return none;
    }
    if ((entry >> 32) != tag) {
      continue;
    }
    const auto id = static_cast<std::uint32_t>(entry);
    if (hashes_[id] == hash && rows_.equals(id, current_.data())) {
      return id;
    }
  }
}

void Automaton::Search::insert(std::uint32_t id) {
  if (2 * (used_ + 1) > slots_.size()) {
    grow();
  }
  place(slots_, id);
  ++used_;
}

void Automaton::Search::place(std::vector<std::uint64_t>& slots, std::uint32_t id) const {
  const std::uint64_t mixed = mix(hashes_[id]);
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = mixed & mask;
  while (slots[slot] != emptySlot) {
    slot = (slot + 1) & mask;
  }
  slots[slot] = ((mixed >> 32) << 32) | id;
}

void Automaton::Search::grow() {
  std::vector<std::uint64_t> slots(slots_.size() * 2, emptySlot);
  for (const std::uint64_t entry : slots_) {
    if (entry != emptySlot) {
      place(slots, static_cast<std::uint32_t>(entry));
    }
  }
  slots_.swap(slots);
}

void Automaton::Search::pushFrame(std::uint32_t id, std::uint32_t entry) {
  const std::uint32_t* tokens = current_.data();
  candidates_.clear();
  for (std::size_t place = 0; place < places_; ++place) {
    const std::uint32_t count = tokens[place];
    if (count == 0) {
      continue;
    }
    for (std::uint32_t trigger = triggerBegin_[place]; trigger != triggerBegin_[place + 1]; ++trigger) {
      if (count >= triggerWeight_[trigger]) {
        candidates_.push_back(triggerStep_[trigger]);
      }
    }
  }
  candidates_.insert(candidates_.end(), always_.begin(), always_.end());
  std::sort(candidates_.begin(), candidates_.end());

  const auto begin = static_cast<std::uint32_t>(enabled_.size());
  for (const std::uint32_t candidate : candidates_) {
    const Step& step = steps_[candidate];
    bool enabled = true;
    for (std::uint32_t arc = step.preBegin; arc != step.preEnd && enabled; ++arc) {
      enabled = tokens[arcPlace_[arc]] >= arcWeight_[arc];
    }
    if (enabled) {
      enabled_.push_back(candidate);
    }
  }
  frames_.push_back({id, entry, begin, begin, static_cast<std::uint32_t>(enabled_.size())});
}

void Automaton::Search::createEdge(State& source, State& destination, Step& step) {
  automaton_.appendEdge(source, destination, *step.label, step.type);
  // The label sets only grow, so filing a transition's label once is as good as every time.
  if (!step.filed) {
    automaton_.fileLabel(*step.label, step.type);
    step.filed = true;
  }
}

void Automaton::Search::run(State& start) {
  std::fill(current_.begin(), current_.end(), 0);
  if (const Marking* marking = start.getMarking()) {
    const std::vector<const Place*>& places = rows_.getPlaces();
    for (const auto& entry : marking->getMap()) {
      const auto found = std::lower_bound(places.begin(), places.end(), entry.first);
      if (found != places.end() && *found == entry.first) {
        current_[static_cast<std::size_t>(found - places.begin())] = entry.second;
      }
    }
  }
  const std::uint32_t first = addRow(fullHash(current_.data()), fullSum(current_.data()), start);
  insert(first);
  if (start.getMarking() != nullptr && automaton_.net_->getFinalCondition().isSatisfied(*start.getMarking())) {
    start.setFinal();
  }
  pushFrame(first, none);

  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    if (frame.next == frame.end) {
      enabled_.resize(frame.begin);
      const std::uint32_t entry = frame.entry;
      frames_.pop_back();
      if (entry != none) {
        unfire(steps_[entry]);
      }
      continue;
    }
    const std::uint32_t parentId = frame.row;
    const std::uint32_t stepIndex = enabled_[frame.next++];
    Step& step = steps_[stepIndex];

    const bool wrapped = fire(step);
    // The hash follows the firing's changes; a token count that wrapped around breaks the
    // linearity, so such a successor is hashed in full.
    const std::uint64_t hash = wrapped ? fullHash(current_.data()) : hashes_[parentId] + step.hashDelta;

    // Every successor uses up a number, also one that is already known.
    const unsigned number = automaton_.counter_++;
    State& source = *states_[parentId];
    const std::uint32_t known = find(hash);
    if (known != none) {
      unfire(step);
      createEdge(source, *states_[known], step);
      continue;
    }

    const std::uint32_t sum = sumAfter(step, sums_[parentId]);
    // The new state's row is the one that addRow stores next.
    const auto row = static_cast<std::uint32_t>(states_.size());
    automaton_.states_.push_back(nullptr);
    State* state = nullptr;
    try {
      state = new State(rows_, row, number, sum % hashBuckets);
    } catch (...) {
      automaton_.states_.pop_back();
      throw;
    }
    automaton_.states_.back() = state;

    const std::uint32_t id = addRow(hash, sum, *state);
    insert(id);
    createEdge(source, *state, step);
    if (finalTest_->holds(current_.data())) {
      state->setFinal();
    }
    pushFrame(id, stepIndex);
  }
}

void Automaton::dfs(State& state) {
  Search search(*this);
  search.run(state);
}

PetriNet Automaton::toStateMachine() const {
  PetriNet net;
  if (states_.empty()) {
    return net;
  }

  // The interface labels by name. Where one name stands in several label sets, the label is the
  // one Interface::findLabel would find, the first by type, which is the first one filed here;
  // keeping them here spares that search, which walks every label, once per name.
  Interface& interface = net.getInterface();
  std::unordered_map<std::string, Label*, util::KeyedStringHash> labels;
  const auto file = [&labels](Label& label) { labels.emplace(label.getName(), &label); };
  for (const std::string& name : inputLabels_) {
    file(interface.addInputLabel(name, ""));
  }
  for (const std::string& name : outputLabels_) {
    file(interface.addOutputLabel(name, ""));
  }
  for (const std::string& name : synchronousLabels_) {
    file(interface.addSynchronousLabel(name, ""));
  }

  // A place per state and a transition per edge: the name index grows once, not step by step.
  net.reserveNodeNames(states_.size() + edges_.size());

  // The final markings: one disjunction over (place == 1) for the places of the final states,
  // built at once rather than by extending and copying the disjunction state by state.
  std::unordered_map<const State*, Place*> places;
  places.reserve(states_.size());
  std::vector<std::unique_ptr<formula::FormulaEqual>> finals;
  std::set<const formula::Formula*> finalChildren;
  for (const State* state : states_) {
    Place& place = net.createPlace("p" + std::to_string(state->getName()), 0, 0);
    places[state] = &place;
    if (state->isInitial()) {
      place.setTokenCount(1);
    }
    if (state->isFinal()) {
      finals.push_back(std::make_unique<formula::FormulaEqual>(place, 1, nullptr));
      finalChildren.insert(finals.back().get());
    }
  }

  // The transitions are named as createTransition("") would name them: all places are named
  // with "p", so the k-th transition gets "t" and k. Naming them here spares the search for the
  // smallest free number.
  std::size_t transitions = 0;
  for (const Edge* edge : edges_) {
    Transition& transition = net.createTransition("t" + std::to_string(++transitions));
    if (edge->getType() != Edge::TAU) {
      // A label name that stands in none of the label sets has no interface label: the
      // transition stays unlabelled.
      const auto entry = labels.find(edge->getLabel());
      if (entry != labels.end()) {
        transition.addLabel(*entry->second, 1);
      }
    }
    net.createArc(*places.at(&edge->getSource()), transition, 1);
    net.createArc(transition, *places.at(&edge->getDestination()), 1);
  }

  if (finalChildren.empty()) {
    net.getFinalCondition() = false;
  } else {
    net.getFinalCondition() = formula::Disjunction(finalChildren, nullptr);
  }
  net.getFinalCondition().allOtherPlacesEmpty(net);
  return net;
}

} // namespace vondrel
