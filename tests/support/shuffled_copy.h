#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "petrinet.h"

namespace vondrel {
namespace testing {

/// Allocations unrelated to the nets, made between the creation of their objects so that every
/// build puts the objects elsewhere; now and then one is given back, which leaves a hole.
class Clutter {
public:
  explicit Clutter(unsigned seed) : random_(seed) {}

  /// Makes a few more blocks and now and then frees one of them.
  void scatter();

  /// The elements in an order of this clutter's choosing.
  template <typename Element> std::vector<Element> shuffled(std::vector<Element> elements) {
    std::shuffle(elements.begin(), elements.end(), random_);
    return elements;
  }

private:
  std::mt19937 random_;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

/// A copy of the net (places, ports, labels, transitions, label links, arcs, name histories, costs,
/// roles, capacities, constraint labels, final condition) whose objects are created in an order of
/// the clutter's choosing, with clutter between them.
PetriNet shuffledCopy(const PetriNet& source, Clutter& clutter);

} // namespace testing
} // namespace vondrel
