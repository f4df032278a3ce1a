#pragma once

#include <string>

#include "petrinet.h"

namespace vondrel {
namespace testing {

/// A canonical text of a net that does not depend on object addresses: one line per item, each
/// group sorted by text, in this order:
///   place NAME tokens=N capacity=C [history=A,B,...] [wasInterface] [maxOccurrence=M]
///   transition NAME type=INTERNAL|INPUT|OUTPUT|INOUT cost=C [history=A,B,...] [roles=R,...]
///              [labels=PORT/NAME:i|o|s*M,...]
///   arc SOURCE -> TARGET weight=W
///   port "NAME" input=A,... output=A,... synchronous=A,...
///   roles R,...                       (only when the net has roles)
///   final FORMULA                     (the formula as formulaText writes it)
/// A history is shown only when it holds more than the current name; label lists are sorted.
std::string netDump(const PetriNet& net);

} // namespace testing
} // namespace vondrel
