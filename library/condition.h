#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "formula.h"

namespace vondrel {

class PetriNet;
class Place;
class Marking;
namespace util {
struct WritingOrder;
}

/// The final condition of a net; owns one formula tree, never absent.
class Condition {
  friend class PetriNet;
  friend struct util::WritingOrder;

public:
  /// The constant true.
  Condition();
  /// A copy of the other condition with every place replaced by its image in the map, which must
  /// hold every place the other condition mentions (std::out_of_range otherwise).
  Condition(const Condition& other, const std::map<const Place*, const Place*>& placeMap);
  virtual ~Condition();

  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  const formula::Formula& getFormula() const;
  bool isSatisfied(const Marking& marking) const;

  /// Stores a copy of the formula; the formula may be part of this condition's own tree.
  Condition& operator=(const formula::Formula& formula);
  /// Stores the constant true or false.
  Condition& operator=(bool value);
  /// Whether the root is the constant true (or false).
  bool operator==(bool value) const;

  /// Every place that some proposition mentions.
  std::set<const Place*> concerningPlaces() const;
  /// The token counts of the place that the condition allows.
  formula::Interval getPlaceInterval(const Place& place) const;

  /// Replaces the negations by negated children and != by < or >.
  void removeNegation();
  /// removeNegation, then expands conjunctions over their disjunction children.
  void dnf();
  /// Decides the propositions on the place by its token count in the net.
  void evaluatePlace(const Place& place);
  /// Moves the propositions on the place to the replacement.
  void replacePlace(const Place& place, const Place& replacement);
  /// Removes every proposition on the place; a condition left with nothing becomes true.
  void removePlace(const Place& place);
  /// The condition becomes the negation of its old formula.
  void negate();
  /// The condition becomes the conjunction with the other condition moved through the place map.
  void conjunct(const Condition& other, const std::map<const Place*, const Place*>& placeMap);
  /// Conjoins place == 0 for every place of the net that the condition does not mention.
  void allOtherPlacesEmpty(PetriNet& net);
  /// Conjoins (or, with conjunction false, disjoins) a copy of the proposition.
  void addProposition(const formula::Proposition& proposition, bool conjunction);
  /// Adds the marking as one more final marking.
  void addMarking(const Marking& marking);

private:
  /// Makes the tree copy-shaped (see copyShaped_), copying it once when it is not.
  void makeCopyShaped();
  /// Replaces the root by what the combination builds from it, taking the root over; on an
  /// exception the combination leaves the root as it was and the condition keeps it.
  template <typename Combine> void combineRoot(Combine combine);

  /// Counts the changes, so that an order worked out for the tree can tell that it is stale.
  void changed() { ++revision_; }

  formula::Formula* formula_;
  std::uint64_t revision_ = 0;
  /// Whether the tree has the shape that a copy of it has (no constant true in a conjunction, no
  /// constant false in a disjunction, no operator directly below one of its own class), so that
  /// a combination can take the tree over instead of copying it and build the same tree.
  bool copyShaped_;
};

} // namespace vondrel
