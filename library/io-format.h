#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <utility>

#include "myio.h"

namespace vondrel {
namespace io {

/// The owfn writer: the open net in the owfn text form, and its parts.
namespace __owfn {

/// The whole net: header, interface, places, roles, initial marking, final condition, transitions.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// The INTERFACE section, with PORT blocks when the net has ports besides the default port.
std::ostream& output(std::ostream& stream, const Interface& interface);
/// One PORT block.
std::ostream& output(std::ostream& stream, const Port& port);
/// One TRANSITION block.
std::ostream& output(std::ostream& stream, const Transition& transition);
/// The place name, with its token count in the marking mode.
std::ostream& output(std::ostream& stream, const Place& place);
/// The name of the arc's place, with its weight above 1.
std::ostream& output(std::ostream& stream, const Arc& arc);
/// The label name.
std::ostream& output(std::ostream& stream, const Label& label);
/// One capacity group of the PLACE section.
std::ostream& output(std::ostream& stream, const std::pair<unsigned, std::set<Place*>>& group);
/// A name followed by its places.
std::ostream& output(std::ostream& stream, const std::pair<std::string, std::set<Place*>>& group);

std::ostream& output(std::ostream& stream, const formula::Negation& formula);
std::ostream& output(std::ostream& stream, const formula::Conjunction& formula);
std::ostream& output(std::ostream& stream, const formula::Disjunction& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaTrue& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaFalse& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaEqual& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaNotEqual& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula);

} // namespace __owfn

/// The pnml writer: the net as a PNML document with its ports, places, transitions, arcs and its
/// final condition as final markings.
namespace __pnml {

/// The whole document: header comment, ports, net and final markings.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// The ports section; only the default port when the net has no other.
std::ostream& output(std::ostream& stream, const Interface& interface);
/// The label declarations of one port, one a line.
std::ostream& output(std::ostream& stream, const Port& port);
/// One label declaration, without line feed.
std::ostream& output(std::ostream& stream, const Label& label);
/// One place with its initial marking.
std::ostream& output(std::ostream& stream, const Place& place);
/// One transition with references to its labels.
std::ostream& output(std::ostream& stream, const Transition& transition);
/// One arc, numbered in the order in which the arcs of one net are written.
std::ostream& output(std::ostream& stream, const Arc& arc);

/// One place entry of a final marking.
std::ostream& output(std::ostream& stream, const formula::FormulaEqual& formula);
/// The children in one marking; exception::NotImplementedError when there are none.
std::ostream& output(std::ostream& stream, const formula::Conjunction& formula);
/// Each child as a marking of its own; exception::NotImplementedError when there are none.
std::ostream& output(std::ostream& stream, const formula::Disjunction& formula);
/// "NOT (" and the child; exception::NotImplementedError when there is none.
std::ostream& output(std::ostream& stream, const formula::Negation& formula);
/// Nothing: a constant gives an empty marking.
std::ostream& output(std::ostream& stream, const formula::FormulaTrue& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaFalse& formula);
/// The place name, the comparison and the number, as plain text.
std::ostream& output(std::ostream& stream, const formula::FormulaNotEqual& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula);
std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula);

} // namespace __pnml

/// The stat writer: one line of size figures.
namespace __stat {

/// "|P|= ", "|P_in|= ", "|P_out|= ", "|T|= " and "|F|= " with their figures, without a line feed.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// "|Q|= " with the number of states and "|E|= " with the number of edges, without a line feed.
std::ostream& output(std::ostream& stream, const Automaton& automaton);

} // namespace __stat

/// The sa writer: a service automaton as its label lists and its states with their edges.
namespace __sa {

/// The INTERFACE lists and the NODES section with every state in the automaton's order.
std::ostream& output(std::ostream& stream, const Automaton& automaton);
/// The state's number, its annotation and its outgoing edges.
std::ostream& output(std::ostream& stream, const State& state);
/// The edge's label and the number of its destination.
std::ostream& output(std::ostream& stream, const Edge& edge);

} // namespace __sa

} // namespace io
} // namespace vondrel
