#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Output.h"
#include "automaton.h"
#include "exception.h"
#include "invariants.h"
#include "net_dump.h"
#include "petrinet.h"
#include "sample_automata.h"
#include "scratch.h"

using namespace vondrel;
using vondrel::testing::buildStateGraphExample;
using vondrel::testing::fileContent;
using vondrel::testing::fileExists;
using vondrel::testing::netDump;
using Lines = std::vector<std::string>;

namespace {

const std::string standIn = STAND_IN_PATH;

/// Each test runs in a scratch directory, with the stand-in as both programs; the stand-in logs
/// its argument vector to the file "arguments" there.
class SynthesisTest : public ::testing::Test {
protected:
  // The directory member is built before this body runs, so its path is valid here and the process
  // already works inside it.
  SynthesisTest() {
    PetriNet::setPetrify(standIn);
    PetriNet::setGenet(standIn);
    setenv("VONDREL_STAND_IN_LOG", (directory.path() + "/arguments").c_str(), 1);
  }
  ~SynthesisTest() override {
    // A setting left behind would change the runs of later tests in the same process. The
    // directory is removed after this body, when the members are destroyed.
    unsetenv("VONDREL_STAND_IN_LOG");
    unsetenv("VONDREL_STAND_IN_SILENT");
    unsetenv("VONDREL_STAND_IN_REPLAY");
    unsetenv("VONDREL_STAND_IN_STATUS");
    unsetenv("VONDREL_STAND_IN_SIGNAL");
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
      // The prefix has 5 characters and the random part 6, which makes 11. A result file such as
      // temp-XXXXXX.pn has 14 and is not taken for the state graph.
      if (name.compare(0, 5, "temp-") == 0 && name.size() == 11) {
        return name;
      }
    }
    return "";
  }

  /// The stand-in writes this text as its result.
  void replay(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is completely on
    // disk before a program is started.
    std::ofstream(directory.path() + "/replayed") << text;
    setenv("VONDREL_STAND_IN_REPLAY", (directory.path() + "/replayed").c_str(), 1);
  }

  vondrel::testing::ScratchDirectory directory;
};

// The label a is carried by two transitions in the result, told apart by the suffixes /1 and /2.
// The marker for the final state does not appear as a transition; its input place p1 turns into
// the final condition, which also demands that the other places are empty. The file list shows
// that the .pn result is gone after reading while the state graph is kept.
TEST_F(SynthesisTest, PetrifySplitsTransitionsWithASlash) {
  Automaton automaton;
  buildStateGraphExample(automaton);
  PetriNet net(automaton, PetriNet::PETRIFY, 2);
  const std::string graph = stateGraphFile();
  // With an empty name the expected argument vector below would be meaningless, so the test stops
  // here.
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

// Same automaton and same net as with Petrify, except that the split transitions carry an
// underscore. The command line passes the capacity after -k and names no output file.
TEST_F(SynthesisTest, GenetSplitsTransitionsWithAnUnderscore) {
  Automaton automaton;
  buildStateGraphExample(automaton);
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

// The capacity is an unsigned char, which a stream would write as a character; 7 has to arrive as
// the text "7". The range ends at 255, the largest value of an 8-bit type, and 0 is passed on like
// the others.
TEST_F(SynthesisTest, GenetGetsTheCapacityAsADecimalNumber) {
  for (unsigned capacity : {0u, 7u, 255u}) {
    Automaton automaton;
    buildStateGraphExample(automaton);
    PetriNet net(automaton, PetriNet::GENET, static_cast<unsigned char>(capacity));
    // Index 0 is the program and index 1 is -k, so the number is at index 2.
    EXPECT_EQ(arguments().at(2), std::to_string(capacity));
  }
}

// A synchronous label gives an INTERNAL transition that still has its label, while TAU gives an
// INTERNAL transition without one. The input label "unused" has no edge, yet it must appear in the
// port line. State 0 is final, so its place p0 must hold a token in the final condition, and p1,
// which has no arcs left, must be empty.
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
  buildStateGraphExample(automaton);
  const PetriNet net(automaton, PetriNet::STATEMACHINE, 9);
  EXPECT_TRUE(directory.entries().empty());
  EXPECT_EQ(netDump(net), netDump(automaton.toStateMachine()));
}

/// The program that a run case names: the stand-in, or something that cannot be started.
enum class Program { STAND_IN, MISSING, NOT_ON_PATH, UNSET, DIRECTORY, NOT_EXECUTABLE, WITH_OPTIONS };

struct RunCase {
  const char* name;
  PetriNet::AutomatonConverter converter;
  Program program;
  /// Settings of the stand-in: variable and value.
  std::vector<std::pair<const char*, const char*>> environment;
  /// The error message with {program} and {result} for the program path and the result file;
  /// null when the run reads the stand-in's net as usual.
  const char* message;
};

// GoogleTest finds this function by its name and argument type, and shows the case's name in
// failures instead of the bytes of the structure.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class SynthesisRun : public SynthesisTest, public ::testing::WithParamInterface<RunCase> {
protected:
  /// The path that the case gives the library as its program.
  std::string programPath(Program program) const {
    switch (program) {
    case Program::STAND_IN:
      return standIn;
    case Program::MISSING:
      return directory.path() + "/no-such-program";
    case Program::NOT_ON_PATH:
      return "no-such-synthesis-program";
    case Program::UNSET:
      return "";
    case Program::DIRECTORY:
      return directory.path();
    // This case creates a file, so the path has to be computed before the test lists the
    // directory. A stream creates files without execute permission, which is what makes the start
    // fail.
    case Program::NOT_EXECUTABLE: {
      const std::string path = directory.path() + "/not-executable";
      std::ofstream(path) << "#!/bin/sh\n";
      return path;
    }
    case Program::WITH_OPTIONS:
      // The whole text is taken as one program name and not split at the blank, so no such file is
      // found.
      return standIn + " -opt";
    }
    return "";
  }

  /// The case's message with the program path and the result file filled in.
  static std::string expectedMessage(std::string text, const std::string& program, const std::string& result) {
    // Only the first occurrence of each field is replaced, and a message without a field stays as
    // it is. With the result graph.pn, "wrote no result to '{result}'" becomes "wrote no result to
    // 'graph.pn'".
    const std::pair<std::string, std::string> fields[] = {{"{program}", program}, {"{result}", result}};
    for (const auto& field : fields) {
      const auto position = text.find(field.first);
      if (position != std::string::npos) {
        text.replace(position, field.first.size(), field.second);
      }
    }
    return text;
  }
};

TEST_P(SynthesisRun, NamesAProgramThatCannotRunOrWritesNothing) {
  const RunCase& c = GetParam();
  Automaton automaton;
  buildStateGraphExample(automaton);
  PetriNet net(automaton, c.converter, 2);
  const std::string usual = netDump(net);
  // The first state graph has to go, because stateGraphFile returns the first match and must find
  // the one of the next run.
  ASSERT_EQ(std::remove(stateGraphFile().c_str()), 0);
  // Without the log variable the later runs write no "arguments" file, which would otherwise upset
  // the file lists.
  unsetenv("VONDREL_STAND_IN_LOG");
  std::remove("arguments");

  // This may create a file in the directory, so it comes before the listing below.
  const std::string program = programPath(c.program);
  PetriNet::setPetrify(program);
  PetriNet::setGenet(program);
  // The settings are made only now, so that the first run above was an ordinary one.
  for (const auto& variable : c.environment) {
    setenv(variable.first, variable.second, 1);
  }
  const Lines files = directory.entries();

  // The converting constructor: the temporary state-graph file is kept as usual, the result file
  // is gone.
  try {
    const PetriNet synthesised(automaton, c.converter, 2);
    // Getting here without an exception is right only for the cases whose message is null.
    EXPECT_EQ(c.message, nullptr) << "no error";
    EXPECT_EQ(netDump(synthesised), usual);
  } catch (const exception::InputError& error) {
    ASSERT_NE(c.message, nullptr) << error.message_;
    // The result file is named after the state graph, which is still in the directory when the
    // exception arrives.
    EXPECT_EQ(error.message_, expectedMessage(c.message, program, stateGraphFile() + ".pn"));
    EXPECT_EQ(error.type_, exception::InputError::SEMANTIC_ERROR);
    EXPECT_EQ(error.filename_, "");
    EXPECT_EQ(error.line_, 0);
    EXPECT_EQ(error.token_, "");
  }
  const std::string graph = stateGraphFile();
  ASSERT_FALSE(graph.empty());
  // Exactly one file may be added, the state graph. The list is sorted again because entries()
  // returns sorted names.
  Lines expectedFiles = files;
  expectedFiles.push_back(graph);
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(directory.entries(), expectedFiles);
  ASSERT_EQ(std::remove(graph.c_str()), 0);

  // With temporary files deleted nothing stays behind.
  util::Output::setKeepTempfiles(false);
  // Whether this run fails was checked above; here only the files that it leaves count, so both
  // outcomes are accepted.
  try {
    const PetriNet synthesised(automaton, c.converter, 2);
  } catch (const exception::InputError&) {
  }
  EXPECT_EQ(directory.entries(), files);

  // A failed run leaves the net it adds to as it was.
  if (c.message != nullptr) {
    // The position in this vector is the number in a transition name: t0 stands for a, t1 for b
    // and t2 for the marker FINAL1.
    std::vector<std::string> labels{"a", "b", "FINAL1"};
    std::set<std::string> inputs{"a"};
    std::set<std::string> outputs{"b"};
    std::set<std::string> none;
    try {
      net.createFromSTG(labels, "graph", inputs, outputs, none);
      ADD_FAILURE() << "no error";
    } catch (const exception::InputError& error) {
      EXPECT_EQ(error.message_, expectedMessage(c.message, program, "graph.pn"));
    }
    // The net still equals the dump taken before the failure, so nothing was added before the
    // error was found.
    EXPECT_EQ(netDump(net), usual);
    EXPECT_EQ(directory.entries(), files);
  }
}

// A result that was written counts more than how the program ended: the last three cases exit with
// 1 or are killed, and still give the usual net. An empty result is reported differently for the
// two programs. Petrify is told to write the file itself, so an empty file is named as such, while
// for Genet printing nothing counts as no result.
const RunCase runCases[] = {
    {"MissingPetrify", PetriNet::PETRIFY, Program::MISSING, {},
     "could not start '{program}': No such file or directory"},
    {"MissingGenet", PetriNet::GENET, Program::MISSING, {}, "could not start '{program}': No such file or directory"},
    {"GenetNotOnThePath", PetriNet::GENET, Program::NOT_ON_PATH, {},
     "could not start '{program}': No such file or directory"},
    {"UnsetPetrify", PetriNet::PETRIFY, Program::UNSET, {}, "could not start '': No such file or directory"},
    {"DirectoryAsPetrify", PetriNet::PETRIFY, Program::DIRECTORY, {}, "could not start '{program}': Permission denied"},
    {"NotExecutableGenet", PetriNet::GENET, Program::NOT_EXECUTABLE, {},
     "could not start '{program}': Permission denied"},
    {"PetrifyWithOptions", PetriNet::PETRIFY, Program::WITH_OPTIONS, {},
     "could not start '{program}': No such file or directory"},
    {"GenetWithOptions", PetriNet::GENET, Program::WITH_OPTIONS, {},
     "could not start '{program}': No such file or directory"},
    {"PetrifyExitsOneWithoutWriting", PetriNet::PETRIFY, Program::STAND_IN,
     {{"VONDREL_STAND_IN_SILENT", "1"}, {"VONDREL_STAND_IN_STATUS", "1"}},
     "'{program}' exited with status 1 and wrote no result to '{result}'"},
    {"GenetExitsOneWithoutWriting", PetriNet::GENET, Program::STAND_IN,
     {{"VONDREL_STAND_IN_SILENT", "1"}, {"VONDREL_STAND_IN_STATUS", "1"}},
     "'{program}' exited with status 1 and wrote no result to '{result}'"},
    {"GenetSucceedsWithoutWriting", PetriNet::GENET, Program::STAND_IN, {{"VONDREL_STAND_IN_SILENT", "1"}},
     "'{program}' exited with status 0 and wrote no result to '{result}'"},
    {"PetrifyKilled", PetriNet::PETRIFY, Program::STAND_IN,
     {{"VONDREL_STAND_IN_SILENT", "1"}, {"VONDREL_STAND_IN_SIGNAL", "9"}},
     "'{program}' was killed by signal 9 (Killed) and wrote no result to '{result}'"},
    {"GenetTerminated", PetriNet::GENET, Program::STAND_IN,
     {{"VONDREL_STAND_IN_SILENT", "1"}, {"VONDREL_STAND_IN_SIGNAL", "15"}},
     "'{program}' was killed by signal 15 (Terminated) and wrote no result to '{result}'"},
    {"PetrifyWritesAnEmptyResult", PetriNet::PETRIFY, Program::STAND_IN, {{"VONDREL_STAND_IN_REPLAY", "/dev/null"}},
     "'{program}' exited with status 0 and wrote an empty result to '{result}'"},
    {"GenetPrintsAnEmptyResult", PetriNet::GENET, Program::STAND_IN, {{"VONDREL_STAND_IN_REPLAY", "/dev/null"}},
     "'{program}' exited with status 0 and wrote no result to '{result}'"},
    {"PetrifyWritesAResultAndExitsOne", PetriNet::PETRIFY, Program::STAND_IN, {{"VONDREL_STAND_IN_STATUS", "1"}},
     nullptr},
    {"GenetPrintsAResultAndExitsOne", PetriNet::GENET, Program::STAND_IN, {{"VONDREL_STAND_IN_STATUS", "1"}},
     nullptr},
    {"GenetPrintsAResultAndIsKilled", PetriNet::GENET, Program::STAND_IN, {{"VONDREL_STAND_IN_SIGNAL", "9"}},
     nullptr},
};

// The case name becomes part of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Failures, SynthesisRun, ::testing::ValuesIn(runCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A shell would split these names at the semicolon and run touch, which would leave an extra file
// in the directory. The file lists after each run show that this does not happen, and that the
// temporary files with the odd names are deleted as well.
TEST_F(SynthesisTest, BlanksAndSemicolonsInPathAndTemplateRunNothingElse) {
  const std::string link = directory.path() + "/stand in;touch from-path";
  ASSERT_EQ(::symlink(standIn.c_str(), link.c_str()), 0);
  PetriNet::setPetrify(link);
  PetriNet::setGenet(link);
  util::Output::setTempfileTemplate("/tmp/g;touch from-template -XXXXXX");
  Automaton automaton;
  buildStateGraphExample(automaton);
  for (PetriNet::AutomatonConverter converter : {PetriNet::PETRIFY, PetriNet::GENET}) {
    util::Output::setKeepTempfiles(false);
    const PetriNet net(automaton, converter, 2);
    // The path arrives as one argument, with its blanks and semicolon intact.
    EXPECT_EQ(arguments().front(), link);
    // The three are the two split transitions of a and the one of b.
    EXPECT_EQ(net.getTransitions().size(), 3u);
    EXPECT_EQ(directory.entries(), (Lines{"arguments", "stand in;touch from-path"}));
  }
}

TEST_F(SynthesisTest, StaleResultFileIsNotRead) {
  Automaton automaton;
  buildStateGraphExample(automaton);
  PetriNet net(automaton, PetriNet::PETRIFY, 2);
  setenv("VONDREL_STAND_IN_SILENT", "1", 1);
  std::vector<std::string> labels{"a"};
  std::set<std::string> inputs{"a"};
  std::set<std::string> none;
  std::ofstream("graph.pn") << ".model m\n.dummy t0\n.graph\n.marking {}\n.end\n";
  EXPECT_THROW(net.createFromSTG(labels, "graph", inputs, none, none), exception::InputError);
}

// The labels a and b have the numbers 0 and 1, so t2 and t3 are the markers of states 1 and 2. The
// input places p1 and p2 of t2 must both be marked, which gives AND(p1==1, p2==1); t3 adds p3==1
// as the alternative. No marker takes from p0, so it must be empty in either case.
TEST_F(SynthesisTest, FinalConditionIsOneDisjunctionOverTheMarkerTransitions) {
  // Final states 1 and 2; the marker of state 1 has two input places in the result.
  Automaton automaton;
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  State& two = automaton.createState(2);
  zero.setInitial();
  one.setFinal();
  two.setFinal();
  automaton.createEdge(zero, one, "a", Edge::INPUT);
  automaton.createEdge(zero, two, "b", Edge::OUTPUT);
  replay(R"(.model m
.dummy t0 t1 t2 t3
.graph
t0 p1 p2
t1 p3
p0 t0 t1
p1 t2
p2 t2
p3 t3
.marking {p0}
.end
)");
  const PetriNet net(automaton, PetriNet::PETRIFY, 2);
  EXPECT_EQ(netDump(net), R"(place p0 tokens=1 capacity=0
place p1 tokens=0 capacity=0
place p2 tokens=0 capacity=0
place p3 tokens=0 capacity=0
transition tt0 type=INPUT cost=0 labels=/a:i*1
transition tt1 type=OUTPUT cost=0 labels=/b:o*1
arc p0 -> tt0 weight=1
arc p0 -> tt1 weight=1
arc tt0 -> p1 weight=1
arc tt0 -> p2 weight=1
arc tt1 -> p3 weight=1
port "" input=a output=b synchronous=
final AND(OR(AND(p1==1, p2==1), p3==1), p0==0)
)");
}

// The .outputs line names no transitions, so the nodes are known from the graph lines alone, and
// t0 and p4 occur only as the first word of a line. The text p1(2) gives the arc weight 2. The
// automaton has no final state, so the disjunction is empty and appears as FALSE.
TEST_F(SynthesisTest, NodesOnlyAtTheStartOfLinesKeepTheirArcs) {
  // t0 takes nothing and p4 is an unmarked place without inputs.
  Automaton automaton;
  State& zero = automaton.createState(0);
  zero.setInitial();
  automaton.createEdge(zero, zero, "a", Edge::INPUT);
  automaton.createEdge(zero, zero, "b", Edge::OUTPUT);
  replay(".outputs\n.graph\nt0 p1(2)\np4 t1\nt1 p1\n.marking {}\n.end\n");
  const PetriNet net(automaton, PetriNet::GENET, 2);
  EXPECT_EQ(netDump(net), R"(place p1 tokens=0 capacity=0
place p4 tokens=0 capacity=0
transition tt0 type=INPUT cost=0 labels=/a:i*1
transition tt1 type=OUTPUT cost=0 labels=/b:o*1
arc p4 -> tt1 weight=1
arc tt0 -> p1 weight=2
arc tt1 -> p1 weight=1
port "" input=a output=b synchronous=
final AND(FALSE, p1==0, p4==0)
)");
}

// No state is final here, but the label begins with FINAL. Its transition is therefore dropped and
// its input place p0 enters the final condition, while the label itself stays declared as an input
// in the port.
TEST_F(SynthesisTest, LabelsStartingWithFinalAreTakenForFinalStateMarkers) {
  Automaton automaton;
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  zero.setInitial();
  automaton.createEdge(zero, one, "FINALLY", Edge::INPUT);
  const PetriNet net(automaton, PetriNet::PETRIFY, 2);
  EXPECT_EQ(netDump(net), R"(place p0 tokens=1 capacity=0
place p1 tokens=0 capacity=0
port "" input=FINALLY output= synchronous=
final AND(OR(p0==1), p1==0)
)");
}

// A slash separates a label from its split number once the names are mapped back, also for Genet.
// The transition for x/y thus ends up INTERNAL and without a label, though the port still declares
// x/y. Without final states the condition is FALSE.
TEST_F(SynthesisTest, LabelTextWithASlashLeavesItsTransitionUnlabelled) {
  Automaton automaton;
  State& zero = automaton.createState(0);
  zero.setInitial();
  automaton.createEdge(zero, zero, "x/y", Edge::INPUT);
  const PetriNet net(automaton, PetriNet::GENET, 2);
  EXPECT_EQ(netDump(net), R"(place p0 tokens=1 capacity=0
transition tt0 type=INTERNAL cost=0
arc p0 -> tt0 weight=1
arc tt0 -> p0 weight=1
port "" input=x/y output= synchronous=
final AND(FALSE, p0==0)
)");
}

// The exception comes from the name lookup and is std::out_of_range, not the library's InputError.
// The net must be unchanged after each failed attempt, so one net serves for all the names. Unlike
// after a run without a result, the file graph.pn stays behind.
TEST_F(SynthesisTest, NameWithoutLabelIndexThrowsAndLeavesTheNetAsItWas) {
  Automaton automaton;
  buildStateGraphExample(automaton);
  PetriNet net(automaton, PetriNet::PETRIFY, 2);
  const std::string before = netDump(net);
  std::vector<std::string> labels{"a", "b", "FINAL1"};
  std::set<std::string> inputs{"a"};
  std::set<std::string> outputs{"b"};
  std::set<std::string> none;
  // The first two names hold no number after their first letter, t3 is one past the last index of
  // three labels, and the last number does not fit into 32 bits.
  for (const char* name : {"finalize", "in.x", "t3", "t99999999999"}) {
    replay(std::string(".model m\n.dummy t0 ") + name + "\n.graph\n" + name + " p1\n.marking {p1}\n.end\n");
    EXPECT_THROW(net.createFromSTG(labels, "graph", inputs, outputs, none), std::out_of_range) << name;
    EXPECT_EQ(netDump(net), before) << name;
    EXPECT_TRUE(fileExists("graph.pn")) << name;
  }
}

// A null label stands for a name that cannot be mapped, for which std::out_of_range is expected.
struct RemapCase {
  const char* name;
  PetriNet::AutomatonConverter converter;
  const char* transition;
  const char* label;
};

class SynthesisRemap : public SynthesisTest, public ::testing::WithParamInterface<RemapCase> {};

TEST_P(SynthesisRemap, MapsATransitionNameToItsLabel) {
  const RemapCase& c = GetParam();
  // The empty automaton matters only for the converter: remap uses the one that the net was built
  // with to choose the separator.
  PetriNet net(Automaton(), c.converter, 2);
  std::vector<std::string> labels{"a", "b", "c", "d"};
  if (c.label == nullptr) {
    EXPECT_THROW(net.remap(c.transition, labels), std::out_of_range);
  } else {
    EXPECT_EQ(net.remap(c.transition, labels), c.label);
  }
}

// The number after the first letter is the index into a, b, c, d. Petrify splits at a slash and
// Genet at an underscore, but the result always has a slash: t2_12 gives index 2, so c, and then
// /12. The other program's separator merely ends the number, and text after it is dropped. The
// number 4294967296 is 2 to the power of 32 and would wrap to index 0 in 32 bits, so it has to be
// rejected.
const RemapCase remapCases[] = {
    {"PetrifyPlain", PetriNet::PETRIFY, "t3", "d"},
    {"PetrifySplit", PetriNet::PETRIFY, "t3/1", "d/1"},
    {"PetrifyIgnoresUnderscore", PetriNet::PETRIFY, "t3_1", "d"},
    {"GenetSplitWritesSlash", PetriNet::GENET, "t2_12", "c/12"},
    {"GenetIgnoresSlash", PetriNet::GENET, "t2/1", "c"},
    {"FirstOfSeveralSeparators", PetriNet::PETRIFY, "t1/2/3", "b/2/3"},
    {"Empty", PetriNet::PETRIFY, "", nullptr},
    {"BeyondTheVector", PetriNet::GENET, "t4", nullptr},
    {"NoNumber", PetriNet::PETRIFY, "finalize", nullptr},
    {"Negative", PetriNet::PETRIFY, "t-1", nullptr},
    {"TooLarge", PetriNet::GENET, "t4294967296", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Names, SynthesisRemap, ::testing::ValuesIn(remapCases),
                         [](const ::testing::TestParamInfo<RemapCase>& info) { return info.param.name; });

/// The transition lines of a net's dump without the transitions' names, sorted, and its port lines.
std::string labelsAndPorts(const PetriNet& net) {
  std::istringstream dump(netDump(net));
  std::vector<std::string> lines;
  for (std::string line; std::getline(dump, line);) {
    if (line.compare(0, 11, "transition ") == 0) {
      // The word and its blank take 11 characters, so the search finds the blank after the name.
      // The line "transition tt1 type=OUTPUT cost=0" becomes "transition type=OUTPUT cost=0".
      lines.push_back("transition" + line.substr(line.find(' ', 11)));
    } else if (line.compare(0, 5, "port ") == 0) {
      lines.push_back(line);
    }
  }
  // The two nets list their transitions in different orders. Sorting makes the texts comparable,
  // and repeated lines are kept, so the number of transitions per label counts too.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// Compares the synthesised net with the state machine of the same automaton, by labels, types and
// ports only; places and arcs may differ between the two. The fixed seed repeats the same sequence
// of random numbers in each run.
TEST_F(SynthesisTest, RandomAutomataGiveTheLabelsOfTheirStateMachines) {
  std::mt19937 random(15);
  const std::vector<std::pair<std::string, Edge::Type>> labels{
      {"a", Edge::INPUT}, {"b", Edge::OUTPUT}, {"c", Edge::SYNCHRONOUS}, {"TAU", Edge::TAU}};
  for (int round = 0; round < 30; ++round) {
    Automaton automaton;
    // There are 1 to 8 states, so state 0 exists and can be made initial below.
    const unsigned states = 1 + random() % 8;
    for (unsigned i = 0; i < states; ++i) {
      State& state = automaton.createState(i);
      if (random() % 3 == 0) {
        state.setFinal();
      }
    }
    automaton.findState(0)->setInitial();
    // With 0 to 11 edges between freely drawn states, loops, parallel edges and unreachable states
    // can all occur.
    const unsigned edges = random() % 12;
    for (unsigned i = 0; i < edges; ++i) {
      const auto& label = labels[random() % labels.size()];
      automaton.createEdge(*automaton.findState(random() % states), *automaton.findState(random() % states),
                           label.first, label.second);
    }
    const std::string expected = labelsAndPorts(automaton.toStateMachine());
    for (PetriNet::AutomatonConverter converter : {PetriNet::PETRIFY, PetriNet::GENET}) {
      const PetriNet net(automaton, converter, 2);
      EXPECT_TRUE(vondrel::testing::netInvariantsHold(net)) << round;
      // The round and the converter are printed on failure, since they identify the automaton
      // under the fixed seed.
      EXPECT_EQ(labelsAndPorts(net), expected) << round << " " << converter;
    }
  }
}

} // namespace
