// What the owfn writer writes reads back as the same net: the same places, transitions, arcs and
// weights, labels with their ports and multiplicities, markings, capacities, costs and roles, and
// a final condition that holds on the same markings. Checked on random nets, on fixtures of the
// cases that once changed meaning, and on the sample nets after every transformation.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "fixtures.h"
#include "formula.h"
#include "invariants.h"
#include "marking.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "port.h"
#include "sample_nets.h"

using namespace vondrel;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

using vondrel::testing::fixtureText;

namespace {

std::string writeOwfn(const PetriNet& net) {
  std::ostringstream out;
  out << io::owfn;
  io::operator<<(out, net);
  return out.str();
}

/// Reads the text; a text that the reader rejects fails the test with the error and the text.
bool readOwfn(const std::string& text, PetriNet& net) {
  std::istringstream in(text);
  in >> io::owfn;
  try {
    io::operator>>(in, net);
  } catch (const exception::InputError& error) {
    std::ostringstream message;
    io::operator<<(message, error);
    ADD_FAILURE() << "the written text does not read back: " << message.str() << "\n" << text;
    return false;
  }
  EXPECT_TRUE(netInvariantsHold(net));
  return true;
}

bool hasDefaultLabelsBesidePorts(PetriNet& net) {
  Interface& interface = net.getInterface();
  return interface.getPorts().size() > 1 && !interface.getPort("")->getAllLabels().empty();
}

bool isUnwritten(const std::string& word) {
  return word == "wasInterface" || word.rfind("history=", 0) == 0 || word.rfind("maxOccurrence=", 0) == 0;
}

/// The net's dump without what the owfn form does not hold (name histories, the interface-place
/// flag, maximum occurrences) and without the final condition, which is compared by its values.
/// Beside labels of the default port the form has no place for a named port without labels.
std::string structure(PetriNet& net) {
  const bool emptyPortsLost = hasDefaultLabelsBesidePorts(net);
  std::istringstream dump(netDump(net));
  std::string text;
  for (std::string line; std::getline(dump, line);) {
    const std::string noLabels = "\" input= output= synchronous=";
    const bool emptyNamedPort = line != "port \"" + noLabels && line.size() >= noLabels.size() &&
                                line.compare(line.size() - noLabels.size(), noLabels.size(), noLabels) == 0;
    if (line.rfind("final ", 0) == 0 || (emptyPortsLost && emptyNamedPort)) {
      continue;
    }
    std::istringstream words(line);
    std::string kept;
    for (std::string word; words >> word;) {
      if (!isUnwritten(word)) {
        kept += (kept.empty() ? "" : " ") + word;
      }
    }
    text += kept + "\n";
  }
  return text;
}

/// The value of the formula on a marking of token counts by place name; unnamed places hold 0.
bool holds(const formula::Formula& formula, const std::map<std::string, unsigned>& marking) {
  const formula::Formula::Type type = formula.getType();
  if (type >= formula::Formula::FORMULA_EQUAL) {
    const auto& proposition = static_cast<const formula::Proposition&>(formula);
    const auto entry = marking.find(proposition.getPlace().getName());
    const unsigned tokens = entry == marking.end() ? 0 : entry->second;
    const unsigned bound = proposition.getTokens();
    switch (type) {
    case formula::Formula::FORMULA_EQUAL:
      return tokens == bound;
    case formula::Formula::FORMULA_NOT_EQUAL:
      return tokens != bound;
    case formula::Formula::FORMULA_GREATER:
      return tokens > bound;
    case formula::Formula::FORMULA_GREATER_EQUAL:
      return tokens >= bound;
    case formula::Formula::FORMULA_LESS:
      return tokens < bound;
    default:
      return tokens <= bound;
    }
  }
  if (type == formula::Formula::FORMULA_TRUE || type == formula::Formula::FORMULA_FALSE) {
    return type == formula::Formula::FORMULA_TRUE;
  }
  const std::set<const formula::Formula*>& children = static_cast<const formula::Operator&>(formula).getChildren();
  if (type == formula::Formula::NEGATION) {
    return !holds(**children.begin(), marking);
  }
  const bool conjunction = type == formula::Formula::CONJUNCTION;
  for (const formula::Formula* child : children) {
    if (holds(*child, marking) != conjunction) {
      return !conjunction;
    }
  }
  return conjunction;
}

std::set<std::string> mentionedPlaces(const PetriNet& net) {
  std::set<std::string> names;
  for (const Place* place : net.getFinalCondition().concerningPlaces()) {
    names.insert(place->getName());
  }
  return names;
}

/// Whether the two final conditions agree on every marking of the places that either mentions,
/// with up to 3 tokens on each; beyond 8 places, so that at most 2^16 markings are tried, with up
/// to 1 token on each.
::testing::AssertionResult conditionsAgree(const PetriNet& original, const PetriNet& readBack) {
  std::set<std::string> names = mentionedPlaces(original);
  const std::set<std::string> more = mentionedPlaces(readBack);
  names.insert(more.begin(), more.end());
  if (names.size() > 16) {
    return ::testing::AssertionFailure() << names.size() << " places are too many to try";
  }
  const unsigned maxTokens = names.size() <= 8 ? 3 : 1;
  const formula::Formula& before = original.getFinalCondition().getFormula();
  const formula::Formula& after = readBack.getFinalCondition().getFormula();
  std::map<std::string, unsigned> marking;
  for (const std::string& name : names) {
    marking[name] = 0;
  }
  for (;;) {
    if (holds(before, marking) != holds(after, marking)) {
      std::ostringstream text;
      for (const auto& entry : marking) {
        text << " " << entry.first << "=" << entry.second;
      }
      return ::testing::AssertionFailure() << "the conditions differ on the marking" << text.str();
    }
    auto digit = marking.begin();
    for (; digit != marking.end() && digit->second == maxTokens; ++digit) {
      digit->second = 0;
    }
    if (digit == marking.end()) {
      return ::testing::AssertionSuccess();
    }
    ++digit->second;
  }
}

/// The text with the line after FINALCONDITION left out.
std::string withoutFinalCondition(const std::string& text) {
  const std::size_t start = text.find("\nFINALCONDITION\n");
  if (start == std::string::npos) {
    return text;
  }
  const std::size_t line = start + 16;
  return text.substr(0, line) + text.substr(text.find('\n', line));
}

/// Whether the net has a named port without labels that its text cannot hold.
bool losesEmptyPorts(PetriNet& net) {
  if (!hasDefaultLabelsBesidePorts(net)) {
    return false;
  }
  for (const auto& entry : net.getInterface().getPorts()) {
    if (!entry.first.empty() && entry.second->getAllLabels().empty()) {
      return true;
    }
  }
  return false;
}

/// Writes the net, reads the text back and compares the two nets. The text of the net read back
/// equals the first byte for byte, but for the final condition, which is compared by its values
/// (the reader builds the formula in a form of its own: a "#" as a negated "=", neutral constants
/// dropped, an operator of one child replaced by the child), and for named ports without labels,
/// which the text could not hold.
void expectReadsBackTheSame(PetriNet& net) {
  const std::string text = writeOwfn(net);
  PetriNet readBack;
  if (!readOwfn(text, readBack)) {
    return;
  }
  EXPECT_EQ(structure(net), structure(readBack)) << text;
  EXPECT_TRUE(conditionsAgree(net, readBack)) << text;
  if (!losesEmptyPorts(net)) {
    EXPECT_EQ(withoutFinalCondition(writeOwfn(readBack)), withoutFinalCondition(text));
  }
}

// Random nets

formula::Formula* randomProposition(std::mt19937& random, const Place& place) {
  const unsigned tokens = random() % 4;
  switch (random() % 6) {
  case 0:
    return new formula::FormulaEqual(place, tokens, nullptr);
  case 1:
    return new formula::FormulaNotEqual(place, tokens, nullptr);
  case 2:
    return new formula::FormulaGreater(place, tokens, nullptr);
  case 3:
    return new formula::FormulaGreaterEqual(place, tokens, nullptr);
  case 4:
    return new formula::FormulaLess(place, tokens, nullptr);
  default:
    return new formula::FormulaLessEqual(place, tokens, nullptr);
  }
}

/// A proposition, mostly, or a constant or an operator without children.
formula::Formula* randomLeaf(std::mt19937& random, const std::vector<Place*>& places) {
  const unsigned roll = random() % 10;
  if (roll < 7 && !places.empty()) {
    return randomProposition(random, *places[random() % places.size()]);
  }
  switch (roll % 4) {
  case 0:
    return new formula::FormulaTrue();
  case 1:
    return new formula::FormulaFalse();
  case 2:
    return new formula::Conjunction();
  default:
    return new formula::Disjunction();
  }
}

formula::Formula* randomFormula(std::mt19937& random, const std::vector<Place*>& places, int depth) {
  const unsigned roll = depth > 0 ? random() % 5 : 0;
  if (roll < 2) {
    return randomLeaf(random, places);
  }
  if (roll == 2) {
    const std::unique_ptr<formula::Formula> child(randomFormula(random, places, depth - 1));
    return new formula::Negation(*child);
  }
  std::set<const formula::Formula*> children;
  const unsigned count = 1 + random() % 3;
  for (unsigned i = 0; i < count; ++i) {
    children.insert(randomFormula(random, places, depth - 1));
  }
  formula::Formula* result = roll == 3 ? static_cast<formula::Formula*>(new formula::Conjunction(children, nullptr))
                                       : new formula::Disjunction(children, nullptr);
  for (const formula::Formula* child : children) {
    delete child;
  }
  return result;
}

/// Up to four places with markings and capacities, up to two named ports (possibly without
/// labels), labels of all three kinds in named ports and, for some nets, in the default port,
/// transitions with costs of 0 to 2, roles, arcs of weight 0 to 3 and labels with multiplicities, and a
/// random final condition, often completed to mention every place.
void buildRandomNet(PetriNet& net, std::mt19937& random) {
  std::vector<Place*> places;
  const unsigned placeCount = random() % 5;
  for (unsigned i = 0; i < placeCount; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), random() % 4, random() % 3 == 0 ? 1 + random() % 2 : 0));
  }
  std::vector<std::string> ports = {""};
  const unsigned portCount = random() % 3;
  for (unsigned i = 0; i < portCount; ++i) {
    ports.push_back(net.createPort("x" + std::to_string(i)).getName());
  }
  const bool defaultLabels = random() % 2 == 0;
  std::vector<Label*> labels;
  const unsigned labelCount = random() % 6;
  for (unsigned i = 0; i < labelCount; ++i) {
    const std::string name = "a" + std::to_string(i);
    const std::string& port = ports[defaultLabels || ports.size() == 1 ? random() % ports.size() : 1 + random() % (ports.size() - 1)];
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
  const std::vector<std::string> roles = {"r0", "r1"};
  const bool withRoles = random() % 2 == 0;
  if (withRoles) {
    net.addRoles({roles.begin(), roles.end()});
  }
  const unsigned transitionCount = random() % 4;
  for (unsigned i = 0; i < transitionCount; ++i) {
    Transition& transition = net.createTransition("t" + std::to_string(i));
    // The reader takes no negative cost.
    transition.setCost(static_cast<int>(random() % 3));
    if (withRoles && random() % 2 == 0) {
      transition.addRole(roles[random() % roles.size()]);
    }
    for (Place* place : places) {
      if (random() % 3 == 0) {
        net.createArc(*place, transition, random() % 4);
      }
      if (random() % 3 == 0) {
        net.createArc(transition, *place, random() % 4);
      }
    }
    for (Label* label : labels) {
      if (random() % 3 == 0) {
        // A synchronous multiplicity of 0 has no text; every other multiplicity has.
        const unsigned multiplicity = label->getType() == Label::SYNCHRONOUS ? 1 + random() % 3 : random() % 4;
        transition.addLabel(*label, multiplicity);
      }
    }
  }
  const std::unique_ptr<formula::Formula> condition(randomFormula(random, places, 3));
  net.getFinalCondition() = *condition;
  if (random() % 2 == 0) {
    net.getFinalCondition().allOtherPlacesEmpty(net);
  }
}

TEST(OwfnReadBack, RandomNets) {
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    PetriNet net;
    buildRandomNet(net, random);
    ASSERT_TRUE(netInvariantsHold(net));
    expectReadsBackTheSame(net);
    if (::testing::Test::HasFailure()) {
      break;
    }
  }
}

// Fixtures of the cases that once changed meaning on the way to disk

const char* const changedMeaningFixtures[] = {
    "owfn-condition-empty-place-in-disjunction.owfn",
    "owfn-condition-false-with-empty-place.owfn",
    "owfn-condition-unsatisfiable-empty-place.owfn",
    "owfn-condition-false-without-places.owfn",
    "owfn-default-port-beside-ports.owfn",
    "owfn-weight-zero.owfn",
    "owfn-synchronous-multiplicity.owfn",
};

TEST(OwfnReadBack, FixturesThatOnceChangedMeaning) {
  for (const char* name : changedMeaningFixtures) {
    SCOPED_TRACE(name);
    PetriNet net;
    ASSERT_TRUE(readOwfn(fixtureText(name), net));
    expectReadsBackTheSame(net);
  }
}

// Sample nets after each transformation

struct Transformation {
  std::string name;
  std::function<void(PetriNet&)> apply;
};

std::vector<Transformation> transformations() {
  std::vector<Transformation> list = {
      {"none", [](PetriNet&) {}},
      {"normalize", [](PetriNet& net) { net.normalize(); }},
      {"mirror", [](PetriNet& net) { net.mirror(); }},
      {"compose with its mirror",
       [](PetriNet& net) {
         PetriNet mirrored(net);
         mirrored.mirror();
         net.compose(mirrored, "A.", "B.");
       }},
  };
  const std::pair<const char*, unsigned> rules[] = {
      {"dead nodes", PetriNet::DEAD_NODES},
      {"3p", PetriNet::RULE_3P},
      {"3t", PetriNet::RULE_3T},
      {"4", PetriNet::RULE_4},
      {"5", PetriNet::RULE_5},
      {"6", PetriNet::RULE_6},
      {"7", PetriNet::RULE_7},
      {"8", PetriNet::RULE_8},
      {"9", PetriNet::RULE_9},
      {"identical places", PetriNet::IDENTICAL_PLACES},
      {"identical transitions", PetriNet::IDENTICAL_TRANSITIONS},
      {"series places", PetriNet::SERIES_PLACES},
      {"series transitions", PetriNet::SERIES_TRANSITIONS},
      {"self-loop places", PetriNet::SELF_LOOP_PLACES},
      {"self-loop transitions", PetriNet::SELF_LOOP_TRANSITIONS},
  };
  for (const auto& rule : rules) {
    const unsigned bit = rule.second;
    list.push_back({std::string("reduce ") + rule.first, [bit](PetriNet& net) { net.reduce(bit); }});
  }
  return list;
}

/// The fixtures of the test data, and the worked example of the exploration tests.
std::vector<std::pair<std::string, PetriNet>> sampleNets() {
  std::vector<std::pair<std::string, PetriNet>> samples;
  std::vector<std::string> files = {"owfn-interface-labels.owfn", "owfn-interface-ports.owfn", "owfn-typed-places.owfn"};
  files.insert(files.end(), std::begin(changedMeaningFixtures), std::end(changedMeaningFixtures));
  for (const std::string& file : files) {
    PetriNet net;
    if (readOwfn(fixtureText(file), net)) {
      samples.emplace_back(file, net);
    }
  }
  PetriNet example;
  vondrel::testing::buildWorkedExample(example);
  samples.emplace_back("worked example", example);
  return samples;
}

TEST(OwfnReadBack, SampleNetsAfterEveryTransformation) {
  const std::vector<Transformation> changes = transformations();
  for (const auto& sample : sampleNets()) {
    for (const Transformation& change : changes) {
      SCOPED_TRACE(sample.first + ", " + change.name);
      PetriNet net(sample.second);
      change.apply(net);
      ASSERT_TRUE(netInvariantsHold(net));
      expectReadsBackTheSame(net);
    }
  }
}

} // namespace
