#pragma once

#include <gtest/gtest.h>

#include "petrinet.h"

namespace vondrel {
namespace testing {

/// How closely a transition's type must follow its labels: exactly, or only so far that it covers
/// every label it carries. Removing a label leaves the type as it was until the transition's arcs
/// next change, so after removals only the second holds.
enum class TypeCheck { EXACT, COVERS_LABELS };

/// Checks the structural invariants of a net: node sets, name index, arc wiring, synchronized
/// transitions, transition types, label links (both sides agree, and every label a transition
/// carries is a label of the net's interface), and that the final condition mentions only places
/// of the net. Use as EXPECT_TRUE(netInvariantsHold(net)).
::testing::AssertionResult netInvariantsHold(const PetriNet& net, TypeCheck types = TypeCheck::EXACT);

} // namespace testing
} // namespace vondrel
