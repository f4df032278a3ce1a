#include "io-format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <locale>
#include <memory>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automaton.h"
#include "component.h"
#include "condition.h"
#include "content-order.h"
#include "exception.h"
#include "formula.h"
#include "interface.h"
#include "keyed-hash.h"
#include "marking.h"
#include "myio.h"
#include "petrinet.h"
#include "port.h"

namespace vondrel {
namespace io {

namespace {

/// The orders by content in which the writers list the members of pointer sets.
namespace content = vondrel::util;

/// The creator that the writers' headers name when neither the stream nor the net names one.
const char* const defaultCreator = "Vondrel 4.02-unreleased";

/// Writes a number in decimal, whatever number flags the stream carries.
template <typename Number> void writeNumber(std::ostream& stream, Number number) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  stream.write(digits, end.ptr - digits);
}

/// The proposition's place name, the comparison text and the number: "p >= 2".
std::ostream& writeProposition(std::ostream& stream, const formula::Proposition& proposition) {
  stream << proposition.getPlace().currentName() << content::comparisonText(proposition);
  writeNumber(stream, proposition.getTokens());
  return stream;
}

/// The labels that a transition carries, with their multiplicities, in label order; labels alike
/// in name, type and port go by multiplicity (entries alike in both are written alike). A
/// transition carries few labels: up to eight are sorted in place, without allocating.
class LabelsInOrder {
public:
  using Entry = std::pair<const Label*, unsigned>;

  explicit LabelsInOrder(const Transition& transition) {
    const std::map<Label*, unsigned>& labels = transition.getLabels();
    Entry* first = few_.data();
    if (labels.size() > few_.size()) {
      many_.assign(labels.begin(), labels.end());
      first = many_.data();
    } else {
      std::copy(labels.begin(), labels.end(), few_.begin());
    }
    begin_ = first;
    end_ = first + labels.size();
    std::sort(first, first + labels.size(), [](const Entry& a, const Entry& b) {
      const int order = content::compareLabels(*a.first, *b.first);
      return order != 0 ? order < 0 : a.second < b.second;
    });
  }
  LabelsInOrder(const LabelsInOrder&) = delete;
  LabelsInOrder& operator=(const LabelsInOrder&) = delete;

  const Entry* begin() const { return begin_; }
  const Entry* end() const { return end_; }

private:
  std::array<Entry, 8> few_;
  std::vector<Entry> many_;
  const Entry* begin_;
  const Entry* end_;
};

/// The labels of a port in label order: by name, labels of one name by type. The port's lists of
/// one type are in name order already and only need merging.
std::vector<Label*> allLabelsInOrder(const Port& port) {
  std::array<std::vector<Label*>, 3> byType = port.getLabelsInNameOrder();
  std::vector<Label*> all;
  for (std::vector<Label*>& labels : byType) {
    if (all.empty()) {
      all.swap(labels);
    } else if (!labels.empty()) {
      std::vector<Label*> merged;
      merged.reserve(all.size() + labels.size());
      std::merge(all.begin(), all.end(), labels.begin(), labels.end(), std::back_inserter(merged), content::ByName());
      all.swap(merged);
    }
  }
  return all;
}

/// An arc with the names that arc order compares after the name of its place.
struct ArcOfPlace {
  std::string_view transition;
  bool fromPlace;
  Arc* arc;

  bool operator<(const ArcOfPlace& other) const {
    if (const int transitions = transition.compare(other.transition)) {
      return transitions < 0;
    }
    if (fromPlace != other.fromPlace) {
      return fromPlace;
    }
    return std::less<const Arc*>()(arc, other.arc);
  }
};

/// The arcs (arcCount of them) of places given in name order, in arc order (see
/// content::compareArcs), arcs that it ties by address. They are gathered place by place, so no
/// arc's place has to be found out; only the arcs of places of one name are sorted, by transition
/// and direction.
std::vector<Arc*> arcsInOrder(const std::vector<Place*>& places, std::size_t arcCount) {
  std::vector<Arc*> ordered;
  ordered.reserve(arcCount);
  std::vector<ArcOfPlace> sameName;
  for (std::size_t first = 0; first < places.size();) {
    const std::string& name = places[first]->currentName();
    sameName.clear();
    std::size_t last = first;
    for (; last < places.size() && places[last]->currentName() == name; ++last) {
      for (Arc* arc : places[last]->getPostsetArcs()) {
        sameName.push_back({arc->getTargetNode().currentName(), true, arc});
      }
      for (Arc* arc : places[last]->getPresetArcs()) {
        sameName.push_back({arc->getSourceNode().currentName(), false, arc});
      }
    }
    std::sort(sameName.begin(), sameName.end());
    for (const ArcOfPlace& entry : sameName) {
      ordered.push_back(entry.arc);
    }
    first = last;
  }
  return ordered;
}

/// A transition's preset or postset arcs in arc order: by the names of their places, arcs of one
/// place name by address (the transition and the direction are the same for all of them).
std::vector<Arc*> arcsInOrder(const std::set<Arc*>& arcs, bool preset) {
  std::vector<Arc*> ordered(arcs.begin(), arcs.end());
  const auto placeName = [preset](const Arc& arc) -> const std::string& {
    return (preset ? arc.getSourceNode() : arc.getTargetNode()).currentName();
  };
  content::sortByLeadingName(ordered, placeName, [&placeName](const Arc* a, const Arc* b) {
    const int order = placeName(*a).compare(placeName(*b));
    return order != 0 ? order < 0 : std::less<const Arc*>()(a, b);
  });
  return ordered;
}

/// The child order of the formula tree being written. The outermost operator written makes it
/// for its tree; the operators below, which the formula writers reach through their own output,
/// take their children from it.
const content::FormulaTextOrder* treeOrder = nullptr;

/// The children of an operator in the order of their text: from the order of the tree being
/// written, or from one made for this operator's tree that lasts as long as this object.
class ChildrenInTextOrder {
public:
  explicit ChildrenInTextOrder(const formula::Operator& formula) : outer_(treeOrder) {
    if (treeOrder == nullptr || !treeOrder->covers(formula)) {
      own_ = std::make_unique<content::FormulaTextOrder>(formula);
      treeOrder = own_.get();
    }
    children_ = &treeOrder->children(formula);
  }
  ~ChildrenInTextOrder() { treeOrder = outer_; }
  ChildrenInTextOrder(const ChildrenInTextOrder&) = delete;
  ChildrenInTextOrder& operator=(const ChildrenInTextOrder&) = delete;

  const content::FormulaTextOrder::Children& get() const { return *children_; }

private:
  const content::FormulaTextOrder* outer_;
  std::unique_ptr<content::FormulaTextOrder> own_;
  const content::FormulaTextOrder::Children* children_;
};

/// While it lives, the formula writers take the children of the net's final condition from the
/// order that the net keeps for it.
class KeptConditionOrder {
public:
  explicit KeptConditionOrder(const PetriNet& net) : outer_(treeOrder) {
    treeOrder = &content::WritingOrder::finalCondition(net);
  }
  ~KeptConditionOrder() { treeOrder = outer_; }
  KeptConditionOrder(const KeptConditionOrder&) = delete;
  KeptConditionOrder& operator=(const KeptConditionOrder&) = delete;

private:
  const content::FormulaTextOrder* outer_;
};

util::Format formatOf(std::ios_base& stream) {
  return util::StreamMetaData<util::Format>::data(stream);
}

/// Hands a formula to the writer of the stream's format.
template <typename Kind> std::ostream& dispatchFormula(std::ostream& stream, const Kind& formula) {
  switch (formatOf(stream)) {
  case util::OWFN:
    __owfn::output(stream, formula);
    break;
  case util::ZORVA:
    __zorva::output(stream, formula);
    break;
  case util::PNML:
    __pnml::output(stream, formula);
    break;
  default:
    break;
  }
  return stream;
}

} // namespace

namespace util {

std::ostream& operator<<(std::ostream& stream, const formula::Negation& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::Conjunction& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::Disjunction& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaTrue& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaFalse& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaEqual& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaNotEqual& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaGreater& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaGreaterEqual& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaLess& formula) {
  return dispatchFormula(stream, formula);
}
std::ostream& operator<<(std::ostream& stream, const formula::FormulaLessEqual& formula) {
  return dispatchFormula(stream, formula);
}

} // namespace util

namespace __owfn {

using util::operator<<;

namespace {

bool rolesSuppressed(std::ios_base& stream) {
  return util::StreamMetaData<util::Role>::data(stream).role;
}

/// The labels of one type with their multiplicities other than 1, then the arcs sorted by place
/// name.
void writeItems(std::ostream& stream, const LabelsInOrder& labels, Label::Type type, const std::set<Arc*>& arcs,
                bool preset) {
  bool written = false;
  for (const auto& entry : labels) {
    if (entry.first->getType() != type) {
      continue;
    }
    if (written) {
      stream << ", ";
    }
    stream << entry.first->getName();
    if (entry.second != 1) {
      stream << ':';
      writeNumber(stream, entry.second);
    }
    written = true;
  }
  if (written && !arcs.empty()) {
    stream << ", ";
  }
  if (arcs.size() > 1) {
    stream << arcsInOrder(arcs, preset);
  } else {
    stream << arcs;
  }
}

/// The synchronous labels, each as often as its multiplicity: the reader adds up repeated names.
/// A multiplicity of 0 has no such form; the label is written once.
void writeSynchronizedLabels(std::ostream& stream, const LabelsInOrder& labels) {
  bool written = false;
  for (const auto& entry : labels) {
    if (entry.first->getType() != Label::SYNCHRONOUS) {
      continue;
    }
    const unsigned times = std::max(entry.second, 1u);
    for (unsigned i = 0; i < times; ++i) {
      stream << (written ? ", " : "") << entry.first->getName();
      written = true;
    }
  }
}

/// A place as the PLACE section declares it: its name, followed by its maximum occurrences when
/// they are not those of a new place.
void writeDeclaredPlace(std::ostream& stream, const Place& place) {
  stream << place.currentName();
  constexpr int unlimited = -1;
  if (place.getMaxOccurrence() != unlimited) {
    stream << " {$ MAX_OCCURRENCES = ";
    writeNumber(stream, place.getMaxOccurrence());
    stream << " $}";
  }
}

/// The transition's constraint labels, as "  CONSTRAIN" and the names in string order.
void writeConstraintLabels(std::ostream& stream, const Transition& transition) {
  const std::set<std::string>* labels = util::NetAccess::getConstraintLabels(transition.getPetriNet(), transition);
  if (labels != nullptr && !labels->empty()) {
    stream << "  CONSTRAIN\n    " << util::delim(", ") << *labels << ";\n";
  }
}

bool isOperator(formula::Formula::Type type) {
  return type == formula::Formula::NEGATION || type == formula::Formula::CONJUNCTION ||
         type == formula::Formula::DISJUNCTION;
}

bool isProposition(formula::Formula::Type type) {
  return type >= formula::Formula::FORMULA_EQUAL && type <= formula::Formula::FORMULA_LESS_EQUAL;
}

/// Whether the formula holds when every place it mentions is empty.
bool holdsWhenEmpty(const formula::Formula& formula) {
  static const Marking noTokens;
  return formula.isSatisfied(noTokens);
}

using FormulaSet = std::unordered_set<const formula::Formula*>;

/// Marks every subtree that vanishes when the propositions on the given places are cut out: a
/// proposition on one of them, and an operator left without children. This is what removing the
/// places one by one from the tree does, found in a single pass.
bool markRemoved(const formula::Formula& formula, const std::set<const Place*>& places, FormulaSet& removed) {
  const formula::Formula::Type type = formula.getType();
  bool gone = false;
  if (isOperator(type)) {
    gone = true;
    for (const formula::Formula* child : static_cast<const formula::Operator&>(formula).getChildren()) {
      if (!markRemoved(*child, places, removed)) {
        gone = false;
      }
    }
  } else if (isProposition(type)) {
    gone = places.count(&static_cast<const formula::Proposition&>(formula).getPlace()) != 0;
  }
  if (gone) {
    removed.insert(&formula);
  }
  return gone;
}

/// Whether cutting the removed subtrees out of a formula that forces their places to be empty
/// keeps its meaning: with those places empty, every part cut out has the value that its operator
/// ignores, true in a conjunction and false in a disjunction. A negation loses its child only
/// together with itself, so its child is never cut out alone.
bool removalKeepsMeaning(const formula::Formula& formula, const FormulaSet& removed) {
  if (!isOperator(formula.getType())) {
    return true;
  }
  const bool ignored = formula.getType() == formula::Formula::CONJUNCTION;
  for (const formula::Formula* child : static_cast<const formula::Operator&>(formula).getChildren()) {
    const bool kept = removed.count(child) == 0;
    if (kept ? !removalKeepsMeaning(*child, removed) : holdsWhenEmpty(*child) != ignored) {
      return false;
    }
  }
  return true;
}

/// Writes the formula as the order's text gives it: without the removed subtrees, and with each
/// proposition on a place of zeroPlaces written as the constant it equals at 0 tokens, as the
/// formula writers would write the tree that is left.
void writeRewritten(std::ostream& stream, const formula::Formula& formula, const content::FormulaTextOrder& order) {
  const formula::Formula::Type type = formula.getType();
  if (isProposition(type) && order.isZeroPlace(formula)) {
    if (holdsWhenEmpty(formula)) {
      stream << formula::FormulaTrue();
    } else {
      stream << formula::FormulaFalse();
    }
    return;
  }
  if (!isOperator(type)) {
    stream << formula;
    return;
  }
  const content::FormulaTextOrder::Children& kept = order.children(static_cast<const formula::Operator&>(formula));
  const char* joiner = nullptr;
  switch (type) {
  case formula::Formula::NEGATION:
    if (!kept.empty()) {
      stream << "NOT (";
      writeRewritten(stream, *kept.front(), order);
      stream << ')';
    }
    return;
  case formula::Formula::CONJUNCTION:
    if (kept.empty()) {
      stream << formula::FormulaTrue();
      return;
    }
    joiner = " AND ";
    break;
  default:
    if (kept.empty()) {
      stream << formula::FormulaFalse();
      return;
    }
    joiner = " OR ";
    break;
  }
  stream << util::delim(joiner) << '(';
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i != 0) {
      stream << joiner;
    }
    writeRewritten(stream, *kept[i], order);
  }
  stream << ')';
}

/// The FINALCONDITION text after its keyword. A condition that mentions every place is written
/// behind the ALL_OTHER_PLACES_EMPTY shortcut, which the reader turns back into "p = 0" for each
/// place that the text leaves out: the places that the condition forces to be empty are left out
/// where that keeps the meaning, and otherwise their propositions are written as the constants
/// they equal at 0 tokens.
void writeFinalCondition(std::ostream& stream, const PetriNet& net) {
  const Condition& condition = net.getFinalCondition();
  const formula::Formula& formula = condition.getFormula();
  const std::size_t placeCount = net.getPlaces().size();
  if (condition.concerningPlaces().size() != placeCount) {
    const KeptConditionOrder order(net);
    stream << condition << ";\n\n\n";
    return;
  }
  const std::set<const Place*> emptyPlaces = formula.getEmptyPlaces();
  if (emptyPlaces.size() == placeCount) {
    stream << (holdsWhenEmpty(formula) ? "ALL_PLACES_EMPTY" : "FALSE") << ";\n\n\n";
    return;
  }
  stream << '(';
  if (emptyPlaces.empty()) {
    stream << formula;
  } else {
    // The root cannot vanish here: it mentions a place that is not forced to be empty.
    FormulaSet removed;
    markRemoved(formula, emptyPlaces, removed);
    const std::set<const Place*> noPlaces;
    const FormulaSet noFormulas;
    const bool cutOut = removalKeepsMeaning(formula, removed);
    const content::FormulaTextOrder order(formula, cutOut ? removed : noFormulas, cutOut ? noPlaces : emptyPlaces);
    writeRewritten(stream, formula, order);
  }
  stream << ") AND ALL_OTHER_PLACES_EMPTY;\n\n\n";
}

/// Writes the places, given in name order, as one list per capacity in ascending order of the
/// capacities ("SAFE n: " before each but the list of capacity 0), the lists joined by the
/// stream's delimiter: the text that writing groupPlacesByCapacity gives, without building
/// its groups.
void writePlaceLists(std::ostream& stream, const std::vector<Place*>& places) {
  if (places.empty()) {
    return;
  }
  const auto byCapacity = [](const Place* a, const Place* b) { return a->getCapacity() < b->getCapacity(); };
  std::vector<Place*> grouped;
  const std::vector<Place*>* ordered = &places;
  // Most nets give all places one capacity, and their name order is the order of the lists.
  if (!std::is_sorted(places.begin(), places.end(), byCapacity)) {
    grouped = places;
    std::stable_sort(grouped.begin(), grouped.end(), byCapacity);
    ordered = &grouped;
  }
  const std::string delimiter = util::StreamMetaData<util::Delim>::data(stream).delim;
  for (std::size_t i = 0; i < ordered->size(); ++i) {
    const Place& place = *(*ordered)[i];
    const bool opensList = i == 0 || (*ordered)[i - 1]->getCapacity() != place.getCapacity();
    if (!opensList) {
      stream << ", ";
    } else {
      if (i != 0) {
        stream << delimiter;
      }
      if (place.getCapacity() != 0) {
        stream << "SAFE ";
        writeNumber(stream, place.getCapacity());
        stream << ": ";
      }
    }
    writeDeclaredPlace(stream, place);
  }
  stream << util::delim(";\n  ");
}

/// Whether the default port holds labels beside named ports: the PORT blocks cannot list them,
/// so the net is written with typed places and port assignments instead.
bool needsTypedPlaces(const Interface& interface) {
  const Port* defaultPort = interface.getPort("");
  return interface.getPorts().size() > 1 && defaultPort != nullptr && !defaultPort->getAllLabels().empty();
}

void writeLabelList(std::ostream& stream, const char* keyword, const std::set<Label*>& labels) {
  if (!labels.empty()) {
    stream << "  " << keyword << "\n    " << labels << ";\n";
  }
}

/// The PLACE head with the places as INTERNAL lists and every label in its typed list; the
/// reader puts them all into the default port until the PORTS section moves them.
void writeTypedPlaces(std::ostream& stream, const std::vector<Place*>& places, const Interface& interface) {
  stream << util::mode(util::NAMES) << util::delim(";\n    ") << "PLACE\n  INTERNAL\n    ";
  writePlaceLists(stream, places);
  stream << ";\n" << util::delim(", ");
  writeLabelList(stream, "INPUT", interface.getInputLabels(""));
  writeLabelList(stream, "OUTPUT", interface.getOutputLabels(""));
  writeLabelList(stream, "SYNCHRONOUS", interface.getSynchronousLabels(""));
  stream << '\n';
}

/// The PORTS section: each named port with its labels. A port without labels has no form there,
/// and without any such port the section is left out.
void writePortAssignments(std::ostream& stream, const Interface& interface) {
  std::vector<const Port*> assigned;
  for (const auto& entry : interface.getPorts()) {
    if (!entry.first.empty() && !entry.second->getAllLabels().empty()) {
      assigned.push_back(entry.second);
    }
  }
  if (assigned.empty()) {
    return;
  }
  stream << "PORTS\n" << util::delim(", ");
  for (const Port* port : assigned) {
    stream << "  " << port->getName() << ": " << allLabelsInOrder(*port) << ";\n";
  }
  stream << '\n';
}

} // namespace

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  const std::string invocation = net.getMetaInformation(stream, INVOCATION, "");
  const std::string inputFile = net.getMetaInformation(stream, INPUTFILENAME, "");
  const std::string creator = net.getMetaInformation(stream, CREATOR, defaultCreator);

  stream << "{\n  generated by: " << creator << "\n  input file:   " << inputFile
         << "\n  invocation:   " << invocation << "\n  net size:     ";
  stat(stream);
  io::operator<<(stream, net);
  owfn(stream);
  stream << "\n}\n\n";

  const Interface& interface = util::NetAccess::getInterface(net);
  // The place lists and the initial marking both list places in name order.
  const std::vector<Place*>& places = content::WritingOrder::places(net);
  const bool typedPlaces = needsTypedPlaces(interface);
  if (typedPlaces) {
    writeTypedPlaces(stream, places, interface);
  } else {
    stream << interface;
    stream << util::mode(util::NAMES) << util::delim(";\n  ") << "PLACE\n  ";
    writePlaceLists(stream, places);
    stream << ";\n\n";
  }

  stream << util::delim(", ");

  if (!net.getRoles().empty() && !rolesSuppressed(stream)) {
    stream << "ROLES\n  " << net.getRoles() << ";\n\n";
  }

  if (typedPlaces) {
    writePortAssignments(stream, interface);
  }

  std::vector<Place*> marked;
  std::copy_if(places.begin(), places.end(), std::back_inserter(marked),
               [](const Place* place) { return place->getTokenCount() != 0; });
  stream << util::mode(util::MARKINGS) << "INITIALMARKING\n  " << marked << ";\n\n";

  stream << "FINALCONDITION\n  ";
  writeFinalCondition(stream, net);

  const std::string outputFile = net.getMetaInformation(stream, OUTPUTFILENAME, "");

  stream << util::delim("\n") << content::WritingOrder::transitions(net);

  stream << "\n\n{ END OF FILE '" << outputFile << "' }\n";
  return stream;
}

std::ostream& output(std::ostream& stream, const Interface& interface) {
  stream << "INTERFACE\n" << util::delim(", ");
  const std::map<std::string, Port*>& ports = interface.getPorts();
  if (ports.size() < 2) {
    if (const Port* port = interface.getPort("")) {
      const std::array<std::vector<Label*>, 3> labels = port->getLabelsInNameOrder();
      if (!port->getInputLabels().empty()) {
        stream << "  INPUT\n    " << labels[Label::INPUT] << ";\n";
      }
      if (!port->getOutputLabels().empty()) {
        stream << "  OUTPUT\n    " << labels[Label::OUTPUT] << ";\n";
      }
      if (!port->getSynchronousLabels().empty()) {
        stream << "  SYNCHRONOUS\n    " << labels[Label::SYNCHRONOUS] << ";\n";
      }
    }
  } else {
    for (const auto& entry : ports) {
      if (!entry.first.empty()) {
        stream << *entry.second;
      }
    }
  }
  stream << std::endl;
  return stream;
}

std::ostream& output(std::ostream& stream, const Port& port) {
  stream << "  PORT " << port.getName() << std::endl;
  const std::array<std::vector<Label*>, 3> labels = port.getLabelsInNameOrder();
  if (!port.getInputLabels().empty()) {
    stream << util::delim(", ") << "    INPUT\n      " << labels[Label::INPUT] << ";\n";
  }
  if (!port.getOutputLabels().empty()) {
    stream << "    OUTPUT\n      " << labels[Label::OUTPUT] << ";\n";
  }
  if (!port.getSynchronousLabels().empty()) {
    stream << "    SYNCHRONOUS\n      " << labels[Label::SYNCHRONOUS] << ";\n";
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const Transition& transition) {
  stream << "TRANSITION " << transition.currentName() << std::endl << util::delim(", ");
  if (transition.getCost() != 0) {
    stream << "  COST ";
    writeNumber(stream, transition.getCost());
    stream << ";\n";
  }
  if (!transition.getRoles().empty() && !rolesSuppressed(stream)) {
    stream << "  ROLES\n    " << transition.getRoles() << ";\n";
  }
  const LabelsInOrder labels(transition);
  stream << "  CONSUME\n    ";
  writeItems(stream, labels, Label::INPUT, transition.getPresetArcs(), true);
  stream << ";\n";
  stream << "  PRODUCE\n    ";
  writeItems(stream, labels, Label::OUTPUT, transition.getPostsetArcs(), false);
  stream << ";\n";
  if (transition.isSynchronized()) {
    stream << "  SYNCHRONIZE\n    ";
    writeSynchronizedLabels(stream, labels);
    stream << ";\n";
  }
  writeConstraintLabels(stream, transition);
  return stream;
}

std::ostream& output(std::ostream& stream, const Place& place) {
  stream << place.currentName();
  if (util::StreamMetaData<util::Mode>::data(stream) == util::MARKINGS && place.getTokenCount() != 1) {
    stream << ": ";
    writeNumber(stream, place.getTokenCount());
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const Arc& arc) {
  stream << arc.getPlace()->currentName();
  if (arc.getWeight() != 1) {
    stream << ':';
    writeNumber(stream, arc.getWeight());
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const Label& label) {
  return stream << label.getName();
}

std::ostream& output(std::ostream& stream, const std::pair<unsigned, std::set<Place*>>& group) {
  if (group.first != 0) {
    stream << "SAFE ";
    writeNumber(stream, group.first);
    stream << ": ";
  }
  std::vector<const Place*> places(group.second.begin(), group.second.end());
  std::stable_sort(places.begin(), places.end(),
                   [](const Place* a, const Place* b) { return util::sortName(a) < util::sortName(b); });
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i != 0) {
      stream << ", ";
    }
    writeDeclaredPlace(stream, *places[i]);
  }
  stream << util::delim(";\n  ");
  return stream;
}

std::ostream& output(std::ostream& stream, const std::pair<std::string, std::set<Place*>>& group) {
  stream << group.first << ": " << util::delim(", ") << group.second;
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Negation& formula) {
  const std::set<const formula::Formula*>& children = formula.getChildren();
  if (!children.empty()) {
    stream << "NOT (" << **children.begin() << ')';
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Conjunction& formula) {
  if (formula.getChildren().empty()) {
    return stream << formula::FormulaTrue();
  }
  const ChildrenInTextOrder children(formula);
  stream << util::delim(" AND ") << '(' << children.get() << ')';
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Disjunction& formula) {
  if (formula.getChildren().empty()) {
    return stream << formula::FormulaFalse();
  }
  const ChildrenInTextOrder children(formula);
  stream << util::delim(" OR ") << '(' << children.get() << ')';
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaTrue&) {
  return stream << "TRUE";
}

std::ostream& output(std::ostream& stream, const formula::FormulaFalse&) {
  return stream << "FALSE";
}

std::ostream& output(std::ostream& stream, const formula::FormulaEqual& formula) {
  writeProposition(stream, formula);
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaNotEqual& formula) {
  writeProposition(stream, formula);
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula) {
  writeProposition(stream, formula);
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula) {
  writeProposition(stream, formula);
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula) {
  writeProposition(stream, formula);
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula) {
  writeProposition(stream, formula);
  return stream;
}

} // namespace __owfn

namespace __zorva {

using util::operator<<;

namespace {

bool formulaRequested(std::ios_base& stream) {
  return util::StreamMetaData<util::Formula>::data(stream).formula;
}

/// The children of a conjunction or disjunction, joined by the operator's word, in parentheses.
void writeOperands(std::ostream& stream, const formula::Operator& formula, const char* joiner,
                   const char* emptyMessage) {
  if (formula.getChildren().empty()) {
    throw exception::NotImplementedError(emptyMessage);
  }
  const ChildrenInTextOrder children(formula);
  stream << util::delim(joiner) << '(' << children.get() << ')';
}

} // namespace

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  const std::string creator = net.getMetaInformation(stream, CREATOR, "Vondrel 4.02-unreleased");
  const std::string inputFile = net.getMetaInformation(stream, INPUTFILENAME, "");

  stream << "{ Petri net created by " << creator;
  if (!inputFile.empty()) {
    stream << " reading " << inputFile;
  }
  stream << " }\n\n";

  stream << "PLACE\n  " << util::mode(util::NAMES) << util::delim(", ") << content::WritingOrder::places(net)
         << ";\n\n";
  stream << "MARKING\n  " << util::mode(util::MARKINGS) << util::filterMarkedPlaces(net.getPlaces())
         << ";\n\n\n";
  stream << util::delim("\n") << content::WritingOrder::transitions(net) << std::endl << std::endl;

  if (formulaRequested(stream)) {
    const KeptConditionOrder order(net);
    stream << "FORMULA\n  " << net.getFinalCondition() << std::endl << std::endl;
  }
  stream << "{ END OF FILE }\n";
  return stream;
}

std::ostream& output(std::ostream& stream, const Transition& transition) {
  stream << "TRANSITION " << transition.currentName() << util::delim(", ");
  stream << "\n  CONSUME " << transition.getPresetArcs() << ";\n";
  stream << "  PRODUCE " << transition.getPostsetArcs() << ";\n";
  return stream;
}

std::ostream& output(std::ostream& stream, const Place& place) {
  stream << place.currentName();
  if (util::StreamMetaData<util::Mode>::data(stream) == util::MARKINGS) {
    stream << ':';
    writeNumber(stream, place.getTokenCount());
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const Arc& arc) {
  stream << arc.getPlace()->currentName() << ':';
  writeNumber(stream, arc.getWeight());
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Negation& formula) {
  const std::set<const formula::Formula*>& children = formula.getChildren();
  if (children.empty()) {
    throw exception::NotImplementedError("don't know how to print a negation of nothing");
  }
  return stream << "NOT (" << **children.begin() << ')';
}

std::ostream& output(std::ostream& stream, const formula::Conjunction& formula) {
  writeOperands(stream, formula, " AND ", "don't know how to print an empty conjunction");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Disjunction& formula) {
  writeOperands(stream, formula, " OR ", "don't know how to print an empty disjunction");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaTrue&) {
  return stream << "TRUE";
}

std::ostream& output(std::ostream& stream, const formula::FormulaFalse&) {
  return stream << "FALSE";
}

std::ostream& output(std::ostream& stream, const formula::FormulaEqual& formula) {
  return writeProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaNotEqual& formula) {
  return writeProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula) {
  return writeProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula) {
  return writeProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula) {
  return writeProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula) {
  return writeProposition(stream, formula);
}

} // namespace __zorva

namespace __stat {

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  // Every label lies in one port and in one of its lists: the figures are sums over the ports.
  std::size_t inputs = 0;
  std::size_t outputs = 0;
  std::size_t flow = net.getArcs().size();
  for (const auto& entry : util::NetAccess::getInterface(net).getPorts()) {
    const Port& port = *entry.second;
    inputs += port.getInputLabels().size();
    outputs += port.getOutputLabels().size();
    for (const std::set<Label*>* labels : {&port.getInputLabels(), &port.getOutputLabels()}) {
      for (const Label* label : *labels) {
        flow += label->getTransitions().size();
      }
    }
  }
  stream << "|P|= ";
  writeNumber(stream, net.getPlaces().size() + inputs + outputs);
  stream << "  |P_in|= ";
  writeNumber(stream, inputs);
  stream << "  |P_out|= ";
  writeNumber(stream, outputs);
  stream << "  |T|= ";
  writeNumber(stream, net.getTransitions().size());
  stream << "  |F|= ";
  writeNumber(stream, flow);
  return stream;
}

std::ostream& output(std::ostream& stream, const Automaton& automaton) {
  stream << "|Q|= ";
  writeNumber(stream, automaton.states_.size());
  stream << "  |E|= ";
  writeNumber(stream, automaton.edges_.size());
  return stream;
}

} // namespace __stat

namespace __sa {

using util::operator<<;

namespace {

/// The states by number. Reading creates the destinations of a state before the state itself, so
/// the creation order of a read automaton need not be the order of its text.
std::vector<State*> statesByNumber(const std::vector<State*>& created) {
  const auto byNumber = [](const State* a, const State* b) { return a->getName() < b->getName(); };
  if (std::is_sorted(created.begin(), created.end(), byNumber)) {
    return created;
  }
  // Sorted on the numbers taken once, side by side, rather than through every state.
  std::vector<std::pair<unsigned, State*>> numbered;
  numbered.reserve(created.size());
  for (State* state : created) {
    numbered.emplace_back(state->getName(), state);
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const std::pair<unsigned, State*>& a, const std::pair<unsigned, State*>& b) {
                     return a.first < b.first;
                   });
  std::vector<State*> states;
  states.reserve(numbered.size());
  for (const auto& entry : numbered) {
    states.push_back(entry.second);
  }
  return states;
}

/// Whether the stream writes numbers as plain decimal digits: no other base, no sign and no
/// locale of its own. Such numbers are written without the stream's number formatting.
bool writesPlainNumbers(const std::ostream& stream) {
  const std::ios_base::fmtflags flags = stream.flags();
  const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
  return (base == std::ios_base::dec || base == std::ios_base::fmtflags()) &&
         (flags & std::ios_base::showpos) == std::ios_base::fmtflags() && stream.getloc() == std::locale::classic();
}

/// A state number as the stream writes numbers.
void writeStateNumber(std::ostream& stream, unsigned number, bool plain) {
  if (plain) {
    writeNumber(stream, number);
  } else {
    stream << number;
  }
}

void writeEdge(std::ostream& stream, const Edge& edge, bool plain) {
  stream << "    " << edge.getLabel() << " -> ";
  writeStateNumber(stream, edge.getDestination().getName(), plain);
}

void writeStateFlags(std::ostream& stream, const State& state) {
  if (state.isInitial() && state.isFinal()) {
    stream << ": INITIAL, FINAL";
  } else if (state.isInitial()) {
    stream << ": INITIAL";
  } else if (state.isFinal()) {
    stream << ": FINAL";
  }
}

/// What the state and edge writers write for a state of an automaton in the sa format: the
/// state's line, then its edges in edge order, each on a line of its own.
void writeState(std::ostream& stream, const State& state, bool plain) {
  stream << "  ";
  writeStateNumber(stream, state.getName(), plain);
  writeStateFlags(stream, state);
  stream << '\n';
  const std::set<Edge*>& edges = state.getPostsetEdges();
  const std::vector<Edge*> ordered =
      edges.size() > 1 ? util::inOutputOrder(edges) : std::vector<Edge*>(edges.begin(), edges.end());
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (i != 0) {
      stream << '\n';
    }
    writeEdge(stream, *ordered[i], plain);
  }
}

} // namespace

std::ostream& output(std::ostream& stream, const Automaton& automaton) {
  stream << "INTERFACE" << std::endl;
  stream << util::delim(", ");
  stream << "  INPUT\n    " << automaton.getInputLabels() << ";\n";
  stream << "  OUTPUT\n    " << automaton.getOutputLabels() << ";\n";
  stream << "  SYNCHRONOUS\n    " << automaton.getSynchronousLabels() << ";\n\n";
  stream << "NODES\n";
  stream << util::delim("\n");
  const std::vector<State*> states = statesByNumber(automaton.states_);
  if (formatOf(stream) != util::SA) {
    // The states and edges write themselves only in the sa format.
    stream << states;
  } else {
    const bool plain = writesPlainNumbers(stream);
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (i != 0) {
        stream << '\n';
      }
      writeState(stream, *states[i], plain);
    }
  }
  stream << std::endl;
  return stream;
}

std::ostream& output(std::ostream& stream, const State& state) {
  stream << "  " << state.getName();
  writeStateFlags(stream, state);
  stream << std::endl;
  stream << state.getPostsetEdges();
  return stream;
}

std::ostream& output(std::ostream& stream, const Edge& edge) {
  stream << "    " << edge.getLabel() << " -> " << edge.getDestination().getName();
  return stream;
}

} // namespace __sa

namespace __woflan {

using util::operator<<;

namespace {

/// Whether an arc list writes a name: arcs of weight 0 write nothing.
bool writesName(const std::set<Arc*>& arcs) {
  for (const Arc* arc : arcs) {
    if (arc->getWeight() != 0) {
      return true;
    }
  }
  return false;
}

} // namespace

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  const std::string creator = net.getMetaInformation(stream, CREATOR, defaultCreator);
  const std::string inputFile = net.getMetaInformation(stream, INPUTFILENAME, "");

  stream << "-- Petri net created by " << creator;
  if (!inputFile.empty()) {
    stream << " reading " << inputFile;
  }
  stream << std::endl << std::endl << util::mode(util::NAMES) << std::endl;

  stream << "  " << util::delim(";\n") << content::WritingOrder::places(net) << ";\n\n";
  stream << content::WritingOrder::transitions(net) << ";\n\n";
  stream << "-- END OF FILE\n";
  return stream;
}

std::ostream& output(std::ostream& stream, const Place& place) {
  stream << "place \"" << place.currentName() << '"';
  if (place.getTokenCount() != 0) {
    stream << "  init ";
    writeNumber(stream, place.getTokenCount());
  }
  return stream;
}

// The grammar lets either arc list be left out, but not be empty: a list without names is left
// out together with its keyword, so that the text of a source or sink transition reads back.
std::ostream& output(std::ostream& stream, const Transition& transition) {
  stream << "trans \"" << transition.currentName() << "\"\n" << util::delim(" ");
  if (writesName(transition.getPresetArcs())) {
    stream << "  in " << transition.getPresetArcs();
  }
  if (writesName(transition.getPostsetArcs())) {
    stream << "\n  out " << transition.getPostsetArcs();
  }
  stream << std::endl;
  return stream;
}

std::ostream& output(std::ostream& stream, const Arc& arc) {
  const std::string& name = arc.getPlace()->currentName();
  for (unsigned int unit = 0; unit < arc.getWeight(); ++unit) {
    stream << '"' << name << "\" ";
  }
  return stream;
}

} // namespace __woflan

namespace __dot {

using util::operator<<;

namespace {

/// The graph ids of one net's elements by name, the serial number of that net (0: none yet) and
/// the number of ids handed out since the last rebuild.
struct IdCache {
  std::uint64_t serial = 0;
  std::unordered_map<std::string, std::string, vondrel::util::KeyedStringHash> ids;
  unsigned issued = 0;
};

IdCache& nodeIds() {
  static IdCache cache;
  return cache;
}

IdCache& labelIds() {
  static IdCache cache;
  return cache;
}

const std::string& elementName(const Node* node) {
  return node->currentName();
}

const std::string& elementName(const Label* label) {
  return label->getName();
}

/// Records the letter and a count from 1 under each element's name, in id order; of elements
/// sharing a name the later one keeps its id.
template <typename Element>
void numberElements(IdCache& cache, const std::set<Element*>& elements, char letter) {
  unsigned count = 0;
  for (const Element* element : content::inNameOrder(elements)) {
    std::string& id = cache.ids[elementName(element)];
    id = letter;
    id += std::to_string(++count);
  }
  cache.issued += count;
}

template <typename Element> bool recordsAll(const IdCache& cache, const std::set<Element*>& elements) {
  for (const Element* element : elements) {
    if (cache.ids.count(elementName(element)) == 0) {
      return false;
    }
  }
  return true;
}

void buildNodeIds(IdCache& cache, const PetriNet& net) {
  cache.ids.clear();
  cache.issued = 0;
  cache.serial = util::NetAccess::getSerial(net);
  numberElements(cache, net.getPlaces(), 'p');
  numberElements(cache, net.getTransitions(), 't');
}

void buildLabelIds(IdCache& cache, const PetriNet& net) {
  const Interface& interface = util::NetAccess::getInterface(net);
  cache.ids.clear();
  cache.issued = 0;
  cache.serial = util::NetAccess::getSerial(net);
  numberElements(cache, interface.getInputLabels(""), 'i');
  numberElements(cache, interface.getOutputLabels(""), 'o');
  numberElements(cache, interface.getSynchronousLabels(""), 's');
}

/// Rebuilds the caches unless they were made for this net and hold every name it has now, so that
/// the ids stay the same throughout the write that follows.
void refreshIds(const PetriNet& net) {
  const std::uint64_t serial = util::NetAccess::getSerial(net);
  IdCache& nodes = nodeIds();
  if (nodes.serial != serial || !recordsAll(nodes, net.getPlaces()) ||
      !recordsAll(nodes, net.getTransitions())) {
    buildNodeIds(nodes, net);
  }
  const Interface& interface = util::NetAccess::getInterface(net);
  IdCache& labels = labelIds();
  if (labels.serial != serial || !recordsAll(labels, interface.getInputLabels("")) ||
      !recordsAll(labels, interface.getOutputLabels("")) ||
      !recordsAll(labels, interface.getSynchronousLabels(""))) {
    buildLabelIds(labels, net);
  }
}

char letterOf(const Node* node) {
  return dynamic_cast<const Place*>(node) != nullptr ? 'p' : 't';
}

char letterOf(const Label* label) {
  static const char letters[] = {'i', 'o', 's'};
  return letters[label->getType()];
}

/// The id recorded under the element's name; a cache made for another net, or one that misses the
/// name (an element added or renamed since), is rebuilt first, so no element is written without an
/// id. An element that its net does not list (a label of a port outside the net's interface) gets
/// its letter and a number above every count of the rebuild.
template <typename Element>
std::string lookUpId(IdCache& cache, const Element* element, bool companion,
                     void (*build)(IdCache&, const PetriNet&)) {
  const PetriNet& net = element->getPetriNet();
  const std::string& name = elementName(element);
  auto entry = cache.ids.end();
  if (cache.serial == util::NetAccess::getSerial(net)) {
    entry = cache.ids.find(name);
  }
  if (entry == cache.ids.end()) {
    build(cache, net);
    entry = cache.ids.find(name);
  }
  if (entry == cache.ids.end()) {
    entry = cache.ids.emplace(name, letterOf(element) + std::to_string(++cache.issued)).first;
  }
  std::string id = entry->second;
  if (companion) {
    id += "_l";
  }
  return id;
}

util::Mode modeOf(std::ios_base& stream) {
  return util::StreamMetaData<util::Mode>::data(stream);
}

/// Writes the text for the inside of a double-quoted dot string: a quote or backslash in the text
/// is preceded by a backslash, so that the text can neither end the string nor escape its end.
void writeEscaped(std::ostream& stream, const std::string& text) {
  std::size_t start = 0;
  for (std::size_t special = text.find_first_of("\"\\"); special != std::string::npos;
       special = text.find_first_of("\"\\", special + 1)) {
    stream.write(text.data() + start, special - start);
    stream << '\\';
    start = special;
  }
  stream.write(text.data() + start, text.size() - start);
}

/// Writes the text inside a // comment, a line break as a blank, so that the text cannot end the
/// comment and go on as graph statements.
void writeCommentText(std::ostream& stream, const std::string& text) {
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  stream << line;
}

/// The port clusters are numbered on across writes of one net; a port of another net starts again.
unsigned nextPortNumber(const PetriNet& net) {
  static std::uint64_t serial = 0;
  static unsigned written = 0;
  if (serial != util::NetAccess::getSerial(net)) {
    serial = util::NetAccess::getSerial(net);
    written = 0;
  }
  return ++written;
}

const char* const inputOutputTransition =
    "fillcolor=gold label=< <TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\" "
    "HEIGHT=\"21\" WIDTH=\"21\" FIXEDSIZE=\"TRUE\"><TR><TD HEIGHT=\"11\" WIDTH=\"21\" FIXEDSIZE=\"TRUE\" "
    "BGCOLOR=\"ORANGE\"></TD></TR><TR><TD HEIGHT=\"10\" WIDTH=\"21\" FIXEDSIZE=\"TRUE\" "
    "BGCOLOR=\"YELLOW\"></TD></TR></TABLE> >";

const char* transitionAttributes(const Transition& transition) {
  switch (transition.getType()) {
  case Transition::INPUT:
    return "fillcolor=orange";
  case Transition::OUTPUT:
    return "fillcolor=yellow";
  case Transition::INOUT:
    return inputOutputTransition;
  default:
    return "";
  }
}

std::string placeAttributes(const Place& place) {
  std::string attributes;
  const unsigned tokens = place.getTokenCount();
  if (tokens == 1) {
    attributes = "fillcolor=black peripheries=2 height=\".2\" width=\".2\" ";
  } else if (tokens > 1) {
    attributes = "label=\"" + std::to_string(tokens) + "\" fontcolor=black fontname=\"Helvetica\" ";
  }
  if (place.wasInterface()) {
    attributes += "fillcolor=lightgoldenrod1";
  }
  return attributes;
}

/// The edges that tie the transition to each of its labels: towards an output label, from an
/// input or synchronous label.
void writeLabelEdges(std::ostream& stream, const Transition& transition) {
  if (transition.getLabels().empty()) {
    return;
  }
  const std::string transitionId = getNodeName(transition, false);
  for (const auto& entry : LabelsInOrder(transition)) {
    const Label& label = *entry.first;
    const std::string labelId = getLabelName(label, false);
    const bool outgoing = label.getType() == Label::OUTPUT;
    stream << ' ' << (outgoing ? transitionId : labelId) << " -> " << (outgoing ? labelId : transitionId)
           << "\t[weight=10000.0";
    if (entry.second != 1) {
      stream << " label=\"";
      writeNumber(stream, entry.second);
      stream << '"';
    }
    if (label.getType() == Label::SYNCHRONOUS) {
      stream << " arrowhead=none";
    }
    stream << "]\n";
  }
}

} // namespace

std::string getNodeName(const Node& node, bool companion) {
  return lookUpId(nodeIds(), &node, companion, buildNodeIds);
}

std::string getLabelName(const Label& label, bool companion) {
  return lookUpId(labelIds(), &label, companion, buildLabelIds);
}

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  refreshIds(net);
  const Interface& interface = util::NetAccess::getInterface(net);
  const std::string inputFile = net.getMetaInformation(stream, INPUTFILENAME, "");

  stream << util::delim("\n") << util::mode(util::DECLARATIONS);
  stream << "digraph N {\n"
            " graph [fontname=\"Helvetica\" nodesep=0.25 ranksep=\"0.25\" remincross=true label=\"Petri net";
  if (!inputFile.empty()) {
    stream << " generated from ";
    writeEscaped(stream, inputFile);
  }
  stream << "\"]\n"
            " node [fontname=\"Helvetica\" fixedsize=true width=\".3\" height=\".3\" label=\"\" style=filled]\n"
            " edge [fontname=\"Helvetica\" color=white arrowhead=none weight=\"20.0\"]\n\n";

  // Places and transitions are listed more than once, in name order.
  const std::vector<Place*>& places = content::WritingOrder::places(net);
  const std::vector<Transition*>& transitions = content::WritingOrder::transitions(net);
  stream << interface;
  stream << "// places\n node [shape=circle fillcolor=white]\n" << places;
  stream << "\n // transitions\n node [shape=box]\n" << transitions;

  stream << util::mode(util::CLUSTER) << util::delim(" ");
  stream << "\n\n // inner cluster\n subgraph cluster1\n {\n  " << transitions << "\n  "
         << places << "\n  label=\"\" style=" << (interface.isEmpty() ? "invis" : "\"dashed\"")
         << "\n }\n\n";

  stream << util::delim("\n") << util::mode(util::ARCS);
  stream << " // arcs\n edge [fontname=\"Helvetica\" arrowhead=normal color=black]\n"
         << arcsInOrder(places, net.getArcs().size()) << '\n';

  stream << util::mode(util::NAMES) << transitions;
  stream << "\n}\n";
  return stream;
}

std::ostream& output(std::ostream& stream, const Interface& interface) {
  stream << "// interface\n";
  const std::map<std::string, Port*>& ports = interface.getPorts();
  if (ports.size() < 2) {
    const Port* port = interface.getPort("");
    const std::array<std::vector<Label*>, 3> labels =
        port != nullptr ? port->getLabelsInNameOrder() : std::array<std::vector<Label*>, 3>();
    stream << "/// input\n node [shape=circle fillcolor=orange]\n" << labels[Label::INPUT]
           << "\n/// output\n node [shape=circle fillcolor=yellow]\n" << labels[Label::OUTPUT]
           << "\n/// synchronous\n node [shape=box fillcolor=black]\n" << labels[Label::SYNCHRONOUS] << '\n';
  } else {
    for (const auto& entry : ports) {
      if (!entry.first.empty()) {
        stream << *entry.second << '\n';
      }
    }
  }
  stream << '\n';
  return stream;
}

std::ostream& output(std::ostream& stream, const Port& port) {
  const unsigned number = nextPortNumber(port.getPetriNet());
  const util::Mode mode = modeOf(stream);
  stream << util::mode(util::DECLARATIONS);

  const std::array<std::vector<Label*>, 3> byType = port.getLabelsInNameOrder();
  const std::vector<Label*>& inputs = byType[Label::INPUT];
  const std::vector<Label*>& outputs = byType[Label::OUTPUT];
  const std::vector<Label*>& synchronous = byType[Label::SYNCHRONOUS];
  stream << "/// port '";
  writeCommentText(stream, port.getName());
  stream << "'\n//// input\n node [shape=circle fillcolor=orange]\n" << inputs
         << "\n//// output\n node [shape=circle fillcolor=yellow]\n" << outputs
         << "\n//// synchronous\n node [shape=box fillcolor=black]\n" << synchronous
         << "\n//// cluster\n subgraph cluster_port";
  writeNumber(stream, number);
  stream << "\n {\n  ";

  stream << util::mode(util::CLUSTER) << util::delim(" ");
  stream << inputs << "\n  " << outputs << "\n  " << synchronous
         << "\n  label=\"";
  writeEscaped(stream, port.getName());
  stream << "\" style=\"filled,rounded\"; bgcolor=grey95  labelloc=t;\n }\n\n";

  stream << util::mode(mode) << util::delim("\n");
  return stream;
}

std::ostream& output(std::ostream& stream, const Label& label) {
  switch (modeOf(stream)) {
  case util::DECLARATIONS: {
    const std::string id = getLabelName(label, false);
    const std::string companion = id + "_l";
    stream << id << (label.getType() == Label::SYNCHRONOUS ? "\t[width=.1]\n  " : "\n  ") << companion
           << "\t[style=invis]\n  " << id << " -> " << companion << "\t[headlabel=\"";
    writeEscaped(stream, label.getName());
    stream << "\"]";
    break;
  }
  case util::CLUSTER: {
    const std::string id = getLabelName(label, false);
    stream << id << ' ' << id << "_l";
    break;
  }
  default:
    break;
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const Place& place) {
  if (modeOf(stream) != util::DECLARATIONS) {
    return output(stream, place, std::string());
  }
  return output(stream, place, placeAttributes(place));
}

std::ostream& output(std::ostream& stream, const Transition& transition) {
  switch (modeOf(stream)) {
  case util::NAMES:
    writeLabelEdges(stream, transition);
    return stream;
  case util::DECLARATIONS:
    return output(stream, transition, transitionAttributes(transition));
  default:
    return output(stream, transition, std::string());
  }
}

std::ostream& output(std::ostream& stream, const Node& node, const std::string& attributes) {
  const std::string id = getNodeName(node, false);
  stream << id;
  switch (modeOf(stream)) {
  case util::DECLARATIONS:
    stream << "\t[" << attributes << "]\n " << id << "_l\t[style=invis]\n " << id << "_l -> " << id
           << " [headlabel=\"";
    writeEscaped(stream, node.currentName());
    stream << "\"]";
    break;
  case util::CLUSTER:
    stream << ' ' << id << "_l";
    break;
  default:
    break;
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const Arc& arc) {
  stream << ' ' << arc.getSourceNode() << " -> " << arc.getTargetNode() << "\t[";
  if (arc.getWeight() != 1) {
    stream << "label=\"";
    writeNumber(stream, arc.getWeight());
    stream << '"';
  }
  stream << ']';
  return stream;
}

std::ostream& output(std::ostream& stream, const Automaton& automaton) {
  stream << "Digraph ServiceAutomaton {\n{\nq0 [style=invis];\n";
  for (const State* state : automaton.states_) {
    stream << state->getName() << (state->isFinal() ? " [];\n" : ";\n");
  }
  stream << "}\n{\n";
  // An automaton without an initial state gets no start edge; of several, the lowest number
  // gets it.
  const std::set<State*> initialStates = automaton.getInitialStates();
  const auto first = std::min_element(initialStates.begin(), initialStates.end(), [](const State* a, const State* b) {
    return a->getName() < b->getName();
  });
  if (first != initialStates.end()) {
    stream << "q0 -> " << (*first)->getName() << ";\n";
  }
  for (const Edge* edge : automaton.edges_) {
    stream << edge->getSource().getName() << " -> " << edge->getDestination().getName() << " [label=\"";
    writeEscaped(stream, edge->getLabel());
    stream << "\"];\n";
  }
  stream << "}\n}\n";
  return stream;
}

} // namespace __dot

namespace __pnml {

using util::operator<<;

namespace {

/// The serial number of the net whose arcs were written last (0: none yet) and the number of the
/// arc written last; a write of another net's arc starts the numbering again. The serial tells a
/// new net from a dead one at the same address.
std::uint64_t numberedNet = 0;
unsigned arcNumber = 0;

/// Writes a meta text into the header comment. A comment may not hold "--", so a blank goes
/// between two dashes: an invocation "tool --reduce" reads "tool - -reduce".
void writeCommentText(std::ostream& stream, const std::string& text) {
  char previous = '\0';
  for (const char c : text) {
    if (c == '-' && previous == '-') {
      stream.put(' ');
    }
    stream.put(c);
    previous = c;
  }
}

/// A name or text as XML character data or attribute value: "&", "<", ">" and "\"" written as
/// entity references, so that the reader gives back exactly the text.
struct Escaped {
  std::string_view text;
};

/// Whether a byte is written as an entity reference, by its value.
constexpr std::array<bool, 256> referencedBytes() {
  std::array<bool, 256> referenced{};
  referenced['&'] = referenced['<'] = referenced['>'] = referenced['"'] = true;
  return referenced;
}

std::ostream& operator<<(std::ostream& stream, Escaped escaped) {
  static constexpr std::array<bool, 256> referenced = referencedBytes();
  // Most names hold no such byte: they are found so by one look at each byte, and written whole.
  std::size_t first = 0;
  while (first < escaped.text.size() && !referenced[static_cast<unsigned char>(escaped.text[first])]) {
    ++first;
  }
  if (first == escaped.text.size()) {
    return stream.write(escaped.text.data(), static_cast<std::streamsize>(escaped.text.size()));
  }
  std::size_t written = 0;
  for (std::size_t i = first; i < escaped.text.size(); ++i) {
    const char* reference = nullptr;
    switch (escaped.text[i]) {
    case '&':
      reference = "&amp;";
      break;
    case '<':
      reference = "&lt;";
      break;
    case '>':
      reference = "&gt;";
      break;
    case '"':
      reference = "&quot;";
      break;
    default:
      continue;
    }
    stream.write(escaped.text.data() + written, static_cast<std::streamsize>(i - written));
    stream << reference;
    written = i + 1;
  }
  return stream.write(escaped.text.data() + written, static_cast<std::streamsize>(escaped.text.size() - written));
}

/// A comparison that no final marking expresses, as escaped plain text: "p &gt;= 2".
std::ostream& writePlainProposition(std::ostream& stream, const formula::Proposition& proposition) {
  stream << Escaped{proposition.getPlace().currentName()} << Escaped{content::comparisonText(proposition)};
  writeNumber(stream, proposition.getTokens());
  return stream;
}

/// The id of the default port's element: the first of "portId1", "portId2", ... that names no
/// node, label or port of the net, so that the element shares its id with none of theirs.
std::string defaultPortId(const Interface& interface) {
  const PetriNet& net = interface.getPetriNet();
  for (unsigned number = 1;; ++number) {
    std::string id = "portId" + std::to_string(number);
    if (!net.containsNode(id) && interface.findLabel(id) == nullptr && interface.getPort(id) == nullptr) {
      return id;
    }
  }
}

const char* labelElement(Label::Type type) {
  switch (type) {
  case Label::INPUT:
    return "input";
  case Label::OUTPUT:
    return "output";
  default:
    return "synchronous";
  }
}

const char* labelReference(Label::Type type) {
  switch (type) {
  case Label::INPUT:
    return "receive";
  case Label::OUTPUT:
    return "send";
  default:
    return "synchronize";
  }
}

} // namespace

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  const std::string creator = net.getMetaInformation(stream, CREATOR, defaultCreator);
  const std::string inputFile = net.getMetaInformation(stream, INPUTFILENAME, "");
  const std::string invocation = net.getMetaInformation(stream, INVOCATION, "");

  stream << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n<!--\n  generator:   ";
  writeCommentText(stream, creator);
  stream << std::endl << "  input file:  ";
  writeCommentText(stream, inputFile);
  stream << std::endl << "  invocation:  ";
  writeCommentText(stream, invocation);
  stream << std::endl << "  net size:    ";
  stat(stream);
  io::operator<<(stream, net);
  pnml(stream);
  stream << "\n-->\n\n<pnml>\n  <module>\n";

  stream << util::NetAccess::getInterface(net);

  stream << "\n    <net id=\"n1\" type=\"PTNet\">\n";
  if (!inputFile.empty()) {
    stream << "    <name>\n      <text>" << Escaped{inputFile} << "</text>\n    </name>\n";
  }
  const std::vector<Place*>& places = content::WritingOrder::places(net);
  stream << places << content::WritingOrder::transitions(net) << arcsInOrder(places, net.getArcs().size());
  stream << "    </net>\n    <finalmarkings>\n";
  // Without any marking the reader keeps the constant true; an empty marking would read back as
  // the initial marking.
  if (net.getFinalCondition().getFormula().getType() != formula::Formula::FORMULA_TRUE) {
    const KeptConditionOrder order(net);
    stream << "      <marking>\n" << net.getFinalCondition() << "      </marking>\n";
  }
  stream << "    </finalmarkings>\n  </module>\n</pnml>\n" << std::endl;
  return stream;
}

std::ostream& output(std::ostream& stream, const Interface& interface) {
  stream << "    <ports>\n";
  const std::map<std::string, Port*>& ports = interface.getPorts();
  const Port* defaultPort = interface.getPort("");
  // The default port has no name to write, so it gets an element of its own when it is the only
  // port or holds labels: every label that a transition refers to must be declared.
  if (ports.size() < 2 || (defaultPort != nullptr && !defaultPort->isEmpty())) {
    stream << "      <port id=\"" << Escaped{defaultPortId(interface)} << "\">\n";
    if (defaultPort != nullptr) {
      stream << *defaultPort;
    }
    stream << "      </port>\n";
  }
  for (const auto& entry : ports) {
    if (!entry.first.empty()) {
      stream << "      <port id=\"" << Escaped{entry.first} << "\">\n" << *entry.second << "      </port>\n";
    }
  }
  return stream << "    </ports>\n";
}

std::ostream& output(std::ostream& stream, const Port& port) {
  stream << util::delim("\n") << allLabelsInOrder(port) << util::delim("");
  return stream << '\n';
}

std::ostream& output(std::ostream& stream, const Label& label) {
  return stream << "        <" << labelElement(label.getType()) << " id=\"" << Escaped{label.getName()} << "\" />";
}

std::ostream& output(std::ostream& stream, const Place& place) {
  stream << "      <place id=\"" << Escaped{place.currentName()} << '"';
  if (place.getTokenCount() == 0) {
    return stream << " />\n";
  }
  stream << ">\n        <initialMarking>\n          <text>";
  writeNumber(stream, place.getTokenCount());
  return stream << "</text>\n        </initialMarking>\n      </place>\n";
}

std::ostream& output(std::ostream& stream, const Transition& transition) {
  stream << "      <transition id=\"" << Escaped{transition.currentName()};
  if (transition.getLabels().empty()) {
    return stream << "\" />\n";
  }
  stream << "\">\n";
  for (const auto& entry : LabelsInOrder(transition)) {
    const Label& label = *entry.first;
    stream << "        <" << labelReference(label.getType()) << " idref=\"" << Escaped{label.getName()} << "\" />\n";
  }
  return stream << "      </transition>\n";
}

std::ostream& output(std::ostream& stream, const Arc& arc) {
  const std::uint64_t net = util::NetAccess::getSerial(arc.getPetriNet());
  if (net != numberedNet) {
    numberedNet = net;
    arcNumber = 0;
  }
  stream << "      <arc id=\"arcId";
  writeNumber(stream, ++arcNumber);
  stream << "\" source=\"" << Escaped{arc.getSourceNode().currentName()} << "\" target=\""
         << Escaped{arc.getTargetNode().currentName()} << '"';
  // Weight 1 is what an arc without inscription reads back as; every other weight, 0 included,
  // is written out.
  if (arc.getWeight() == 1) {
    return stream << " />\n";
  }
  stream << ">\n        <inscription>\n          <text>";
  writeNumber(stream, arc.getWeight());
  return stream << "</text>\n        </inscription>\n      </arc>\n";
}

std::ostream& output(std::ostream& stream, const formula::FormulaEqual& formula) {
  stream << "        <place idref=\"" << Escaped{formula.getPlace().currentName()} << "\">\n          <text>";
  writeNumber(stream, formula.getTokens());
  return stream << "</text>\n       </place>\n";
}

std::ostream& output(std::ostream& stream, const formula::Conjunction& formula) {
  // Without a delimiter, so that the conjunction stays one marking also inside a disjunction. The
  // final marking of a net without places is the empty conjunction: an empty marking.
  const ChildrenInTextOrder children(formula);
  for (const formula::Formula* child : children.get()) {
    stream << *child;
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Disjunction& formula) {
  if (formula.getChildren().empty()) {
    throw exception::NotImplementedError("don't know how to print an empty disjunction");
  }
  const ChildrenInTextOrder children(formula);
  return stream << util::delim("      </marking>\n      <marking>\n") << children.get();
}

std::ostream& output(std::ostream& stream, const formula::Negation& formula) {
  if (formula.getChildren().empty()) {
    throw exception::NotImplementedError("don't know how to print a negation of nothing");
  }
  return stream << "NOT (" << **formula.getChildren().begin() << ')';
}

std::ostream& output(std::ostream& stream, const formula::FormulaTrue&) {
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaFalse&) {
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaNotEqual& formula) {
  return writePlainProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula) {
  return writePlainProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula) {
  return writePlainProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula) {
  return writePlainProposition(stream, formula);
}

std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula) {
  return writePlainProposition(stream, formula);
}

} // namespace __pnml

} // namespace io
} // namespace vondrel
