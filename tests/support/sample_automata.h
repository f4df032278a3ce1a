#pragma once

#include "automaton.h"

namespace vondrel {
namespace testing {

/// The state-graph example: states 0 (initial) and 1 (final), created in this order, and the edges
/// 0 -a-> 1 (input), 1 -b-> 0 (output) and 1 -a-> 1.
void buildStateGraphExample(Automaton& automaton);

} // namespace testing
} // namespace vondrel
