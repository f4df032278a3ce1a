#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "automaton.h"
#include "petrinet.h"

namespace vondrel {
namespace testing {

/// Selects a writer (and its settings) on a stream.
using SelectWriter = std::function<void(std::ostream&)>;

/// One writer's text of the object, or the text up to the error it ended with and the error's
/// message.
std::string writerText(const PetriNet& net, const SelectWriter& select);
std::string writerText(const Automaton& automaton, const SelectWriter& select);

/// The texts of every net writer (owfn, zorva with formula, pnml, woflan, dot, stat), each after
/// a line with its name.
std::string netTexts(const PetriNet& net);
/// The same for the automaton writers (sa, dot, stat).
std::string automatonTexts(const Automaton& automaton);

} // namespace testing
} // namespace vondrel
