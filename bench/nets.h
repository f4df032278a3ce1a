#pragma once

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "formula.h"
#include "myio.h"
#include "petrinet.h"

namespace bench {

/// The open net of n dining philosophers with k internal steps each, as the dinegen program
/// prints it, read through the owfn reader.
inline vondrel::PetriNet philosophers(int n, int k) {
  const std::string command = std::string(DINEGEN_PATH) + " " + std::to_string(n) + " " + std::to_string(k);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string text;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, count);
  }
  if (pclose(pipe) != 0) {
    throw std::runtime_error("failed: " + command);
  }
  std::istringstream in(text);
  using vondrel::io::operator>>;
  vondrel::PetriNet net;
  in >> vondrel::io::owfn >> net;
  return net;
}

/// An open chain of n transitions: place i, transition i, place i+1, the first place marked and
/// the last one final; each transition consumes two input labels of its own and produces one
/// output label of its own.
inline vondrel::PetriNet openChain(int n) {
  vondrel::PetriNet net;
  vondrel::Place* previous = &net.createPlace("p0", 1, 0);
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    vondrel::Transition& transition = net.createTransition("t" + id);
    vondrel::Place& next = net.createPlace("p" + std::to_string(i + 1), 0, 0);
    net.createArc(*previous, transition, 1);
    net.createArc(transition, next, 1);
    transition.addLabel(net.createInputLabel("a" + id), 1);
    transition.addLabel(net.createInputLabel("b" + id), 1);
    transition.addLabel(net.createOutputLabel("c" + id), 1);
    previous = &next;
  }
  net.getFinalCondition().addProposition(vondrel::formula::FormulaEqual(*previous, 1, nullptr), true);
  return net;
}

} // namespace bench
