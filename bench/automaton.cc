#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "automaton.h"
#include "formula.h"
#include "marking.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using io::operator<<;
using io::operator>>;

// Byte counting for the peak-memory figures: every allocation of the process goes through here.
namespace {

std::atomic<std::size_t> currentBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* allocate(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *block = size;
  const std::size_t now = currentBytes += size;
  std::size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void release(void* pointer) {
  if (pointer != nullptr) {
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    currentBytes -= *block;
    std::free(block);
  }
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace {

/// Independent cyclic components of ten places each, one token per component: 10^k markings.
void buildComponents(PetriNet& net, int components) {
  const int length = 10;
  for (int c = 0; c < components; ++c) {
    std::vector<Place*> places;
    for (int i = 0; i < length; ++i) {
      places.push_back(&net.createPlace("c" + std::to_string(c) + "p" + std::to_string(i), i == 0 ? 1 : 0, 0));
    }
    for (int i = 0; i < length; ++i) {
      Transition& t = net.createTransition("c" + std::to_string(c) + "t" + std::to_string(i));
      net.createArc(*places[i], t, 1);
      net.createArc(t, *places[(i + 1) % length], 1);
    }
  }
}

struct Figures {
  std::size_t states = 0;
  std::size_t edges = 0;
};

/// States and edges reachable from the initial states (all of them, for an explored automaton).
Figures figuresOf(const Automaton& automaton) {
  Figures figures;
  std::unordered_set<const State*> seen;
  std::vector<const State*> pending;
  for (const State* state : automaton.getInitialStates()) {
    seen.insert(state);
    pending.push_back(state);
  }
  while (!pending.empty()) {
    const State* state = pending.back();
    pending.pop_back();
    ++figures.states;
    figures.edges += state->getPostsetEdges().size();
    for (const State* next : state->getPostset()) {
      if (seen.insert(next).second) {
        pending.push_back(next);
      }
    }
  }
  return figures;
}

template <typename Build> void explore(benchmark::State& state, Build build) {
  PetriNet net;
  build(net);
  Figures figures;
  double bytesPerState = 0;
  for (auto _ : state) {
    const std::size_t before = currentBytes.load();
    peakBytes = before;
    auto automaton = std::make_unique<Automaton>(net);
    state.PauseTiming();
    bytesPerState = static_cast<double>(peakBytes.load() - before);
    figures = figuresOf(*automaton);
    bytesPerState /= static_cast<double>(figures.states);
    automaton.reset();
    state.ResumeTiming();
  }
  state.counters["states"] = static_cast<double>(figures.states);
  state.counters["states_per_s"] =
      benchmark::Counter(static_cast<double>(figures.states), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["edges_per_s"] =
      benchmark::Counter(static_cast<double>(figures.edges), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_bytes_per_state"] = bytesPerState;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * figures.states));
}

void ExploreComponents(benchmark::State& state) {
  explore(state, [&state](PetriNet& net) { buildComponents(net, static_cast<int>(state.range(0))); });
}
BENCHMARK(ExploreComponents)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);

void ExploreChain(benchmark::State& state) {
  explore(state, [&state](PetriNet& net) {
    Place& p = net.createPlace("p", static_cast<unsigned>(state.range(0)) - 1, 0);
    Place& q = net.createPlace("q", 0, 0);
    Transition& t = net.createTransition("t");
    net.createArc(p, t, 1);
    net.createArc(t, q, 1);
    net.getFinalCondition() = (p == 0);
  });
}
BENCHMARK(ExploreChain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The sa text of a ring of states, each with two edges: one to the next state and one further on.
std::string ringText(int64_t states) {
  std::ostringstream text;
  text << "INTERFACE\n  INPUT\n    a;\n  OUTPUT\n    b;\n  SYNCHRONOUS\n    ;\n\nNODES\n";
  for (int64_t i = 0; i < states; ++i) {
    text << "  " << i << (i == 0 ? ": INITIAL" : "") << "\n    a -> " << (i + 1) % states << "\n    b -> "
         << (i * 7 + 3) % states << "\n";
  }
  return text.str();
}

void setStateCounters(benchmark::State& state, double bytes) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["states_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void ReadSa(benchmark::State& state) {
  const std::string text = ringText(state.range(0));
  for (auto _ : state) {
    std::istringstream in(text);
    in >> io::sa;
    auto automaton = std::make_unique<Automaton>();
    in >> *automaton;
    state.PauseTiming();
    automaton.reset();
    state.ResumeTiming();
  }
  setStateCounters(state, static_cast<double>(text.size()));
}
BENCHMARK(ReadSa)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void WriteSa(benchmark::State& state) {
  std::istringstream in(ringText(state.range(0)));
  in >> io::sa;
  Automaton automaton;
  in >> automaton;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    out << io::sa << automaton;
    bytes = out.str().size();
  }
  setStateCounters(state, static_cast<double>(bytes));
}
BENCHMARK(WriteSa)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
