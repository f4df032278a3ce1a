#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "component.h"
#include "port.h"

namespace vondrel {

class Arc;
class Edge;
class PetriNet;

namespace formula {
class Formula;
class Operator;
} // namespace formula

namespace util {

/// Negative, 0 or positive as the first label goes before, ties with or goes after the second in
/// label order: by name, labels of one name by type (input, output, synchronous), then by their
/// port's name.
inline int compareLabels(const Label& first, const Label& second) {
  const int names = first.getName().compare(second.getName());
  if (names != 0) {
    return names;
  }
  if (first.getType() != second.getType()) {
    return first.getType() < second.getType() ? -1 : 1;
  }
  return first.getPort().getName().compare(second.getPort().getName());
}

/// Orders objects by their names in byte order, so that what is built or written from a set of
/// pointers depends on the net's content, not on where its objects lie in memory. Labels of one
/// name follow their type (input, output, synchronous), then their port's name; other objects of
/// one name keep the order of the set they come from.
struct ByName {
  template <typename Object> bool operator()(const Object* first, const Object* second) const {
    if constexpr (std::is_base_of<Label, Object>::value) {
      return compareLabels(*first, *second) < 0;
    } else if constexpr (std::is_base_of<Node, Object>::value) {
      return first->currentName() < second->currentName();
    } else {
      return first->getName() < second->getName();
    }
  }
};

/// A strict order for the keys of ordered containers: name order, objects of one name by address.
struct ByNameThenAddress {
  template <typename Object> bool operator()(const Object* first, const Object* second) const {
    // Nodes and labels are sorted by the thousand: one comparison of their names.
    if constexpr (std::is_base_of<Node, Object>::value) {
      const int order = first->currentName().compare(second->currentName());
      return order != 0 ? order < 0 : std::less<const Object*>()(first, second);
    } else if constexpr (std::is_base_of<Label, Object>::value) {
      const int order = compareLabels(*first, *second);
      return order != 0 ? order < 0 : std::less<const Object*>()(first, second);
    } else {
      if (ByName()(first, second)) {
        return true;
      }
      return !ByName()(second, first) && std::less<const Object*>()(first, second);
    }
  }
};

/// The first sixteen bytes of a name as two numbers whose order is the names' byte order as far
/// as those bytes go; shorter names are padded with zero bytes.
struct NameKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  explicit NameKey(std::string_view name) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), sizeof bytes));
    for (std::size_t i = 0; i < 8; ++i) {
      high = (high << 8) | bytes[i];
      low = (low << 8) | bytes[8 + i];
    }
  }
  bool operator<(const NameKey& other) const { return high != other.high ? high < other.high : low < other.low; }
  bool operator!=(const NameKey& other) const { return high != other.high || low != other.low; }
};

/// Sorts objects by a strict order whose first key is the name that leadingName gives. Many objects
/// are sorted on the keys of those names first, so that most comparisons stay within the sorted
/// array instead of reaching every object's name; a few are sorted in place.
template <typename Object, typename LeadingName, typename Before>
void sortByLeadingName(std::vector<Object*>& objects, LeadingName leadingName, Before before) {
  if (objects.size() <= 16) {
    std::sort(objects.begin(), objects.end(), before);
    return;
  }
  using Keyed = std::pair<NameKey, Object*>;
  std::vector<Keyed> keyed;
  keyed.reserve(objects.size());
  for (Object* object : objects) {
    keyed.emplace_back(NameKey(leadingName(*object)), object);
  }
  std::sort(keyed.begin(), keyed.end(), [&before](const Keyed& a, const Keyed& b) {
    return a.first != b.first ? a.first < b.first : before(a.second, b.second);
  });
  for (std::size_t i = 0; i < objects.size(); ++i) {
    objects[i] = keyed[i].second;
  }
}

/// Sorts objects into name order, ties by address; nodes and labels on their names' prefixes
/// first (see sortByLeadingName).
template <typename Object> void sortByName(std::vector<Object*>& objects) {
  if constexpr (std::is_base_of<Node, Object>::value) {
    sortByLeadingName(objects, [](const Node& node) -> const std::string& { return node.currentName(); },
                      ByNameThenAddress());
  } else if constexpr (std::is_base_of<Label, Object>::value) {
    sortByLeadingName(objects, [](const Label& label) -> const std::string& { return label.getName(); },
                      ByNameThenAddress());
  } else {
    std::sort(objects.begin(), objects.end(), ByNameThenAddress());
  }
}

/// The members of a pointer set in name order; members of one name keep the set's order. (The
/// ties go by address, which is the set's order, so no stable sort and its buffer is needed.)
template <typename Object> std::vector<Object*> inNameOrder(const std::set<Object*>& objects) {
  std::vector<Object*> ordered(objects.begin(), objects.end());
  sortByName(ordered);
  return ordered;
}


/// Negative, 0 or positive as the first arc goes before, ties with or goes after the second in arc
/// order: by the name of their place, then by the name of their transition, an arc from the place
/// before one towards it.
int compareArcs(const Arc& first, const Arc& second);

/// Orders arcs by compareArcs.
struct ArcOrder {
  bool operator()(const Arc* first, const Arc* second) const { return compareArcs(*first, *second) < 0; }
};

/// Negative, 0 or positive as the first edge goes before, ties with or goes after the second in
/// edge order: by label, then by the number of their destination state.
int compareEdges(const Edge& first, const Edge& second);

/// Orders automaton edges by compareEdges.
struct EdgeOrder {
  bool operator()(const Edge* first, const Edge* second) const { return compareEdges(*first, *second) < 0; }
};

/// The comparison of a proposition as the text forms write it, blanks included: " = ", " # ",
/// " > ", " >= ", " < " or " <= ".
const char* comparisonText(const formula::Formula& proposition);

/// The children of every operator of a formula tree in the byte order of their text in the owfn
/// form ("p = 1", "TRUE", "NOT (x)", "(x AND y)", "(x OR y)"), so that a written formula depends
/// on its content alone.
class FormulaTextOrder {
public:
  using Children = std::vector<const formula::Formula*>;
  using FormulaSet = std::unordered_set<const formula::Formula*>;

  /// The order of the tree below the root; texts are compared piece by piece as far as they
  /// agree, so however deep the tree, ordering it costs about its size times its logarithm.
  explicit FormulaTextOrder(const formula::Formula& root);
  /// The same for the text that leaves the removed subtrees out and writes each proposition on a
  /// place of zeroPlaces as the constant it equals at 0 tokens; an operator left without
  /// children reads TRUE (conjunction), FALSE (disjunction) or nothing (negation). Both sets
  /// must outlive the order.
  FormulaTextOrder(const formula::Formula& root, const FormulaSet& removed,
                   const std::set<const Place*>& zeroPlaces);

  /// Whether the operator belongs to the tree.
  bool covers(const formula::Operator& formula) const;
  /// The children of an operator of the tree that the text keeps, in text order.
  const Children& children(const formula::Operator& formula) const;
  /// Whether a proposition is written as a constant.
  bool isZeroPlace(const formula::Formula& formula) const;

private:
  /// One subtree on a text cursor's stack: how far its text is written, and its children in text
  /// order (operators) or whether it is written as a constant (propositions).
  struct Frame {
    const formula::Formula* formula;
    std::size_t step;
    const Children* children;
    bool constant;
  };
  class Cursor;

  void orderTree(const formula::Formula& root);
  /// The children of one operator in text order.
  Children inTextOrder(const Children& children) const;
  /// The key of the text of a proposition written as it is.
  NameKey propositionKey(const formula::Formula& formula) const;
  /// The text of a formula without children.
  std::string leafText(const formula::Formula& formula) const;
  /// Negative, 0 or positive as the first text goes before, equals or goes after the second.
  int compare(const formula::Formula& first, const formula::Formula& second) const;

  const FormulaSet* removed_;
  const std::set<const Place*>* zeroPlaces_;
  std::unordered_map<const formula::Formula*, Children> children_;
  /// The stacks of the two cursors of a comparison, kept so that comparisons allocate nothing.
  mutable std::vector<Frame> leftFrames_;
  mutable std::vector<Frame> rightFrames_;
};

/// The orders in which the writers list a net's places, transitions and final condition. The net
/// keeps each one from the first request until a node is created, renamed or removed (or, for the
/// condition, until the condition changes), so that writing a net again does not sort again.
/// The references last until then.
struct WritingOrder {
  /// The places and the transitions in name order, ties by address (inNameOrder of their sets).
  static const std::vector<Place*>& places(const PetriNet& net);
  static const std::vector<Transition*>& transitions(const PetriNet& net);
  /// The text order of the final condition's tree.
  static const FormulaTextOrder& finalCondition(const PetriNet& net);
};

} // namespace util
} // namespace vondrel
