#pragma once

#include <map>
#include <set>

#include "formula.h"
#include "petrinet.h"

namespace vondrel {

/// The bookkeeping of one PetriNet::reduce call: the places and transitions with an empty or a
/// one-element preset or postset, and the interval of final token counts of every place.
///
/// The cache does not observe the net. The rules report every node they delete, create or rewire
/// through the four operations below; arcs changed between such calls stay invisible until the
/// nodes at them are filed again. A place's interval is computed when the place is filed and is
/// not refreshed when the final condition changes later. A cache made for some rules keeps only
/// what those rules read: the sets by size, the intervals, or neither; what it does not keep stays
/// empty.
class PetriNet::ReductionCache {
public:
  /// Files every place and transition of the net by its current sizes and takes the interval of
  /// every place from the net's final condition.
  explicit ReductionCache(PetriNet& net);
  /// The same for the given rules (ReductionRule bits) only: the sets when one of them reads them,
  /// the intervals when one of them reads them.
  ReductionCache(PetriNet& net, unsigned int rules);
  /// Frees the sets and the intervals; the net is not touched.
  ~ReductionCache();

  ReductionCache(const ReductionCache&) = delete;
  ReductionCache& operator=(const ReductionCache&) = delete;

  /// Files a new or changed place by its current sizes, takes its interval from the final
  /// condition as it stands, and files its neighbours again by their current sizes.
  void addPlace(Place& place);
  /// Takes out a place that still has all its arcs and files its neighbours as they will be once
  /// the place and its arcs are gone.
  void removePlace(Place& place);
  /// Files a new or changed transition and files its neighbours again by their current sizes.
  void addTransition(Transition& transition);
  /// Takes out a transition that still has all its arcs and files its neighbours as they will be
  /// once the transition and its arcs are gone.
  void removeTransition(Transition& transition);

  /// The net being reduced.
  PetriNet& net_;
  /// Whether the sets by size are filled and kept current.
  const bool keepsSizes_;
  /// Whether the intervals are filled and kept current.
  const bool keepsIntervals_;
  /// Places with no input transition.
  std::set<Place*> emptyPresetPlaces_;
  /// Transitions with no input place.
  std::set<Transition*> emptyPresetTransitions_;
  /// Places with no output transition.
  std::set<Place*> emptyPostsetPlaces_;
  /// Transitions with no output place.
  std::set<Transition*> emptyPostsetTransitions_;
  /// Places with exactly one input transition.
  std::set<Place*> singletonPresetPlaces_;
  /// Transitions with exactly one input place.
  std::set<Transition*> singletonPresetTransitions_;
  /// Places with exactly one output transition.
  std::set<Place*> singletonPostsetPlaces_;
  /// Transitions with exactly one output place.
  std::set<Transition*> singletonPostsetTransitions_;
  /// For each place, the interval of its final token counts, taken from the final condition.
  std::map<Place*, formula::Interval> intervals_;
};

} // namespace vondrel
