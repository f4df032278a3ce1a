/*
 * Feeds dot texts to Graphviz and asks only whether they are accepted, not what they look like.
 * The texts come from the fixture files, from a worked example and from randomly built nets and
 * automata whose names are full of characters with a meaning in dot. Every test is skipped where
 * Graphviz is absent. One test damages a text on purpose to show that the check can fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "exception.h"
#include "graphviz.h"
#include "io-format.h"
#include "myio.h"
#include "petrinet.h"
#include "sample_nets.h"

using namespace vondrel;
using vondrel::testing::graphvizAccepts;
using io::operator>>;

namespace {

// One template serves nets, automata and state machines; the type of the model picks the output
// operator.
template <typename Model> std::string dotText(const Model& model) {
  std::ostringstream stream;
  stream << io::dot;
  io::operator<<(stream, model);
  return stream.str();
}

/// The readers of the fixtures, by file extension.
struct Fixture {
  const char* extension;
  // A stream manipulator that selects the input format, applied with >> before the model is read.
  std::ios_base& (*format)(std::ios_base&);
  bool automaton;
};

const Fixture fixtures[] = {
    {".owfn", io::owfn, false}, {".zorva", io::zorva, false}, {".pnml", io::pnml, false},
    {".woflan", io::woflan, false}, {".sa", io::sa, true},
};

/// The dot text of the net or automaton in the fixture file; empty when the file is one of the
/// readers' bad-input fixtures.
std::string dotTextOfFixture(const std::filesystem::path& path, const Fixture& fixture) {
  std::ifstream file(path);
  // The file name and the format must be on the stream before the model is read from it.
  file >> io::meta(io::INPUTFILENAME, path.filename().string()) >> fixture.format;
  try {
    if (fixture.automaton) {
      Automaton automaton;
      file >> automaton;
      return dotText(automaton);
    }
    PetriNet net;
    file >> net;
    return dotText(net);
  } catch (const exception::InputError&) {
    return "";
  }
}

const char nameCharacters[] = "ab\"\\ ]}[{;=<>/#-_\n1";

std::string randomName(std::mt19937& random, const std::string& prefix) {
  std::uniform_int_distribution<std::size_t> length(0, 6);
  // sizeof also counts the terminating zero, so the last usable index is sizeof - 2: with 19
  // characters the array has 20 bytes and the indices run from 0 to 18.
  std::uniform_int_distribution<std::size_t> character(0, sizeof nameCharacters - 2);
  std::string name = prefix;
  for (std::size_t i = length(random); i > 0; --i) {
    name += nameCharacters[character(random)];
  }
  return name;
}

/// A net with names full of dot's special characters: places with tokens, transitions with arcs
/// of random weights, labels of every kind in up to three ports.
void buildRandomNet(PetriNet& net, std::mt19937& random) {
  // Draws from 0 to 3, so a test for 0 succeeds in about one case of four, and 1 + small gives
  // counts and weights from 1 to 4.
  std::uniform_int_distribution<unsigned> small(0, 3);
  std::vector<Place*> places;
  std::vector<Transition*> transitions;
  std::vector<Label*> labels;
  for (unsigned i = 0, n = 1 + small(random); i < n; ++i) {
    // The index in the prefix keeps the names apart, whatever random characters follow it.
    places.push_back(&net.createPlace(randomName(random, "p" + std::to_string(i)), small(random)));
    places.back()->setWasInterface(small(random) == 0);
  }
  for (unsigned i = 0, n = 1 + small(random); i < n; ++i) {
    transitions.push_back(&net.createTransition(randomName(random, "t" + std::to_string(i))));
  }
  const unsigned ports = small(random);
  for (unsigned i = 0, n = small(random) * 2; i < n; ++i) {
    // With no ports all labels go to the default port, and the condition also keeps i % ports from
    // dividing by zero.
    const std::string port = ports == 0 ? "" : randomName(random, std::to_string(i % ports));
    const std::string name = randomName(random, "l" + std::to_string(i));
    // The values 0 and 3 both give 0 here, so input labels are about twice as frequent as each
    // other kind.
    switch (small(random) % 3) {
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
  for (Transition* transition : transitions) {
    for (Place* place : places) {
      // A place and a transition get an arc in one direction or none, but not arcs in both.
      switch (small(random)) {
      case 0:
        net.createArc(*place, *transition, 1 + small(random));
        break;
      case 1:
        net.createArc(*transition, *place, 1 + small(random));
        break;
      default:
        break;
      }
    }
    for (Label* label : labels) {
      if (small(random) == 0) {
        transition->addLabel(*label, 1 + small(random));
      }
    }
  }
}

} // namespace

// Shows that graphvizAccepts can say no; without such a case the other tests would prove little.
TEST(DotGraphviz, RejectsABareFixedsize) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  PetriNet net;
  net.createPlace("p");
  std::string text = dotText(net);
  const std::size_t at = text.find("fixedsize=true");
  ASSERT_NE(at, std::string::npos);
  // 14 is the length of "fixedsize=true", so the attribute keeps its name and loses its value.
  text.replace(at, 14, "fixedsize");
  EXPECT_FALSE(graphvizAccepts(text));
}

TEST(DotGraphviz, AcceptsTheNetsAndAutomataOfTheFixtures) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  unsigned checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VONDREL_TEST_DATA)) {
    for (const Fixture& fixture : fixtures) {
      // The extensions in the table differ, so a file matches at most one reader.
      if (!entry.is_regular_file() || entry.path().extension() != fixture.extension) {
        continue;
      }
      SCOPED_TRACE(entry.path().string());
      const std::string text = dotTextOfFixture(entry.path(), fixture);
      if (!text.empty()) {
        EXPECT_TRUE(graphvizAccepts(text));
        ++checked;
      }
    }
  }
  // A wrong or empty data directory would check nothing and pass unnoticed without this lower
  // bound.
  EXPECT_GE(checked, 4u);
}

TEST(DotGraphviz, AcceptsTheWorkedExampleAndItsAutomaton) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  PetriNet net;
  vondrel::testing::buildWorkedExample(net);
  EXPECT_TRUE(graphvizAccepts(dotText(net)));
  EXPECT_TRUE(graphvizAccepts(dotText(Automaton(net))));
  EXPECT_TRUE(graphvizAccepts(dotText(Automaton(net).toStateMachine())));
}

TEST(DotGraphviz, AcceptsRandomNetsWithSpecialCharactersInEveryName) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  // The fixed seed makes the generator deliver the same sequence on each run, so a failing round
  // can be repeated.
  std::mt19937 random(18);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PetriNet net;
    buildRandomNet(net, random);
    std::ostringstream stream;
    // The input file name becomes part of the graph's label, so it gets special characters too.
    stream << io::meta(io::INPUTFILENAME, randomName(random, "file")) << io::dot;
    io::operator<<(stream, net);
    EXPECT_TRUE(graphvizAccepts(stream.str()));
  }
}

// Builds a chain of 21 states and 20 edges. Every third new state is final, and the edge types
// cycle through the values 0 to 3. The empty prefix lets a label begin with a special character or
// be empty.
TEST(DotGraphviz, AcceptsAutomataWithSpecialCharactersInEveryLabel) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  std::mt19937 random(3);
  Automaton automaton;
  State& first = automaton.createState();
  first.setInitial();
  State* previous = &first;
  for (int i = 0; i < 20; ++i) {
    State& next = automaton.createState();
    if (i % 3 == 0) {
      next.setFinal();
    }
    automaton.createEdge(*previous, next, randomName(random, ""), static_cast<Edge::Type>(i % 4));
    previous = &next;
  }
  EXPECT_TRUE(graphvizAccepts(dotText(automaton)));
}
