#pragma once

#include <istream>

#include "automaton.h"

namespace vondrel {
namespace parser {
namespace sa {

/// Reads a service automaton in the sa form from the stream, to its end; bad input raises
/// exception::InputError.
Automaton parse(std::istream& is);

} // namespace sa
} // namespace parser
} // namespace vondrel
