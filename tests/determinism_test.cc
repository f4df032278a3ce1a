// The same net gives the same bytes in every writer, wherever its objects lie in memory: each net
// is built again and again, with unrelated allocations in between and its objects created in
// other orders, and every text of the net, of its normalized, reduced and composed forms, and of
// its explored automaton and that automaton's state machine, must equal the first build's.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "condition.h"
#include "exception.h"
#include "fixtures.h"
#include "formula.h"
#include "invariants.h"
#include "marking.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "port.h"

using namespace vondrel;
using vondrel::testing::fixtureText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

/// Allocations unrelated to the nets, made between the creation of their objects so that every
/// build puts the objects elsewhere; now and then one is given back, which leaves a hole.
class Clutter {
public:
  explicit Clutter(unsigned seed) : random_(seed) {}

  void scatter() {
    for (unsigned i = 0, count = random_() % 4; i < count; ++i) {
      blocks_.push_back(std::make_unique<char[]>(16 + random_() % 500));
    }
    if (!blocks_.empty() && random_() % 3 == 0) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(random_() % blocks_.size()));
    }
  }

  /// The elements in an order of this clutter's choosing.
  template <typename Element> std::vector<Element> shuffled(std::vector<Element> elements) {
    std::shuffle(elements.begin(), elements.end(), random_);
    return elements;
  }

private:
  std::mt19937 random_;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

/// The members of a set in name order, which does not depend on where they lie.
template <typename Element, typename Name>
std::vector<Element*> byName(const std::set<Element*>& elements, Name name) {
  std::vector<Element*> ordered(elements.begin(), elements.end());
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&name](const Element* a, const Element* b) { return name(a) < name(b); });
  return ordered;
}

const std::string& nodeName(const Node* node) {
  return node->currentName();
}

/// Gives the copy of a node the names of the original, the oldest first, so that it ends with
/// the same history.
void copyHistory(const Node& original, Node& copy) {
  const std::deque<std::string> history = original.getNameHistory();
  for (auto name = history.rbegin() + 1; name != history.rend(); ++name) {
    copy.setName(*name);
  }
}

/// A copy of the net whose places, ports, labels, transitions, label links and arcs are created in
/// an order of the clutter's choosing, with clutter between any two of them; the constraint labels
/// follow.
PetriNet rebuilt(PetriNet& source, Clutter& clutter) {
  PetriNet net;
  std::map<const Place*, const Place*> places;
  for (Place* place : clutter.shuffled(byName(source.getPlaces(), nodeName))) {
    Place& copy = net.createPlace(place->getNameHistory().back(), place->getTokenCount(), place->getCapacity());
    copyHistory(*place, copy);
    copy.setWasInterface(place->wasInterface());
    copy.setMaxOccurrence(place->getMaxOccurrence());
    places[place] = &copy;
    clutter.scatter();
  }
  std::vector<Port*> ports;
  for (const auto& entry : source.getInterface().getPorts()) {
    ports.push_back(entry.second);
  }
  std::vector<Label*> sourceLabels;
  for (Port* port : clutter.shuffled(ports)) {
    if (!port->getName().empty()) {
      net.createPort(port->getName());
    }
    const auto labelName = [](const Label* label) { return label->getName(); };
    for (Label* label : byName(port->getAllLabels(), labelName)) {
      sourceLabels.push_back(label);
    }
  }
  std::map<const Label*, Label*> labels;
  for (Label* label : clutter.shuffled(sourceLabels)) {
    Port& port = *net.getInterface().getPort(label->getPort().getName());
    labels[label] = label->getType() == Label::INPUT    ? &net.createInputLabel(label->getName(), port)
                    : label->getType() == Label::OUTPUT ? &net.createOutputLabel(label->getName(), port)
                                                        : &net.createSynchronizeLabel(label->getName(), port);
    clutter.scatter();
  }
  std::vector<std::pair<Transition*, std::pair<const Label*, unsigned>>> links;
  for (Transition* transition : clutter.shuffled(byName(source.getTransitions(), nodeName))) {
    Transition& copy = net.createTransition(transition->getNameHistory().back());
    copyHistory(*transition, copy);
    copy.setCost(transition->getCost());
    copy.addRoles(transition->getRoles());
    for (const auto& entry : transition->getLabels()) {
      links.push_back({&copy, {entry.first, entry.second}});
    }
    clutter.scatter();
  }
  std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) {
    return std::make_pair(a.first->currentName(), a.second.first->getName()) <
           std::make_pair(b.first->currentName(), b.second.first->getName());
  });
  for (const auto& link : clutter.shuffled(links)) {
    link.first->addLabel(*labels.at(link.second.first), link.second.second);
  }
  const auto arcName = [](const Arc* arc) {
    return arc->getSourceNode().currentName() + " -> " + arc->getTargetNode().currentName();
  };
  for (Arc* arc : clutter.shuffled(byName(source.getArcs(), arcName))) {
    net.createArc(*net.findNode(arc->getSourceNode().getName()), *net.findNode(arc->getTargetNode().getName()),
                  arc->getWeight());
    clutter.scatter();
  }
  for (Transition* transition : source.getTransitions()) {
    net.findTransition(transition->getName())->setType(transition->getType());
  }
  net.addRoles(source.getRoles());
  std::map<Transition*, std::set<std::string>> constraints;
  for (Transition* transition : source.getTransitions()) {
    if (const std::set<std::string>* labels = io::util::NetAccess::getConstraintLabels(source, *transition)) {
      constraints[net.findTransition(transition->getName())] = *labels;
    }
  }
  net.setConstraintLabels(constraints);
  const std::unique_ptr<formula::Formula> condition(source.getFinalCondition().getFormula().clone(&places));
  net.getFinalCondition() = *condition;
  return net;
}

using Select = std::function<void(std::ostream&)>;

/// One writer's text, or the message of the error it ended with.
template <typename Object> std::string text(const Object& object, const Select& select) {
  std::ostringstream stream;
  select(stream);
  try {
    io::operator<<(stream, object);
  } catch (const exception::Error& error) {
    stream << "\nerror: ";
    io::operator<<(stream, error);
  }
  return stream.str();
}

std::string netTexts(const PetriNet& net) {
  const std::pair<const char*, Select> writers[] = {
      {"owfn", [](std::ostream& s) { s << io::owfn; }},     {"zorva", [](std::ostream& s) { s << io::zorva << io::formula; }},
      {"pnml", [](std::ostream& s) { s << io::pnml; }},     {"woflan", [](std::ostream& s) { s << io::woflan; }},
      {"dot", [](std::ostream& s) { s << io::dot; }},       {"stat", [](std::ostream& s) { s << io::stat; }},
  };
  std::string texts;
  for (const auto& writer : writers) {
    texts += std::string("=== ") + writer.first + "\n" + text(net, writer.second) + "\n";
  }
  return texts;
}

std::string automatonTexts(const Automaton& automaton) {
  const std::pair<const char*, Select> writers[] = {
      {"sa", [](std::ostream& s) { s << io::sa; }},
      {"dot", [](std::ostream& s) { s << io::dot; }},
      {"stat", [](std::ostream& s) { s << io::stat; }},
  };
  std::string texts;
  for (const auto& writer : writers) {
    texts += std::string("=== ") + writer.first + "\n" + text(automaton, writer.second) + "\n";
  }
  return texts;
}

const unsigned everyReductionRule = PetriNet::DEAD_NODES | PetriNet::RULE_3P | PetriNet::RULE_3T | PetriNet::RULE_4 |
                                    PetriNet::RULE_5 | PetriNet::RULE_6 | PetriNet::RULE_7 | PetriNet::RULE_8 |
                                    PetriNet::RULE_9 | PetriNet::IDENTICAL_PLACES | PetriNet::IDENTICAL_TRANSITIONS |
                                    PetriNet::SERIES_PLACES | PetriNet::SERIES_TRANSITIONS |
                                    PetriNet::SELF_LOOP_PLACES | PetriNet::SELF_LOOP_TRANSITIONS;

/// What is compared of one form: its content in a text that does not depend on the order of its
/// objects (the net's dump; for an automaton its numbers of states and edges), and the texts of
/// all its writers. Content that differs is the transformation's doing, not the writers'.
struct Written {
  std::string content;
  std::string texts;
};

Written ofNet(const PetriNet& net) {
  return {netDump(net), netTexts(net)};
}

Written ofAutomaton(const Automaton& automaton) {
  return {text(automaton, [](std::ostream& s) { s << io::stat; }), automatonTexts(automaton)};
}

/// A form of a net: the net itself, a net made from it, or its explored automaton.
struct Form {
  const char* name;
  /// The net that the form writes; null for the net itself and for the automaton.
  PetriNet (*transform)(PetriNet& net);
  bool explores;
};

const Form forms[] = {
    {"Net", nullptr, false},
    {"Normalized",
     [](PetriNet& net) {
       PetriNet copy(net);
       copy.normalize();
       return copy;
     },
     false},
    {"Reduced",
     [](PetriNet& net) {
       PetriNet copy(net);
       copy.reduce(everyReductionRule);
       return copy;
     },
     false},
    {"ComposedWithItsMirror",
     [](PetriNet& net) {
       PetriNet mirrored(net);
       mirrored.mirror();
       PetriNet copy(net);
       copy.compose(mirrored, "A.", "B.");
       return copy;
     },
     false},
    {"Explored", nullptr, true},
    {"StateMachine", [](PetriNet& net) { return Automaton(net).toStateMachine(); }, true},
};

Written write(const Form& form, PetriNet& net) {
  if (form.transform != nullptr) {
    return ofNet(form.transform(net));
  }
  return form.explores ? ofAutomaton(Automaton(net)) : ofNet(net);
}

/// A net of the test, how to build it afresh, and whether it has few enough reachable markings
/// to be explored.
struct Source {
  std::string name;
  std::function<void(PetriNet&)> build;
  bool bounded;
};

/// p (1 token) -> t1 -> output labels a (once) and b (twice); q (1 token) -> t2 -> output label a.
void buildTwoCarriersOfOneLabel(PetriNet& net) {
  Place& p = net.createPlace("p", 1);
  Place& q = net.createPlace("q", 1);
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  Label& a = net.createOutputLabel("a");
  Label& b = net.createOutputLabel("b");
  net.createArc(p, t1);
  net.createArc(q, t2);
  t1.addLabel(a, 1);
  t1.addLabel(b, 2);
  t2.addLabel(a, 1);
}

void readNet(PetriNet& net, const std::string& file, std::ios_base& (*format)(std::ios_base&)) {
  std::istringstream in(fixtureText(file));
  in >> format;
  io::operator>>(in, net);
}

/// A random net whose transitions never produce more tokens than they consume, so that its
/// reachable markings are few: places with tokens, labels of every kind in two ports, and a final
/// condition over the places that mixes conjunctions, disjunctions and comparisons.
void buildRandomNet(PetriNet& net, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Place*> places;
  for (unsigned i = 0, count = 2 + random() % 4; i < count; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), random() % 2, random() % 4 == 0 ? 2 : 0));
  }
  std::vector<Label*> labels;
  for (unsigned i = 0, count = random() % 5; i < count; ++i) {
    const std::string name = std::string(1, static_cast<char>('a' + random() % 3));
    const std::string port = random() % 2 == 0 ? "x" : "y";
    switch (random() % 3) {
    case 0:
      labels.push_back(&net.createInputLabel(name, port));
      break;
    case 1:
      labels.push_back(&net.createOutputLabel(name, port));
      break;
    default:
      labels.push_back(&net.createSynchronizeLabel(name, port));
      break;
    }
  }
  for (unsigned i = 0, count = 1 + random() % 4; i < count; ++i) {
    Transition& transition = net.createTransition("t" + std::to_string(i));
    Place& from = *places[random() % places.size()];
    const unsigned weight = 1 + random() % 2;
    net.createArc(from, transition, weight);
    if (random() % 3 != 0) {
      net.createArc(transition, *places[random() % places.size()], 1 + random() % weight);
    }
    for (Label* label : labels) {
      if (random() % 3 == 0) {
        transition.addLabel(*label, 1 + random() % 2);
      }
    }
  }
  Condition& condition = net.getFinalCondition();
  for (unsigned i = 0, count = 1 + random() % 3; i < count; ++i) {
    Marking marking(net, true);
    for (Place* place : places) {
      marking[*place] = random() % 2;
    }
    condition.addMarking(marking);
  }
  if (random() % 2 == 0) {
    condition.addProposition(*places[random() % places.size()] <= random() % 3, true);
  }
}

std::vector<Source> sources() {
  std::vector<Source> list = {{"TwoCarriersOfOneLabel", buildTwoCarriersOfOneLabel, true}};
  const std::pair<const char*, std::ios_base& (*)(std::ios_base&)> formats[] = {
      {".owfn", io::owfn}, {".pnml", io::pnml}, {".wof", io::woflan}, {".zorva", io::zorva}};
  // The net fixtures, each with whether its reachable markings are bounded. The synthesis
  // results (.pn) are read only together with a run of the synthesis program.
  const std::pair<const char*, bool> files[] = {
      {"owfn-condition-empty-place-in-disjunction.owfn", true},
      {"owfn-condition-false-with-empty-place.owfn", true},
      {"owfn-condition-false-without-places.owfn", true},
      {"owfn-condition-unsatisfiable-empty-place.owfn", false},
      {"owfn-default-port-beside-ports.owfn", false},
      {"owfn-interface-labels.owfn", false},
      {"owfn-interface-ports.owfn", true},
      {"owfn-synchronous-multiplicity.owfn", true},
      {"owfn-typed-places.owfn", false},
      {"owfn-weight-zero.owfn", false},
      {"pnml-crlf-latin1.pnml", true},
      {"pnml-ports-pages.pnml", true},
      {"pnml-process-mining.pnml", true},
      {"woflan-sample.wof", false},
      {"zorva-capacities.zorva", true},
      {"zorva-markings.zorva", true},
      {"zorva-repeated-arcs.zorva", true},
  };
  for (const auto& entry : files) {
    const std::string file = entry.first;
    for (const auto& format : formats) {
      const std::string extension = format.first;
      if (file.size() > extension.size() && file.compare(file.size() - extension.size(), std::string::npos, extension) == 0) {
        list.push_back({file, [file, format](PetriNet& net) { readNet(net, file, format.second); }, entry.second});
      }
    }
  }
  for (unsigned seed = 1; seed <= 12; ++seed) {
    list.push_back({"random" + std::to_string(seed), [seed](PetriNet& net) { buildRandomNet(net, seed); }, true});
  }
  return list;
}

using Case = std::tuple<Source, Form>;

void PrintTo(const Source& source, std::ostream* stream) {
  *stream << source.name;
}

void PrintTo(const Form& form, std::ostream* stream) {
  *stream << form.name;
}

/// Every form of every source that the filter takes, the explored ones of the bounded sources
/// only.
std::vector<Case> cases(bool (*takes)(const Form&)) {
  std::vector<Case> list;
  for (const Source& source : sources()) {
    for (const Form& form : forms) {
      if ((source.bounded || !form.explores) && takes(form)) {
        list.emplace_back(source, form);
      }
    }
  }
  return list;
}

std::string testName(std::string name) {
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return testName(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}


class SameBytes : public ::testing::TestWithParam<Case> {};
class TransformedNetBytes : public ::testing::TestWithParam<Case> {};

// Each build reads or builds the net afresh among other allocations, and also copies it with its
// objects created in shuffled orders; every one of them gives the texts of the first build.
TEST_P(SameBytes, WhereverTheObjectsLie) {
  const Source& source = std::get<0>(GetParam());
  const Form& form = std::get<1>(GetParam());
  Clutter clutter(7);
  PetriNet first;
  source.build(first);
  ASSERT_TRUE(netInvariantsHold(first));
  const Written expected = write(form, first);
  const auto expectSame = [&expected, &form](PetriNet& net) {
    const Written written = write(form, net);
    EXPECT_EQ(written.content, expected.content) << "the transformation built another result";
    EXPECT_EQ(written.texts, expected.texts);
  };
  for (unsigned build = 1; build <= 4; ++build) {
    SCOPED_TRACE("build " + std::to_string(build));
    clutter.scatter();
    auto again = std::make_unique<PetriNet>();
    source.build(*again);
    expectSame(*again);
    PetriNet shuffled = rebuilt(*again, clutter);
    ASSERT_EQ(netDump(shuffled), netDump(first));
    expectSame(shuffled);
  }
}

// Copies of the net that a transformation made, each with its objects created in another order,
// give the same texts. (A copy's final condition is a simplified clone of the original's, so the
// copies are compared with each other.)
TEST_P(TransformedNetBytes, WhereverTheObjectsLie) {
  const Source& source = std::get<0>(GetParam());
  const Form& form = std::get<1>(GetParam());
  Clutter clutter(11);
  PetriNet net;
  source.build(net);
  PetriNet transformed = form.transform(net);
  PetriNet first = rebuilt(transformed, clutter);
  const std::string expected = netTexts(first);
  for (unsigned build = 1; build <= 4; ++build) {
    SCOPED_TRACE("copy " + std::to_string(build));
    clutter.scatter();
    PetriNet shuffled = rebuilt(transformed, clutter);
    ASSERT_EQ(netDump(shuffled), netDump(first));
    EXPECT_EQ(netTexts(shuffled), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Nets, SameBytes, ::testing::ValuesIn(cases([](const Form&) { return true; })), caseName);
INSTANTIATE_TEST_SUITE_P(Nets, TransformedNetBytes,
                         ::testing::ValuesIn(cases([](const Form& form) { return form.transform != nullptr; })),
                         caseName);

} // namespace
