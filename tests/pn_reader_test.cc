#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "exception.h"
#include "parser-pn-wrapper.h"

using namespace vondrel;

namespace {

void read(const std::string& text, parser::pn::Parser& reader) {
  std::istringstream in(text);
  reader.read(in);
}

using Names = std::set<std::string>;
using Arcs = std::map<std::string, std::map<std::string, unsigned>>;

struct ErrorCase {
  const char* name;
  std::string text;
  const char* message;
  int line;
  /// A string, so that a NUL byte can be the token.
  std::string token;
};

class PnReaderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PnReaderError, ReportsMessageLineAndToken) {
  const ErrorCase& c = GetParam();
  parser::pn::Parser reader;
  try {
    read(c.text, reader);
    FAIL() << "no error for " << c.name;
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.type_, exception::InputError::SYNTAX_ERROR);
    EXPECT_EQ(error.message_, c.message);
    EXPECT_EQ(error.line_, c.line);
    EXPECT_EQ(error.token_, c.token);
    EXPECT_EQ(error.filename_, "");
  }
}

const ErrorCase errorCases[] = {
    {"EmptyInput", "", "syntax error, unexpected $end, expecting K_MODEL or K_OUTPUTS", 1, ""},
    {"LeadingBlankLine", "\n.outputs\n", "syntax error, unexpected NEWLINE, expecting K_MODEL or K_OUTPUTS", 2,
     "\n"},
    {"ModelNamedLikePlace", ".model p1\n", "syntax error, unexpected PLACENAME, expecting IDENTIFIER", 1, "p1"},
    {"ModelWithoutName", ".model\n", "syntax error, unexpected NEWLINE, expecting IDENTIFIER", 2, "\n"},
    {"CarriageReturnLineFeed", ".model x\r\n.dummy t0\r\n", "syntax error, unexpected NEWLINE, expecting K_DUMMY",
     2, "\n"},
    {"EndWithoutLineFeed", ".outputs\n.graph\n.marking {}\n.end", "syntax error, unexpected $end, expecting NEWLINE",
     4, ""},
    {"EmptyLineInGraph", ".outputs\n.graph\n\n",
     "syntax error, unexpected NEWLINE, expecting PLACENAME or TRANSITIONNAME or K_MARKING", 4, "\n"},
    {"DigitOutsideWeight", ".outputs\n.graph\np1 t1 3\n", "unexpected lexical token", 3, "3"},
    {"UnknownKeyword", ".outputs\n.places\n", "unexpected lexical token", 2, "."},
    {"ControlCharacter", ".outputs\n\x01", "unexpected lexical token", 2, "\x01"},
    {"WeightNotANumber", ".outputs\n.graph\nt1 p1(x)\n", "syntax error, unexpected IDENTIFIER, expecting WEIGHT", 3,
     "x"},
    {"NameWithTrailingLetters", ".outputs\n.graph\nt5abc p1\n",
     "syntax error, unexpected IDENTIFIER, expecting PLACENAME or TRANSITIONNAME or K_MARKING", 3, "t5abc"},
    {"KeywordRunningOn", ".outputs\n.graph\n.marking {}\n.endx\n", "syntax error, unexpected IDENTIFIER, expecting NEWLINE",
     4, "x"},
    {"NulStartingAName", std::string(".outputs\n.graph\nt0 \0p1\n", 23), "unexpected lexical token", 3,
     std::string(1, '\0')},
    {"WeightBeyondUnsigned", ".outputs\n.graph\nt0 p1(4294967296)\n", "number out of range", 3, "4294967296"},
    {"MarkingOfTwentyDigits", ".outputs\n.graph\nt0 p1\n.marking {p1=12345678901234567890}\n", "number out of range",
     4, "12345678901234567890"},
};

INSTANTIATE_TEST_SUITE_P(Messages, PnReaderError, ::testing::ValuesIn(errorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(PnReader, PetrifyResultWithCommentsCapacityWeightsAndSplitNames) {
  parser::pn::Parser reader;
  read(R"(# written by a synthesis program
.model net_1
.dummy t0 t1/1 t1/2 t3_1
.capacity p1=2 p2=3
.graph
t0 p1 p2(2)
p1 t1/1 t1/2( 3 )
# a comment between arc lines
p2 t3_1
t1/1 p3
.marking {p1 p2=0 p1=3}
.end
# trailing comment without line feed)",
       reader);
  EXPECT_EQ(reader.interfaceNames, (Names{"t0", "t1/1", "t1/2", "t3_1"}));
  EXPECT_EQ(reader.transitionNames, (Names{"t0", "t1/1", "t1/2", "t3_1"}));
  EXPECT_EQ(reader.placeNames, (Names{"p1", "p2", "p3"}));
  EXPECT_EQ(reader.initialMarking, (std::map<std::string, unsigned>{{"p1", 3}, {"p2", 0}}));
  EXPECT_EQ(reader.arcs, (Arcs{{"t0", {{"p1", 1}, {"p2", 2}}},
                               {"p1", {{"t1/1", 1}, {"t1/2", 3}}},
                               {"p2", {{"t3_1", 1}}},
                               {"t1/1", {{"p3", 1}}}}));
  EXPECT_TRUE(reader.arcPhase);
  EXPECT_TRUE(reader.markingPhase);
  EXPECT_TRUE(reader.pendingNodes.empty());
}

TEST(PnReader, GenetHeaderDropsItsTransitionNames) {
  parser::pn::Parser reader;
  read(".outputs t0 t1_2 t3/1 in.x finalize\n.graph\nt0 p0\n.marking {p0}\n.end\n", reader);
  EXPECT_EQ(reader.interfaceNames, (Names{"finalize", "in.x"}));
  EXPECT_EQ(reader.transitionNames, (Names{"finalize", "in.x", "t0"}));
}

TEST(PnReader, EachCarriageReturnEndsALine) {
  parser::pn::Parser reader;
  read(".outputs\r.graph\rt0 p1\rp1 t0\r.marking {p1}\r.end\r", reader);
  EXPECT_EQ(reader.arcs, (Arcs{{"t0", {{"p1", 1}}}, {"p1", {{"t0", 1}}}}));
}

TEST(PnReader, NodesOnlyAtTheStartOfLinesAreKept) {
  // t0 has no input places and p5 is unmarked without inputs: both stand only at the start of
  // their lines.
  parser::pn::Parser reader;
  read(".outputs\n.graph\nt0 p1\np5 t2\nt2 p1\n.marking {}\n.end\n", reader);
  EXPECT_EQ(reader.transitionNames, (Names{"t0", "t2"}));
  EXPECT_EQ(reader.placeNames, (Names{"p1", "p5"}));
}

TEST(PnReader, WeightsAndTokensTakeTheRangeOfUnsigned) {
  parser::pn::Parser reader;
  read(".outputs\n.graph\nt0 p1(4294967295)\n.marking {p1=4294967295}\n.end\n", reader);
  EXPECT_EQ(reader.arcs, (Arcs{{"t0", {{"p1", 4294967295u}}}}));
  EXPECT_EQ(reader.initialMarking, (std::map<std::string, unsigned>{{"p1", 4294967295u}}));
}

TEST(PnReader, RepeatedTargetsKeepTheLaterWeightOfALineAndTheFirstLineOfASource) {
  parser::pn::Parser reader;
  read(".outputs\n.graph\nt0 p1(2) p1(5)\nt0 p1(7) p2(3)\n.marking {}\n.end\n", reader);
  EXPECT_EQ(reader.arcs, (Arcs{{"t0", {{"p1", 5}, {"p2", 3}}}}));
}

struct FixtureCase {
  const char* file;
  Names interfaceNames;
  Names transitionNames;
  std::map<std::string, unsigned> marking;
  unsigned loopWeight;
};

TEST(PnReader, ReadsTheResultsOfBothPrograms) {
  const FixtureCase cases[] = {
      {"petrify-result.pn", {"t0", "t1/1", "t1/2", "t2"}, {"t0", "t1/1", "t1/2", "t2"}, {{"p0", 1}}, 1},
      {"genet-result.pn", {}, {"t0", "t1_1", "t1_2", "t2"}, {{"p0", 1}}, 2},
  };
  for (const FixtureCase& c : cases) {
    std::ifstream in(std::string(VONDREL_TEST_DATA) + "/" + c.file);
    ASSERT_TRUE(in) << c.file;
    parser::pn::Parser reader;
    reader.read(in);
    EXPECT_EQ(reader.interfaceNames, c.interfaceNames) << c.file;
    EXPECT_EQ(reader.transitionNames, c.transitionNames) << c.file;
    EXPECT_EQ(reader.placeNames, (Names{"p0", "p1", "p2"})) << c.file;
    EXPECT_EQ(reader.initialMarking, c.marking) << c.file;
    EXPECT_EQ(reader.arcs.at("p1").size(), 3u) << c.file;
    EXPECT_EQ(reader.arcs.at("p1").begin()->second, c.loopWeight) << c.file;
  }
}

} // namespace
