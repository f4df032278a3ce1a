#pragma once

#include <istream>

#include "petrinet.h"

namespace vondrel {
namespace parser {
namespace woflan {

/// Reads a net in the woflan form from the stream, to its end; bad input raises
/// exception::InputError.
PetriNet parse(std::istream& is);

} // namespace woflan
} // namespace parser
} // namespace vondrel
