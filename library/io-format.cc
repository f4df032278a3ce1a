#include "io-format.h"

#include <charconv>
#include <memory>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "automaton.h"
#include "component.h"
#include "condition.h"
#include "exception.h"
#include "formula.h"
#include "interface.h"
#include "myio.h"
#include "petrinet.h"
#include "port.h"

namespace vondrel {
namespace io {

namespace {

/// Writes a number in decimal, whatever number flags the stream carries.
template <typename Number> void writeNumber(std::ostream& stream, Number number) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  stream.write(digits, end.ptr - digits);
}

const char* const defaultCreator = "Vondrel 4.02-unreleased";

/// The place's name, the comparison and the number.
std::ostream& writeProposition(std::ostream& stream, const formula::Proposition& proposition,
                               const char* comparison) {
  stream << proposition.getPlace().currentName() << comparison;
  writeNumber(stream, proposition.getTokens());
  return stream;
}

util::Format formatOf(std::ios_base& stream) {
  return util::StreamMetaData<util::Format>::data(stream);
}

/// Hands a formula to the writer of the stream's format.
template <typename Kind> std::ostream& dispatchFormula(std::ostream& stream, const Kind& formula) {
  switch (formatOf(stream)) {
  case util::OWFN:
    __owfn::output(stream, formula);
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

/// The labels of one type with their multiplicities above 1, then the arcs sorted by place name.
void writeItems(std::ostream& stream, const Transition& transition, Label::Type type,
                const std::set<Arc*>& arcs) {
  bool written = false;
  for (const auto& entry : transition.getLabels()) {
    if (entry.first->getType() != type) {
      continue;
    }
    if (written) {
      stream << ", ";
    }
    stream << entry.first->getName();
    if (entry.second > 1) {
      stream << ':';
      writeNumber(stream, entry.second);
    }
    written = true;
  }
  if (written && !arcs.empty()) {
    stream << ", ";
  }
  stream << arcs;
}

/// Marks every subtree that vanishes when the propositions on the given places are cut out: a
/// proposition on one of them, and an operator left without children. This is what removing the
/// places one by one from the tree does, found in a single pass.
bool isOperator(formula::Formula::Type type) {
  return type == formula::Formula::NEGATION || type == formula::Formula::CONJUNCTION ||
         type == formula::Formula::DISJUNCTION;
}

bool isProposition(formula::Formula::Type type) {
  return type >= formula::Formula::FORMULA_EQUAL && type <= formula::Formula::FORMULA_LESS_EQUAL;
}

bool markRemoved(const formula::Formula& formula, const std::set<const Place*>& places,
                 std::unordered_set<const formula::Formula*>& removed) {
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

/// Writes the formula without its removed subtrees, as the formula writers would write the tree
/// that is left.
void writeRemaining(std::ostream& stream, const formula::Formula& formula,
                    const std::unordered_set<const formula::Formula*>& removed) {
  if (!isOperator(formula.getType())) {
    stream << formula;
    return;
  }
  std::vector<const formula::Formula*> kept;
  for (const formula::Formula* child : static_cast<const formula::Operator&>(formula).getChildren()) {
    if (removed.count(child) == 0) {
      kept.push_back(child);
    }
  }
  const char* joiner = nullptr;
  switch (formula.getType()) {
  case formula::Formula::NEGATION:
    if (!kept.empty()) {
      stream << "NOT (";
      writeRemaining(stream, *kept.front(), removed);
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
  case formula::Formula::DISJUNCTION:
    if (kept.empty()) {
      stream << formula::FormulaFalse();
      return;
    }
    joiner = " OR ";
    break;
  default:
    stream << formula;
    return;
  }
  stream << util::delim(joiner) << '(';
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i != 0) {
      stream << joiner;
    }
    writeRemaining(stream, *kept[i], removed);
  }
  stream << ')';
}

/// The FINALCONDITION text after its keyword. A condition that mentions every place is written
/// with the places it forces to be empty left out, behind the ALL_OTHER_PLACES_EMPTY shortcut.
void writeFinalCondition(std::ostream& stream, const PetriNet& net) {
  const Condition& condition = net.getFinalCondition();
  const std::size_t placeCount = net.getPlaces().size();
  if (condition.concerningPlaces().size() != placeCount) {
    stream << condition << ";\n\n\n";
    return;
  }
  const std::unique_ptr<formula::Formula> copy(condition.getFormula().clone(nullptr));
  const std::set<const Place*> emptyPlaces = copy->getEmptyPlaces();
  if (emptyPlaces.size() == placeCount) {
    stream << "ALL_PLACES_EMPTY;\n\n\n";
    return;
  }
  stream << '(';
  if (emptyPlaces.empty()) {
    stream << *copy;
  } else {
    std::unordered_set<const formula::Formula*> removed;
    if (markRemoved(*copy, emptyPlaces, removed)) {
      stream << formula::FormulaTrue();
    } else {
      writeRemaining(stream, *copy, removed);
    }
  }
  stream << ") AND ALL_OTHER_PLACES_EMPTY;\n\n\n";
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

  stream << util::NetAccess::getInterface(net);

  stream << util::mode(util::NAMES) << util::delim(";\n  ") << "PLACE\n  "
         << util::groupPlacesByCapacity(net.getPlaces()) << ";\n\n";

  stream << util::delim(", ");

  if (!net.getRoles().empty() && !rolesSuppressed(stream)) {
    stream << "ROLES\n  " << net.getRoles() << ";\n\n";
  }

  stream << util::mode(util::MARKINGS) << "INITIALMARKING\n  "
         << util::filterMarkedPlaces(net.getPlaces()) << ";\n\n";

  stream << "FINALCONDITION\n  ";
  writeFinalCondition(stream, net);

  const std::string outputFile = net.getMetaInformation(stream, OUTPUTFILENAME, "");

  stream << util::delim("\n") << net.getTransitions();

  stream << "\n\n{ END OF FILE '" << outputFile << "' }\n";
  return stream;
}

std::ostream& output(std::ostream& stream, const Interface& interface) {
  stream << "INTERFACE\n" << util::delim(", ");
  const std::map<std::string, Port*>& ports = interface.getPorts();
  if (ports.size() < 2) {
    if (const Port* port = interface.getPort("")) {
      if (!port->getInputLabels().empty()) {
        stream << "  INPUT\n    " << port->getInputLabels() << ";\n";
      }
      if (!port->getOutputLabels().empty()) {
        stream << "  OUTPUT\n    " << port->getOutputLabels() << ";\n";
      }
      if (!port->getSynchronousLabels().empty()) {
        stream << "  SYNCHRONOUS\n    " << port->getSynchronousLabels() << ";\n";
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
  if (!port.getInputLabels().empty()) {
    stream << util::delim(", ") << "    INPUT\n      " << port.getInputLabels() << ";\n";
  }
  if (!port.getOutputLabels().empty()) {
    stream << "    OUTPUT\n      " << port.getOutputLabels() << ";\n";
  }
  if (!port.getSynchronousLabels().empty()) {
    stream << "    SYNCHRONOUS\n      " << port.getSynchronousLabels() << ";\n";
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
  stream << "  CONSUME\n    ";
  writeItems(stream, transition, Label::INPUT, transition.getPresetArcs());
  stream << ";\n";
  stream << "  PRODUCE\n    ";
  writeItems(stream, transition, Label::OUTPUT, transition.getPostsetArcs());
  stream << ";\n";
  if (transition.isSynchronized()) {
    stream << "  SYNCHRONIZE\n    " << transition.getSynchronousLabels() << ";\n";
  }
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
  if (arc.getWeight() > 1) {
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
  stream << util::delim(", ") << group.second << util::delim(";\n  ");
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
  stream << util::delim(" AND ") << '(' << formula.getChildren() << ')';
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Disjunction& formula) {
  if (formula.getChildren().empty()) {
    return stream << formula::FormulaFalse();
  }
  stream << util::delim(" OR ") << '(' << formula.getChildren() << ')';
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaTrue&) {
  return stream << "TRUE";
}

std::ostream& output(std::ostream& stream, const formula::FormulaFalse&) {
  return stream << "FALSE";
}

std::ostream& output(std::ostream& stream, const formula::FormulaEqual& formula) {
  writeProposition(stream, formula, " = ");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaNotEqual& formula) {
  writeProposition(stream, formula, " # ");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula) {
  writeProposition(stream, formula, " > ");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula) {
  writeProposition(stream, formula, " >= ");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula) {
  writeProposition(stream, formula, " < ");
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula) {
  writeProposition(stream, formula, " <= ");
  return stream;
}

} // namespace __owfn

namespace __pnml {

using util::operator<<;

namespace {

/// The net whose arcs were written last and the number of the arc written last; a write of
/// another net's arc starts the numbering again.
const PetriNet* numberedNet = nullptr;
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
    stream << "    <name>\n      <text>" << inputFile << "</text>\n    </name>\n";
  }
  stream << net.getPlaces() << net.getTransitions() << net.getArcs();
  stream << "    </net>\n    <finalmarkings>\n      <marking>\n";
  stream << net.getFinalCondition();
  stream << "      </marking>\n    </finalmarkings>\n  </module>\n</pnml>\n" << std::endl;
  return stream;
}

std::ostream& output(std::ostream& stream, const Interface& interface) {
  stream << "    <ports>\n";
  const std::map<std::string, Port*>& ports = interface.getPorts();
  if (ports.size() < 2) {
    stream << "      <port id=\"portId1\">\n";
    if (const Port* port = interface.getPort("")) {
      stream << *port;
    }
    stream << "      </port>\n";
  } else {
    for (const auto& entry : ports) {
      if (!entry.first.empty()) {
        stream << "      <port id=\"" << entry.first << "\">\n" << *entry.second << "      </port>\n";
      }
    }
  }
  return stream << "    </ports>\n";
}

std::ostream& output(std::ostream& stream, const Port& port) {
  stream << util::delim("\n") << port.getAllLabels() << util::delim("");
  return stream << '\n';
}

std::ostream& output(std::ostream& stream, const Label& label) {
  return stream << "        <" << labelElement(label.getType()) << " id=\"" << label.getName() << "\" />";
}

std::ostream& output(std::ostream& stream, const Place& place) {
  stream << "      <place id=\"" << place.currentName() << '"';
  if (place.getTokenCount() == 0) {
    return stream << " />\n";
  }
  stream << ">\n        <initialMarking>\n          <text>";
  writeNumber(stream, place.getTokenCount());
  return stream << "</text>\n        </initialMarking>\n      </place>\n";
}

std::ostream& output(std::ostream& stream, const Transition& transition) {
  stream << "      <transition id=\"" << transition.currentName();
  if (transition.getLabels().empty()) {
    return stream << "\" />\n";
  }
  stream << "\">\n";
  for (const auto& entry : transition.getLabels()) {
    const Label& label = *entry.first;
    stream << "        <" << labelReference(label.getType()) << " idref=\"" << label.getName() << "\" />\n";
  }
  return stream << "      </transition>\n";
}

std::ostream& output(std::ostream& stream, const Arc& arc) {
  const PetriNet* net = &arc.getPetriNet();
  if (net != numberedNet) {
    numberedNet = net;
    arcNumber = 0;
  }
  stream << "      <arc id=\"arcId";
  writeNumber(stream, ++arcNumber);
  stream << "\" source=\"" << arc.getSourceNode().currentName() << "\" target=\""
         << arc.getTargetNode().currentName() << '"';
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
  stream << "        <place idref=\"" << formula.getPlace().currentName() << "\">\n          <text>";
  writeNumber(stream, formula.getTokens());
  return stream << "</text>\n       </place>\n";
}

std::ostream& output(std::ostream& stream, const formula::Conjunction& formula) {
  if (formula.getChildren().empty()) {
    throw exception::NotImplementedError("don't know how to print an empty conjunction");
  }
  // Without a delimiter, so that the conjunction stays one marking also inside a disjunction.
  for (const formula::Formula* child : formula.getChildren()) {
    stream << *child;
  }
  return stream;
}

std::ostream& output(std::ostream& stream, const formula::Disjunction& formula) {
  if (formula.getChildren().empty()) {
    throw exception::NotImplementedError("don't know how to print an empty disjunction");
  }
  return stream << util::delim("      </marking>\n      <marking>\n") << formula.getChildren();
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
  return writeProposition(stream, formula, " # ");
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreater& formula) {
  return writeProposition(stream, formula, " > ");
}

std::ostream& output(std::ostream& stream, const formula::FormulaGreaterEqual& formula) {
  return writeProposition(stream, formula, " >= ");
}

std::ostream& output(std::ostream& stream, const formula::FormulaLess& formula) {
  return writeProposition(stream, formula, " < ");
}

std::ostream& output(std::ostream& stream, const formula::FormulaLessEqual& formula) {
  return writeProposition(stream, formula, " <= ");
}

} // namespace __pnml

namespace __stat {

std::ostream& output(std::ostream& stream, const PetriNet& net) {
  const Interface& interface = util::NetAccess::getInterface(net);
  const std::size_t inputs = interface.getInputLabels("").size();
  const std::size_t outputs = interface.getOutputLabels("").size();
  const std::set<Label*> asynchronous = interface.getAsynchronousLabels("");
  std::size_t flow = net.getArcs().size();
  for (const Label* label : asynchronous) {
    flow += label->getTransitions().size();
  }
  stream << "|P|= ";
  writeNumber(stream, net.getPlaces().size() + asynchronous.size());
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

std::ostream& output(std::ostream& stream, const Automaton& automaton) {
  stream << "INTERFACE" << std::endl;
  stream << util::delim(", ");
  stream << "  INPUT\n    " << automaton.getInputLabels() << ";\n";
  stream << "  OUTPUT\n    " << automaton.getOutputLabels() << ";\n";
  stream << "  SYNCHRONOUS\n    " << automaton.getSynchronousLabels() << ";\n\n";
  stream << "NODES\n";
  stream << util::delim("\n");
  stream << automaton.states_;
  stream << std::endl;
  return stream;
}

std::ostream& output(std::ostream& stream, const State& state) {
  stream << "  " << state.getName();
  if (state.isInitial() && state.isFinal()) {
    stream << ": INITIAL, FINAL";
  } else if (state.isInitial()) {
    stream << ": INITIAL";
  } else if (state.isFinal()) {
    stream << ": FINAL";
  }
  stream << std::endl;
  stream << state.getPostsetEdges();
  return stream;
}

std::ostream& output(std::ostream& stream, const Edge& edge) {
  stream << "    " << edge.getLabel() << " -> " << edge.getDestination().getName();
  return stream;
}

} // namespace __sa

} // namespace io
} // namespace vondrel
