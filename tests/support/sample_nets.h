#pragma once

#include "petrinet.h"

namespace vondrel {
namespace testing {

/// The two-place cycle of the exploration's worked example: p (1 token) -> forth (input label a)
/// -> q -> back (output label b) -> p, final when q holds one token.
void buildWorkedExample(PetriNet& net);

} // namespace testing
} // namespace vondrel
