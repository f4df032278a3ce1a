// A stand-in for the synthesis programs petrify and genet, for the tests. It reads a state-graph
// file and writes the net whose places are the states and whose transitions are the edges (a state
// machine, which has exactly the state graph as its reachability graph) as pn text. Called like
// petrify (state-graph file, options, "-o" and the result file) it writes to the result file and
// splits the transitions of a label used on several edges as t3/1, t3/2, ...; called like genet
// ("-k", a number, the state-graph file) it writes to standard output and splits as t3_1, t3_2.
//
// For the tests: when VONDREL_STAND_IN_LOG names a file, the argument vector is written there, one
// argument per line; when VONDREL_STAND_IN_SILENT is set, nothing is written at all; when
// VONDREL_STAND_IN_REPLAY names a file, its content is written as the result instead. The stand-in
// then ends with the exit status that VONDREL_STAND_IN_STATUS gives, or, when VONDREL_STAND_IN_SIGNAL
// gives a signal number, by raising that signal.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Edge {
  std::string source;
  std::string label;
  std::string destination;
};

struct StateGraph {
  std::vector<Edge> edges;
  std::string initial;
};

struct Invocation {
  std::string stateGraph;
  /// Empty for standard output.
  std::string result;
  char splitSeparator = '_';
};

bool parseArguments(const std::vector<std::string>& arguments, Invocation& invocation) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "-o" && i + 1 < arguments.size()) {
      invocation.result = arguments[++i];
      invocation.splitSeparator = '/';
    } else if (arguments[i] == "-k" && i + 1 < arguments.size()) {
      ++i;
    } else if (arguments[i].empty() || arguments[i][0] != '-') {
      invocation.stateGraph = arguments[i];
    }
  }
  return !invocation.stateGraph.empty();
}

bool readStateGraph(std::istream& in, StateGraph& graph) {
  std::string line;
  bool inGraph = false;
  while (std::getline(in, line)) {
    if (line == ".state graph") {
      inGraph = true;
    } else if (line.compare(0, 9, ".marking ") == 0) {
      const std::string marking = line.substr(9);
      if (marking.size() < 2 || marking.front() != '{' || marking.back() != '}') {
        return false;
      }
      graph.initial = marking.substr(1, marking.size() - 2);
    } else if (line == ".end") {
      return inGraph;
    } else if (inGraph) {
      std::istringstream fields(line);
      Edge edge;
      if (!(fields >> edge.source >> edge.label >> edge.destination)) {
        return false;
      }
      graph.edges.push_back(edge);
    }
  }
  return false;
}

/// The pn text of the state machine of the graph.
std::string synthesise(const StateGraph& graph, char splitSeparator) {
  std::map<std::string, std::string> places;
  auto placeOf = [&places](const std::string& state) -> const std::string& {
    auto entry = places.emplace(state, "");
    if (entry.second) {
      entry.first->second = "p" + std::to_string(places.size() - 1);
    }
    return entry.first->second;
  };
  std::map<std::string, int> uses;
  for (const Edge& edge : graph.edges) {
    ++uses[edge.label];
  }

  std::map<std::string, int> copies;
  std::vector<std::string> transitions;
  std::map<std::string, std::vector<std::string>> placeLines;
  std::ostringstream transitionLines;
  if (!graph.initial.empty()) {
    placeOf(graph.initial);
  }
  for (const Edge& edge : graph.edges) {
    std::string name = edge.label;
    if (uses[edge.label] > 1) {
      name += splitSeparator + std::to_string(++copies[edge.label]);
    }
    transitions.push_back(name);
    placeLines[placeOf(edge.source)].push_back(name);
    transitionLines << name << ' ' << placeOf(edge.destination) << '\n';
  }

  std::ostringstream text;
  text << "# state machine of the state graph\n";
  if (splitSeparator == '/') {
    text << ".model stand_in\n.dummy";
  } else {
    text << ".outputs";
  }
  for (const std::string& name : transitions) {
    text << ' ' << name;
  }
  text << "\n.graph\n" << transitionLines.str();
  for (const auto& line : placeLines) {
    text << line.first;
    for (const std::string& name : line.second) {
      text << ' ' << name;
    }
    text << '\n';
  }
  text << ".marking {";
  if (!graph.initial.empty()) {
    text << placeOf(graph.initial);
  }
  text << "}\n.end\n";
  return text.str();
}

void logArguments(const std::vector<std::string>& arguments) {
  const char* log = std::getenv("VONDREL_STAND_IN_LOG");
  if (log == nullptr) {
    return;
  }
  std::ofstream out(log);
  for (const std::string& argument : arguments) {
    out << argument << '\n';
  }
}

/// Ends as the environment asks, else with the status of the run.
int end(int status) {
  if (const char* signal = std::getenv("VONDREL_STAND_IN_SIGNAL")) {
    std::cout.flush();
    std::raise(std::atoi(signal));
  }
  if (const char* requested = std::getenv("VONDREL_STAND_IN_STATUS")) {
    return std::atoi(requested);
  }
  return status;
}

/// Writes the result text to the result file, or to standard output when there is none.
int writeResult(const std::string& text, const std::string& result) {
  if (result.empty()) {
    std::cout << text;
    return std::cout ? 0 : 1;
  }
  std::ofstream out(result);
  out << text;
  return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  logArguments(arguments);
  if (std::getenv("VONDREL_STAND_IN_SILENT") != nullptr) {
    return end(0);
  }
  Invocation invocation;
  if (!parseArguments(arguments, invocation)) {
    std::cerr << "usage: stand-in STATEGRAPH -o RESULT | stand-in -k N STATEGRAPH\n";
    return 2;
  }
  std::string text;
  if (const char* replay = std::getenv("VONDREL_STAND_IN_REPLAY")) {
    std::ifstream recorded(replay, std::ios::binary);
    std::ostringstream content;
    content << recorded.rdbuf();
    text = content.str();
  } else {
    std::ifstream input(invocation.stateGraph);
    StateGraph graph;
    if (!readStateGraph(input, graph)) {
      std::cerr << "stand-in: cannot read the state graph '" << invocation.stateGraph << "'\n";
      return 1;
    }
    text = synthesise(graph, invocation.splitSeparator);
  }
  return end(writeResult(text, invocation.result));
}
