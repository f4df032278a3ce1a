#include "sample_nets.h"

#include "formula.h"

namespace vondrel {
namespace testing {

void buildWorkedExample(PetriNet& net) {
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& forth = net.createTransition("forth");
  Transition& back = net.createTransition("back");
  forth.addLabel(net.getInterface().addInputLabel("a", ""), 1);
  back.addLabel(net.getInterface().addOutputLabel("b", ""), 1);
  net.createArc(p, forth, 1);
  net.createArc(forth, q, 1);
  net.createArc(q, back, 1);
  net.createArc(back, p, 1);
  net.getFinalCondition() = (q == 1);
}

} // namespace testing
} // namespace vondrel
