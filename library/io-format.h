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
/// When the default port holds labels beside named ports, interface and places are written as
/// typed places followed by the port assignments, the form that keeps those labels.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// The INTERFACE section, with PORT blocks when the net has ports besides the default port.
std::ostream& output(std::ostream& stream, const Interface& interface);
/// One PORT block.
std::ostream& output(std::ostream& stream, const Port& port);
/// One TRANSITION block.
std::ostream& output(std::ostream& stream, const Transition& transition);
/// The place name, with its token count in the marking mode.
std::ostream& output(std::ostream& stream, const Place& place);
/// The name of the arc's place, with its weight when that is not 1.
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

/// The zorva writer: a place/transition net in the zorva text form, and its parts. Capacities,
/// the interface, roles and costs are not written; the final condition only on request.
namespace __zorva {

/// The whole net: header, places, marking, transitions and, with io::formula, the condition.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// One TRANSITION block with its CONSUME and PRODUCE lists.
std::ostream& output(std::ostream& stream, const Transition& transition);
/// The place name, with ":" and its token count in the marking mode.
std::ostream& output(std::ostream& stream, const Place& place);
/// The name of the arc's place, ":" and its weight.
std::ostream& output(std::ostream& stream, const Arc& arc);

/// Formula nodes; an operator without children raises exception::NotImplementedError.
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

} // namespace __zorva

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

/// The woflan writer: places with their initial tokens, transitions with their arcs, an arc's
/// weight written as repetitions of its place's name.
namespace __woflan {

/// The header comment, the places, the transitions and the end comment.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// One place declaration without its ";".
std::ostream& output(std::ostream& stream, const Place& place);
/// One transition declaration without its ";", ending with a line feed; an arc list that would
/// hold no name is left out with its keyword.
std::ostream& output(std::ostream& stream, const Transition& transition);
/// The quoted name of the arc's place, once per unit of weight.
std::ostream& output(std::ostream& stream, const Arc& arc);

} // namespace __woflan

/// The dot writer: nets and service automata as Graphviz graphs, for display only. Places,
/// transitions and interface labels get short graph ids ("p1", "t1", "i1", "o1", "s1"), kept in
/// process-wide caches for the last net written, so the writer is used by one thread at a time.
namespace __dot {

/// The whole net graph: interface, places, transitions, inner cluster, arcs and label edges.
/// Leaves the stream with the delimiter "\n" and the mode NAMES.
std::ostream& output(std::ostream& stream, const PetriNet& net);
/// The whole automaton graph: states, the start edge to an initial state, and the edges.
std::ostream& output(std::ostream& stream, const Automaton& automaton);
/// The interface section: the default port's labels, or one cluster per named port.
std::ostream& output(std::ostream& stream, const Interface& interface);
/// One port cluster; the clusters of one net are numbered on across writes.
std::ostream& output(std::ostream& stream, const Port& port);
/// By the stream's mode: the label's declaration, or its ids inside a cluster.
std::ostream& output(std::ostream& stream, const Label& label);
/// By the stream's mode: the place's declaration, its ids inside a cluster, or its bare id.
std::ostream& output(std::ostream& stream, const Place& place);
/// By the stream's mode: the transition's declaration, its label edges (NAMES), its ids inside a
/// cluster, or its bare id.
std::ostream& output(std::ostream& stream, const Transition& transition);
/// The arc between the ids of its ends, labelled with a weight above 1.
std::ostream& output(std::ostream& stream, const Arc& arc);
/// A place or transition with the attribute text, by the stream's mode.
std::ostream& output(std::ostream& stream, const Node& node, const std::string& attributes);

/// The node's id in its net, followed by "_l" for the companion that carries its name.
std::string getNodeName(const Node& node, bool companion);
/// The label's id in its net, followed by "_l" for the companion that carries its name.
std::string getLabelName(const Label& label, bool companion);

} // namespace __dot

} // namespace io
} // namespace vondrel
