#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Output.h"
#include "automaton.h"
#include "formula.h"
#include "interface.h"
#include "parser-pn-wrapper.h"
#include "petrinet.h"

extern char** environ;

namespace vondrel {

namespace {

/// Whether the label marks a final state of the automaton.
bool isFinalMarker(const std::string& label) { return label.compare(0, 5, "FINAL") == 0; }

/// The index of the text in the vector, appended when it is not there yet. The hash map holds
/// the first index of every text of the vector.
int indexOf(const std::string& text, std::vector<std::string>& labels,
            std::unordered_map<std::string, int>& indices) {
  const auto entry = indices.emplace(text, static_cast<int>(labels.size()));
  if (entry.second) {
    labels.push_back(text);
  }
  return entry.first->second;
}

/// Starts the program with the argument vector, without a shell, and waits for it to end; with a
/// standard-output file, the program's standard output is that file, created or truncated. The
/// program's exit status, and whether it could be started at all, are not examined: the result
/// file tells.
void runProgram(const std::vector<std::string>& arguments, const std::string* standardOutput) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    throw std::bad_alloc();
  }
  if (standardOutput != nullptr &&
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standardOutput->c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0666) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    throw std::bad_alloc();
  }
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    return;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

/// The labels of an interface by name, the one that Interface::findLabel finds for each name, kept
/// current by adding the labels created afterwards: a look-up then does not walk all labels.
class LabelIndex {
public:
  explicit LabelIndex(const Interface& interface) {
    // Ports in name order, labels in pointer order, the first of a name kept: findLabel's order.
    for (const auto& port : interface.getPorts()) {
      for (Label* label : port.second->getAllLabels()) {
        labels_.emplace(label->getName(), label);
      }
    }
  }

  Label* find(const std::string& name) const {
    const auto entry = labels_.find(name);
    return entry == labels_.end() ? nullptr : entry->second;
  }

  /// Files a label that was created because find gave none for its name.
  Label* add(Label& label) {
    labels_.emplace(label.getName(), &label);
    return &label;
  }

private:
  std::unordered_map<std::string, Label*> labels_;
};

/// The proposition place = 1 for one place, else the conjunction of these propositions.
std::unique_ptr<formula::Formula> allMarked(const std::set<Place*>& places) {
  std::vector<std::unique_ptr<formula::FormulaEqual>> propositions;
  std::set<const formula::Formula*> children;
  for (const Place* place : places) {
    propositions.push_back(std::make_unique<formula::FormulaEqual>(*place, 1, nullptr));
    children.insert(propositions.back().get());
  }
  if (propositions.size() == 1) {
    return std::move(propositions.front());
  }
  return std::make_unique<formula::Conjunction>(children, nullptr);
}

} // namespace

void Automaton::printToTransitionGraph(std::vector<std::string>& labels, util::Output& out,
                                       PetriNet::AutomatonConverter converter) const {
  // The header lists every label index, which is known only once the body is written.
  std::ostringstream body;
  body << ".state graph\n";
  std::unordered_map<std::string, int> indices;
  indices.reserve(labels.size() + edges_.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    indices.emplace(labels[i], static_cast<int>(i));
  }
  for (const Edge* edge : edges_) {
    const int index = indexOf(edge->getLabel(), labels, indices);
    body << 'p' << edge->getSource().getName() << " t" << index << " p" << edge->getDestination().getName()
         << '\n';
  }
  for (const State* state : states_) {
    if (state->isFinal()) {
      const int index = static_cast<int>(labels.size());
      labels.push_back("FINAL" + std::to_string(state->getName()));
      body << 'p' << state->getName() << " t" << index << " p00\n";
    }
  }
  const std::set<State*> initialStates = getInitialStates();
  body << ".marking {";
  if (!initialStates.empty()) {
    body << 'p' << (*initialStates.begin())->getName();
  }
  body << "}\n.end";

  std::ostream& stream = out.stream();
  stream << (converter == PetriNet::PETRIFY ? ".model Labeled_Transition_System\n.dummy" : ".outputs");
  for (std::size_t i = 0; i < labels.size(); ++i) {
    stream << " t" << static_cast<int>(i);
  }
  stream << '\n' << body.str() << '\n' << std::flush;
}

PetriNet::PetriNet(const Automaton& sa, AutomatonConverter converter, unsigned char capacity)
    : observer_(*this), warnings_(0), reductionCache_(nullptr), capacity_(capacity), converter_(converter),
      interface_(*this) {
  try {
    if (converter_ == STATEMACHINE) {
      *this = sa.toStateMachine();
      return;
    }
    util::Output output;
    std::vector<std::string> labels;
    sa.printToTransitionGraph(labels, output, converter_);
    std::set<std::string> inputLabels(sa.getInputLabels());
    std::set<std::string> outputLabels(sa.getOutputLabels());
    std::set<std::string> synchronousLabels(sa.getSynchronousLabels());
    createFromSTG(labels, output.name(), inputLabels, outputLabels, synchronousLabels);
  } catch (...) {
    destroyNodes();
    throw;
  }
}

void PetriNet::createFromSTG(std::vector<std::string>& labels, const std::string& filename,
                             std::set<std::string>& inputLabels, std::set<std::string>& outputLabels,
                             std::set<std::string>& synchronousLabels) {
  const std::string resultFile = filename + ".pn";
  // A result of an earlier run must not pass for this run's result.
  std::remove(resultFile.c_str());
  if (converter_ == PETRIFY) {
    runProgram({pathToPetrify_, filename, "-dead", "-ip", "-nolog", "-o", resultFile}, nullptr);
  } else {
    runProgram({pathToGenet_, "-k", std::to_string(static_cast<unsigned>(capacity_)), filename}, &resultFile);
  }

  parser::pn::Parser reader;
  {
    std::ifstream in(resultFile);
    reader.read(in);
  }

  // Every name is mapped before the net changes, so that a name without a label leaves it as it
  // was. The header names are transition names as well.
  std::map<std::string, std::string> labelOf;
  for (const std::string& name : reader.transitionNames) {
    labelOf.emplace_hint(labelOf.end(), name, remap(name, labels));
  }

  for (const std::string& name : reader.placeNames) {
    const auto tokens = reader.initialMarking.find(name);
    createPlace(name, tokens == reader.initialMarking.end() ? 0 : tokens->second, 0);
  }

  // The label of the name, created in the default port as the first set that holds the name says
  // when the interface has none of that name; null for a name in none of the sets.
  LabelIndex interfaceLabels(interface_);
  auto labelFor = [&](const std::string& name) -> Label* {
    Label* label = interfaceLabels.find(name);
    if (inputLabels.count(name) != 0) {
      return label != nullptr ? label : interfaceLabels.add(interface_.addInputLabel(name, ""));
    }
    if (outputLabels.count(name) != 0) {
      return label != nullptr ? label : interfaceLabels.add(interface_.addOutputLabel(name, ""));
    }
    if (synchronousLabels.count(name) != 0) {
      return label != nullptr ? label : interfaceLabels.add(interface_.addSynchronousLabel(name, ""));
    }
    return nullptr;
  };

  for (const std::string& name : reader.interfaceNames) {
    const std::string& label = labelOf.at(name);
    if (!isFinalMarker(label)) {
      labelFor(label);
    }
  }

  for (const std::string& name : reader.transitionNames) {
    const std::string& label = labelOf.at(name);
    if (isFinalMarker(label)) {
      continue;
    }
    Transition* transition = findTransition("t" + name);
    if (transition == nullptr) {
      transition = &createTransition("t" + name);
      if (Label* interfaceLabel = labelFor(label.substr(0, label.find('/')))) {
        transition->addLabel(*interfaceLabel, 1);
      }
    }
    const auto successors = reader.arcs.find(name);
    if (successors == reader.arcs.end()) {
      continue;
    }
    for (const auto& target : successors->second) {
      Node& node = *findNode(target.first);
      if (Arc* arc = findArc(*transition, node)) {
        arc->setWeight(arc->getWeight() + target.second);
      } else {
        createArc(*transition, node, target.second);
      }
    }
  }

  std::map<std::string, std::set<std::string>> finalInputs;
  for (const std::string& place : reader.placeNames) {
    const auto successors = reader.arcs.find(place);
    if (successors == reader.arcs.end()) {
      continue;
    }
    for (const auto& target : successors->second) {
      if (isFinalMarker(labelOf.at(target.first))) {
        finalInputs[target.first].insert(place);
      } else {
        createArc(*findPlace(place), *findTransition("t" + target.first), target.second);
      }
    }
  }

  for (const std::set<std::string>* names : {&inputLabels, &outputLabels, &synchronousLabels}) {
    for (const std::string& name : *names) {
      labelFor(name);
    }
  }

  // One disjunction over all final states at once: extending it state by state would copy the
  // whole formula each time.
  std::vector<std::unique_ptr<formula::Formula>> finalTerms;
  std::set<const formula::Formula*> disjuncts;
  for (const auto& entry : finalInputs) {
    std::set<Place*> places;
    for (const std::string& name : entry.second) {
      places.insert(findPlace(name));
    }
    finalTerms.push_back(allMarked(places));
    disjuncts.insert(finalTerms.back().get());
  }
  if (disjuncts.empty()) {
    finalCondition_ = false;
  } else {
    finalCondition_ = formula::Disjunction(disjuncts, nullptr);
  }
  finalCondition_.allOtherPlacesEmpty(*this);

  std::remove(resultFile.c_str());
}

std::string PetriNet::remap(const std::string& name, std::vector<std::string>& labels) {
  const char separator = converter_ == PETRIFY ? '/' : '_';
  const std::string::size_type position = name.find(separator);
  const std::string suffix = position == std::string::npos ? "" : "/" + name.substr(position + 1);
  // An empty name fails here with std::out_of_range.
  const std::string number = name.substr(0, position).substr(1);
  std::istringstream text(number);
  int index = -1;
  if (!(text >> index) || index < 0 || static_cast<std::size_t>(index) >= labels.size()) {
    throw std::out_of_range("no label for the transition '" + name + "'");
  }
  return labels[static_cast<std::size_t>(index)] + suffix;
}

} // namespace vondrel
