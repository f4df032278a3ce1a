/*
 * Times node creation, deletion and lookup on nets built in memory, at two sizes a factor 10
 * apart, so that growth faster than the node count shows as a rising time per node. Each benchmark
 * takes the node count from its argument and ends by turning it into the shared counters.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "petrinet.h"

using namespace vondrel;

namespace {

void setNodeCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The inverted rate is time per node in seconds, printed with an SI suffix: 10000 nodes in 1 ms
  // show as 100n.
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

void CreateUnnamedPlaces(benchmark::State& state) {
  for (auto _ : state) {
    // Declared inside the timed loop, so destroying the net counts as well.
    PetriNet net;
    for (int64_t i = 0; i < state.range(0); ++i) {
      net.createPlace("", 0, 0);
    }
    benchmark::DoNotOptimize(net.getPlaces().size());
  }
  setNodeCounters(state);
}
BENCHMARK(CreateUnnamedPlaces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void CreateUnnamedTransitionsAfterDeletions(benchmark::State& state) {
  for (auto _ : state) {
    PetriNet net;
    std::vector<Transition*> created;
    for (int64_t i = 0; i < state.range(0); ++i) {
      created.push_back(&net.createTransition(""));
    }
    // Leaves dangling pointers at the even indexes of the vector, which must not be dereferenced
    // afterwards. With 10000 transitions, 5000 go and the next loop brings the count back to
    // 10000.
    for (std::size_t i = 0; i < created.size(); i += 2) {
      net.deleteTransition(*created[i]);
    }
    for (int64_t i = 0; i < state.range(0) / 2; ++i) {
      net.createTransition("");
    }
    benchmark::DoNotOptimize(net.getTransitions().size());
  }
  setNodeCounters(state);
}
BENCHMARK(CreateUnnamedTransitionsAfterDeletions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void DeleteHubPlace(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PetriNet net;
    Place& hub = net.createPlace("hub", 0, 0);
    for (int64_t i = 0; i < state.range(0); ++i) {
      Transition& t = net.createTransition("");
      net.createArc(hub, t, 1);
      net.createArc(t, hub, 1);
    }
    state.ResumeTiming();
    net.deletePlace(hub);
    benchmark::DoNotOptimize(net.getArcs().size());
    state.PauseTiming();
    // Empties the net while the clock is stopped, because its destructor runs after timing
    // resumes.
    net.clear();
    state.ResumeTiming();
  }
  setNodeCounters(state);
}
BENCHMARK(DeleteHubPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void FindArcAtHub(benchmark::State& state) {
  PetriNet net;
  Place& hub = net.createPlace("hub", 0, 0);
  std::vector<Transition*> transitions;
  for (int64_t i = 0; i < state.range(0); ++i) {
    Transition& t = net.createTransition("");
    net.createArc(hub, t, 1);
    transitions.push_back(&t);
  }
  for (auto _ : state) {
    std::size_t found = 0;
    for (Transition* t : transitions) {
      // Both lookups succeed for each transition, so 10000 transitions give 20000, yet the
      // counters treat the pair as one item.
      found += net.findArc(hub, *t) != nullptr;
      found += net.containsNode(*t);
    }
    benchmark::DoNotOptimize(found);
  }
  setNodeCounters(state);
}
BENCHMARK(FindArcAtHub)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
