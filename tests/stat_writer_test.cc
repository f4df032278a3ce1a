/*
 * Checks the one-line size summary of a net, written once through the stream operator in the stat
 * format and once by calling the output function directly; both routes must give the same string.
 * A case supplies a callback that fills a fresh net, and the expected counts treat input and
 * output labels like places and their use on transitions like arcs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "io-format.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

struct StatCase {
  const char* title;
  std::function<void(PetriNet&)> build;
  std::string expected;
};

} // namespace

class StatWriter : public ::testing::TestWithParam<StatCase> {};

TEST_P(StatWriter, NetLine) {
  PetriNet net;
  GetParam().build(net);
  std::ostringstream viaDispatch;
  viaDispatch << io::stat;
  std::ostream& returned = io::operator<<(viaDispatch, net);
  EXPECT_EQ(&returned, &viaDispatch);
  EXPECT_EQ(viaDispatch.str(), GetParam().expected);

  // This stream gets no stat manipulator, so the direct call must write the line whatever format
  // the stream holds.
  std::ostringstream direct;
  io::__stat::output(direct, net);
  EXPECT_EQ(direct.str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stat, StatWriter,
    ::testing::Values(
        StatCase{"EmptyNet", [](PetriNet&) {}, "|P|= 0  |P_in|= 0  |P_out|= 0  |T|= 0  |F|= 0"},
        StatCase{"OneOfEach",
                 [](PetriNet& net) {
                   Place& p = net.createPlace("p", 0, 0);
                   Transition& t = net.createTransition("t");
                   // The weight does not enter |F|: one arc of weight 5 and one label use give 2.
                   net.createArc(p, t, 5);
                   t.addLabel(net.createInputLabel("a"), 1);
                 },
                 "|P|= 2  |P_in|= 1  |P_out|= 0  |T|= 1  |F|= 2"},
        StatCase{"SynchronousLabelsDoNotCount",
                 [](PetriNet& net) {
                   Transition& t = net.createTransition("t");
                   t.addLabel(net.createSynchronizeLabel("s"), 2);
                   net.createSynchronizeLabel("unused");
                 },
                 "|P|= 0  |P_in|= 0  |P_out|= 0  |T|= 1  |F|= 0"},
        StatCase{"LabelsOfAllPorts",
                 [](PetriNet& net) {
                   net.createPort("x");
                   net.createPort("y");
                   Label& in = net.createInputLabel("i", "x");
                   Label& out = net.createOutputLabel("o", "y");
                   // Attached to no transition, o2 still counts: one place and three labels give
                   // |P| = 4, two arcs and three label uses give |F| = 5.
                   net.createOutputLabel("o2", "");
                   Transition& t = net.createTransition("t");
                   Transition& u = net.createTransition("u");
                   t.addLabel(in, 3);
                   u.addLabel(in, 1);
                   u.addLabel(out, 1);
                   Place& p = net.createPlace("p", 1, 0);
                   net.createArc(p, t, 1);
                   net.createArc(u, p, 1);
                 },
                 "|P|= 4  |P_in|= 1  |P_out|= 2  |T|= 2  |F|= 5"}),
    [](const ::testing::TestParamInfo<StatCase>& info) { return info.param.title; });

TEST(StatWriter, OnlyNetsHaveAStatLine) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  std::ostringstream stream;
  stream << io::stat;
  // A place has no summary in this format, so the call must leave the text empty and still return
  // its stream for chaining.
  std::ostream& returned = io::util::operator<<(stream, static_cast<const Place&>(p));
  EXPECT_EQ(&returned, &stream);
  EXPECT_EQ(stream.str(), "");
}
