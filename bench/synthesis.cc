#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Output.h"
#include "automaton.h"
#include "myio.h"
#include "parser-pn-wrapper.h"
#include "petrinet.h"

extern char** environ;

using namespace vondrel;

namespace {

/// A chain of states 0 -> 1 -> ... with a label of its own on every edge, the last state final:
/// as many labels as edges, the worst case of the label search.
std::unique_ptr<Automaton> chain(int64_t states) {
  auto automaton = std::make_unique<Automaton>();
  State* previous = &automaton->createState(0);
  previous->setInitial();
  for (int64_t i = 1; i < states; ++i) {
    State& next = automaton->createState(static_cast<unsigned>(i));
    automaton->createEdge(*previous, next, "l" + std::to_string(i), Edge::INPUT);
    previous = &next;
  }
  previous->setFinal();
  return automaton;
}

/// The explored automaton of the philosophers net that dinegen wrote for the given argument: 6
/// philosophers with 2 internal steps (10582 states) or 4 internal steps (85052 states).
std::unique_ptr<Automaton> philosophers(int64_t steps) {
  std::ifstream in(std::string(PHILOSOPHERS_DIR) + "/philosophers-6-" + std::to_string(steps) + ".owfn");
  in >> io::owfn;
  PetriNet net;
  io::operator>>(in, net);
  return std::make_unique<Automaton>(net);
}

std::unique_ptr<Automaton> automatonFor(const benchmark::State& state) {
  // Small arguments pick the philosophers net by its internal steps, large ones the chain length.
  return state.range(0) < 100 ? philosophers(state.range(0)) : chain(state.range(0));
}

void setStateCounters(benchmark::State& state, std::size_t states) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * states));
  state.counters["states"] = static_cast<double>(states);
  // Seconds per state; the two sizes of one kind should differ little.
  state.counters["time_per_state"] = benchmark::Counter(
      static_cast<double>(states), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::size_t stateCount(const Automaton& automaton) {
  std::ostringstream stat;
  stat << io::stat;
  io::operator<<(stat, automaton);
  return static_cast<std::size_t>(std::atoll(stat.str().c_str() + stat.str().find('=') + 1));
}

void WriteStateGraph(benchmark::State& state) {
  const std::unique_ptr<Automaton> automaton = automatonFor(state);
  for (auto _ : state) {
    util::Output out("/dev/null", "state graph");
    std::vector<std::string> labels;
    automaton->printToTransitionGraph(labels, out, PetriNet::GENET);
  }
  setStateCounters(state, stateCount(*automaton));
}
BENCHMARK(WriteStateGraph)->Arg(10000)->Arg(100000)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

#ifdef STAND_IN_PATH

/// Runs the stand-in on the automaton's state graph and returns the pn text it writes.
std::string synthesisedText(const Automaton& automaton) {
  const std::string graph = "bench-synthesis.sg";
  const std::string result = graph + ".pn";
  {
    util::Output out(graph, "state graph");
    std::vector<std::string> labels;
    automaton.printToTransitionGraph(labels, out, PetriNet::GENET);
  }
  std::vector<std::string> arguments{STAND_IN_PATH, "-k", "2", graph};
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, result.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(child, nullptr, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(result);
  std::ostringstream text;
  text << in.rdbuf();
  std::remove(graph.c_str());
  std::remove(result.c_str());
  return text.str();
}

void ReadPn(benchmark::State& state) {
  const std::unique_ptr<Automaton> automaton = automatonFor(state);
  const std::string text = synthesisedText(*automaton);
  for (auto _ : state) {
    std::istringstream in(text);
    auto reader = std::make_unique<parser::pn::Parser>();
    reader->read(in);
    state.PauseTiming();
    reader.reset();
    state.ResumeTiming();
  }
  setStateCounters(state, stateCount(*automaton));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadPn)->Arg(10000)->Arg(100000)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void SynthesisRoundTrip(benchmark::State& state) {
  const std::unique_ptr<Automaton> automaton = automatonFor(state);
  PetriNet::setGenet(STAND_IN_PATH);
  util::Output::setKeepTempfiles(false);
  for (auto _ : state) {
    auto net = std::make_unique<PetriNet>(*automaton, PetriNet::GENET, 2);
    state.PauseTiming();
    net.reset();
    state.ResumeTiming();
  }
  setStateCounters(state, stateCount(*automaton));
}
BENCHMARK(SynthesisRoundTrip)->Arg(10000)->Arg(100000)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

#endif

} // namespace
