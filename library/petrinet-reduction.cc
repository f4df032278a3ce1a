#include "petrinet-reduction.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "condition.h"
#include "content-order.h"
#include "interface.h"
#include "port.h"

namespace vondrel {

using formula::Interval;

namespace {

// Access to neighbours and arcs

// The rules visit their candidates and neighbours in name order and pick the first node of a set
// by name, so that what they remove, keep and create follows the net's content, not the addresses
// of its nodes.
using util::inNameOrder;

/// The members of a node set that pass a test, in the set's order.
template <typename N, typename Test> std::vector<N*> membersIf(const std::set<N*>& nodes, Test test) {
  std::vector<N*> members;
  for (N* node : nodes) {
    if (test(*node)) {
      members.push_back(node);
    }
  }
  return members;
}

/// The members of a node set that pass a test, in name order. The test must not depend on what
/// the rule has already taken, so that only the candidates worth visiting are sorted and they
/// are still visited in the order of the whole set.
template <typename N, typename Test> std::vector<N*> inNameOrderIf(const std::set<N*>& nodes, Test test) {
  std::vector<N*> ordered = membersIf(nodes, test);
  util::sortByName(ordered);
  return ordered;
}

/// The first node of a non-empty set by name; for a one-element set its only node.
template <typename T> T& firstOf(const std::set<Node*>& nodes) {
  return static_cast<T&>(**std::min_element(nodes.begin(), nodes.end(), util::ByName()));
}

/// The pairs of nodes that a rule merges, applied in name order of their first node, so that a
/// node that takes over several name histories gets them in that order.
template <typename N> using MergeMap = std::map<N*, N*, util::ByNameThenAddress>;

unsigned firstPresetWeight(const Node& node) { return (*node.getPresetArcs().begin())->getWeight(); }

unsigned firstPostsetWeight(const Node& node) { return (*node.getPostsetArcs().begin())->getWeight(); }

bool hasArcs(const Node& node) { return !node.getPreset().empty() || !node.getPostset().empty(); }

bool allWeightsOne(const Node& node) {
  for (const Arc* arc : node.getPresetArcs()) {
    if (arc->getWeight() != 1) {
      return false;
    }
  }
  for (const Arc* arc : node.getPostsetArcs()) {
    if (arc->getWeight() != 1) {
      return false;
    }
  }
  return true;
}

bool isLabelled(const Transition& transition) { return !transition.getLabels().empty(); }

/// Whether two node sets share an element; the smaller set is walked, the larger one searched.
bool intersects(const std::set<Node*>& a, const std::set<Node*>& b) {
  const std::set<Node*>& small = a.size() <= b.size() ? a : b;
  const std::set<Node*>& large = a.size() <= b.size() ? b : a;
  for (Node* node : small) {
    if (large.count(node) != 0) {
      return true;
    }
  }
  return false;
}

/// The arcs of one side of a node as (neighbour, weight) pairs in neighbour order.
std::vector<std::pair<Node*, unsigned>> weightedNeighbours(const Node& node, bool preset) {
  std::vector<std::pair<Node*, unsigned>> result;
  const std::set<Arc*>& arcs = preset ? node.getPresetArcs() : node.getPostsetArcs();
  result.reserve(arcs.size());
  for (const Arc* arc : arcs) {
    result.emplace_back(preset ? &arc->getSourceNode() : &arc->getTargetNode(), arc->getWeight());
  }
  std::sort(result.begin(), result.end(), [](const std::pair<Node*, unsigned>& a, const std::pair<Node*, unsigned>& b) {
    return std::less<Node*>()(a.first, b.first);
  });
  return result;
}

/// Whether every neighbour of the node is joined to it by arcs of equal weight in both directions
/// (the node's preset equals its postset and every loop puts back what it takes).
bool loopsBalanced(const Node& node) {
  return node.getPreset() == node.getPostset() && weightedNeighbours(node, true) == weightedNeighbours(node, false);
}

/// Finds the arcs from given sources into one target. Many lookups at a target with many input
/// arcs go through an index of those arcs instead of searching the sets at both ends each time.
class IncomingArcs {
public:
  IncomingArcs(const PetriNet& net, Node& target, std::size_t lookups) : net_(net), target_(target) {
    indexed_ = lookups > 8 && target.getPresetArcs().size() > 8;
    if (indexed_) {
      index_.reserve(target.getPresetArcs().size());
      for (Arc* arc : target.getPresetArcs()) {
        index_.emplace(&arc->getSourceNode(), arc);
      }
    }
  }

  /// The arc from the source, or null; each source is looked up at most once.
  Arc* find(const Node& source) const {
    if (!indexed_) {
      return net_.findArc(source, target_);
    }
    auto entry = index_.find(&source);
    return entry == index_.end() ? nullptr : entry->second;
  }

private:
  const PetriNet& net_;
  Node& target_;
  bool indexed_;
  std::unordered_map<const Node*, Arc*> index_;
};

/// The weight of each preset arc of a node, by source node.
std::unordered_map<const Node*, unsigned> presetWeights(const Node& node) {
  std::unordered_map<const Node*, unsigned> weights;
  weights.reserve(node.getPresetArcs().size());
  for (const Arc* arc : node.getPresetArcs()) {
    weights.emplace(&arc->getSourceNode(), arc->getWeight());
  }
  return weights;
}

// Signatures for grouping the nodes that a rule pairs up

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uintptr_t address(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

std::uint64_t nodesHash(const std::set<Node*>& nodes, std::uint64_t seed) {
  std::uint64_t hash = mix(seed + nodes.size());
  for (const Node* node : nodes) {
    hash = mix(hash ^ address(node));
  }
  return hash;
}

/// The share of one arc in an arcs hash; the shares are added, so their order does not matter.
std::uint64_t arcHash(const Node& neighbour, unsigned weight, std::uint64_t side) {
  return mix(mix(address(&neighbour) ^ side) + weight);
}

/// A hash of the neighbours of a node with the weights of its arcs on both sides.
std::uint64_t arcsHash(const Node& node) {
  std::uint64_t hash = 0;
  for (const Arc* arc : node.getPresetArcs()) {
    hash += arcHash(arc->getSourceNode(), arc->getWeight(), 1);
  }
  for (const Arc* arc : node.getPostsetArcs()) {
    hash += arcHash(arc->getTargetNode(), arc->getWeight(), 2);
  }
  return hash;
}

std::uint64_t labelsHash(const Transition& transition) {
  std::uint64_t hash = 0;
  for (const auto& label : transition.getLabels()) {
    hash += mix(mix(address(label.first) ^ 3) + label.second);
  }
  return hash;
}

/// Whether two nodes have the same neighbours with the same weights on both sides.
bool sameArcs(const Node& a, const Node& b) {
  return a.getPreset() == b.getPreset() && a.getPostset() == b.getPostset() &&
         weightedNeighbours(a, true) == weightedNeighbours(b, true) &&
         weightedNeighbours(a, false) == weightedNeighbours(b, false);
}

/// Whether two distinct nodes are parallel: the same neighbours, weights and (for transitions)
/// labels.
bool parallel(const Node& a, const Node& b) {
  if (&a == &b || !sameArcs(a, b)) {
    return false;
  }
  const auto* first = dynamic_cast<const Transition*>(&a);
  const auto* second = dynamic_cast<const Transition*>(&b);
  return first == nullptr || second == nullptr || first->getLabels() == second->getLabels();
}

/// The nodes of each hash that at least two entries of (hash, node) share, one hash after the
/// other, each group in name order: visit(group) returns whether to go on. Only these nodes are
/// sorted by name, so the entries may come in any order, and where no two share a hash no name is
/// compared at all. Returns whether every visit went on.
template <typename N, typename Visit>
bool forEachSharedHash(std::vector<std::pair<std::uint64_t, N*>>& entries, Visit visit) {
  std::sort(
      entries.begin(), entries.end(),
      [](const std::pair<std::uint64_t, N*>& a, const std::pair<std::uint64_t, N*>& b) { return a.first < b.first; });
  std::vector<N*> group;
  for (std::size_t begin = 0; begin < entries.size();) {
    std::size_t end = begin + 1;
    while (end < entries.size() && entries[end].first == entries[begin].first) {
      ++end;
    }
    if (end - begin >= 2) {
      group.clear();
      for (std::size_t i = begin; i < end; ++i) {
        group.push_back(entries[i].second);
      }
      util::sortByName(group);
      if (!visit(static_cast<const std::vector<N*>&>(group))) {
        return false;
      }
    }
    begin = end;
  }
  return true;
}

/// The classes of at least two nodes with equal signatures, found by hash and then by the exact
/// comparison. The nodes of one hash are compared in name order, and the members of each class
/// keep it.
template <typename N, typename Equal>
std::vector<std::vector<N*>> classesOf(std::vector<std::pair<std::uint64_t, N*>> entries, Equal equal) {
  std::vector<std::vector<N*>> classes;
  forEachSharedHash(entries, [&classes, &equal](const std::vector<N*>& group) {
    const std::size_t first = classes.size();
    for (N* node : group) {
      std::size_t found = first;
      while (found < classes.size() && !equal(*classes[found].front(), *node)) {
        ++found;
      }
      if (found == classes.size()) {
        classes.emplace_back();
      }
      classes[found].push_back(node);
    }
    return true;
  });
  classes.erase(
      std::remove_if(classes.begin(), classes.end(), [](const std::vector<N*>& members) { return members.size() < 2; }),
      classes.end());
  return classes;
}

/// Whether a place that passes the candidate test has a parallel place that passes the partner
/// test, among entries of (arc hash, place) that hold every place parallel to one of them. The
/// entries are sorted by hash on the way.
template <typename Candidate, typename Partner>
bool anyParallelPair(std::vector<std::pair<std::uint64_t, Place*>>& entries, Candidate candidate, Partner partner) {
  return !forEachSharedHash(entries, [&candidate, &partner](const std::vector<Place*>& group) {
    for (Place* place : group) {
      if (!candidate(*place)) {
        continue;
      }
      for (Place* other : group) {
        if (parallel(*place, *other) && partner(*other)) {
          return false;
        }
      }
    }
    return true;
  });
}

// Intervals of all places at once

/// What a subtree of a final condition says about the places: the interval of each place it
/// mentions, and for all other places either every count or none. (A proposition gives every
/// count for a place it does not mention and the constants give all or nothing, so the
/// operators, which only intersect and unite, give all or nothing too.)
struct PlaceIntervals {
  bool othersFull = true;
  std::unordered_map<const Place*, Interval> mentioned;
  /// Per mentioned place, how many children of the operator just combined mention it and say
  /// all (for a disjunction) or nothing (for a conjunction) about other places.
  std::unordered_map<const Place*, std::size_t> absorbing;
};

PlaceIntervals placeIntervals(const formula::Formula& formula);

bool isProposition(const formula::Formula& formula) { return formula.getType() >= formula::Formula::FORMULA_EQUAL; }

/// Combines the children of a conjunction (intersection) or disjunction (union). The interval
/// operations give canonical results, which do not depend on the order of the operands, so the
/// children's entries are merged into the largest child's map. Propositions, the bulk of large
/// conditions, are merged directly.
PlaceIntervals combineChildren(const formula::Operator& op, bool conjunction) {
  std::vector<PlaceIntervals> operands;
  std::size_t propositions = 0;
  for (const formula::Formula* child : op.getChildren()) {
    if (isProposition(*child)) {
      ++propositions;
    } else {
      operands.push_back(placeIntervals(*child));
    }
  }
  // A child that says nothing (conjunction) or everything (disjunction) about the places it does
  // not mention decides the result for every place that it does not mention. A proposition says
  // everything about other places.
  std::size_t absorbingChildren = conjunction ? 0 : propositions;
  for (const PlaceIntervals& operand : operands) {
    if (operand.othersFull != conjunction) {
      ++absorbingChildren;
    }
  }
  const bool countAbsorbing = absorbingChildren != 0;
  PlaceIntervals result;
  result.othersFull = conjunction ? absorbingChildren == 0 : absorbingChildren != 0;
  std::size_t largest = operands.size();
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (largest == operands.size() || operands[i].mentioned.size() > operands[largest].mentioned.size()) {
      largest = i;
    }
  }
  if (largest != operands.size() && operands[largest].mentioned.size() >= propositions) {
    result.mentioned = std::move(operands[largest].mentioned);
    if (countAbsorbing && operands[largest].othersFull != conjunction) {
      for (const auto& entry : result.mentioned) {
        result.absorbing[entry.first] = 1;
      }
    }
  } else {
    largest = operands.size();
  }
  result.mentioned.reserve(result.mentioned.size() + propositions);
  auto merge = [&result, conjunction, countAbsorbing](const Place* place, Interval interval, bool absorbing) {
    auto found = result.mentioned.find(place);
    if (found == result.mentioned.end()) {
      result.mentioned.emplace(place, std::move(interval));
    } else if (conjunction) {
      found->second&& interval;
    } else {
      found->second || interval;
    }
    if (countAbsorbing && absorbing) {
      ++result.absorbing[place];
    }
  };
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (i != largest) {
      const bool absorbing = operands[i].othersFull != conjunction;
      for (auto& entry : operands[i].mentioned) {
        merge(entry.first, std::move(entry.second), absorbing);
      }
    }
  }
  if (propositions != 0) {
    for (const formula::Formula* child : op.getChildren()) {
      if (isProposition(*child)) {
        const auto& proposition = static_cast<const formula::Proposition&>(*child);
        merge(&proposition.getPlace(), proposition.getPlaceInterval(proposition.getPlace()), !conjunction);
      }
    }
  }
  if (countAbsorbing) {
    for (auto& entry : result.mentioned) {
      auto count = result.absorbing.find(entry.first);
      const std::size_t own = count == result.absorbing.end() ? 0 : count->second;
      if (own < absorbingChildren) {
        entry.second = conjunction ? Interval(0, -1) : Interval(0, -2);
      }
    }
    result.absorbing.clear();
  }
  return result;
}

PlaceIntervals placeIntervals(const formula::Formula& formula) {
  PlaceIntervals result;
  switch (formula.getType()) {
  case formula::Formula::NEGATION: {
    // The interval of a negation is that of its child's negation.
    const auto& negation = static_cast<const formula::Operator&>(formula);
    const std::unique_ptr<formula::Formula> negated((*negation.getChildren().begin())->negate());
    return placeIntervals(*negated);
  }
  case formula::Formula::CONJUNCTION:
    return combineChildren(static_cast<const formula::Operator&>(formula), true);
  case formula::Formula::DISJUNCTION:
    return combineChildren(static_cast<const formula::Operator&>(formula), false);
  case formula::Formula::FORMULA_TRUE:
    return result;
  case formula::Formula::FORMULA_FALSE:
    result.othersFull = false;
    return result;
  default: {
    const auto& proposition = static_cast<const formula::Proposition&>(formula);
    result.mentioned.emplace(&proposition.getPlace(), proposition.getPlaceInterval(proposition.getPlace()));
    return result;
  }
  }
}

// Filing of nodes by the sizes of their presets and postsets

/// Files a node by its size. A node known to go after every node of its set (a new cache files
/// the net's nodes in pointer order) is put at the end without a search.
template <typename N>
void fileBySize(std::size_t size, N* node, std::set<N*>& empty, std::set<N*>& singleton, bool atEnd = false) {
  if (size > 1) {
    return;
  }
  std::set<N*>& sizeSet = size == 0 ? empty : singleton;
  if (atEnd) {
    sizeSet.insert(sizeSet.end(), node);
  } else {
    sizeSet.insert(node);
  }
}

/// Files a neighbour again by its current size, taking it out of both sets first.
template <typename N> void refile(std::size_t size, N* node, std::set<N*>& empty, std::set<N*>& singleton) {
  empty.erase(node);
  singleton.erase(node);
  fileBySize(size, node, empty, singleton);
}

/// Files a neighbour as it will be once one of its neighbours is gone: size still counts that
/// neighbour.
template <typename N> void fileWithoutOne(std::size_t size, N* node, std::set<N*>& empty, std::set<N*>& singleton) {
  singleton.erase(node);
  if (size == 1) {
    empty.insert(node);
  } else if (size == 2) {
    singleton.insert(node);
  }
}

/// Resets the net's cache pointer when reduce ends, also on the way out of an exception.
class CacheBinding {
public:
  CacheBinding(PetriNet::ReductionCache*& pointer, PetriNet::ReductionCache& cache) : pointer_(pointer) {
    pointer_ = &cache;
  }
  ~CacheBinding() { pointer_ = nullptr; }
  CacheBinding(const CacheBinding&) = delete;
  CacheBinding& operator=(const CacheBinding&) = delete;

private:
  PetriNet::ReductionCache*& pointer_;
};

/// The rules that read the sets of nodes by the sizes of their presets and postsets.
constexpr unsigned int rulesReadingSizes = PetriNet::SERIES_PLACES | PetriNet::SERIES_TRANSITIONS |
                                           PetriNet::SELF_LOOP_PLACES | PetriNet::SELF_LOOP_TRANSITIONS |
                                           PetriNet::RULE_4 | PetriNet::RULE_5 | PetriNet::RULE_6 | PetriNet::RULE_9;
/// The rules that read the intervals of final token counts.
constexpr unsigned int rulesReadingIntervals = PetriNet::SERIES_PLACES | PetriNet::SERIES_TRANSITIONS |
                                               PetriNet::RULE_3P | PetriNet::RULE_4 | PetriNet::RULE_5 |
                                               PetriNet::RULE_6 | PetriNet::RULE_9;

} // namespace

// The cache

PetriNet::ReductionCache::ReductionCache(PetriNet& net) : ReductionCache(net, ~0U) {}

PetriNet::ReductionCache::ReductionCache(PetriNet& net, unsigned int rules)
    : net_(net), keepsSizes_((rules & rulesReadingSizes) != 0), keepsIntervals_((rules & rulesReadingIntervals) != 0) {
  // One walk of the final condition gives the intervals of all places; asking the condition
  // place by place would walk it once per place.
  PlaceIntervals all = keepsIntervals_ ? placeIntervals(net.getFinalCondition().getFormula()) : PlaceIntervals();
  const Interval others = all.othersFull ? Interval(0, -2) : Interval(0, -1);
  for (Place* place : net.getPlaces()) {
    // The places come in pointer order, so each one goes to the end of the sets and the map.
    if (keepsSizes_) {
      fileBySize(place->getPreset().size(), place, emptyPresetPlaces_, singletonPresetPlaces_, true);
      fileBySize(place->getPostset().size(), place, emptyPostsetPlaces_, singletonPostsetPlaces_, true);
    }
    if (keepsIntervals_) {
      auto found = all.mentioned.find(place);
      intervals_.emplace_hint(intervals_.end(), place,
                              found == all.mentioned.end() ? others : std::move(found->second));
    }
  }
  if (keepsSizes_) {
    for (Transition* transition : net.getTransitions()) {
      fileBySize(transition->getPreset().size(), transition, emptyPresetTransitions_, singletonPresetTransitions_,
                 true);
      fileBySize(transition->getPostset().size(), transition, emptyPostsetTransitions_, singletonPostsetTransitions_,
                 true);
    }
  }
}

PetriNet::ReductionCache::~ReductionCache() = default;

void PetriNet::ReductionCache::addPlace(Place& place) {
  if (keepsIntervals_) {
    intervals_[&place] = net_.getFinalCondition().getPlaceInterval(place);
  }
  if (!keepsSizes_) {
    return;
  }
  fileBySize(place.getPreset().size(), &place, emptyPresetPlaces_, singletonPresetPlaces_);
  fileBySize(place.getPostset().size(), &place, emptyPostsetPlaces_, singletonPostsetPlaces_);
  for (Node* node : place.getPreset()) {
    auto* transition = static_cast<Transition*>(node);
    refile(transition->getPostset().size(), transition, emptyPostsetTransitions_, singletonPostsetTransitions_);
  }
  for (Node* node : place.getPostset()) {
    auto* transition = static_cast<Transition*>(node);
    refile(transition->getPreset().size(), transition, emptyPresetTransitions_, singletonPresetTransitions_);
  }
}

void PetriNet::ReductionCache::removePlace(Place& place) {
  intervals_.erase(&place);
  if (!keepsSizes_) {
    return;
  }
  emptyPresetPlaces_.erase(&place);
  emptyPostsetPlaces_.erase(&place);
  singletonPresetPlaces_.erase(&place);
  singletonPostsetPlaces_.erase(&place);
  for (Node* node : place.getPreset()) {
    auto* transition = static_cast<Transition*>(node);
    fileWithoutOne(transition->getPostset().size(), transition, emptyPostsetTransitions_, singletonPostsetTransitions_);
  }
  for (Node* node : place.getPostset()) {
    auto* transition = static_cast<Transition*>(node);
    fileWithoutOne(transition->getPreset().size(), transition, emptyPresetTransitions_, singletonPresetTransitions_);
  }
}

void PetriNet::ReductionCache::addTransition(Transition& transition) {
  if (!keepsSizes_) {
    return;
  }
  fileBySize(transition.getPreset().size(), &transition, emptyPresetTransitions_, singletonPresetTransitions_);
  fileBySize(transition.getPostset().size(), &transition, emptyPostsetTransitions_, singletonPostsetTransitions_);
  for (Node* node : transition.getPreset()) {
    auto* place = static_cast<Place*>(node);
    refile(place->getPostset().size(), place, emptyPostsetPlaces_, singletonPostsetPlaces_);
  }
  for (Node* node : transition.getPostset()) {
    auto* place = static_cast<Place*>(node);
    refile(place->getPreset().size(), place, emptyPresetPlaces_, singletonPresetPlaces_);
  }
}

void PetriNet::ReductionCache::removeTransition(Transition& transition) {
  if (!keepsSizes_) {
    return;
  }
  emptyPresetTransitions_.erase(&transition);
  emptyPostsetTransitions_.erase(&transition);
  singletonPresetTransitions_.erase(&transition);
  singletonPostsetTransitions_.erase(&transition);
  for (Node* node : transition.getPreset()) {
    auto* place = static_cast<Place*>(node);
    fileWithoutOne(place->getPostset().size(), place, emptyPostsetPlaces_, singletonPostsetPlaces_);
  }
  for (Node* node : transition.getPostset()) {
    auto* place = static_cast<Place*>(node);
    fileWithoutOne(place->getPreset().size(), place, emptyPresetPlaces_, singletonPresetPlaces_);
  }
}

// The driver

unsigned int PetriNet::reduce(unsigned int rules) {
  static const std::pair<unsigned int, unsigned int (PetriNet::*)()> order[] = {
      {DEAD_NODES, &PetriNet::reduce_dead_nodes},
      {RULE_3P, &PetriNet::reduce_rule_3p},
      {RULE_3T, &PetriNet::reduce_rule_3t},
      {RULE_4, &PetriNet::reduce_rule_4},
      {RULE_5, &PetriNet::reduce_rule_5},
      {RULE_6, &PetriNet::reduce_rule_6},
      {RULE_7, &PetriNet::reduce_rule_7},
      {RULE_8, &PetriNet::reduce_rule_8},
      {RULE_9, &PetriNet::reduce_rule_9},
      {IDENTICAL_PLACES, &PetriNet::reduce_identical_places},
      {IDENTICAL_TRANSITIONS, &PetriNet::reduce_identical_transitions},
      {SERIES_PLACES, &PetriNet::reduce_series_places},
      {SERIES_TRANSITIONS, &PetriNet::reduce_series_transitions},
      {SELF_LOOP_PLACES, &PetriNet::reduce_self_loop_places},
      {SELF_LOOP_TRANSITIONS, &PetriNet::reduce_self_loop_transitions},
  };
  ReductionCache cache(*this, rules);
  const CacheBinding binding(reductionCache_, cache);
  unsigned int passes = 0;
  while (true) {
    bool changed = false;
    for (const auto& rule : order) {
      if ((rules & rule.first) != 0 && (this->*rule.second)() != 0) {
        changed = true;
      }
    }
    ++passes;
    if ((rules & SINGLE_PASS) != 0 || !changed) {
      return passes;
    }
  }
}

bool PetriNet::reduce_singletonPreset(const std::set<Node*>& nodes) const {
  for (const Node* node : nodes) {
    if (node->getPreset().size() != 1) {
      return false;
    }
  }
  return true;
}

bool PetriNet::reduce_emptyPostset(const std::set<Node*>& nodes) const {
  for (const Node* node : nodes) {
    if (!node->getPostset().empty()) {
      return false;
    }
  }
  return true;
}

unsigned int PetriNet::reduce_equal_places() { return 0; }

unsigned int PetriNet::reduce_remove_initially_marked_places_in_choreographies() { return 0; }

// Dead nodes, identical nodes, series and self-loop rules

unsigned int PetriNet::reduce_dead_nodes() {
  ReductionCache& cache = *reductionCache_;
  // A place is dead when none of its input transitions can put a token into it without taking
  // more from it than it holds (every input transition is also an output transition) and no
  // output arc can be served by its tokens. Per place, two counts say what stands against it:
  // input transitions that are not output transitions, and output arcs it could serve. Removing
  // transitions only lowers them, so a dead place stays dead, and the places that a sweep finds
  // dead are exactly those whose counts dropped to zero in the sweep before.
  struct Obstacles {
    std::size_t inputs = 0;
    std::size_t outputs = 0;
  };
  std::unordered_map<Place*, Obstacles> obstacles;
  obstacles.reserve(places_.size());
  std::set<Place*> dead;
  for (Place* place : places_) {
    Obstacles& own = obstacles[place];
    for (Node* transition : place->getPreset()) {
      if (place->getPostset().count(transition) == 0) {
        ++own.inputs;
      }
    }
    for (const Arc* arc : place->getPostsetArcs()) {
      if (arc->getWeight() <= place->getTokenCount()) {
        ++own.outputs;
      }
    }
    if (own.inputs == 0 && own.outputs == 0) {
      dead.insert(dead.end(), place);
    }
  }

  bool conditionKnown = false;
  std::set<const Place*> mentioned;
  unsigned int removed = 0;
  while (!dead.empty()) {
    std::set<Transition*> deadTransitions;
    for (Place* place : dead) {
      for (Node* node : place->getPostset()) {
        deadTransitions.insert(static_cast<Transition*>(node));
      }
    }
    for (Place* place : dead) {
      // The place keeps its initial tokens forever, so the final condition is decided on it.
      if (!conditionKnown) {
        mentioned = finalCondition_.concerningPlaces();
        conditionKnown = true;
      }
      if (mentioned.count(place) != 0) {
        finalCondition_.evaluatePlace(*place);
      }
      obstacles.erase(place);
      cache.removePlace(*place);
      deletePlace(*place);
      ++removed;
    }
    std::set<Place*> next;
    auto lower = [&obstacles, &next](Place* place, bool input) {
      auto found = obstacles.find(place);
      if (found == obstacles.end()) {
        return;
      }
      std::size_t& count = input ? found->second.inputs : found->second.outputs;
      if (count != 0 && --count == 0 && found->second.inputs == 0 && found->second.outputs == 0) {
        next.insert(place);
      }
    };
    for (Transition* transition : deadTransitions) {
      for (Node* node : transition->getPostset()) {
        auto* place = static_cast<Place*>(node);
        if (place->getPostset().count(transition) == 0) {
          lower(place, true);
        }
      }
      for (const Arc* arc : transition->getPresetArcs()) {
        auto* place = static_cast<Place*>(&arc->getSourceNode());
        if (arc->getWeight() <= place->getTokenCount()) {
          lower(place, false);
        }
      }
      cache.removeTransition(*transition);
      deleteTransition(*transition);
      ++removed;
    }
    dead.swap(next);
  }
  return removed;
}

unsigned int PetriNet::reduce_identical_places() {
  ReductionCache& cache = *reductionCache_;
  // Two unmarked places with arcs of weight 1 are partners exactly when their presets and
  // postsets are equal (the partner search among the neighbours of one adjacent transition finds
  // no other). Taking candidates in name order pairs the first and second member of each class,
  // then the third and fourth, and so on.
  std::vector<std::pair<std::uint64_t, Place*>> entries;
  for (Place* place : membersIf(places_, [](const Place& place) {
         return place.getTokenCount() == 0 && allWeightsOne(place) && hasArcs(place);
       })) {
    entries.emplace_back(mix(nodesHash(place->getPreset(), 1) + nodesHash(place->getPostset(), 2)), place);
  }
  const auto classes = classesOf(std::move(entries), [](const Place& a, const Place& b) {
    return a.getPreset() == b.getPreset() && a.getPostset() == b.getPostset();
  });
  MergeMap<Place> pairs;
  for (const std::vector<Place*>& members : classes) {
    for (std::size_t i = 0; i + 1 < members.size(); i += 2) {
      pairs[members[i]] = members[i + 1];
    }
  }
  for (const auto& pair : pairs) {
    Place& removedPlace = *pair.first;
    Place& kept = *pair.second;
    kept.mergeNameHistory(removedPlace);
    finalCondition_.replacePlace(removedPlace, kept);
    cache.removePlace(removedPlace);
    cache.removePlace(kept);
    cache.addPlace(kept);
    deletePlace(removedPlace);
  }
  return static_cast<unsigned int>(pairs.size());
}

unsigned int PetriNet::reduce_identical_transitions() {
  ReductionCache& cache = *reductionCache_;
  // Two transitions with arcs of weight 1 are partners exactly when their presets, postsets and
  // labels are equal. In name order, the first member of a class takes the second as partner,
  // which then stays, and every later member takes it as well.
  std::vector<std::pair<std::uint64_t, Transition*>> entries;
  for (Transition* transition : membersIf(transitions_, [](const Transition& transition) {
         return allWeightsOne(transition) && hasArcs(transition);
       })) {
    entries.emplace_back(
        mix(nodesHash(transition->getPreset(), 1) + nodesHash(transition->getPostset(), 2) + labelsHash(*transition)),
        transition);
  }
  const auto classes = classesOf(std::move(entries), [](const Transition& a, const Transition& b) {
    return a.getPreset() == b.getPreset() && a.getPostset() == b.getPostset() && a.getLabels() == b.getLabels();
  });
  MergeMap<Transition> pairs;
  for (const std::vector<Transition*>& members : classes) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i != 1) {
        pairs[members[i]] = members[1];
      }
    }
  }
  for (const auto& pair : pairs) {
    pair.second->mergeNameHistory(*pair.first);
    cache.removeTransition(*pair.first);
    deleteTransition(*pair.first);
  }
  return static_cast<unsigned int>(pairs.size());
}

unsigned int PetriNet::reduce_series_places() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  std::unordered_set<const Place*> used;
  std::vector<Transition*> accepted;
  auto fits = [&cache, conditionTrue](Transition& transition) {
    if (cache.singletonPostsetTransitions_.count(&transition) == 0 || isLabelled(transition)) {
      return false;
    }
    Place& first = firstOf<Place>(transition.getPreset());
    Place& second = firstOf<Place>(transition.getPostset());
    if (!conditionTrue) {
      const Interval& interval = cache.intervals_[&second];
      if (interval.getLower() != 0 || interval.getUpper() != 0) {
        return false;
      }
    }
    return &first != &second && !first.getPreset().empty() && first.getPostset().size() == 1 &&
           firstPresetWeight(transition) == 1 && firstPostsetWeight(transition) == 1 && second.getTokenCount() == 0;
  };
  for (Transition* transition : inNameOrderIf(cache.singletonPresetTransitions_, fits)) {
    Place& first = firstOf<Place>(transition->getPreset());
    Place& second = firstOf<Place>(transition->getPostset());
    if (used.count(&first) != 0 || used.count(&second) != 0) {
      continue;
    }
    accepted.push_back(transition);
    used.insert(&first);
    used.insert(&second);
  }
  for (Transition* transition : accepted) {
    Place& first = firstOf<Place>(transition->getPreset());
    Place& second = firstOf<Place>(transition->getPostset());
    first.mergeNameHistory(*transition);
    first.mergeNameHistory(second);
    const std::set<Arc*> outgoing = second.getPostsetArcs();
    for (const Arc* arc : outgoing) {
      createArc(first, arc->getTargetNode(), arc->getWeight());
    }
    const std::set<Arc*> incoming = second.getPresetArcs();
    const IncomingArcs into(*this, first, incoming.size());
    for (const Arc* arc : incoming) {
      Node& source = arc->getSourceNode();
      if (&source == transition) {
        continue;
      }
      if (Arc* existing = into.find(source)) {
        existing->setWeight(existing->getWeight() + arc->getWeight());
      } else {
        createArc(source, first, arc->getWeight());
      }
    }
    cache.removePlace(second);
    deletePlace(second);
    cache.removeTransition(*transition);
    deleteTransition(*transition);
    cache.removePlace(first);
    cache.addPlace(first);
  }
  return static_cast<unsigned int>(accepted.size());
}

unsigned int PetriNet::reduce_series_transitions() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  std::unordered_set<const Transition*> used;
  std::vector<Place*> accepted;
  auto fits = [&cache, conditionTrue](Place& place) {
    if (cache.singletonPostsetPlaces_.count(&place) == 0) {
      return false;
    }
    if (!conditionTrue) {
      const Interval& interval = cache.intervals_[&place];
      if (interval.getLower() != 0 || interval.getUpper() != 0) {
        return false;
      }
    }
    if (place.getTokenCount() != 0) {
      return false;
    }
    const Transition& input = firstOf<Transition>(place.getPreset());
    const Transition& output = firstOf<Transition>(place.getPostset());
    return !input.isSynchronized() && !output.isSynchronized() && !(isLabelled(input) && isLabelled(output)) &&
           output.getPreset().size() == 1 && output.getInputLabels().empty() &&
           !intersects(input.getPostset(), output.getPostset()) && firstPresetWeight(place) == 1 &&
           firstPostsetWeight(place) == 1;
  };
  for (Place* place : inNameOrderIf(cache.singletonPresetPlaces_, fits)) {
    Transition& input = firstOf<Transition>(place->getPreset());
    Transition& output = firstOf<Transition>(place->getPostset());
    if (used.count(&input) != 0 || used.count(&output) != 0) {
      continue;
    }
    accepted.push_back(place);
    used.insert(&input);
    used.insert(&output);
  }
  for (Place* place : accepted) {
    Transition& input = firstOf<Transition>(place->getPreset());
    Transition& output = firstOf<Transition>(place->getPostset());
    Transition& joined = createTransition("");
    joined.mergeNameHistory(input);
    joined.mergeNameHistory(*place);
    joined.mergeNameHistory(output);
    for (const Arc* arc : input.getPresetArcs()) {
      createArc(arc->getSourceNode(), joined, arc->getWeight());
    }
    for (const Arc* arc : input.getPostsetArcs()) {
      createArc(joined, arc->getTargetNode(), arc->getWeight());
    }
    for (const Arc* arc : output.getPostsetArcs()) {
      createArc(joined, arc->getTargetNode(), arc->getWeight());
    }
    for (const auto& label : input.getLabels()) {
      joined.addLabel(*label.first, label.second);
    }
    for (const auto& label : output.getLabels()) {
      joined.addLabel(*label.first, label.second);
    }
    cache.addTransition(joined);
    cache.removePlace(*place);
    deletePlace(*place);
    cache.removeTransition(input);
    deleteTransition(input);
    cache.removeTransition(output);
    deleteTransition(output);
  }
  return static_cast<unsigned int>(accepted.size());
}

unsigned int PetriNet::reduce_self_loop_places() {
  ReductionCache& cache = *reductionCache_;
  std::vector<Place*> accepted;
  for (Place* place : cache.singletonPresetPlaces_) {
    if (place->getPreset() == place->getPostset() && firstPresetWeight(*place) == 1 &&
        firstPostsetWeight(*place) == 1 && place->getTokenCount() == 1) {
      accepted.push_back(place);
    }
  }
  for (Place* place : accepted) {
    finalCondition_.evaluatePlace(*place);
    cache.removePlace(*place);
    deletePlace(*place);
  }
  return static_cast<unsigned int>(accepted.size());
}

unsigned int PetriNet::reduce_self_loop_transitions() {
  if (!interface_.isEmpty()) {
    return 0;
  }
  ReductionCache& cache = *reductionCache_;
  std::vector<Transition*> accepted;
  for (Transition* transition : cache.singletonPresetTransitions_) {
    if (cache.singletonPostsetTransitions_.count(transition) != 0 &&
        transition->getPreset() == transition->getPostset() && firstPresetWeight(*transition) == 1 &&
        firstPostsetWeight(*transition) == 1) {
      accepted.push_back(transition);
    }
  }
  for (Transition* transition : accepted) {
    cache.removeTransition(*transition);
    deleteTransition(*transition);
  }
  return static_cast<unsigned int>(accepted.size());
}

// Rules 3p, 3t, 4, 7 and 8

unsigned int PetriNet::reduce_rule_3p() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  auto fixed = [&cache](Place* place) {
    const Interval& interval = cache.intervals_[place];
    return interval.getLower() == interval.getUpper();
  };
  // A candidate has a fixed final count; walked in order, the intervals tell cheaply whether any
  // place has one.
  if (std::none_of(cache.intervals_.begin(), cache.intervals_.end(),
                   [](const std::pair<Place* const, Interval>& entry) {
                     return entry.second.getLower() == entry.second.getUpper();
                   })) {
    return 0;
  }
  // A candidate's group holds places parallel to it, which have its preset and postset and so lie
  // in its neighbourhood with its arc hash. Where no candidate has such a partner, no group forms
  // in whatever order the candidates come, and the rule ends without putting them in name order.
  std::vector<std::pair<std::uint64_t, Place*>> entries;
  entries.reserve(places_.size());
  for (Place* place : places_) {
    if (hasArcs(*place)) {
      entries.emplace_back(arcsHash(*place), place);
    }
  }
  const auto candidate = [&fixed](Place& place) { return fixed(&place); };
  const auto partner = [&fixed, conditionTrue](Place& place) { return conditionTrue || fixed(&place); };
  if (!anyParallelPair(entries, candidate, partner)) {
    return 0;
  }
  // Every neighbourhood that a candidate scans is marked visited as a whole, so no neighbourhood
  // is scanned twice; within it, arc hashes rule out most places before the exact comparison.
  std::unordered_map<const Node*, std::uint64_t> hashes;
  hashes.reserve(entries.size());
  for (const auto& entry : entries) {
    hashes.emplace(entry.second, entry.first);
  }
  auto hashOf = [&hashes](const Node& node) {
    auto found = hashes.find(&node);
    if (found == hashes.end()) {
      found = hashes.emplace(&node, arcsHash(node)).first;
    }
    return found->second;
  };
  std::unordered_set<const Place*> visited;
  MergeMap<Place> removal;
  for (Place* place : inNameOrderIf(places_, [&fixed](Place& place) { return fixed(&place) && hasArcs(place); })) {
    if (visited.count(place) != 0) {
      continue;
    }
    const std::set<Node*>* neighbours = nullptr;
    if (!place->getPreset().empty()) {
      neighbours = &firstOf<Transition>(place->getPreset()).getPostset();
    } else if (!place->getPostset().empty()) {
      neighbours = &firstOf<Transition>(place->getPostset()).getPreset();
    } else {
      continue;
    }
    const std::uint64_t own = hashOf(*place);
    std::vector<Place*> group;
    for (Node* node : inNameOrder(*neighbours)) {
      auto* other = static_cast<Place*>(node);
      const bool isParallel = other != place && hashOf(*other) == own && parallel(*place, *other);
      if (isParallel && (conditionTrue || fixed(other))) {
        group.push_back(other);
      } else {
        visited.insert(other);
      }
    }
    Place* stays = place;
    for (Place* member : group) {
      if (member->getTokenCount() < stays->getTokenCount()) {
        stays = member;
      }
      visited.insert(member);
    }
    group.push_back(place);
    const auto stayingLower = static_cast<unsigned int>(cache.intervals_[stays].getLower());
    for (Place* member : group) {
      if (member == stays) {
        continue;
      }
      // Both differences are taken modulo 2^32, as signed 32-bit numbers would be.
      const auto lowerDifference = static_cast<unsigned int>(cache.intervals_[member].getLower()) - stayingLower;
      if (lowerDifference == member->getTokenCount() - stays->getTokenCount()) {
        removal[member] = stays;
      }
    }
  }
  for (const auto& entry : removal) {
    entry.second->mergeNameHistory(*entry.first);
    cache.removePlace(*entry.first);
    deletePlace(*entry.first);
  }
  return static_cast<unsigned int>(removal.size());
}

unsigned int PetriNet::reduce_rule_3t() {
  ReductionCache& cache = *reductionCache_;
  // All transitions parallel to a candidate lie among the neighbours it scans, and parallelism is
  // an equivalence, so the first member of each class (in name order) stays and all others go.
  std::vector<std::pair<std::uint64_t, Transition*>> entries;
  for (Transition* transition :
       membersIf(transitions_, [](const Transition& transition) { return hasArcs(transition); })) {
    entries.emplace_back(mix(arcsHash(*transition) + labelsHash(*transition)), transition);
  }
  const auto classes =
      classesOf(std::move(entries), [](const Transition& a, const Transition& b) { return parallel(a, b); });
  MergeMap<Transition> removal;
  for (const std::vector<Transition*>& members : classes) {
    for (std::size_t i = 1; i < members.size(); ++i) {
      removal[members[i]] = members[0];
    }
  }
  for (const auto& entry : removal) {
    entry.second->mergeNameHistory(*entry.first);
    cache.removeTransition(*entry.first);
    deleteTransition(*entry.first);
  }
  return static_cast<unsigned int>(removal.size());
}

bool PetriNet::reduce_isEqual(Transition* t1, Transition* t2, Place* c, Place* q) {
  const std::set<Node*> pair{c, q};
  if (util::setDifference(t1->getPreset(), pair) != util::setDifference(t2->getPreset(), pair) ||
      t1->getPostset() != t2->getPostset()) {
    return false;
  }
  for (Node* place : t1->getPreset()) {
    if (place == c) {
      continue;
    }
    const Arc* first = findArc(*place, *t1);
    const Arc* second = findArc(*place, *t2);
    if (first == nullptr || second == nullptr || first->getWeight() != second->getWeight()) {
      return false;
    }
  }
  for (Node* place : t1->getPostset()) {
    const Arc* first = findArc(*t1, *place);
    const Arc* second = findArc(*t2, *place);
    if (first == nullptr || second == nullptr || first->getWeight() != second->getWeight()) {
      return false;
    }
  }
  return t1->getLabels() == t2->getLabels();
}

unsigned int PetriNet::reduce_rule_4() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  const std::vector<Place*> members = membersIf(cache.singletonPostsetPlaces_, [&cache, conditionTrue](Place& place) {
    if (cache.emptyPresetPlaces_.count(&place) != 0 || firstPostsetWeight(place) != 1) {
      return false;
    }
    if (conditionTrue) {
      return true;
    }
    const Interval& interval = cache.intervals_[&place];
    return interval.getLower() == 0 && interval.getUpper() == 0;
  });
  // For places c and q with the different output transitions t1 and t2, the comparison holds
  // exactly when t1 without c and t2 without q have equal inputs, outputs, weights and labels
  // (neither transition takes from the other's place, whose only output transition is its own).
  // So the places are grouped by a hash of that, and within equal hashes by the comparison
  // itself. In each class the first place in name order is merged with the last.
  struct TransitionHash {
    std::uint64_t inputs = 0;
    std::uint64_t rest = 0;
  };
  std::unordered_map<const Transition*, TransitionHash> hashes;
  auto hashOf = [&hashes](const Transition& transition) -> const TransitionHash& {
    auto found = hashes.find(&transition);
    if (found == hashes.end()) {
      TransitionHash hash;
      for (const Arc* arc : transition.getPresetArcs()) {
        hash.inputs += arcHash(arc->getSourceNode(), arc->getWeight(), 1);
      }
      for (const Arc* arc : transition.getPostsetArcs()) {
        hash.rest += arcHash(arc->getTargetNode(), arc->getWeight(), 2);
      }
      for (const auto& label : transition.getLabels()) {
        hash.rest += mix(mix(address(label.first) ^ 3) + label.second);
      }
      found = hashes.emplace(&transition, hash).first;
    }
    return found->second;
  };
  std::vector<std::pair<std::uint64_t, Place*>> entries;
  entries.reserve(members.size());
  for (Place* place : members) {
    const TransitionHash& hash = hashOf(firstOf<Transition>(place->getPostset()));
    entries.emplace_back(hash.inputs - arcHash(*place, firstPostsetWeight(*place), 1) + hash.rest, place);
  }
  const auto classes = classesOf(std::move(entries), [this](Place& representative, Place& place) {
    Transition* first = &firstOf<Transition>(representative.getPostset());
    Transition* second = &firstOf<Transition>(place.getPostset());
    return first != second && reduce_isEqual(first, second, &representative, &place);
  });
  MergeMap<Place> pairs;
  for (const std::vector<Place*>& group : classes) {
    pairs[group.front()] = group.back();
  }
  for (const auto& pair : pairs) {
    Place& kept = *pair.first;
    Place& merged = *pair.second;
    const std::set<Arc*> incoming = merged.getPresetArcs();
    const IncomingArcs into(*this, kept, incoming.size());
    for (const Arc* arc : incoming) {
      Node& source = arc->getSourceNode();
      unsigned int weight = arc->getWeight();
      if (Arc* existing = into.find(source)) {
        weight += existing->getWeight();
        deleteArc(*existing);
      }
      createArc(source, kept, weight);
    }
    cache.removePlace(kept);
    cache.addPlace(kept);
    kept.setTokenCount(kept.getTokenCount() + merged.getTokenCount());
    kept.mergeNameHistory(merged);
    Transition& keptOutput = firstOf<Transition>(kept.getPostset());
    Transition& mergedOutput = firstOf<Transition>(merged.getPostset());
    keptOutput.mergeNameHistory(mergedOutput);
    cache.removeTransition(mergedOutput);
    deleteTransition(mergedOutput);
    cache.removePlace(merged);
    deletePlace(merged);
  }
  return static_cast<unsigned int>(pairs.size());
}

unsigned int PetriNet::reduce_rule_7() {
  ReductionCache& cache = *reductionCache_;
  const std::vector<Place*> accepted = inNameOrderIf(places_, [](const Place& place) {
    if (!loopsBalanced(place)) {
      return false;
    }
    for (const Arc* arc : place.getPostsetArcs()) {
      if (place.getTokenCount() < arc->getWeight()) {
        return false;
      }
    }
    return true;
  });
  std::set<Transition*> removal;
  for (Place* place : accepted) {
    bool first = true;
    for (Node* node : inNameOrder(place->getPreset())) {
      auto* transition = static_cast<Transition*>(node);
      if (transition->getPreset().size() == 1 && transition->getPostset().size() == 1 && !isLabelled(*transition)) {
        if (!first) {
          removal.insert(transition);
        }
        first = false;
      }
    }
    finalCondition_.evaluatePlace(*place);
    cache.removePlace(*place);
    deletePlace(*place);
  }
  for (Transition* transition : removal) {
    cache.removeTransition(*transition);
    deleteTransition(*transition);
  }
  return static_cast<unsigned int>(accepted.size());
}

unsigned int PetriNet::reduce_rule_8() {
  if (!interface_.isEmpty()) {
    return 0;
  }
  ReductionCache& cache = *reductionCache_;
  std::unordered_set<const Transition*> stay;
  std::set<Transition*> removal;
  for (Transition* transition : inNameOrderIf(transitions_, [](const Transition& transition) {
         return !transition.getPreset().empty() && loopsBalanced(transition);
       })) {
    if (stay.count(transition) != 0) {
      continue;
    }
    // A partner takes from every input place of the candidate, so it is an output transition of
    // each of them; the first one in name order is found among the output transitions of the
    // input place that has the fewest (the first such place by name).
    const Node* narrowest = *std::min_element(
        transition->getPreset().begin(), transition->getPreset().end(), [](const Node* first, const Node* second) {
          const std::size_t firstSize = first->getPostset().size();
          const std::size_t secondSize = second->getPostset().size();
          return firstSize != secondSize ? firstSize < secondSize : util::ByNameThenAddress()(first, second);
        });
    const std::size_t inputs = transition->getPreset().size();
    for (Node* node : inNameOrderIf(narrowest->getPostset(), [transition, inputs](const Node& partner) {
           return &partner != transition && partner.getPreset().size() >= inputs;
         })) {
      auto* partner = static_cast<Transition*>(node);
      bool covers = true;
      for (const Arc* arc : transition->getPresetArcs()) {
        const Arc* other = findArc(arc->getSourceNode(), *partner);
        if (other == nullptr || other->getWeight() < arc->getWeight()) {
          covers = false;
          break;
        }
      }
      if (covers) {
        removal.insert(transition);
        stay.insert(partner);
        break;
      }
    }
  }
  for (Transition* transition : removal) {
    cache.removeTransition(*transition);
    deleteTransition(*transition);
  }
  return static_cast<unsigned int>(removal.size());
}

// Rules 5, 6 and 9

namespace {

/// The labels of a transition added to another with their multiplicities times a factor; labels
/// that would get the multiplicity 0 are not added.
void addLabels(Transition& target, const Transition& source, unsigned int factor) {
  for (const auto& label : source.getLabels()) {
    const unsigned int multiplicity = label.second * factor;
    if (multiplicity != 0) {
      target.addLabel(*label.first, multiplicity);
    }
  }
}

/// Whether a rule has already taken one of the transitions.
bool anyTaken(const std::set<Node*>& transitions, const std::unordered_set<const Transition*>& used) {
  for (const Node* node : transitions) {
    if (used.count(static_cast<const Transition*>(node)) != 0) {
      return true;
    }
  }
  return false;
}

} // namespace

unsigned int PetriNet::reduce_rule_5() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  std::unordered_set<const Transition*> used;
  std::vector<std::pair<Place*, unsigned int>> accepted;
  auto fits = [&cache, conditionTrue](Place& place) {
    if (cache.emptyPresetPlaces_.count(&place) != 0 || cache.emptyPostsetPlaces_.count(&place) != 0) {
      return false;
    }
    const std::set<Node*>& inputs = place.getPreset();
    const std::set<Node*>& outputs = place.getPostset();
    bool inputsUnlabelled = true;
    for (const Node* node : inputs) {
      const auto* input = static_cast<const Transition*>(node);
      if (input->isSynchronized()) {
        return false;
      }
      inputsUnlabelled = inputsUnlabelled && !isLabelled(*input);
    }
    bool outputLabel = false;
    for (const Node* node : outputs) {
      const auto* output = static_cast<const Transition*>(node);
      if (output->isSynchronized() || !output->getInputLabels().empty()) {
        return false;
      }
      outputLabel = outputLabel || !output->getOutputLabels().empty();
    }
    // An output arc of weight 0 would make the place give up any number of tokens at once.
    const unsigned int k = firstPostsetWeight(place);
    if (k == 0) {
      return false;
    }
    const unsigned int rest = place.getTokenCount() % k;
    if (intersects(inputs, outputs)) {
      return false;
    }
    bool producing = outputLabel;
    bool singleInputs = true;
    for (const Node* output : outputs) {
      producing = producing || !output->getPostset().empty();
      singleInputs = singleInputs && output->getPreset().size() == 1;
    }
    if (!producing || !singleInputs || (!inputsUnlabelled && outputLabel)) {
      return false;
    }
    if (!conditionTrue) {
      const Interval& interval = cache.intervals_[&place];
      if (static_cast<long long>(interval.getLower()) != rest || static_cast<long long>(interval.getUpper()) != rest) {
        return false;
      }
    }
    bool weightsFit = true;
    for (const Arc* arc : place.getPostsetArcs()) {
      weightsFit = weightsFit && arc->getWeight() == k;
    }
    if (outputs.size() == 1) {
      for (const Arc* arc : place.getPresetArcs()) {
        weightsFit = weightsFit && arc->getWeight() % k == 0;
      }
      return weightsFit && !(outputLabel && place.getTokenCount() >= k);
    }
    weightsFit = weightsFit && place.getTokenCount() < k;
    for (const Arc* arc : place.getPresetArcs()) {
      weightsFit = weightsFit && arc->getWeight() == k;
    }
    return weightsFit;
  };
  for (Place* place : inNameOrderIf(places_, fits)) {
    const std::set<Node*>& inputs = place->getPreset();
    const std::set<Node*>& outputs = place->getPostset();
    if (anyTaken(inputs, used) || anyTaken(outputs, used)) {
      continue;
    }
    accepted.emplace_back(place, firstPostsetWeight(*place));
    for (const Node* node : inputs) {
      used.insert(static_cast<const Transition*>(node));
    }
    for (const Node* node : outputs) {
      used.insert(static_cast<const Transition*>(node));
    }
  }

  for (const auto& entry : accepted) {
    Place& place = *entry.first;
    const unsigned int k = entry.second;
    // The single output transition fires as often as the initial tokens allow, all at once.
    if (place.getTokenCount() >= k) {
      const unsigned int firings = place.getTokenCount() / k;
      for (const Arc* arc : firstOf<Transition>(place.getPostset()).getPostsetArcs()) {
        auto& target = static_cast<Place&>(arc->getTargetNode());
        target.setTokenCount(target.getTokenCount() + firings * arc->getWeight());
      }
      place.setTokenCount(place.getTokenCount() % k);
    }
    const std::unordered_map<const Node*, unsigned> inputWeights = presetWeights(place);
    for (Node* inputNode : inNameOrder(place.getPreset())) {
      auto& input = static_cast<Transition&>(*inputNode);
      const unsigned int times = inputWeights.at(&input) / k;
      for (Node* outputNode : inNameOrder(place.getPostset())) {
        auto& output = static_cast<Transition&>(*outputNode);
        Transition& fused = createTransition("");
        fused.mergeNameHistory(input);
        fused.mergeNameHistory(place);
        fused.mergeNameHistory(output);
        for (const Arc* arc : input.getPresetArcs()) {
          createArc(arc->getSourceNode(), fused, arc->getWeight());
        }
        std::map<Place*, unsigned int> produced;
        for (const Arc* arc : input.getPostsetArcs()) {
          if (&arc->getTargetNode() != &place) {
            produced[static_cast<Place*>(&arc->getTargetNode())] += arc->getWeight();
          }
        }
        for (const Arc* arc : output.getPostsetArcs()) {
          produced[static_cast<Place*>(&arc->getTargetNode())] += times * arc->getWeight();
        }
        for (const auto& target : produced) {
          createArc(fused, *target.first, target.second);
        }
        // The fused transition does what the output transition does that many times, on the
        // interface as well as on its arcs.
        addLabels(fused, input, 1);
        addLabels(fused, output, times);
        cache.addTransition(fused);
      }
    }
    const std::set<Node*> inputs = place.getPreset();
    const std::set<Node*> outputs = place.getPostset();
    cache.removePlace(place);
    deletePlace(place);
    for (Node* node : inputs) {
      cache.removeTransition(static_cast<Transition&>(*node));
      deleteTransition(static_cast<Transition&>(*node));
    }
    for (Node* node : outputs) {
      cache.removeTransition(static_cast<Transition&>(*node));
      deleteTransition(static_cast<Transition&>(*node));
    }
  }
  return static_cast<unsigned int>(accepted.size());
}

unsigned int PetriNet::reduce_rule_6() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  std::unordered_set<const Transition*> used;
  std::vector<Place*> accepted;
  auto fits = [&cache, conditionTrue](Place& place) {
    if (cache.emptyPostsetPlaces_.count(&place) != 0) {
      return false;
    }
    const Transition& input = firstOf<Transition>(place.getPreset());
    if (input.isSynchronized()) {
      return false;
    }
    for (const Node* node : place.getPostset()) {
      if (static_cast<const Transition*>(node)->isSynchronized()) {
        return false;
      }
    }
    if (input.getPostset().size() != 1 || !input.getOutputLabels().empty() ||
        place.getPostset().count(const_cast<Transition*>(&input)) != 0) {
      return false;
    }
    if (!conditionTrue) {
      const Interval& interval = cache.intervals_[&place];
      const long long tokens = place.getTokenCount();
      if (interval.getLower() != tokens || interval.getUpper() != tokens) {
        return false;
      }
    }
    bool rejected = false;
    for (const Node* node : input.getPreset()) {
      rejected = rejected || node->getPostset().size() != 1;
    }
    for (const auto& label : input.getLabels()) {
      rejected = rejected || label.first->getTransitions().size() != 1;
    }
    const unsigned int weight = firstPresetWeight(place);
    for (const Arc* arc : place.getPostsetArcs()) {
      rejected = rejected || arc->getWeight() != weight;
    }
    rejected = rejected || weight <= place.getTokenCount();
    if (isLabelled(input)) {
      for (const Node* node : place.getPostset()) {
        rejected = rejected || isLabelled(static_cast<const Transition&>(*node));
      }
    }
    return !rejected;
  };
  for (Place* place : inNameOrderIf(cache.singletonPresetPlaces_, fits)) {
    const Transition& input = firstOf<Transition>(place->getPreset());
    if (used.count(&input) != 0 || anyTaken(place->getPostset(), used)) {
      continue;
    }
    accepted.push_back(place);
    used.insert(&input);
    for (const Node* node : place->getPostset()) {
      used.insert(static_cast<const Transition*>(node));
    }
  }

  for (Place* place : accepted) {
    Transition& input = firstOf<Transition>(place->getPreset());
    const std::set<Node*> outputs = place->getPostset();
    for (Node* node : inNameOrder(outputs)) {
      auto& output = static_cast<Transition&>(*node);
      Transition& fused = createTransition("");
      fused.mergeNameHistory(input);
      fused.mergeNameHistory(*place);
      fused.mergeNameHistory(output);
      std::map<Place*, unsigned int> consumed;
      for (const Arc* arc : input.getPresetArcs()) {
        consumed[static_cast<Place*>(&arc->getSourceNode())] += arc->getWeight();
      }
      for (const Arc* arc : output.getPresetArcs()) {
        if (&arc->getSourceNode() != place) {
          consumed[static_cast<Place*>(&arc->getSourceNode())] += arc->getWeight();
        }
      }
      for (const auto& source : consumed) {
        createArc(*source.first, fused, source.second);
      }
      for (const Arc* arc : output.getPostsetArcs()) {
        createArc(fused, arc->getTargetNode(), arc->getWeight());
      }
      addLabels(fused, input, 1);
      addLabels(fused, output, 1);
      cache.addTransition(fused);
    }
    cache.removeTransition(input);
    deleteTransition(input);
    cache.removePlace(*place);
    deletePlace(*place);
    for (Node* node : outputs) {
      cache.removeTransition(static_cast<Transition&>(*node));
      deleteTransition(static_cast<Transition&>(*node));
    }
  }
  return static_cast<unsigned int>(accepted.size());
}

unsigned int PetriNet::reduce_rule_9() {
  ReductionCache& cache = *reductionCache_;
  const bool conditionTrue = finalCondition_ == true;
  std::unordered_set<const Transition*> used;
  std::vector<Place*> accepted;
  auto fits = [&cache, conditionTrue](Place& place) {
    if (cache.emptyPresetPlaces_.count(&place) != 0) {
      return false;
    }
    const Transition& output = firstOf<Transition>(place.getPostset());
    if (isLabelled(output) || firstPostsetWeight(place) != 1) {
      return false;
    }
    if (!conditionTrue) {
      const Interval& interval = cache.intervals_[&place];
      if (interval.getLower() != 0 || interval.getUpper() != 0) {
        return false;
      }
    }
    return output.getPreset().size() == 1 && !output.getPostset().empty() && output.getPostset().count(&place) == 0;
  };
  for (Place* place : inNameOrderIf(cache.singletonPostsetPlaces_, fits)) {
    const Transition& output = firstOf<Transition>(place->getPostset());
    if (used.count(&output) != 0 || anyTaken(place->getPreset(), used)) {
      continue;
    }
    accepted.push_back(place);
    used.insert(&output);
    for (const Node* node : place->getPreset()) {
      used.insert(static_cast<const Transition*>(node));
    }
  }

  for (Place* place : accepted) {
    Transition& output = firstOf<Transition>(place->getPostset());
    // The output transition fires once for every initial token, all at once.
    const unsigned int tokens = place->getTokenCount();
    if (tokens > 0) {
      for (const Arc* arc : output.getPostsetArcs()) {
        auto& target = static_cast<Place&>(arc->getTargetNode());
        target.setTokenCount(target.getTokenCount() + tokens * arc->getWeight());
      }
      place->setTokenCount(0);
    }
    const std::set<Node*> inputs = place->getPreset();
    const std::unordered_map<const Node*, unsigned> inputWeights = presetWeights(*place);
    for (Node* node : inNameOrder(inputs)) {
      auto& input = static_cast<Transition&>(*node);
      Transition& fused = createTransition("");
      fused.mergeNameHistory(input);
      fused.mergeNameHistory(*place);
      fused.mergeNameHistory(output);
      for (const Arc* arc : input.getPresetArcs()) {
        createArc(arc->getSourceNode(), fused, arc->getWeight());
      }
      addLabels(fused, input, 1);
      std::map<Place*, unsigned int> produced;
      for (const Arc* arc : input.getPostsetArcs()) {
        if (&arc->getTargetNode() != place) {
          produced[static_cast<Place*>(&arc->getTargetNode())] += arc->getWeight();
        }
      }
      const unsigned int times = inputWeights.at(&input);
      for (const Arc* arc : output.getPostsetArcs()) {
        produced[static_cast<Place*>(&arc->getTargetNode())] += times * arc->getWeight();
      }
      for (const auto& target : produced) {
        createArc(fused, *target.first, target.second);
      }
      cache.addTransition(fused);
    }
    cache.removePlace(*place);
    deletePlace(*place);
    for (Node* node : inputs) {
      cache.removeTransition(static_cast<Transition&>(*node));
      deleteTransition(static_cast<Transition&>(*node));
    }
    cache.removeTransition(output);
    deleteTransition(output);
  }
  return static_cast<unsigned int>(accepted.size());
}

// Rules outside the driver

unsigned int PetriNet::reduce_unused_status_places() {
  std::set<Place*> unused;
  for (Place* place : places_) {
    if (place->getPostset().empty() && place->getTokenCount() == 0) {
      unused.insert(unused.end(), place);
    }
  }
  for (Place* place : unused) {
    deletePlace(*place);
  }
  return static_cast<unsigned int>(unused.size());
}

unsigned int PetriNet::reduce_suspicious_transitions() {
  std::set<Transition*> suspicious;
  for (Transition* transition : transitions_) {
    if (transition->isSynchronized()) {
      continue;
    }
    if ((transition->getPostset().empty() && transition->getOutputLabels().empty()) ||
        (transition->getPreset().empty() && transition->getInputLabels().empty())) {
      suspicious.insert(suspicious.end(), transition);
    }
  }
  for (Transition* transition : suspicious) {
    deleteTransition(*transition);
  }
  return static_cast<unsigned int>(suspicious.size());
}

} // namespace vondrel
