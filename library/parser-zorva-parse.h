#pragma once

#include <istream>

#include "petrinet.h"

namespace vondrel {
namespace parser {
namespace zorva {

/// Reads a place/transition net in the zorva form from the stream, to its end; bad input raises
/// exception::InputError.
PetriNet parse(std::istream& is);

} // namespace zorva
} // namespace parser
} // namespace vondrel
