/*
 * Turns the label lists and nodes that the grammar's actions report into an automaton. Declared
 * names go into three sets, which addSuccessor consults at once to type an edge, so a label
 * declared only after its use stays TAU. Successors wait in four parallel vectors until finishNode
 * makes the edges and empties them for the next node.
 */
#include "parser-sa-wrapper.h"

#include <memory>
#include <utility>

namespace vondrel {
namespace parser {
namespace sa {

Parser::Parser()
    : AbstractParser(*this), currentState_(nullptr), finalFlag_(false), initialFlag_(false),
      successorType_(Edge::TAU) {}

Parser::~Parser() = default;

Automaton& Parser::parse(std::istream& is) {
  read(is);
  return automaton_;
}

void Parser::addName(const char* name) { identList_.emplace_back(name); }

void Parser::declareInputLabels() {
  for (const std::string& name : identList_) {
    automaton_.addInputLabel(name);
    inputNames_.insert(name);
  }
  // Without this, the next list would declare these names again under its own kind.
  identList_.clear();
}

void Parser::declareOutputLabels() {
  for (const std::string& name : identList_) {
    automaton_.addOutputLabel(name);
    outputNames_.insert(name);
  }
  identList_.clear();
}

void Parser::declareSynchronousLabels() {
  for (const std::string& name : identList_) {
    automaton_.addSynchronousLabel(name);
    synchronousNames_.insert(name);
  }
  identList_.clear();
}

State& Parser::stateOf(unsigned int number) {
  // The position found also serves as the insertion hint: with 1 and 4 recorded, 3 lands on 4 and
  // goes in just before it.
  auto entry = statesByNumber_.lower_bound(number);
  if (entry == statesByNumber_.end() || entry->first != number) {
    // A number new to the reader is new to its automaton, which holds only the states read.
    State& state = automaton_.appendState(std::make_unique<State>(number));
    entry = statesByNumber_.emplace_hint(entry, number, &state);
  }
  currentState_ = entry->second;
  return *entry->second;
}

void Parser::addSuccessor(const char* label, unsigned int target) {
  // A target may be named before its own node is read; finishNode later finds the state made here
  // by its number and adds flags and edges to it.
  State& state = stateOf(target);
  successorLabel_ = label;
  // The last declaration that holds decides: output over input, synchronous over both.
  successorType_ = Edge::TAU;
  if (inputNames_.count(successorLabel_) != 0) {
    successorType_ = Edge::INPUT;
  }
  if (outputNames_.count(successorLabel_) != 0) {
    successorType_ = Edge::OUTPUT;
  }
  if (synchronousNames_.count(successorLabel_) != 0) {
    successorType_ = Edge::SYNCHRONOUS;
  }
  successorStates_.push_back(target);
  successorLabels_.push_back(successorLabel_);
  successorTypes_.push_back(successorType_);
  successorTargets_.push_back(&state);
}

void Parser::finishNode(unsigned int number) {
  // Looked up by number because after addSuccessor currentState_ points at a successor's target,
  // not at this node.
  State& state = stateOf(number);
  if (initialFlag_) {
    state.setInitial();
  }
  if (finalFlag_) {
    state.setFinal();
  }
  for (std::size_t i = 0; i < successorStates_.size(); ++i) {
    automaton_.createEdge(state, *successorTargets_[i], successorLabels_[i], successorTypes_[i]);
  }
  finalFlag_ = false;
  initialFlag_ = false;
  successorStates_.clear();
  successorLabels_.clear();
  successorTypes_.clear();
  successorTargets_.clear();
}

Automaton parse(std::istream& is) {
  Parser reader;
  reader.read(is);
  // The reader's automaton is handed over whole instead of copied state by state.
  return std::move(reader.automaton_);
}

} // namespace sa
} // namespace parser
} // namespace vondrel
