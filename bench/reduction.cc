#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formula.h"
#include "nets.h"
#include "petrinet.h"
#include "port.h"

using namespace vondrel;

namespace {

/// Every rule that reduce runs.
constexpr unsigned int allRules = PetriNet::DEAD_NODES | PetriNet::RULE_3P | PetriNet::RULE_3T | PetriNet::RULE_4 |
                                  PetriNet::RULE_5 | PetriNet::RULE_6 | PetriNet::RULE_7 | PetriNet::RULE_8 |
                                  PetriNet::RULE_9 | PetriNet::IDENTICAL_PLACES | PetriNet::IDENTICAL_TRANSITIONS |
                                  PetriNet::SERIES_PLACES | PetriNet::SERIES_TRANSITIONS | PetriNet::SELF_LOOP_PLACES |
                                  PetriNet::SELF_LOOP_TRANSITIONS;

/// The final marking as the readers build it: one conjunction of place == tokens over all places.
void finalMarking(PetriNet& net) {
  std::set<const formula::Formula*> children;
  for (const Place* place : net.getPlaces()) {
    children.insert(new formula::FormulaEqual(*place, place->getTokenCount(), nullptr));
  }
  const formula::Conjunction marking(children, nullptr);
  for (const formula::Formula* child : children) {
    delete child;
  }
  net.getFinalCondition() = marking;
}

/// A ring of n places, each joined to the next by a transition that only moves the one token.
void seriesChain(PetriNet& net, int64_t n) {
  std::vector<Place*> places;
  for (int64_t i = 0; i < n; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), i == 0 ? 1 : 0));
  }
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    net.createArc(*places[i], t);
    net.createArc(t, *places[(i + 1) % n]);
  }
}

void seriesChainWithFinalMarking(PetriNet& net, int64_t n) {
  seriesChain(net, n);
  finalMarking(net);
}

/// n parallel transitions from place a to place b, and one transition back.
void parallelBundle(PetriNet& net, int64_t n) {
  Place& a = net.createPlace("a", 1);
  Place& b = net.createPlace("b");
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    net.createArc(a, t);
    net.createArc(t, b);
  }
  Transition& back = net.createTransition("back");
  net.createArc(b, back);
  net.createArc(back, a);
}

/// A marked hub place with n output transitions, each putting a token on a place of its own.
/// No rule applies: the benchmark measures the candidate and partner searches at the hub.
void hubFanOut(PetriNet& net, int64_t n) {
  Place& hub = net.createPlace("hub", 1);
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    Place& out = net.createPlace("o" + std::to_string(i));
    net.createArc(hub, t);
    net.createArc(t, out);
  }
}

/// A marked hub place with n transitions that each read the hub and a marked place of their own.
void hubLoops(PetriNet& net, int64_t n) {
  Place& hub = net.createPlace("hub", 1);
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    Place& own = net.createPlace("x" + std::to_string(i), 1);
    net.createArc(hub, t);
    net.createArc(t, hub);
    net.createArc(own, t);
    net.createArc(t, own);
  }
}

/// A hub place fed by n transitions, each taking from a marked place of its own and putting a
/// token on the hub and on a place of its own; every place has a fixed final count. The hub lies in
/// the neighbourhood of every such place.
void hubInputs(PetriNet& net, int64_t n) {
  Place& hub = net.createPlace("hub");
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    Place& source = net.createPlace("a" + std::to_string(i), 1);
    Place& own = net.createPlace("o" + std::to_string(i));
    net.createArc(source, t);
    net.createArc(t, hub);
    net.createArc(t, own);
  }
  finalMarking(net);
}

/// The dining philosophers as the generator writes them (k = 2 internal steps), with their
/// synchronous labels or, closed, without any.
void philosophers(PetriNet& net, int64_t n, bool open) {
  const unsigned int k = 2;
  std::vector<Place*> forks;
  for (int64_t i = 0; i < n; ++i) {
    forks.push_back(&net.createPlace("fork_" + std::to_string(i), 1));
  }
  for (int64_t i = 0; i < n; ++i) {
    const std::string phil = "phil" + std::to_string(i);
    const std::string index = std::to_string(i);
    Place& fork = *forks[i];
    Place& right = *forks[(i + 1) % n];
    Place& idle = net.createPlace(phil + "_id", 1);
    Place& i1 = net.createPlace(phil + "_i1");
    Place& i2 = net.createPlace(phil + "_i2");
    Place& eating = net.createPlace(phil + "_ea");
    auto label = [&net, open](Transition& t, const std::string& name) {
      if (open) {
        t.addLabel(net.createSynchronizeLabel(name), 1);
      }
    };
    Transition& takeLeft = net.createTransition(phil + "_takeleft");
    if (i % 2 == 0) {
      Place& i0 = net.createPlace(phil + "_i0");
      Transition& silent = net.createTransition(phil + "_takeleft_silent");
      net.createArc(idle, silent);
      net.createArc(fork, silent);
      net.createArc(silent, i0);
      net.createArc(i0, takeLeft);
    } else {
      net.createArc(idle, takeLeft);
      net.createArc(fork, takeLeft);
    }
    net.createArc(takeLeft, i1, k);
    label(takeLeft, "tl_" + index);
    Transition& internal = net.createTransition(phil + "_internal");
    net.createArc(i1, internal);
    net.createArc(internal, i2);
    label(internal, "in_" + index);
    Transition& takeRight = net.createTransition(phil + "_takeright");
    net.createArc(i2, takeRight, k);
    net.createArc(right, takeRight);
    net.createArc(takeRight, eating);
    label(takeRight, "tr_" + index);
    Transition& back = net.createTransition(phil + "_return");
    net.createArc(eating, back);
    net.createArc(back, idle);
    net.createArc(back, fork);
    net.createArc(back, right);
    label(back, "rn_" + index);
  }
  finalMarking(net);
}

void openPhilosophers(PetriNet& net, int64_t n) { philosophers(net, n, true); }
void closedPhilosophers(PetriNet& net, int64_t n) { philosophers(net, n, false); }

/// The net that dinegen prints for n philosophers with one internal step, read once for the size
/// at hand (only the last one read is kept) and copied for every iteration.
void dinegenPhilosophers(PetriNet& net, int64_t n) {
  static int64_t size = 0;
  static PetriNet read;
  if (size != n) {
    read = bench::philosophers(static_cast<int>(n), 1);
    size = n;
  }
  net = read;
}

/// Reduces a new net per iteration (building and destroying it is not timed) and reports the
/// passes, the time per pass and the time per node of the net as built.
void reduceNet(benchmark::State& state, void (*build)(PetriNet&, int64_t), unsigned int rules) {
  double seconds = 0;
  double passes = 0;
  double nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto net = std::make_unique<PetriNet>();
    build(*net, state.range(0));
    nodes += static_cast<double>(net->getNodes().size());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    passes += net->reduce(rules);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    net.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(nodes));
  state.counters["nodes"] = nodes / static_cast<double>(state.iterations());
  state.counters["passes"] = passes / static_cast<double>(state.iterations());
  state.counters["ms_per_pass"] = seconds * 1e3 / passes;
  state.counters["ns_per_node"] = seconds * 1e9 / nodes;
}

void SeriesChain(benchmark::State& state) { reduceNet(state, seriesChain, allRules); }
BENCHMARK(SeriesChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void SeriesChainFinalMarking(benchmark::State& state) { reduceNet(state, seriesChainWithFinalMarking, allRules); }
BENCHMARK(SeriesChainFinalMarking)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void SeriesChainSeriesPlacesOnly(benchmark::State& state) { reduceNet(state, seriesChain, PetriNet::SERIES_PLACES); }
BENCHMARK(SeriesChainSeriesPlacesOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ParallelBundle(benchmark::State& state) { reduceNet(state, parallelBundle, allRules); }
BENCHMARK(ParallelBundle)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ParallelBundleIdenticalOnly(benchmark::State& state) {
  reduceNet(state, parallelBundle, PetriNet::IDENTICAL_TRANSITIONS);
}
BENCHMARK(ParallelBundleIdenticalOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void HubFanOut(benchmark::State& state) { reduceNet(state, hubFanOut, allRules); }
BENCHMARK(HubFanOut)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void HubLoopsRule8(benchmark::State& state) { reduceNet(state, hubLoops, PetriNet::RULE_8); }
BENCHMARK(HubLoopsRule8)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void HubLoops(benchmark::State& state) { reduceNet(state, hubLoops, allRules); }
BENCHMARK(HubLoops)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void HubInputsRule3p(benchmark::State& state) { reduceNet(state, hubInputs, PetriNet::RULE_3P); }
BENCHMARK(HubInputsRule3p)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void HubInputs(benchmark::State& state) { reduceNet(state, hubInputs, allRules); }
BENCHMARK(HubInputs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void OpenPhilosophers(benchmark::State& state) { reduceNet(state, openPhilosophers, allRules); }
BENCHMARK(OpenPhilosophers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ClosedPhilosophers(benchmark::State& state) { reduceNet(state, closedPhilosophers, allRules); }
BENCHMARK(ClosedPhilosophers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ClosedPhilosophersRule3t(benchmark::State& state) { reduceNet(state, closedPhilosophers, PetriNet::RULE_3T); }
BENCHMARK(ClosedPhilosophersRule3t)->Arg(10000)->Unit(benchmark::kMillisecond);

void ClosedPhilosophersIdenticalTransitions(benchmark::State& state) {
  reduceNet(state, closedPhilosophers, PetriNet::IDENTICAL_TRANSITIONS);
}
BENCHMARK(ClosedPhilosophersIdenticalTransitions)->Arg(10000)->Unit(benchmark::kMillisecond);

void ClosedPhilosophersRule3p(benchmark::State& state) { reduceNet(state, closedPhilosophers, PetriNet::RULE_3P); }
BENCHMARK(ClosedPhilosophersRule3p)->Arg(10000)->Unit(benchmark::kMillisecond);

/// dinegen's philosophers with one step: no rule applies, so reduce spends its time searching
/// candidates in one pass.
void DinegenPhilosophers(benchmark::State& state) { reduceNet(state, dinegenPhilosophers, allRules); }
BENCHMARK(DinegenPhilosophers)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
