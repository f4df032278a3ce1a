#pragma once

#include <string>

#include "petrinet-reduction.h"
#include "petrinet.h"

namespace vondrel {
namespace testing {

/// The net's private cache pointer, which reduce sets for the length of a call; the tests run
/// single rules under a cache of their own through it.
PetriNet::ReductionCache*& cacheOf(PetriNet& net);

/// Builds places ("name" or "name=tokens"), transitions and arcs ("a>b" or "a>b*weight"), each
/// list separated by blanks.
void build(PetriNet& net, const std::string& places, const std::string& transitions, const std::string& arcs);

} // namespace testing
} // namespace vondrel
