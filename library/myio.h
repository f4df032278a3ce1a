#pragma once

#include <algorithm>
#include <cstdint>
#include <ios>
#include <iosfwd>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "component.h"

namespace vondrel {

class PetriNet;
class Automaton;
class Node;
class Place;
class Transition;
class Arc;
class Interface;
class Port;
class Label;
class Condition;
class State;
class Edge;

namespace exception {
class Error;
class InputError;
class AssertionFailedError;
} // namespace exception

namespace formula {
class Formula;
class Negation;
class Conjunction;
class Disjunction;
class FormulaTrue;
class FormulaFalse;
class FormulaEqual;
class FormulaNotEqual;
class FormulaGreater;
class FormulaGreaterEqual;
class FormulaLess;
class FormulaLessEqual;
} // namespace formula

namespace io {

/// Keys of the meta information kept per stream and per net.
enum MetaInformation { INPUTFILENAME = 0, OUTPUTFILENAME = 1, INVOCATION = 2, CREATOR = 3 };

namespace util {

/// The net format selected on a stream; a stream starts with none of them.
enum Format { STAT = 0, OWFN = 1, DOT = 2, SA = 3, ZORVA = 4, PNML = 5, WOFLAN = 6, FORMAT_NOT_SET = -1 };

/// The role in which a net writer has an element printed; a stream starts with none of them.
enum Mode { DECLARATIONS = 0, NAMES = 1, MARKINGS = 2, ARCS = 3, CLUSTER = 4, MODE_NOT_SET = -1 };

/// The text that container output writes between elements.
struct Delim {
  std::string delim;
};

/// When set, the owfn writer writes no ROLES sections.
struct Role {
  bool role = false;
};

/// When set, the zorva writer appends the final condition as a FORMULA section.
struct Formula {
  bool formula = false;
};

template <typename T> struct InitialValue {
  static T make() { return T(); }
};
template <> struct InitialValue<Format> {
  static Format make() { return FORMAT_NOT_SET; }
};
template <> struct InitialValue<Mode> {
  static Mode make() { return MODE_NOT_SET; }
};

/// One kind of per-stream setting, kept in the stream's extensible storage.
template <typename T> class StreamMetaData {
public:
  /// The slot number of this kind, the same for every stream.
  static int index;

  /// The stream's value of this kind, created with its initial value on first use.
  static T& data(std::ios_base& stream);

  /// Deletes the stream's value when the stream dies and duplicates it when settings are copied.
  static void ioscb(std::ios_base::event event, std::ios_base& stream, int slot);
};

template <typename T> int StreamMetaData<T>::index = -1;

template <typename T> T& StreamMetaData<T>::data(std::ios_base& stream) {
  static const int slot = std::ios_base::xalloc();
  index = slot;
  void*& pointer = stream.pword(slot);
  if (pointer == nullptr) {
    stream.register_callback(ioscb, slot);
    pointer = new T(InitialValue<T>::make());
  }
  return *static_cast<T*>(pointer);
}

template <typename T>
void StreamMetaData<T>::ioscb(std::ios_base::event event, std::ios_base& stream, int slot) {
  if (slot != index) {
    return;
  }
  void*& pointer = stream.pword(slot);
  switch (event) {
  case std::ios_base::erase_event:
    delete static_cast<T*>(pointer);
    pointer = nullptr;
    break;
  case std::ios_base::copyfmt_event:
    if (pointer != nullptr) {
      pointer = new T(*static_cast<T*>(pointer));
    }
    break;
  case std::ios_base::imbue_event:
    break;
  }
}

using MetaMap = std::map<MetaInformation, std::string>;

/// Carries one setting from a manipulator function into a stream.
template <typename T> struct Manipulator {
  T data;
};

/// Selects the writer mode on a stream.
Manipulator<Mode> mode(Mode mode);
/// Selects the list delimiter on a stream.
Manipulator<Delim> delim(const std::string& text);

std::ostream& operator<<(std::ostream& stream, const Manipulator<Mode>& manipulator);
std::ostream& operator<<(std::ostream& stream, const Manipulator<Delim>& manipulator);

} // namespace util

/// Format manipulators; the first five select a format for reading and for writing.
std::ios_base& owfn(std::ios_base& stream);
std::ios_base& zorva(std::ios_base& stream);
std::ios_base& pnml(std::ios_base& stream);
std::ios_base& woflan(std::ios_base& stream);
std::ios_base& sa(std::ios_base& stream);
std::ostream& dot(std::ostream& stream);
std::ostream& stat(std::ostream& stream);

/// Makes the owfn writer leave out ROLES sections; cannot be undone on a stream.
std::ostream& noRoles(std::ostream& stream);
/// Makes the zorva writer append the final condition; cannot be undone on a stream.
std::ostream& formula(std::ostream& stream);

/// Stores a meta-information text under a key on a stream.
util::Manipulator<std::pair<MetaInformation, std::string>> meta(MetaInformation key,
                                                                const std::string& text);
std::ostream& operator<<(std::ostream& stream,
                         const util::Manipulator<std::pair<MetaInformation, std::string>>& manipulator);
std::istream& operator>>(std::istream& stream,
                         const util::Manipulator<std::pair<MetaInformation, std::string>>& manipulator);

namespace util {

/// Writers of single formula kinds in the stream's selected format; each returns the stream.
std::ostream& operator<<(std::ostream& stream, const formula::Negation& formula);
std::ostream& operator<<(std::ostream& stream, const formula::Conjunction& formula);
std::ostream& operator<<(std::ostream& stream, const formula::Disjunction& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaTrue& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaFalse& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaEqual& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaNotEqual& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaGreater& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaGreaterEqual& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaLess& formula);
std::ostream& operator<<(std::ostream& stream, const formula::FormulaLessEqual& formula);

/// Read access to the parts of a const net that the writers print.
struct NetAccess {
  static const Interface& getInterface(const PetriNet& net);
  /// A number that no other net object of the process has had.
  static std::uint64_t getSerial(const PetriNet& net);
  /// The constraint labels that the net gives the transition; null when it gives none.
  static const std::set<std::string>* getConstraintLabels(const PetriNet& net, const Transition& transition);
};

/// Element writers in the stream's selected format; each returns the stream, also when the
/// format has no writer for the element.
std::ostream& operator<<(std::ostream& stream, const Place& place);
std::ostream& operator<<(std::ostream& stream, const Transition& transition);
std::ostream& operator<<(std::ostream& stream, const Arc& arc);
std::ostream& operator<<(std::ostream& stream, const Label& label);
std::ostream& operator<<(std::ostream& stream, const Port& port);
std::ostream& operator<<(std::ostream& stream, const Interface& interface);
/// One capacity group of places (the owfn PLACE section).
std::ostream& operator<<(std::ostream& stream, const std::pair<unsigned, std::set<Place*>>& group);
/// A named group of places.
std::ostream& operator<<(std::ostream& stream, const std::pair<std::string, std::set<Place*>>& group);
/// A place goes to the place writer, any other node to the transition writer.
std::ostream& operator<<(std::ostream& stream, const Node& node);
/// The formula writes itself through the writer of its own kind.
std::ostream& operator<<(std::ostream& stream, const formula::Formula& formula);
/// The condition's formula.
std::ostream& operator<<(std::ostream& stream, const Condition& condition);
/// An automaton state with its outgoing edges; only the sa format writes it.
std::ostream& operator<<(std::ostream& stream, const State& state);
/// An automaton edge; only the sa format writes it.
std::ostream& operator<<(std::ostream& stream, const Edge& edge);

/// Sort orders of container output: true when the first element goes before the second.
/// Nodes, places and transitions go by name; arcs by the name of their place, then of their
/// transition, an arc from the place first; texts in string order; labels by name, type and port
/// name; edges by label, then destination state number. Formulas have no order here (always
/// false): the formula writers order an operator's children by their text.
bool compareContainerElements(const Node* a, const Node* b);
bool compareContainerElements(Place* a, Place* b);
bool compareContainerElements(const Place* a, const Place* b);
bool compareContainerElements(Transition* a, Transition* b);
bool compareContainerElements(Arc* a, Arc* b);
bool compareContainerElements(const std::string& a, const std::string& b);
bool compareContainerElements(const formula::Formula* a, const formula::Formula* b);
bool compareContainerElements(Label* a, Label* b);
bool compareContainerElements(const Label* a, const Label* b);
bool compareContainerElements(Edge* a, Edge* b);

/// Whether container output sorts elements of this type; lists of unordered elements keep the
/// order of their set.
template <typename T> struct ElementOrder {
  static constexpr bool defined = true;
};
template <> struct ElementOrder<const formula::Formula*> {
  static constexpr bool defined = false;
};

/// Writes a text element unchanged.
inline std::ostream& outputContainerElement(std::ostream& stream, const std::string& text) {
  return stream << text;
}

/// Writes a capacity group through its element writer.
inline std::ostream& outputContainerElement(std::ostream& stream,
                                            const std::pair<unsigned, std::set<Place*>>& group) {
  return stream << group;
}

/// Writes the element that the pointer designates through its element writer.
template <typename T> std::ostream& outputContainerElement(std::ostream& stream, T* const& element) {
  return stream << *element;
}

/// Writes the elements of a range joined by the stream's delimiter. The delimiter is copied first,
/// so elements that change the stream's delimiter (nested lists) keep this list's separator.
template <typename Iterator>
std::ostream& outputContainerRange(std::ostream& stream, Iterator first, Iterator last) {
  if (first == last) {
    return stream;
  }
  const std::string delimiter = StreamMetaData<Delim>::data(stream).delim;
  outputContainerElement(stream, *first);
  for (++first; first != last; ++first) {
    stream << delimiter;
    outputContainerElement(stream, *first);
  }
  return stream;
}

/// Writes the elements in vector order, joined by the stream's delimiter.
template <typename T> std::ostream& operator<<(std::ostream& stream, const std::vector<T>& elements) {
  return outputContainerRange(stream, elements.begin(), elements.end());
}

/// The name by which container output sorts an element, in the order of compareContainerElements:
/// a node's current name, the name of an arc's place, a text itself.
const std::string& sortName(const Node* node);
const std::string& sortName(const Arc* arc);
inline const std::string& sortName(const std::string& text) {
  return text;
}

/// The members of a set in the order of compareContainerElements; members that it ties keep the
/// order of the set.
std::vector<Node*> inOutputOrder(const std::set<Node*>& elements);
std::vector<Place*> inOutputOrder(const std::set<Place*>& elements);
std::vector<const Place*> inOutputOrder(const std::set<const Place*>& elements);
std::vector<Transition*> inOutputOrder(const std::set<Transition*>& elements);
std::vector<Arc*> inOutputOrder(const std::set<Arc*>& elements);
std::vector<Label*> inOutputOrder(const std::set<Label*>& elements);
std::vector<const Label*> inOutputOrder(const std::set<const Label*>& elements);
std::vector<Edge*> inOutputOrder(const std::set<Edge*>& elements);

template <typename T, typename = void> struct HasOutputOrder : std::false_type {};
template <typename T>
struct HasOutputOrder<T, std::void_t<decltype(inOutputOrder(std::declval<const std::set<T>&>()))>>
    : std::true_type {};

/// Writes the elements sorted by compareContainerElements, joined by the stream's delimiter.
/// Elements without an order, and lists in order already, are written straight from the set.
template <typename T> std::ostream& operator<<(std::ostream& stream, const std::set<T>& elements) {
  if constexpr (ElementOrder<T>::defined) {
    const auto before = [](const T& a, const T& b) { return compareContainerElements(a, b); };
    if (elements.size() > 1 && !std::is_sorted(elements.begin(), elements.end(), before)) {
      if constexpr (HasOutputOrder<T>::value) {
        return stream << inOutputOrder(elements);
      } else {
        std::vector<T> sorted(elements.begin(), elements.end());
        // Elements that the order ties are written alike.
        std::sort(sorted.begin(), sorted.end(), before);
        return stream << sorted;
      }
    }
  }
  return outputContainerRange(stream, elements.begin(), elements.end());
}

/// Writes one group per distinct key, in ascending key order, each with all places of its key.
template <typename T>
std::ostream& operator<<(std::ostream& stream, const std::multimap<T, Place*>& places) {
  std::vector<std::pair<T, std::set<Place*>>> groups;
  for (auto entry = places.begin(); entry != places.end();) {
    const T key = entry->first;
    std::set<Place*> members;
    for (; entry != places.end() && !(key < entry->first); ++entry) {
      members.insert(members.end(), entry->second);
    }
    groups.emplace_back(key, std::move(members));
  }
  return stream << groups;
}

/// The places keyed by their capacity (0 for none).
std::multimap<unsigned, Place*> groupPlacesByCapacity(const std::set<Place*>& places);
/// The places whose token count is not 0.
std::set<Place*> filterMarkedPlaces(const std::set<Place*>& places);

} // namespace util

/// Writes the net in the stream's selected format; nothing when that format has no net writer.
std::ostream& operator<<(std::ostream& stream, const PetriNet& net);

/// Writes the automaton in the stream's selected format (stat, sa or dot); nothing for other formats.
std::ostream& operator<<(std::ostream& stream, const Automaton& automaton);

/// Reads one automaton in the sa form, to the end of the stream, when the stream's format is sa;
/// nothing happens for other formats. A syntax error leaves as exception::InputError and leaves
/// the automaton unchanged.
std::istream& operator>>(std::istream& stream, Automaton& automaton);

/// Reads one net with the reader of the stream's selected format, to the end of the stream, and
/// gives it the stream's meta information; nothing happens when that format has no net reader.
/// A syntax or rule error leaves as exception::InputError and leaves the net unchanged.
std::istream& operator>>(std::istream& stream, PetriNet& net);

/// Error printers: one line each, without a line feed.
std::ostream& operator<<(std::ostream& stream, const exception::Error& error);
std::ostream& operator<<(std::ostream& stream, const exception::InputError& error);
std::ostream& operator<<(std::ostream& stream, const exception::AssertionFailedError& error);

} // namespace io
} // namespace vondrel
