#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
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
#include "content-order.h"
#include "exception.h"
#include "formula.h"
#include "interface.h"
#include "keyed-hash.h"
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
            std::unordered_map<std::string, int, util::KeyedStringHash>& indices) {
  const auto entry = indices.emplace(text, static_cast<int>(labels.size()));
  if (entry.second) {
    labels.push_back(text);
  }
  return entry.first->second;
}

/// How a program ended, from the status that waitpid gave for it, in words for a message:
/// "exited with status 1", "was killed by signal 9 (Killed)".
std::string describeEnd(int status) {
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  const int signal = WTERMSIG(status);
  return "was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

/// Starts the program with the argument vector, without a shell, waits for it to end and returns
/// how it ended, in words. With a standard-output file, the program's standard output is that
/// file, created or truncated. A program that cannot be started raises exception::InputError
/// naming it and the reason; a standard-output file that the attempt created is removed.
std::string runProgram(const std::vector<std::string>& arguments, const std::string* standardOutput) {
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
  // Older C libraries report a program that cannot be loaded as exit status 127 of the child
  // instead; it then reads as a program that exited with status 127 and wrote no result.
  if (started != 0) {
    // The file actions run before the program is loaded, so the output file may exist by now.
    if (standardOutput != nullptr) {
      std::remove(standardOutput->c_str());
    }
    throw exception::InputError(exception::InputError::SEMANTIC_ERROR, "", 0, "",
                                "could not start '" + arguments.front() + "': " + std::strerror(started));
  }
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != child) {
    // No status to report (the process ignores SIGCHLD, say), but the program has ended.
    return "ended with an unknown status";
  }
  return describeEnd(status);
}

/// Raises exception::InputError naming the program, how it ended and the result file when the
/// file is missing or empty, and removes an empty file. A standard-output file is empty when the
/// program printed nothing, which is no result; a file that the program created itself and left
/// empty is an empty result.
void requireResult(std::ifstream& result, const std::string& program, const std::string& ending,
                   const std::string& resultFile, bool standardOutputRedirected) {
  if (result.is_open() && result.peek() != std::ifstream::traits_type::eof()) {
    return;
  }
  const bool emptyResult = result.is_open() && !standardOutputRedirected;
  result.close();
  std::remove(resultFile.c_str());
  throw exception::InputError(exception::InputError::SEMANTIC_ERROR, "", 0, "",
                              "'" + program + "' " + ending + " and wrote " +
                                  (emptyResult ? "an empty result" : "no result") + " to '" + resultFile + "'");
}

/// The interface labels of a net rebuilt from an automaton's state graph. The label of a name is
/// the one that Interface::findLabel finds; when there is none and one of the automaton's label
/// sets holds the name, it is created in the default port, typed by the first such set. The labels
/// are indexed by name, so that a look-up does not walk all labels of the interface.
class AutomatonLabels {
public:
  AutomatonLabels(Interface& interface, const std::set<std::string>& inputs, const std::set<std::string>& outputs,
                  const std::set<std::string>& synchronous)
      : interface_(interface), inputs_(inputs), outputs_(outputs), synchronous_(synchronous) {
    // Ports in name order, labels in content order, the first of a name kept: findLabel's order.
    for (const auto& port : interface.getPorts()) {
      for (Label* label : util::inNameOrder(port.second->getAllLabels())) {
        byName_.emplace(label->getName(), label);
      }
    }
  }

  /// The label of the name; null for a name in none of the sets.
  Label* labelFor(const std::string& name) {
    const auto entry = byName_.find(name);
    Label* label = entry == byName_.end() ? nullptr : entry->second;
    if (inputs_.count(name) != 0) {
      return label != nullptr ? label : file(interface_.addInputLabel(name, ""));
    }
    if (outputs_.count(name) != 0) {
      return label != nullptr ? label : file(interface_.addOutputLabel(name, ""));
    }
    if (synchronous_.count(name) != 0) {
      return label != nullptr ? label : file(interface_.addSynchronousLabel(name, ""));
    }
    return nullptr;
  }

  /// Gives every name of the three sets its label, also when no transition carries it.
  void declareAll() {
    for (const std::set<std::string>* names : {&inputs_, &outputs_, &synchronous_}) {
      for (const std::string& name : *names) {
        labelFor(name);
      }
    }
  }

private:
  Label* file(Label& label) {
    byName_.emplace(label.getName(), &label);
    return &label;
  }

  Interface& interface_;
  const std::set<std::string>& inputs_;
  const std::set<std::string>& outputs_;
  const std::set<std::string>& synchronous_;
  std::unordered_map<std::string, Label*, util::KeyedStringHash> byName_;
};

/// The label text of every transition name of the result.
using ResultLabels = std::map<std::string, std::string>;
/// For each marker transition of a final state, the names of its input places.
using FinalInputs = std::map<std::string, std::set<std::string>>;

void createPlaces(PetriNet& net, const parser::pn::Parser& result) {
  for (const std::string& name : result.placeNames) {
    const auto tokens = result.initialMarking.find(name);
    net.createPlace(name, tokens == result.initialMarking.end() ? 0 : tokens->second, 0);
  }
}

/// The labels of the header's transitions, except the final-state markers.
void declareHeaderLabels(const parser::pn::Parser& result, const ResultLabels& labelOf, AutomatonLabels& labels) {
  for (const std::string& name : result.interfaceNames) {
    const std::string& label = labelOf.at(name);
    if (!isFinalMarker(label)) {
      labels.labelFor(label);
    }
  }
}

/// The transitions other than the final-state markers, named "t" and their result name, labelled
/// by their label text up to a "/", with their output arcs.
void createTransitions(PetriNet& net, const parser::pn::Parser& result, const ResultLabels& labelOf,
                       AutomatonLabels& labels) {
  for (const std::string& name : result.transitionNames) {
    const std::string& label = labelOf.at(name);
    if (isFinalMarker(label)) {
      continue;
    }
    Transition* transition = net.findTransition("t" + name);
    if (transition == nullptr) {
      transition = &net.createTransition("t" + name);
      if (Label* interfaceLabel = labels.labelFor(label.substr(0, label.find('/')))) {
        transition->addLabel(*interfaceLabel, 1);
      }
    }
    const auto successors = result.arcs.find(name);
    if (successors == result.arcs.end()) {
      continue;
    }
    for (const auto& target : successors->second) {
      Node& node = *net.findNode(target.first);
      if (Arc* arc = net.findArc(*transition, node)) {
        arc->setWeight(arc->getWeight() + target.second);
      } else {
        net.createArc(*transition, node, target.second);
      }
    }
  }
}

/// The arcs from places to transitions; the arcs to final-state markers are returned instead.
FinalInputs createPlaceArcs(PetriNet& net, const parser::pn::Parser& result, const ResultLabels& labelOf) {
  FinalInputs finalInputs;
  for (const std::string& place : result.placeNames) {
    const auto successors = result.arcs.find(place);
    if (successors == result.arcs.end()) {
      continue;
    }
    for (const auto& target : successors->second) {
      if (isFinalMarker(labelOf.at(target.first))) {
        finalInputs[target.first].insert(place);
      } else {
        net.createArc(*net.findPlace(place), *net.findTransition("t" + target.first), target.second);
      }
    }
  }
  return finalInputs;
}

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

/// The final markings: every input place of some marker holds one token, every place that the
/// condition does not mention is empty. The disjunction over the markers is built at once:
/// extending it marker by marker would copy the whole formula each time.
void setFinalCondition(PetriNet& net, const FinalInputs& finalInputs) {
  std::vector<std::unique_ptr<formula::Formula>> terms;
  std::set<const formula::Formula*> disjuncts;
  for (const auto& entry : finalInputs) {
    std::set<Place*> places;
    for (const std::string& name : entry.second) {
      places.insert(net.findPlace(name));
    }
    terms.push_back(allMarked(places));
    disjuncts.insert(terms.back().get());
  }
  Condition& condition = net.getFinalCondition();
  if (disjuncts.empty()) {
    condition = false;
  } else {
    condition = formula::Disjunction(disjuncts, nullptr);
  }
  condition.allOtherPlacesEmpty(net);
}

} // namespace

namespace parser {
namespace pn {

void addToNet(const Parser& reader, PetriNet& net, std::vector<std::string>& labels,
              const std::set<std::string>& inputLabels, const std::set<std::string>& outputLabels,
              const std::set<std::string>& synchronousLabels) {
  // Every name is mapped before the net changes, so that a name without a label leaves it as it
  // was. The header names are transition names as well.
  ResultLabels labelOf;
  for (const std::string& name : reader.transitionNames) {
    labelOf.emplace_hint(labelOf.end(), name, net.remap(name, labels));
  }

  AutomatonLabels automatonLabels(net.getInterface(), inputLabels, outputLabels, synchronousLabels);
  createPlaces(net, reader);
  declareHeaderLabels(reader, labelOf, automatonLabels);
  createTransitions(net, reader, labelOf, automatonLabels);
  const FinalInputs finalInputs = createPlaceArcs(net, reader, labelOf);
  automatonLabels.declareAll();
  setFinalCondition(net, finalInputs);
}

} // namespace pn
} // namespace parser

void Automaton::printToTransitionGraph(std::vector<std::string>& labels, util::Output& out,
                                       PetriNet::AutomatonConverter converter) const {
  // The header lists every label index, which is known only once the body is written.
  std::ostringstream body;
  body << ".state graph\n";
  std::unordered_map<std::string, int, util::KeyedStringHash> indices;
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
  // The state graph has one initial marking: of several initial states, the lowest number.
  const std::set<State*> initialStates = getInitialStates();
  body << ".marking {";
  if (!initialStates.empty()) {
    const auto lowest = std::min_element(initialStates.begin(), initialStates.end(),
                                         [](const State* a, const State* b) { return a->getName() < b->getName(); });
    body << 'p' << (*lowest)->getName();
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
  const bool petrify = converter_ == PETRIFY;
  const std::string& program = petrify ? pathToPetrify_ : pathToGenet_;
  // The exit status matters only for the message: a result that is there is read whatever it is.
  const std::string ending =
      petrify ? runProgram({program, filename, "-dead", "-ip", "-nolog", "-o", resultFile}, nullptr)
              : runProgram({program, "-k", std::to_string(static_cast<unsigned>(capacity_)), filename}, &resultFile);

  parser::pn::Parser reader;
  {
    std::ifstream in(resultFile);
    requireResult(in, program, ending, resultFile, !petrify);
    reader.read(in);
  }
  parser::pn::addToNet(reader, *this, labels, inputLabels, outputLabels, synchronousLabels);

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
