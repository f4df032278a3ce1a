#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "io-format.h"
#include "myio.h"
#include "nets.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// A ring of nodes/2 places and nodes/2 transitions with tokens, weights, former interface places
/// and, on every tenth transition, a label of one of 16 in four ports.
void buildNet(PetriNet& net, int64_t nodes) {
  const int64_t n = nodes / 2;
  std::vector<Place*> places;
  places.reserve(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), static_cast<unsigned>(i % 3)));
    places.back()->setWasInterface(i % 7 == 0);
  }
  std::vector<Label*> labels;
  for (int i = 0; i < 16; ++i) {
    const std::string port = "port" + std::to_string(i % 4);
    const std::string name = "l" + std::to_string(i);
    labels.push_back(i % 3 == 0   ? &net.createInputLabel(name, port)
                     : i % 3 == 1 ? &net.createOutputLabel(name, port)
                                  : &net.createSynchronizeLabel(name, port));
  }
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    net.createArc(*places[static_cast<std::size_t>(i)], t, 1);
    net.createArc(t, *places[static_cast<std::size_t>((i + 1) % n)], i % 4 == 0 ? 2 : 1);
    if (i % 10 == 0) {
      t.addLabel(*labels[static_cast<std::size_t>(i % 16)], 1 + static_cast<unsigned>(i % 2));
    }
  }
}

void setCounters(benchmark::State& state, std::size_t bytes, int64_t elements, const char* perElement) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(state.iterations() * elements);
  state.counters[perElement] =
      benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

std::size_t writeDot(const PetriNet& net) {
  std::ostringstream stream;
  stream << io::dot;
  io::operator<<(stream, net);
  return stream.str().size();
}

/// Writes the same net again and again: the ids of the first write are reused.
void WriteDotNet(benchmark::State& state) {
  PetriNet net;
  buildNet(net, state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = writeDot(net);
  }
  setCounters(state, bytes, state.range(0), "s_per_node");
}
BENCHMARK(WriteDotNet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// Every write follows a write of another net, so the id caches are rebuilt each time.
void WriteDotNetRenumbered(benchmark::State& state) {
  PetriNet net;
  buildNet(net, state.range(0));
  PetriNet other;
  other.createInputLabel("a", "port");
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writeDot(other);
    state.ResumeTiming();
    bytes = writeDot(net);
  }
  setCounters(state, bytes, state.range(0), "s_per_node");
}
BENCHMARK(WriteDotNetRenumbered)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The philosophers net that dinegen prints for n philosophers with one internal step.
void WriteDotPhilosophers(benchmark::State& state) {
  const PetriNet net = bench::philosophers(static_cast<int>(state.range(0)), 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = writeDot(net);
  }
  setCounters(state, bytes, static_cast<int64_t>(net.getPlaces().size() + net.getTransitions().size()), "s_per_node");
}
BENCHMARK(WriteDotPhilosophers)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

/// The automaton explored from a place holding states-1 tokens that one transition moves on.
void WriteDotAutomaton(benchmark::State& state) {
  PetriNet net;
  Place& p = net.createPlace("p", static_cast<unsigned>(state.range(0)) - 1);
  Place& q = net.createPlace("q");
  Transition& t = net.createTransition("t");
  t.addLabel(net.createOutputLabel("done"), 1);
  net.createArc(p, t, 1);
  net.createArc(t, q, 1);
  net.getFinalCondition() = (p == 0);
  const Automaton automaton(net);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream stream;
    stream << io::dot;
    io::operator<<(stream, automaton);
    bytes = stream.str().size();
  }
  setCounters(state, bytes, state.range(0), "s_per_state");
}
BENCHMARK(WriteDotAutomaton)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
