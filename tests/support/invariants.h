#pragma once

#include <gtest/gtest.h>

#include "petrinet.h"

namespace vondrel {
namespace testing {

/// Checks the structural invariants of a net: node sets, name index, arc wiring, synchronized
/// transitions, transition types, label links, and that the final condition mentions only places
/// of the net. Use as EXPECT_TRUE(netInvariantsHold(net)).
::testing::AssertionResult netInvariantsHold(const PetriNet& net);

} // namespace testing
} // namespace vondrel
