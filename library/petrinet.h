#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stack>
#include <string>
#include <unordered_map>
#include <type_traits>
#include <vector>

#include "component.h"
#include "condition.h"
#include "interface.h"
#include "myio.h"

namespace vondrel {

class PetriNet;

namespace util {
class FormulaTextOrder;
struct WritingOrder;

/// The net's name index: the node of a name, the one filed last under it. A node is filed under
/// its current name; its slot keeps that name's hash, so that it is found and taken out by that
/// name also after a rename. One array with linear probing: filing a node allocates nothing but,
/// now and then, a larger array. Names are hashed with a key drawn per process, so that no input
/// can make its names share home slots.
class NameIndex {
public:
  /// The node filed under the name, or null.
  Node* find(const std::string& name) const;
  /// Files the node under its current name, in place of a node filed under that name before.
  void file(Node& node);
  /// Takes the node out if it is filed under the name; returns whether it was.
  bool remove(const std::string& name, const Node& node);
  /// Makes room for that many nodes in all.
  void reserve(std::size_t count);
  std::size_t size() const { return count_; }
  void clear();
  void swap(NameIndex& other) noexcept;

private:
  struct Slot {
    Node* node;
    std::size_t hash;
  };
  std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  std::size_t home(std::size_t hash) const { return hash & (slots_.size() - 1); }
  /// Moves every node into an array of the capacity, a power of two.
  void rehash(std::size_t capacity);

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

/// The net's notification object: keeps its node sets, arc set, presets, postsets and name index
/// current when nodes and arcs are created, renamed, rewired or removed.
class ComponentObserver {
public:
  explicit ComponentObserver(PetriNet& net);

  PetriNet& getPetriNet() const;

  void updatePlaces(Place& place);
  void updateTransitions(Transition& transition);
  void updateTransitionLabels(Transition& transition);
  void updateNodes(Node& node);
  void initializeNodeNameHistory(Node& node);
  void updateNodeNameHistory(Node& node, const std::deque<std::string>& oldHistory);
  /// The same with only the former current name, which is all the index needs; the nodes use it
  /// so that a rename does not copy the whole history.
  void updateNodeName(Node& node, const std::string& oldName);
  void updateArcCreated(Arc& arc);
  void updateArcRemoved(Arc& arc);
  void updateArcMirror(Arc& arc);

private:
  /// Takes a node whose filing failed out of every set and the index again.
  void forgetNode(Node& node);

  PetriNet& net_;
};

/// The elements of either set.
template <typename T> std::set<T> setUnion(const std::set<T>& a, const std::set<T>& b) {
  std::set<T> result;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
  return result;
}

/// The elements of both sets.
template <typename T> std::set<T> setIntersection(const std::set<T>& a, const std::set<T>& b) {
  std::set<T> result;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
  return result;
}

/// The elements of the first set that are not in the second.
template <typename T> std::set<T> setDifference(const std::set<T>& a, const std::set<T>& b) {
  std::set<T> result;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
  return result;
}

namespace detail {

// The strongly-connected-component search of dfsTarjan with the successors of a node given by a
// function, and with an explicit stack of pending successors in place of recursion.
// The containers need only what std::map (operator[] with a stable reference) and std::set (insert
// and count) offer.
template <typename T, typename Successors, typename Visited, typename Numbers, typename Low>
unsigned tarjanSearch(T start, const Successors& successors, std::stack<T>& stack, Visited& visited,
                      unsigned& counter, Numbers& numbers, Low& low) {
  using Set = std::remove_cv_t<std::remove_reference_t<decltype(successors(start))>>;
  // References into the maps stay valid while other entries are added (also in hash maps).
  struct Frame {
    int& number;
    unsigned& low;
    const Set* successors;
    typename Set::const_iterator next;
    unsigned roots;
  };
  std::vector<Frame> path;
  auto enter = [&](T node, int& number) {
    number = static_cast<int>(counter);
    unsigned& nodeLow = low[node];
    nodeLow = counter;
    ++counter;
    stack.push(node);
    visited.insert(node);
    const Set& next = successors(node);
    path.push_back(Frame{number, nodeLow, &next, next.begin(), 0});
  };
  enter(start, numbers[start]);
  unsigned roots = 0;
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next != frame.successors->end()) {
      const T successor = *frame.next++;
      int& number = numbers[successor];
      if (number < 0) {
        enter(successor, number);
      } else if (visited.count(successor) != 0) {
        frame.low = std::min(frame.low, low[successor]);
      }
      continue;
    }
    const unsigned nodeLow = frame.low;
    unsigned found = frame.roots;
    const bool root = nodeLow == static_cast<unsigned>(frame.number);
    path.pop_back();
    if (root) {
      ++found;
      while (!stack.empty() && low[stack.top()] == nodeLow) {
        stack.pop();
      }
    }
    if (path.empty()) {
      roots = found;
    } else {
      Frame& parent = path.back();
      parent.roots += found;
      parent.low = std::min(parent.low, nodeLow);
    }
  }
  return roots;
}

} // namespace detail

/// Tarjan's depth-first search from a node over the postsets: numbers the nodes it reaches, gives
/// them their low values and returns the number of roots of strongly connected components found.
/// The caller enters every node with the number -1 and sets the counter to 0 before the first call.
/// The search does not recurse, so its depth is not bounded by the call stack.
template <typename T>
unsigned dfsTarjan(T node, std::stack<T>& stack, std::set<T>& visited, unsigned& counter,
                   std::map<T, int>& numbers, std::map<T, unsigned>& low) {
  auto postset = [](T n) -> const auto& { return n->getPostset(); };
  return detail::tarjanSearch(node, postset, stack, visited, counter, numbers, low);
}

extern template unsigned dfsTarjan<Node*>(Node*, std::stack<Node*>&, std::set<Node*>&, unsigned&,
                                           std::map<Node*, int>&, std::map<Node*, unsigned>&);

} // namespace util

/// A Petri net or open net: owns its places, transitions, arcs, interface and final condition.
class PetriNet {
  friend class util::ComponentObserver;
  friend struct io::util::NetAccess;
  friend struct util::WritingOrder;
  friend std::istream& io::operator>>(std::istream& stream, PetriNet& net);
  friend class Automaton;

public:
  class ReductionCache;

  /// How an automaton becomes a net.
  enum AutomatonConverter { PETRIFY = 0, GENET = 1, STATEMACHINE = 2 };

  PetriNet();
  /// A deep copy; it takes the default synthesis settings.
  PetriNet(const PetriNet& net);
  virtual ~PetriNet();
  /// Makes this net a deep copy of the other; self-assignment changes nothing.
  PetriNet& operator=(const PetriNet& net);
  /// Takes over the other net's content (as a copy would give it) and leaves the other net empty.
  PetriNet(PetriNet&& net);
  PetriNet& operator=(PetriNet&& net);
  /// The net of the automaton: its state machine (with the default synthesis settings), or the net
  /// that petrify or genet (bounded by the capacity) synthesise from its state graph.
  PetriNet(const Automaton& sa, AutomatonConverter converter, unsigned char capacity);

  const std::set<Node*>& getNodes() const;
  const std::set<Place*>& getPlaces() const;
  const std::set<Transition*>& getTransitions() const;
  const std::set<Transition*>& getSynchronizedTransitions() const;
  const std::set<Arc*>& getArcs() const;
  const std::set<std::string>& getRoles() const;
  unsigned int getWarnings() const;
  void setWarnings(unsigned int warnings);
  Interface& getInterface();
  Condition& getFinalCondition();
  const Condition& getFinalCondition() const;

  /// A new place; an empty name gets the next free "p" name.
  Place& createPlace(const std::string& name = "", unsigned int tokens = 0, unsigned int capacity = 0);
  /// A new internal transition; an empty name gets the next free "t" name.
  Transition& createTransition(const std::string& name = "");
  /// A copy of a transition of another net (names prefixed, no labels and arcs).
  Transition& createTransition(const Transition& transition, const std::string& prefix);
  /// A new arc; nothing is tested.
  Arc& createArc(Node& source, Node& target, unsigned int weight = 1);
  Label& createInputLabel(const std::string& name, const std::string& port = "");
  Label& createOutputLabel(const std::string& name, const std::string& port = "");
  Label& createSynchronizeLabel(const std::string& name, const std::string& port = "");
  Label& createInputLabel(const std::string& name, Port& port);
  Label& createOutputLabel(const std::string& name, Port& port);
  Label& createSynchronizeLabel(const std::string& name, Port& port);
  Port& createPort(const std::string& name);
  /// The base followed by the smallest positive number that is not a node name.
  std::string getUniqueNodeName(const std::string& base) const;

  Node* findNode(const std::string& name) const;
  Place* findPlace(const std::string& name) const;
  Transition* findTransition(const std::string& name) const;
  bool containsNode(const std::string& name) const;
  bool containsNode(const Node& node) const;
  /// The arc from source to target, or null.
  Arc* findArc(const Node& source, const Node& target) const;

  void deleteArc(Arc& arc);
  /// Removes the place's propositions from the final condition, then the place and its arcs.
  void deletePlace(Place& place);
  void deleteTransition(Transition& transition);
  /// Empties the net.
  void clear();

  void addRole(const std::string& role);
  void addRoles(const std::set<std::string>& roles);
  bool isRoleSpecified(const std::string& role) const;
  /// The stream's meta information for the key, else the net's, else the default.
  std::string getMetaInformation(std::ios_base& stream, io::MetaInformation key,
                                 const std::string& defaultValue = "") const;

  static void setPetrify(const std::string& path);
  static void setGenet(const std::string& path);

  /// Runs the synthesis program of the converter on the state-graph file and adds the net it
  /// returns to this net, with the labels that the vector gives its transitions, the label names
  /// of the three sets as interface and the final condition of the "FINAL" transitions. A program
  /// that cannot be started or writes no result, and a result that cannot be read, raise
  /// exception::InputError and leave the net as it was.
  void createFromSTG(std::vector<std::string>& labels, const std::string& filename,
                     std::set<std::string>& inputLabels, std::set<std::string>& outputLabels,
                     std::set<std::string>& synchronousLabels);
  /// The label text of a result transition name: the vector entry of its number, followed by "/"
  /// and its split suffix; std::out_of_range when the name holds no index of the vector.
  std::string remap(const std::string& name, std::vector<std::string>& labels);

  /// Copies ports, labels, transitions, places and arcs of the net, prefixing node names.
  std::map<const Place*, const Place*> copyStructure(const PetriNet& net, const std::string& prefix = "");
  /// Copies the places of the net, prefixing their names.
  std::map<const Place*, const Place*> copyPlaces(const PetriNet& net, const std::string& prefix = "");
  /// Replaces the constraint labels, keyed by this net's transitions of the same names.
  void setConstraintLabels(const std::map<Transition*, std::set<std::string>>& labels);
  PetriNet& prefixNames(const std::string& prefix);
  PetriNet& prefixLabelNames(const std::string& prefix);
  PetriNet& prefixNodeNames(const std::string& prefix);
  /// Names every node "p" followed by a running number, in name order of the former names.
  void canonicalNames();
  /// Swaps input and output labels.
  void mirror();

  // Net algebra: composition, product, normalization, workflow and free-choice tests.

  /// A net without transitions and arcs whose interface is the composition of the two interfaces
  /// (which stay untouched); its only places are those of matched input/output label pairs, its
  /// final condition is true. The three containers, passed empty, tell what became of each label.
  PetriNet(const Interface& firstInterface, const Interface& secondInterface,
           std::map<Label*, Label*>& label2label, std::map<Label*, Place*>& label2place,
           std::set<Label*>& commonLabels);
  /// Replaces this net by its composition with the other net along their interfaces. The prefixes
  /// go before the node names of this net and of the other net; the second also joins the names of
  /// the two transitions in a fused transition. Every node, arc, port and label is a new object.
  void compose(const PetriNet& otherNet, const std::string& prefix, const std::string& netPrefix);
  /// Turns this net into its product with a constraint net: node names of this net get prefix and
  /// ".", copies from the constraint net get netPrefix and ".". Throws exception::InputError, before
  /// any change, when a constraint label names no transition of this net.
  void produce(const PetriNet& otherNet, const std::string& prefix, const std::string& netPrefix);
  /// For each transition of the other net with constraint labels, the transitions of this net that
  /// they name; a name that is no transition of this net throws exception::InputError.
  std::map<Transition*, std::set<Transition*>> translateConstraintLabels(const PetriNet& otherNet);
  /// Gives the target transition a copy of every arc of the source transition, the place end mapped
  /// through the place map when one is given.
  void createArcs(Transition& targetTransition, Transition& sourceTransition,
                  const std::map<const Place*, const Place*>* placeMap);
  /// Whether every transition carries no label or exactly one label with multiplicity 1.
  bool isNormal() const;
  /// Moves every input and output label of a transition that is not normal to a transition of its
  /// own, joined to the former carriers by a buffer place and a capacity place.
  void normalize_classical();
  /// The same as normalize_classical.
  void normalize_rules();
  /// Normalizes the net and maps every transition to the name of its label, or "TAU".
  std::map<Transition*, std::string> normalize();
  /// Whether the net has one source place and one sink place and, once the sink leads back to the
  /// source, every node lies in one strongly connected component. Leaves the net unchanged.
  bool isWorkflow();
  /// Whether the presets of any two transitions are equal or disjoint.
  bool isFreeChoice() const;

  // Structural reduction (the rules and their cache are in petrinet-reduction).

  /// The rules that reduce runs, one bit each in the order of running, and the bit that limits
  /// the run to a single pass. Other bits are ignored.
  enum ReductionRule : unsigned int {
    DEAD_NODES = 0x4,
    RULE_3P = 0x10,
    RULE_3T = 0x20,
    RULE_4 = 0x40,
    RULE_5 = 0x80,
    RULE_6 = 0x100,
    RULE_7 = 0x200,
    RULE_8 = 0x400,
    RULE_9 = 0x800,
    IDENTICAL_PLACES = 0x1000,
    IDENTICAL_TRANSITIONS = 0x2000,
    SERIES_PLACES = 0x4000,
    SERIES_TRANSITIONS = 0x8000,
    SELF_LOOP_PLACES = 0x10000,
    SELF_LOOP_TRANSITIONS = 0x20000,
    SINGLE_PASS = 0x80000
  };
  /// Runs the chosen rules pass after pass until a pass changes nothing (or once, with
  /// SINGLE_PASS); returns the number of passes, at least 1.
  unsigned int reduce(unsigned int rules);
  /// The rules below are run by reduce only (they need its cache); each returns the number of
  /// changes it made, 0 when it found nothing.
  /// Places that can never gain tokens nor enable an output transition, with those transitions.
  unsigned int reduce_dead_nodes();
  /// Places parallel to another place whose final token count follows from the other's.
  unsigned int reduce_rule_3p();
  /// Transitions parallel to another transition.
  unsigned int reduce_rule_3t();
  /// Pairs of places feeding equal transitions, merged; returns the number of pairs.
  unsigned int reduce_rule_4();
  /// Places between input and output transitions that need the same tokens, fused away.
  unsigned int reduce_rule_5();
  /// Places with one input transition, which is fused with each output transition.
  unsigned int reduce_rule_6();
  /// Places that every transition only tests, with all but one of their loop transitions.
  unsigned int reduce_rule_7();
  /// In a closed net, transitions that put back what they take and that another transition covers.
  unsigned int reduce_rule_8();
  /// Places with one output transition, which is fused with each input transition.
  unsigned int reduce_rule_9();
  /// One of two unmarked places with the same neighbours and arcs of weight 1.
  unsigned int reduce_identical_places();
  /// One of two transitions with the same neighbours, arcs of weight 1 and equal labels.
  unsigned int reduce_identical_transitions();
  /// A transition that only moves a token from one place to the next, with the second place.
  unsigned int reduce_series_places();
  /// An unmarked place between two transitions, which are joined into a new transition.
  unsigned int reduce_series_transitions();
  /// Places holding one token that one transition only reads and writes back.
  unsigned int reduce_self_loop_places();
  /// In a closed net, transitions that only take a token from a place and put it back.
  unsigned int reduce_self_loop_transitions();
  /// Whether t1 and t2 are equal apart from the places c and q (the comparison of rule 4).
  bool reduce_isEqual(Transition* t1, Transition* t2, Place* c, Place* q);
  /// Whether every node of the set has exactly one node in its preset.
  bool reduce_singletonPreset(const std::set<Node*>& nodes) const;
  /// Whether every node of the set has an empty postset.
  bool reduce_emptyPostset(const std::set<Node*>& nodes) const;
  /// Changes nothing; returns 0.
  unsigned int reduce_equal_places();
  /// Changes nothing; returns 0.
  unsigned int reduce_remove_initially_marked_places_in_choreographies();
  /// Removes the unmarked places without output transition; needs no cache.
  unsigned int reduce_unused_status_places();
  /// Removes the transitions without synchronous label that put nothing anywhere or need
  /// nothing; needs no cache.
  unsigned int reduce_suspicious_transitions();

  static std::string pathToPetrify_;
  static std::string pathToGenet_;

private:
  void deleteNode(Node& node);
  /// Frees every node and arc at once, for the end of the net's life.
  void destroyNodes();
  /// Moves every node, arc, port, label, the final condition and the net's own data of the other
  /// net into this empty net, pointing them to this net; the other net is left empty.
  void takeContentOf(PetriNet& net);
  void forgetName(const std::string& name);
  /// Makes room in the name index for that many more nodes, for a caller that knows how many
  /// it is about to create.
  void reserveNodeNames(std::size_t count);
  void copyFrom(const PetriNet& net);
  /// Drops the kept orders; called whenever a node is created, renamed or removed.
  void forgetKeptOrders();

  util::ComponentObserver observer_;
  std::set<Node*> nodes_;
  /// The name index; hashed, since nothing walks it in name order.
  util::NameIndex nodesByName_;
  std::set<Place*> places_;
  std::set<Transition*> transitions_;
  std::set<Transition*> synchronizedTransitions_;
  std::set<Arc*> arcs_;
  std::set<std::string> roles_;
  std::map<io::MetaInformation, std::string> meta_;
  std::map<Transition*, std::set<std::string>> constraintLabels_;
  unsigned int warnings_;
  ReductionCache* reductionCache_;
  unsigned char capacity_;
  AutomatonConverter converter_;
  /// Per base of getUniqueNodeName: a number below which every base+number is taken but those in
  /// the set of freed numbers (some of which may be taken again). Declared before the interface,
  /// whose composing constructor already creates places in this net.
  struct UniqueNameHint {
    int next = 1;
    std::set<int> freed;
  };
  mutable std::map<std::string, UniqueNameHint> uniqueNameHints_;
  /// The orders in which the writers list the places, the transitions and the final condition's
  /// children: worked out when first asked for and kept while no node is created, renamed or
  /// removed (and, for the condition, while it does not change), so that writing a net again does
  /// not sort again. Declared before the interface, like the hints.
  struct KeptOrders {
    std::vector<Place*> places;
    std::vector<Transition*> transitions;
    bool placesKnown = false;
    bool transitionsKnown = false;
    std::unique_ptr<const util::FormulaTextOrder> finalCondition;
    std::uint64_t conditionRevision = 0;
  };
  mutable KeptOrders keptOrders_;
  Interface interface_;
  Condition finalCondition_;
  /// Tells this net object apart from every other net of the process, also from a later net at
  /// the same address (the dot writer's id caches remember their net by it).
  const std::uint64_t serial_ = nextSerial();

  static std::uint64_t nextSerial();
};

} // namespace vondrel
