#pragma once

#include <istream>

#include "petrinet.h"

namespace vondrel {
namespace parser {
namespace owfn {

/// Reads an open net in the owfn form from the stream, to its end; bad input raises
/// exception::InputError.
PetriNet parse(std::istream& is);

} // namespace owfn
} // namespace parser
} // namespace vondrel
