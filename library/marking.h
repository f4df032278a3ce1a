#pragma once

#include <map>

namespace vondrel {

class PetriNet;
class Place;
class Transition;

/// Token counts of places of one net; a place missing from the map counts as 0.
class Marking {
public:
  using const_iterator = std::map<const Place*, unsigned>::const_iterator;

  Marking();
  /// One entry per place of the net: its initial token count, or 0 when empty is set.
  Marking(PetriNet& net, bool empty);
  Marking(std::map<const Place*, unsigned> map, PetriNet* net);
  Marking(const Marking& other);
  /// A copy re-keyed into another net through a place map that covers every place.
  Marking(const Marking& other, PetriNet* net, std::map<const Place*, const Place*>& placeMap);
  virtual ~Marking();

  /// The place's count; 0 and nothing inserted when it is missing.
  unsigned operator[](const Place& place) const;
  /// The place's count; a missing place is inserted with 0.
  unsigned& operator[](const Place& place);
  bool operator==(const Marking& other) const;
  Marking& operator=(const Marking& other);

  /// Whether every input place holds at least the arc's weight.
  bool activates(const Transition& transition) const;
  /// A new marking after firing the transition; the caller owns it.
  Marking* getSuccessor(const Transition& transition) const;

  void clear();
  unsigned size() const;
  const_iterator begin() const;
  const_iterator end() const;
  const std::map<const Place*, unsigned>& getMap() const;
  PetriNet* getPetriNet() const;

private:
  std::map<const Place*, unsigned> m_;
  PetriNet* net_;
};

} // namespace vondrel
