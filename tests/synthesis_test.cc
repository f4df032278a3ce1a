#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "Output.h"
#include "automaton.h"
#include "exception.h"
#include "invariants.h"
#include "net_dump.h"
#include "petrinet.h"
#include "scratch.h"

using namespace vondrel;
using vondrel::testing::fileContent;
using vondrel::testing::fileExists;
using vondrel::testing::netDump;
using Lines = std::vector<std::string>;

namespace {

const std::string standIn = STAND_IN_PATH;

/// States 0 (initial) and 1 (final); edges 0 -a-> 1 (input), 1 -b-> 0 (output), 1 -a-> 1.
void buildExample(Automaton& automaton) {
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  zero.setInitial();
  one.setFinal();
  automaton.createEdge(zero, one, "a", Edge::INPUT);
  automaton.createEdge(one, zero, "b", Edge::OUTPUT);
  automaton.createEdge(one, one, "a", Edge::INPUT);
}

/// Each test runs in a scratch directory, with the stand-in as both programs; the stand-in logs
/// its argument vector to the file "arguments" there.
class SynthesisTest : public ::testing::Test {
protected:
  SynthesisTest() {
    PetriNet::setPetrify(standIn);
    PetriNet::setGenet(standIn);
    setenv("VONDREL_STAND_IN_LOG", (directory.path() + "/arguments").c_str(), 1);
  }
  ~SynthesisTest() override {
    unsetenv("VONDREL_STAND_IN_LOG");
    unsetenv("VONDREL_STAND_IN_SILENT");
    unsetenv("VONDREL_STAND_IN_REPLAY");
    PetriNet::setPetrify("");
    PetriNet::setGenet("");
    util::Output::setTempfileTemplate("/tmp/temp-XXXXXX");
    util::Output::setKeepTempfiles(true);
  }

  /// The argument vector of the last run.
  Lines arguments() const {
    std::ifstream in(directory.path() + "/arguments");
    Lines lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  /// The one state-graph file that the run left in the directory.
  std::string stateGraphFile() const {
    for (const std::string& name : directory.entries()) {
      if (name.compare(0, 5, "temp-") == 0 && name.size() == 11) {
        return name;
      }
    }
    return "";
  }

  /// The stand-in writes this text as its result.
  void replay(const std::string& text) {
    std::ofstream(directory.path() + "/replayed") << text;
    setenv("VONDREL_STAND_IN_REPLAY", (directory.path() + "/replayed").c_str(), 1);
  }

  vondrel::testing::ScratchDirectory directory;
};

TEST_F(SynthesisTest, PetrifySplitsTransitionsWithASlash) {
  Automaton automaton;
  buildExample(automaton);
  PetriNet net(automaton, PetriNet::PETRIFY, 2);
  const std::string graph = stateGraphFile();
  ASSERT_FALSE(graph.empty());
  EXPECT_EQ(arguments(), (Lines{standIn, graph, "-dead", "-ip", "-nolog", "-o", graph + ".pn"}));
  EXPECT_EQ(directory.entries(), (Lines{"arguments", graph}));
  EXPECT_TRUE(vondrel::testing::netInvariantsHold(net));
  EXPECT_EQ(netDump(net), R"(place p0 tokens=1 capacity=0
place p1 tokens=0 capacity=0
place p2 tokens=0 capacity=0
transition tt0/1 type=INPUT cost=0 labels=/a:i*1
transition tt0/2 type=INPUT cost=0 labels=/a:i*1
transition tt1 type=OUTPUT cost=0 labels=/b:o*1
arc p0 -> tt0/1 weight=1
arc p1 -> tt0/2 weight=1
arc p1 -> tt1 weight=1
arc tt0/1 -> p1 weight=1
arc tt0/2 -> p1 weight=1
arc tt1 -> p0 weight=1
port "" input=a output=b synchronous=
final AND(OR(p1==1), p0==0, p2==0)
)");
}

TEST_F(SynthesisTest, GenetSplitsTransitionsWithAnUnderscore) {
  Automaton automaton;
  buildExample(automaton);
  PetriNet net(automaton, PetriNet::GENET, 2);
  const std::string graph = stateGraphFile();
  EXPECT_EQ(arguments(), (Lines{standIn, "-k", "2", graph}));
  EXPECT_EQ(directory.entries(), (Lines{"arguments", graph}));
  EXPECT_TRUE(vondrel::testing::netInvariantsHold(net));
  EXPECT_EQ(netDump(net), R"(place p0 tokens=1 capacity=0
place p1 tokens=0 capacity=0
place p2 tokens=0 capacity=0
transition tt0_1 type=INPUT cost=0 labels=/a:i*1
transition tt0_2 type=INPUT cost=0 labels=/a:i*1
transition tt1 type=OUTPUT cost=0 labels=/b:o*1
arc p0 -> tt0_1 weight=1
arc p1 -> tt0_2 weight=1
arc p1 -> tt1 weight=1
arc tt0_1 -> p1 weight=1
arc tt0_2 -> p1 weight=1
arc tt1 -> p0 weight=1
port "" input=a output=b synchronous=
final AND(OR(p1==1), p0==0, p2==0)
)");
}

TEST_F(SynthesisTest, GenetGetsTheCapacityAsADecimalNumber) {
  for (unsigned capacity : {0u, 7u, 255u}) {
    Automaton automaton;
    buildExample(automaton);
    PetriNet net(automaton, PetriNet::GENET, static_cast<unsigned char>(capacity));
    EXPECT_EQ(arguments().at(2), std::to_string(capacity));
  }
}

TEST_F(SynthesisTest, LabelsKeepTheirTypesAndUnusedLabelsAreDeclared) {
  Automaton automaton;
  State& zero = automaton.createState(0);
  zero.setInitial();
  zero.setFinal();
  automaton.createEdge(zero, zero, "s", Edge::SYNCHRONOUS);
  automaton.createEdge(zero, zero, "o", Edge::OUTPUT);
  automaton.createEdge(zero, zero, "TAU", Edge::TAU);
  automaton.addInputLabel("unused");
  for (PetriNet::AutomatonConverter converter : {PetriNet::PETRIFY, PetriNet::GENET}) {
    PetriNet net(automaton, converter, 2);
    EXPECT_EQ(netDump(net), R"(place p0 tokens=1 capacity=0
place p1 tokens=0 capacity=0
transition tt0 type=INTERNAL cost=0 labels=/s:s*1
transition tt1 type=OUTPUT cost=0 labels=/o:o*1
transition tt2 type=INTERNAL cost=0
arc p0 -> tt0 weight=1
arc p0 -> tt1 weight=1
arc p0 -> tt2 weight=1
arc tt0 -> p0 weight=1
arc tt1 -> p0 weight=1
arc tt2 -> p0 weight=1
port "" input=unused output=o synchronous=s
final AND(OR(p0==1), p1==0)
)") << converter;
  }
}

TEST_F(SynthesisTest, StateMachineRouteStartsNoProgram) {
  Automaton automaton;
  buildExample(automaton);
  const PetriNet net(automaton, PetriNet::STATEMACHINE, 9);
  EXPECT_TRUE(directory.entries().empty());
  EXPECT_EQ(netDump(net), netDump(automaton.toStateMachine()));
}

TEST_F(SynthesisTest, ProgramThatWritesNothingGivesAnInputError) {
  setenv("VONDREL_STAND_IN_SILENT", "1", 1);
  Automaton automaton;
  buildExample(automaton);
  for (PetriNet::AutomatonConverter converter : {PetriNet::PETRIFY, PetriNet::GENET}) {
    try {
      PetriNet net(automaton, converter, 2);
      FAIL() << "no error";
    } catch (const exception::InputError& error) {
      EXPECT_EQ(error.type_, exception::InputError::SYNTAX_ERROR);
      EXPECT_EQ(error.message_, "syntax error, unexpected $end, expecting K_MODEL or K_OUTPUTS");
      EXPECT_EQ(error.line_, 1);
      EXPECT_EQ(error.token_, "");
      EXPECT_EQ(error.filename_, "");
    }
  }
}

TEST_F(SynthesisTest, MissingProgramGivesAnInputError) {
  PetriNet::setPetrify(directory.path() + "/no-such-program");
  PetriNet::setGenet("");
  Automaton automaton;
  buildExample(automaton);
  for (PetriNet::AutomatonConverter converter : {PetriNet::PETRIFY, PetriNet::GENET}) {
    EXPECT_THROW(PetriNet(automaton, converter, 2), exception::InputError) << converter;
  }
}

TEST_F(SynthesisTest, BlanksAndSemicolonsInPathAndTemplateRunNothingElse) {
  const std::string link = directory.path() + "/stand in;touch from-path";
  ASSERT_EQ(::symlink(standIn.c_str(), link.c_str()), 0);
  PetriNet::setPetrify(link);
  PetriNet::setGenet(link);
  util::Output::setTempfileTemplate("/tmp/g;touch from-template -XXXXXX");
  Automaton automaton;
  buildExample(automaton);
  for (PetriNet::AutomatonConverter converter : {PetriNet::PETRIFY, PetriNet::GENET}) {
    util::Output::setKeepTempfiles(false);
    const PetriNet net(automaton, converter, 2);
    EXPECT_EQ(arguments().front(), link);
    EXPECT_EQ(net.getTransitions().size(), 3u);
    EXPECT_EQ(directory.entries(), (Lines{"arguments", "stand in;touch from-path"}));
  }
}

TEST_F(SynthesisTest, StaleResultFileIsNotRead) {
  Automaton automaton;
  buildExample(automaton);
  PetriNet net(automaton, PetriNet::PETRIFY, 2);
  setenv("VONDREL_STAND_IN_SILENT", "1", 1);
  std::vector<std::string> labels{"a"};
  std::set<std::string> inputs{"a"};
  std::set<std::string> none;
  std::ofstream("graph.pn") << ".model m\n.dummy t0\n.graph\n.marking {}\n.end\n";
  EXPECT_THROW(net.createFromSTG(labels, "graph", inputs, none, none), exception::InputError);
}

} // namespace
