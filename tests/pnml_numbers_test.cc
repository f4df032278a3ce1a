// Token counts and weights of pnml documents: texts that fit unsigned int read as atoi reads them
// and come back through the writer; any other count is refused at its text.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "component.h"
#include "exception.h"
#include "myio.h"
#include "petrinet.h"
#include "round_trip_cases.h"

using namespace vondrel;

namespace {

/// A document of the net with the final markings; without any, one final marking of one token
/// on the place p, since a net without final markings does not come back through the writer.
std::string document(const std::string& net, const std::string& finalMarkings = "") {
  return "<pnml><net>" + net + "</net>" +
         (finalMarkings.empty()
              ? "<finalmarkings><marking><place idref='p'><text>1</text></place></marking></finalmarkings>"
              : finalMarkings) +
         "</pnml>";
}

std::string marked(const std::string& count) {
  return document("<place id='p'><initialMarking><text>" + count + "</text></initialMarking></place>");
}

std::string weighted(const std::string& weight) {
  return document("<place id='p'/><transition id='t'/>\n<arc source='p' target='t'><inscription><text>" + weight +
                  "</text></inscription></arc>");
}

std::string finallyMarked(const std::string& count) {
  return document("<place id='p'/>", "<finalmarkings><marking><place idref='p'><text>" + count +
                                         "</text></place></marking></finalmarkings>");
}

using vondrel::testing::RoundTripCase;

std::string outOfRange(int line, const std::string& text) {
  return "net:" + std::to_string(line) + ": error near '" + text + "': number out of range";
}

const RoundTripCase cases[] = {
    {"TokenCountIntMaximum", marked("2147483647"), "<text>2147483647</text>", ""},
    {"TokenCountBeyondInt", marked("2147483648"), "<text>2147483648</text>", ""},
    {"TokenCountUnsignedMaximum", marked(" 4294967295 "), "<text>4294967295</text>", ""},
    {"TokenCountBeyondUnsigned", marked("4294967296"), "", outOfRange(1, "4294967296")},
    {"TokenCountOfTwentyDigits", marked("12345678901234567890"), "", outOfRange(1, "12345678901234567890")},
    {"NegativeTokenCount", marked("-1"), "", outOfRange(1, "-1")},
    {"WeightUnsignedMaximum", weighted("4294967295"), "<text>4294967295</text>", ""},
    {"WeightBeyondUnsigned", weighted("4294967296"), "", outOfRange(2, "4294967296")},
    {"WeightOfTwentyDigits", weighted("12345678901234567890"), "", outOfRange(2, "12345678901234567890")},
    {"FinalCountUnsignedMaximum", finallyMarked("4294967295"), "<text>4294967295</text>", ""},
    {"FinalCountBeyondUnsigned", finallyMarked("4294967296"), "", outOfRange(1, "4294967296")},
};

class PnmlNumbers : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PnmlNumbers, ReadBackOrRefused) { vondrel::testing::expectNetRoundTrip(GetParam(), io::pnml); }

INSTANTIATE_TEST_SUITE_P(Texts, PnmlNumbers, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(PnmlNumbers, CountsReadAsAtoiReadsThem) {
  for (const char* text : {" 3 ", "3 tokens", "+3", "\n 3"}) {
    std::istringstream in(marked(text));
    in >> io::pnml;
    PetriNet net;
    io::operator>>(in, net);
    EXPECT_EQ(net.findPlace("p")->getTokenCount(), 3u) << text;
  }
}

} // namespace
