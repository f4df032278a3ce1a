/*
 * Fills the caller's automaton with a cycle between two states and a loop on the final one.
 */
#include "sample_automata.h"

namespace vondrel {
namespace testing {

void buildStateGraphExample(Automaton& automaton) {
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  zero.setInitial();
  one.setFinal();
  automaton.createEdge(zero, one, "a", Edge::INPUT);
  automaton.createEdge(one, zero, "b", Edge::OUTPUT);
  automaton.createEdge(one, one, "a", Edge::INPUT);
}

} // namespace testing
} // namespace vondrel
