/*
 * Routes nets, automata and their parts to the writer or parser that matches the format selected
 * on the stream. A manipulator such as owfn stores the format in the stream's own data. Each
 * inserter for a net or automaton element then looks it up and calls output in that format's
 * namespace, and an element with no case for the format writes nothing. The extractors choose
 * their parser by the same stored format, so it must be selected before the object is read or
 * written. The remaining functions put pointer sets into an order based on names and numbers, so
 * that the text does not follow memory addresses.
 */
#include "myio.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

#include "component.h"
#include "condition.h"
#include "content-order.h"
#include "exception.h"
#include "formula.h"
#include "interface.h"
#include "io-format.h"
#include "parser-owfn-wrapper.h"
#include "parser-pnml-wrapper.h"
#include "parser-sa-wrapper.h"
#include "parser-woflan-wrapper.h"
#include "parser-zorva-wrapper.h"
#include "petrinet.h"
#include "port.h"
#include "state.h"

namespace vondrel {
namespace io {
namespace util {

// Only wraps the value; the stream changes when the result is inserted with <<.
Manipulator<Mode> mode(Mode value) {
  return Manipulator<Mode>{value};
}

Manipulator<Delim> delim(const std::string& text) {
  return Manipulator<Delim>{Delim{text}};
}

// Writes no text. The mode stays on the stream until another one is inserted, so a writer that
// switches it also decides what the elements after it look like.
std::ostream& operator<<(std::ostream& stream, const Manipulator<Mode>& manipulator) {
  StreamMetaData<Mode>::data(stream) = manipulator.data;
  return stream;
}

// Like the mode, the delimiter outlives the statement that sets it and is replaced, not stacked,
// by the next one.
std::ostream& operator<<(std::ostream& stream, const Manipulator<Delim>& manipulator) {
  StreamMetaData<Delim>::data(stream) = manipulator.data;
  return stream;
}

} // namespace util

namespace {
// Works on std::ios_base so that one function serves input and output streams. A later selection
// overwrites the earlier one.
std::ios_base& selectFormat(std::ios_base& stream, util::Format format) {
  util::StreamMetaData<util::Format>::data(stream) = format;
  return stream;
}
} // namespace

// These five formats are the ones that an extractor below can read, so their manipulators accept
// input streams as well: sa for automata, the other four for nets.
std::ios_base& owfn(std::ios_base& stream) { return selectFormat(stream, util::OWFN); }
std::ios_base& zorva(std::ios_base& stream) { return selectFormat(stream, util::ZORVA); }
std::ios_base& pnml(std::ios_base& stream) { return selectFormat(stream, util::PNML); }
std::ios_base& woflan(std::ios_base& stream) { return selectFormat(stream, util::WOFLAN); }
std::ios_base& sa(std::ios_base& stream) { return selectFormat(stream, util::SA); }

// Takes an output stream because dot, like stat, has a writer but no reader; using either on an
// input stream does not compile.
std::ostream& dot(std::ostream& stream) {
  selectFormat(stream, util::DOT);
  return stream;
}

std::ostream& stat(std::ostream& stream) {
  selectFormat(stream, util::STAT);
  return stream;
}

// The field becomes true when noRoles is applied, so true marks the request of noRoles, not a wish
// to see roles.
std::ostream& noRoles(std::ostream& stream) {
  util::StreamMetaData<util::Role>::data(stream).role = true;
  return stream;
}

// Only turns the flag on. It belongs to the stream and not to one net, so it also holds for nets
// written to the same stream later. The zorva writer depends on it for the final condition.
std::ostream& formula(std::ostream& stream) {
  util::StreamMetaData<util::Formula>::data(stream).formula = true;
  return stream;
}

util::Manipulator<std::pair<MetaInformation, std::string>> meta(MetaInformation key,
                                                                const std::string& text) {
  return {std::make_pair(key, text)};
}

namespace {
// Shared by the inserter and the extractor of meta. A second text for the same key replaces the
// first.
void storeMeta(std::ios_base& stream, const std::pair<MetaInformation, std::string>& entry) {
  util::StreamMetaData<util::MetaMap>::data(stream)[entry.first] = entry.second;
}
} // namespace

std::ostream& operator<<(std::ostream& stream,
                         const util::Manipulator<std::pair<MetaInformation, std::string>>& manipulator) {
  storeMeta(stream, manipulator.data);
  return stream;
}

// Consumes no input. The entry waits in the stream's data until a net is read successfully from
// that stream, and is then copied into the net.
std::istream& operator>>(std::istream& stream,
                         const util::Manipulator<std::pair<MetaInformation, std::string>>& manipulator) {
  storeMeta(stream, manipulator.data);
  return stream;
}

namespace util {

const Interface& NetAccess::getInterface(const PetriNet& net) {
  return net.interface_;
}

// Gives null when the transition has no entry, which a caller must tell apart from an entry with
// an empty set. The result points into the net's own map, so it must not be kept beyond the life
// of that entry.
const std::set<std::string>* NetAccess::getConstraintLabels(const PetriNet& net, const Transition& transition) {
  // The map is keyed by mutable pointers; the look-up changes nothing.
  const auto entry = net.constraintLabels_.find(const_cast<Transition*>(&transition));
  return entry == net.constraintLabels_.end() ? nullptr : &entry->second;
}

std::uint64_t NetAccess::getSerial(const PetriNet& net) {
  return net.serial_;
}

namespace {
Format formatOf(std::ios_base& stream) {
  return StreamMetaData<Format>::data(stream);
}
} // namespace

// A stream set to stat or sa has no form for a single place: nothing is written, no exception is
// raised here and the stream's state stays as it was. The inserters below treat their unsupported
// formats in the same way.
std::ostream& operator<<(std::ostream& stream, const Place& place) {
  switch (formatOf(stream)) {
  case OWFN:
    __owfn::output(stream, place);
    break;
  case WOFLAN:
    __woflan::output(stream, place);
    break;
  case ZORVA:
    __zorva::output(stream, place);
    break;
  case DOT:
    __dot::output(stream, place);
    break;
  case PNML:
    __pnml::output(stream, place);
    break;
  default:
    break;
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Transition& transition) {
  switch (formatOf(stream)) {
  case OWFN:
    __owfn::output(stream, transition);
    break;
  case WOFLAN:
    __woflan::output(stream, transition);
    break;
  case ZORVA:
    __zorva::output(stream, transition);
    break;
  case DOT:
    __dot::output(stream, transition);
    break;
  case PNML:
    __pnml::output(stream, transition);
    break;
  default:
    break;
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Arc& arc) {
  switch (formatOf(stream)) {
  case OWFN:
    __owfn::output(stream, arc);
    break;
  case WOFLAN:
    __woflan::output(stream, arc);
    break;
  case ZORVA:
    __zorva::output(stream, arc);
    break;
  case DOT:
    __dot::output(stream, arc);
    break;
  case PNML:
    __pnml::output(stream, arc);
    break;
  default:
    break;
  }
  return stream;
}

// Woflan and zorva have no case here because their writers have no output for a label; ports and
// interfaces are limited to the same three formats.
std::ostream& operator<<(std::ostream& stream, const Label& label) {
  switch (formatOf(stream)) {
  case OWFN:
    __owfn::output(stream, label);
    break;
  case DOT:
    __dot::output(stream, label);
    break;
  case PNML:
    __pnml::output(stream, label);
    break;
  default:
    break;
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Port& port) {
  switch (formatOf(stream)) {
  case OWFN:
    __owfn::output(stream, port);
    break;
  case DOT:
    __dot::output(stream, port);
    break;
  case PNML:
    __pnml::output(stream, port);
    break;
  default:
    break;
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Interface& interface) {
  switch (formatOf(stream)) {
  case OWFN:
    __owfn::output(stream, interface);
    break;
  case DOT:
    __dot::output(stream, interface);
    break;
  case PNML:
    __pnml::output(stream, interface);
    break;
  default:
    break;
  }
  return stream;
}

// Capacity groups and named place groups exist only in the owfn text, so a plain test takes the
// place of the switch.
std::ostream& operator<<(std::ostream& stream, const std::pair<unsigned, std::set<Place*>>& group) {
  if (formatOf(stream) == OWFN) {
    __owfn::output(stream, group);
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const std::pair<std::string, std::set<Place*>>& group) {
  if (formatOf(stream) == OWFN) {
    __owfn::output(stream, group);
  }
  return stream;
}

// Finds the dynamic type of the node and inserts it again as a place or transition, which leads to
// the format switch of that overload. A node that is neither writes nothing.
std::ostream& operator<<(std::ostream& stream, const Node& node) {
  if (const Place* place = dynamic_cast<const Place*>(&node)) {
    stream << *place;
  } else if (const Transition* transition = dynamic_cast<const Transition*>(&node)) {
    stream << *transition;
  }
  return stream;
}

// The format is not examined here: the virtual-style call hands the stream to the formula, whose
// own output member decides what is written.
std::ostream& operator<<(std::ostream& stream, const formula::Formula& formula) {
  formula.output(stream);
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Condition& condition) {
  condition.getFormula().output(stream);
  return stream;
}

const std::string& sortName(const Node* node) {
  return node->currentName();
}

// An arc is named after its place, so the arcs that join one place to several transitions all
// share one sort name.
const std::string& sortName(const Arc* arc) {
  return arc->getPlace()->currentName();
}

std::ostream& operator<<(std::ostream& stream, const State& state) {
  if (formatOf(stream) == SA) {
    __sa::output(stream, state);
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Edge& edge) {
  if (formatOf(stream) == SA) {
    __sa::output(stream, edge);
  }
  return stream;
}

bool compareContainerElements(const Node* a, const Node* b) {
  return a->currentName() < b->currentName();
}

bool compareContainerElements(Place* a, Place* b) {
  return a->currentName() < b->currentName();
}

bool compareContainerElements(const Place* a, const Place* b) {
  return a->currentName() < b->currentName();
}

bool compareContainerElements(Transition* a, Transition* b) {
  return a->currentName() < b->currentName();
}

bool compareContainerElements(Arc* a, Arc* b) {
  return vondrel::util::ArcOrder()(a, b);
}

bool compareContainerElements(const std::string& a, const std::string& b) {
  return a < b;
}

// Treats all formulas as equivalent, so a sort with this comparison gets no order from it, and
// only a stable sort is sure to leave the children of an operator in their given order.
bool compareContainerElements(const formula::Formula*, const formula::Formula*) {
  return false;
}

bool compareContainerElements(Label* a, Label* b) {
  return vondrel::util::ByName()(a, b);
}

bool compareContainerElements(const Label* a, const Label* b) {
  return vondrel::util::ByName()(a, b);
}

bool compareContainerElements(Edge* a, Edge* b) {
  return vondrel::util::EdgeOrder()(a, b);
}

namespace {

// The set iterates by address, which can differ from run to run; sorting a copy by name makes the
// output repeatable.
template <typename Object> std::vector<Object*> nodesInOutputOrder(const std::set<Object*>& nodes) {
  std::vector<Object*> ordered(nodes.begin(), nodes.end());
  vondrel::util::sortByName(ordered);
  return ordered;
}

/// Sorts entries that carry their sort keys beside an object and gives the objects in that order.
template <typename Keyed, typename Object, typename Less>
std::vector<Object*> objectsInOrder(std::vector<Keyed>& keyed, Object* Keyed::*object, Less less) {
  // std::sort may reorder entries that compare equal, so the orders passed in end with a pointer
  // comparison that leaves no two objects tied.
  std::sort(keyed.begin(), keyed.end(), less);
  std::vector<Object*> ordered;
  ordered.reserve(keyed.size());
  for (const Keyed& entry : keyed) {
    ordered.push_back(entry.*object);
  }
  return ordered;
}

} // namespace

std::vector<Node*> inOutputOrder(const std::set<Node*>& elements) {
  return nodesInOutputOrder(elements);
}

std::vector<Place*> inOutputOrder(const std::set<Place*>& elements) {
  return nodesInOutputOrder(elements);
}

std::vector<const Place*> inOutputOrder(const std::set<const Place*>& elements) {
  return nodesInOutputOrder(elements);
}

std::vector<Transition*> inOutputOrder(const std::set<Transition*>& elements) {
  return nodesInOutputOrder(elements);
}

std::vector<Label*> inOutputOrder(const std::set<Label*>& elements) {
  return vondrel::util::inNameOrder(elements);
}

std::vector<const Label*> inOutputOrder(const std::set<const Label*>& elements) {
  return vondrel::util::inNameOrder(elements);
}

// Orders arcs by place name, then transition name, then direction. When p1 and t1 are joined both
// ways, the names tie and the arc from p1 to t1 comes before the one from t1 to p1.
std::vector<Arc*> inOutputOrder(const std::set<Arc*>& elements) {
  // The names that the order compares are looked up once per arc, not at every comparison.
  struct Keyed {
    vondrel::util::NameKey placeKey;
    // The two views refer to the names held by the nodes, so no node may be renamed or destroyed
    // while the entries are in use.
    std::string_view place;
    std::string_view transition;
    bool fromPlace;
    Arc* arc;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(elements.size());
  for (Arc* arc : elements) {
    const Place* place = arc->getPlace();
    // An arc joins one place and one transition, so this single test gives the direction and also
    // tells which end is the transition.
    const bool fromPlace = &arc->getSourceNode() == place;
    const std::string& placeName = place->currentName();
    const std::string& transitionName = (fromPlace ? arc->getTargetNode() : arc->getSourceNode()).currentName();
    keyed.push_back({vondrel::util::NameKey(placeName), placeName, transitionName, fromPlace, arc});
  }
  return objectsInOrder(keyed, &Keyed::arc, [](const Keyed& a, const Keyed& b) {
    // The full names are compared only when the keys tie, so NameKey has to agree with the string
    // order; otherwise the result would not be sorted by name.
    if (a.placeKey != b.placeKey) {
      return a.placeKey < b.placeKey;
    }
    if (const int places = a.place.compare(b.place)) {
      return places < 0;
    }
    if (const int transitions = a.transition.compare(b.transition)) {
      return transitions < 0;
    }
    if (a.fromPlace != b.fromPlace) {
      return a.fromPlace;
    }
    return std::less<const Arc*>()(a.arc, b.arc);
  });
}

// Labels compare as text but destinations as numbers: label "b10" comes before "b2", while among
// edges with the same label destination 9 comes before 10.
std::vector<Edge*> inOutputOrder(const std::set<Edge*>& elements) {
  // A state has a few edges: their labels and destinations are looked up once, side by side.
  struct Keyed {
    std::string_view label;
    unsigned destination;
    Edge* edge;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(elements.size());
  for (Edge* edge : elements) {
    keyed.push_back({edge->getLabel(), edge->getDestination().getName(), edge});
  }
  return objectsInOrder(keyed, &Keyed::edge, [](const Keyed& a, const Keyed& b) {
    if (const int labels = a.label.compare(b.label)) {
      return labels < 0;
    }
    if (a.destination != b.destination) {
      return a.destination < b.destination;
    }
    return std::less<const Edge*>()(a.edge, b.edge);
  });
}

// The multimap sorts by capacity and keeps equal keys in insertion order, so places inside one
// group stand in address order, not name order. Capacities 5, 0 and 0 give a group 0 with two
// places, followed by a group 5 with one.
std::multimap<unsigned, Place*> groupPlacesByCapacity(const std::set<Place*>& places) {
  std::multimap<unsigned, Place*> groups;
  for (Place* place : places) {
    groups.emplace(place->getCapacity(), place);
  }
  return groups;
}

std::set<Place*> filterMarkedPlaces(const std::set<Place*>& places) {
  std::set<Place*> marked;
  for (Place* place : places) {
    if (place->getTokenCount() != 0) {
      // The source set is walked in ascending order, so each new element belongs at the end and
      // the hint makes the insertion constant time on average.
      marked.insert(marked.end(), place);
    }
  }
  return marked;
}

} // namespace util

std::ostream& operator<<(std::ostream& stream, const PetriNet& net) {
  switch (util::formatOf(stream)) {
  case util::STAT:
    __stat::output(stream, net);
    break;
  case util::OWFN:
    __owfn::output(stream, net);
    break;
  case util::WOFLAN:
    __woflan::output(stream, net);
    break;
  case util::ZORVA:
    __zorva::output(stream, net);
    break;
  case util::DOT:
    __dot::output(stream, net);
    break;
  case util::PNML:
    __pnml::output(stream, net);
    break;
  default:
    break;
  }
  return stream;
}

// Automata have their own set of formats: stat and dot are shared with nets, sa is theirs alone,
// and a net format such as owfn writes nothing.
std::ostream& operator<<(std::ostream& stream, const Automaton& automaton) {
  switch (util::formatOf(stream)) {
  case util::STAT:
    __stat::output(stream, automaton);
    break;
  case util::SA:
    __sa::output(stream, automaton);
    break;
  case util::DOT:
    __dot::output(stream, automaton);
    break;
  default:
    break;
  }
  return stream;
}

// The parser finishes before the assignment, so an exception from it leaves the automaton
// unchanged. With any format other than sa, nothing is read from the stream.
std::istream& operator>>(std::istream& stream, Automaton& automaton) {
  if (util::StreamMetaData<util::Format>::data(stream) == util::SA) {
    automaton = parser::sa::parse(stream);
  }
  return stream;
}

// After a successful read the net's meta information is replaced as a whole by the stream's
// entries, not merged with them, so entries must be put on the stream before the net is read.
std::istream& operator>>(std::istream& stream, PetriNet& net) {
  switch (util::StreamMetaData<util::Format>::data(stream)) {
  case util::OWFN:
    parser::readNet<parser::owfn::Parser>(stream, net);
    break;
  case util::WOFLAN:
    parser::readNet<parser::woflan::Parser>(stream, net);
    break;
  case util::ZORVA:
    parser::readNet<parser::zorva::Parser>(stream, net);
    break;
  case util::PNML:
    parser::readNet<parser::pnml::Parser>(stream, net);
    break;
  default:
    // No net reader for this format (or none selected): the net and the stream stay as they are.
    return stream;
  }
  // Only a successful read gets here, so a failed one leaves the net's meta information too.
  net.meta_ = util::StreamMetaData<util::MetaMap>::data(stream);
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const exception::Error& error) {
  return stream << error.message_;
}

std::ostream& operator<<(std::ostream& stream, const exception::InputError& error) {
  stream << error.filename_;
  if (error.line_ > 0) {
    // Going through std::to_string keeps the number in plain decimal, even when the stream is set
    // to hexadecimal or its locale groups digits.
    stream << ':' << std::to_string(error.line_);
  }
  stream << ": error";
  if (!error.token_.empty()) {
    if (error.type_ == exception::InputError::SYNTAX_ERROR) {
      stream << " near '" << error.token_ << '\'';
    } else {
      stream << ": '" << error.token_ << '\'';
    }
  }
  return stream << ": " << error.message_;
}

// The line number is written unconditionally here, unlike for input errors, where 0 means that no
// line is given.
std::ostream& operator<<(std::ostream& stream, const exception::AssertionFailedError& error) {
  return stream << error.file_ << ':' << std::to_string(error.line_) << ": assertion failed: "
                << error.message_;
}

} // namespace io
} // namespace vondrel
