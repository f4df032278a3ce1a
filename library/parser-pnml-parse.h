#pragma once

#include <istream>

#include "petrinet.h"

namespace vondrel {
namespace parser {
namespace pnml {

/// Reads a net from a PNML document on the stream, to its end; nodes and labels are named by
/// their ids. Bad input raises exception::InputError.
PetriNet parse(std::istream& is);

} // namespace pnml
} // namespace parser
} // namespace vondrel
