#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automaton.h"
#include "formula.h"
#include "marking.h"
#include "myio.h"
#include "nets.h"
#include "petrinet.h"

using namespace vondrel;
using io::operator<<;
using io::operator>>;

// Byte counting for the peak-memory figures: every allocation of the process goes through here.
namespace {

// Bytes requested and not yet released, headers not included. Atomic because any thread of the
// process may allocate.
std::atomic<std::size_t> currentBytes{0};
// Highest level of currentBytes since a measurement last set this back.
std::atomic<std::size_t> peakBytes{0};

// Puts a header holding the requested size in front of each block, so that release can subtract
// exactly the same number later.
void* allocate(std::size_t size) {
  // The header takes the size of max_align_t although it holds only a size_t, so the address
  // handed out stays aligned for every ordinary type.
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *block = size;
  // The atomic += returns the new total, so now is the level this very allocation reached, even if
  // another thread allocates at the same time.
  const std::size_t now = currentBytes += size;
  std::size_t peak = peakBytes.load();
  // A failed exchange loads the present peak into peak, so a higher value from another thread is
  // never overwritten. With now at 500 and the peak at 300 this stores 500; if another thread has
  // stored 600 meanwhile, the loop ends.
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void release(void* pointer) {
  // Deleting a null pointer is allowed, and there is no header in front of it to read.
  if (pointer != nullptr) {
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    currentBytes -= *block;
    std::free(block);
  }
}

} // namespace

// These replace the global operators for the whole program, library containers included. They must
// stay a matching set, since release relies on the header that allocate writes.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
// The sized forms ignore their size argument because the header already records it.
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
      // The modulo closes the ring: transition 9 puts the token back on place 0. Each component
      // thus keeps exactly one token, which can stand on ten places.
      net.createArc(t, *places[(i + 1) % length], 1);
    }
  }
}

// Size of a state space. The bare search puts its number of fired steps into edges, so both
// searches fill the same counters.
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
      // A state enters seen when it is pushed, not when it is popped, so it is counted once
      // however many edges lead to it.
      if (seen.insert(next).second) {
        pending.push_back(next);
      }
    }
  }
  return figures;
}

/// A net compiled for the bare search: initial token vector and per transition its arcs by place index.
struct BareNet {
  // Each pair is a place index and the weight of the arc.
  struct Step {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> consume;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> produce;
  };
  std::vector<std::uint32_t> initial;
  std::vector<Step> steps;
};

/// The net as the exploration sees it: a normalized copy, compiled to place indices.
BareNet compileNormalized(const PetriNet& original) {
  // normalize changes the net it is called on, so it runs on a copy and the caller's net stays as
  // it was.
  PetriNet net(original);
  net.normalize();
  std::unordered_map<const Node*, std::uint32_t> index;
  BareNet bare;
  for (const Place* place : net.getPlaces()) {
    // The size before the push is the slot the token count is about to take, so index and initial
    // stay in step.
    index.emplace(place, static_cast<std::uint32_t>(bare.initial.size()));
    bare.initial.push_back(place->getTokenCount());
  }
  for (const Transition* transition : net.getTransitions()) {
    BareNet::Step step;
    for (const Arc* arc : transition->getPresetArcs()) {
      // at throws if the arc's source is not among the indexed places, where operator[] would
      // silently insert index 0.
      step.consume.emplace_back(index.at(&arc->getSourceNode()), arc->getWeight());
    }
    for (const Arc* arc : transition->getPostsetArcs()) {
      step.produce.emplace_back(index.at(&arc->getTargetNode()), arc->getWeight());
    }
    bare.steps.push_back(std::move(step));
  }
  return bare;
}

/// A multiply-and-rotate hash over the token counts in four independent lanes, so that long
/// vectors hash at several counts per cycle.
struct TokenVectorHash {
  std::size_t operator()(const std::vector<std::uint32_t>& tokens) const {
    // Different start values make the same token count contribute differently in each lane.
    std::uint64_t lanes[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                              0x85ebca77c2b2ae63ull};
    const std::size_t size = tokens.size();
    std::size_t place = 0;
    // Takes whole blocks of four only. With ten places the blocks start at 0 and 4, and places 8
    // and 9 are left to the loop below, which feeds them into lane 0.
    for (; place + 4 <= size; place += 4) {
      for (int lane = 0; lane < 4; ++lane) {
        lanes[lane] = rotate((lanes[lane] ^ tokens[place + lane]) * 0xff51afd7ed558ccdull);
      }
    }
    for (; place < size; ++place) {
      lanes[0] = rotate((lanes[0] ^ tokens[place]) * 0xff51afd7ed558ccdull);
    }
    // Each lane is altered in its own way before the XOR, so equal lanes do not simply cancel out.
    const std::uint64_t hash = lanes[0] ^ rotate(lanes[1]) ^ (lanes[2] * 0xc4ceb9fe1a85ec53ull) ^ (lanes[3] >> 17);
    // Folds high bits into the low ones: a product's low bits depend only on the low bits of its
    // factors, and the low bits matter for choosing a bucket.
    return static_cast<std::size_t>(hash ^ (hash >> 31));
  }
  // The shifts add up to 64, so this is a rotation that loses no bits.
  static std::uint64_t rotate(std::uint64_t value) { return (value << 29) | (value >> 35); }
};

/// The baseline: a depth-first reachability search with the token vectors in one hash set,
/// successor generation only and no automaton objects. Returns the numbers of markings and steps.
Figures bareSearch(const BareNet& net) {
  std::unordered_set<std::vector<std::uint32_t>, TokenVectorHash> seen;
  // Each entry is a marking on the current path and the index of the next step to try from it. The
  // pointers lead into seen, whose elements keep their addresses when the set rehashes.
  std::vector<std::pair<const std::vector<std::uint32_t>*, std::size_t>> stack;
  stack.emplace_back(&*seen.insert(net.initial).first, 0);
  std::vector<std::uint32_t> successor;
  std::size_t steps = 0;
  while (!stack.empty()) {
    // Refers to the vector in seen, not to the stack entry, so it stays valid when emplace_back
    // below moves the stack.
    const std::vector<std::uint32_t>& tokens = *stack.back().first;
    // Advances the entry's index before anything is pushed, so the search resumes with the
    // following step when it comes back to this marking.
    const std::size_t next = stack.back().second++;
    if (next == net.steps.size()) {
      stack.pop_back();
      continue;
    }
    const BareNet::Step& step = net.steps[next];
    bool enabled = true;
    // A step is enabled if every input place holds at least the arc's weight. This must come
    // before the subtraction, because the counts are unsigned and would wrap below zero.
    for (const auto& arc : step.consume) {
      enabled = enabled && tokens[arc.first] >= arc.second;
    }
    if (!enabled) {
      continue;
    }
    ++steps;
    // Assigning to the one vector reuses its storage instead of allocating for every fired step.
    successor = tokens;
    for (const auto& arc : step.consume) {
      successor[arc.first] -= arc.second;
    }
    for (const auto& arc : step.produce) {
      successor[arc.first] += arc.second;
    }
    // Only a new marking is pushed. A step to a known one still counts, and the search ends only
    // if the net has finitely many reachable markings.
    const auto inserted = seen.insert(successor);
    if (inserted.second) {
      stack.emplace_back(&*inserted.first, 0);
    }
  }
  // From two tokens on p and one transition moving them singly to q, this gives 3 markings and 2
  // steps.
  return {seen.size(), steps};
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The bytes that the edges of the automaton hold (edge objects, the states' neighbour and edge
/// sets, the edge sequence): the same edges made again between plain states.
double edgeBytes(const Automaton& automaton) {
  Automaton plain;
  // Maps each original state to its plain counterpart and also serves as the set of visited
  // states.
  std::unordered_map<const State*, State*> states;
  std::vector<const State*> pending;
  for (const State* state : automaton.getInitialStates()) {
    states.emplace(state, &plain.createState());
    pending.push_back(state);
  }
  // Edges are collected first and made later, so that no state, map entry or growth of this vector
  // falls into the measured difference.
  std::vector<const Edge*> edges;
  while (!pending.empty()) {
    const State* state = pending.back();
    pending.pop_back();
    for (const Edge* edge : state->getPostsetEdges()) {
      edges.push_back(edge);
      const State* destination = &edge->getDestination();
      if (states.count(destination) == 0) {
        states.emplace(destination, &plain.createState());
        pending.push_back(destination);
      }
    }
  }
  // All plain states exist by now, so what is added from here on belongs to the edges.
  const std::size_t before = currentBytes.load();
  for (const Edge* edge : edges) {
    plain.createEdge(*states.at(&edge->getSource()), *states.at(&edge->getDestination()), edge->getLabel(),
                     edge->getType());
  }
  return static_cast<double>(currentBytes.load() - before);
}

/// The figures of the bare search on the net: the fastest of several runs (the fastest is the
/// least disturbed on a busy machine) and the peak bytes.
struct Baseline {
  double seconds = 0;
  double peakBytes = 0;
};

Baseline measureBaseline(const PetriNet& net) {
  // Compiled once, outside the timed runs, so that only the search itself is measured.
  const BareNet bare = compileNormalized(net);
  Baseline baseline;
  for (int run = 0; run < 7; ++run) {
    const std::size_t before = currentBytes.load();
    // Starting the peak at the present level makes the later difference count only what this run
    // adds.
    peakBytes = before;
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(bareSearch(bare));
    // The set of markings is local to bareSearch, so the time includes freeing it.
    const double seconds = secondsSince(start);
    if (run == 0 || seconds < baseline.seconds) {
      baseline.seconds = seconds;
    }
    // Overwritten by each run, so the last run's peak is the one kept.
    baseline.peakBytes = static_cast<double>(peakBytes.load() - before);
  }
  return baseline;
}

// The rate counters take the figures of a single iteration; the framework multiplies them by the
// iterations and divides by the time. 10,000 states in 0.1 s per iteration show as 100,000 per
// second.
void setRateCounters(benchmark::State& state, const Figures& figures) {
  state.counters["states"] = static_cast<double>(figures.states);
  state.counters["states_per_s"] =
      benchmark::Counter(static_cast<double>(figures.states), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["edges_per_s"] =
      benchmark::Counter(static_cast<double>(figures.edges), benchmark::Counter::kIsIterationInvariantRate);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * figures.states));
}

/// Explores the net in every iteration and reports, beside the rates, the fastest exploration
/// against the bare search (time_ratio), the fastest destruction of the automaton against its
/// exploration, and the peak bytes per state of both searches, the automaton's also without the
/// bytes its edges hold.
void exploreAgainstBaseline(benchmark::State& state, PetriNet& net) {
  // Runs before the benchmark loop, so the framework does not time it.
  const Baseline baseline = measureBaseline(net);
  Figures figures;
  double fastest = 0;
  double destruction = 0;
  double bytes = 0;
  double edges = 0;
  for (auto _ : state) {
    const std::size_t before = currentBytes.load();
    peakBytes = before;
    // A separate clock gives the time of each single exploration, from which the fastest can be
    // picked; the framework reports only the time over all iterations.
    const Clock::time_point start = Clock::now();
    auto automaton = std::make_unique<Automaton>(net);
    const double seconds = secondsSince(start);
    state.PauseTiming();
    fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
    // Read before figuresOf and edgeBytes, whose own allocations could raise the peak.
    bytes = static_cast<double>(peakBytes.load() - before);
    figures = figuresOf(*automaton);
    edges = edgeBytes(*automaton);
    const Clock::time_point destroying = Clock::now();
    automaton.reset();
    destruction = destruction == 0 ? secondsSince(destroying) : std::min(destruction, secondsSince(destroying));
    state.ResumeTiming();
  }
  setRateCounters(state, figures);
  const auto states = static_cast<double>(figures.states);
  // Above 1 means the exploration is slower: 0.2 s against 0.05 s gives 4.
  state.counters["time_ratio"] = fastest / baseline.seconds;
  state.counters["destruction_ratio"] = destruction / fastest;
  state.counters["peak_bytes_per_state"] = bytes / states;
  // With a peak of 50,000 bytes, 20,000 of them for edges, and 100 states, this gives 300 bytes
  // per state.
  state.counters["beyond_edges_per_state"] = (bytes - edges) / states;
  state.counters["bare_bytes_per_state"] = baseline.peakBytes / states;
}

/// Times the operation on the automaton of the net and reports the fastest run against the
/// fastest of three explorations of the net.
template <typename Operation>
void againstExploration(benchmark::State& state, PetriNet& net, Operation operation) {
  double exploring = 0;
  std::unique_ptr<Automaton> explored;
  for (int run = 0; run < 3; ++run) {
    // Frees the previous automaton before the clock starts, so its destruction is not timed and
    // two are never held at once.
    explored.reset();
    const Clock::time_point start = Clock::now();
    explored = std::make_unique<Automaton>(net);
    exploring = run == 0 ? secondsSince(start) : std::min(exploring, secondsSince(start));
  }
  const Automaton& automaton = *explored;
  const Figures figures = figuresOf(automaton);
  double fastest = 0;
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = currentBytes.load();
    // The explored automaton is already part of this level, so the peak shows only what the
    // operation needs on top of it.
    peakBytes = before;
    const Clock::time_point begin = Clock::now();
    operation(automaton, state);
    const double seconds = secondsSince(begin);
    fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
    bytes = static_cast<double>(peakBytes.load() - before);
  }
  setRateCounters(state, figures);
  state.counters["ratio_to_exploring"] = fastest / exploring;
  state.counters["peak_bytes_per_state"] = bytes / static_cast<double>(figures.states);
}

using bench::philosophers;

/// A workflow net in the shape of real process models: a start place, then stages one after
/// the other, each an AND-split into parallel branches of a few steps and an AND-join; the final
/// marking is one token on the last place.
PetriNet workflow(int stages, int branches, int steps) {
  PetriNet net;
  // The pointer is used after many more nodes have been created, so the net must keep its nodes at
  // fixed addresses.
  Place* current = &net.createPlace("start", 1, 0);
  for (int stage = 0; stage < stages; ++stage) {
    const std::string prefix = "s" + std::to_string(stage);
    Transition& split = net.createTransition(prefix + "split");
    Transition& join = net.createTransition(prefix + "join");
    net.createArc(*current, split, 1);
    for (int branch = 0; branch < branches; ++branch) {
      const std::string name = prefix + "b" + std::to_string(branch);
      Place* place = &net.createPlace(name + "p0", 0, 0);
      net.createArc(split, *place, 1);
      // A branch has steps + 1 places, so a running stage has (steps + 1)^branches markings. For 8
      // stages, 5 branches and 3 steps that is 8 * 4^5 = 8192, plus 9 with the token on start or a
      // done place: 8201.
      for (int step = 1; step <= steps; ++step) {
        Transition& task = net.createTransition(name + "t" + std::to_string(step));
        Place* next = &net.createPlace(name + "p" + std::to_string(step), 0, 0);
        net.createArc(*place, task, 1);
        net.createArc(task, *next, 1);
        place = next;
      }
      net.createArc(*place, join, 1);
    }
    current = &net.createPlace(prefix + "done", 0, 0);
    net.createArc(join, *current, 1);
  }
  net.getFinalCondition() = (*current == 1);
  net.getFinalCondition().allOtherPlacesEmpty(net);
  return net;
}

/// The nets of the comparison, about 10^4 and 10^5 states each.
PetriNet comparisonNet(int64_t which) {
  switch (which) {
  case 0:
    return philosophers(7, 1);
  case 1:
    return philosophers(9, 1);
  case 2:
    return workflow(8, 5, 3);
  default:
    return workflow(6, 6, 4);
  }
}

const char* comparisonName(int64_t which) {
  // The order must match the cases of comparisonNet. The index is not checked, so which must be
  // from 0 to 3, as DenseRange(0, 3) supplies it.
  static const char* const names[] = {"dinegen_7_1", "dinegen_9_1", "workflow_8x5x3", "workflow_6x6x4"};
  return names[which];
}

void ExploreAgainstBareSearch(benchmark::State& state) {
  PetriNet net = comparisonNet(state.range(0));
  state.SetLabel(comparisonName(state.range(0)));
  exploreAgainstBaseline(state, net);
}
// Seven iterations match the seven runs of measureBaseline, so the time ratio compares the fastest
// of equally many tries.
BENCHMARK(ExploreAgainstBareSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(7);

void BareSearch(benchmark::State& state) {
  PetriNet net = comparisonNet(state.range(0));
  state.SetLabel(comparisonName(state.range(0)));
  // Compiling stays outside the loop here as well, so the rates are those of the search alone.
  const BareNet bare = compileNormalized(net);
  Figures figures;
  for (auto _ : state) {
    figures = bareSearch(bare);
  }
  setRateCounters(state, figures);
}
BENCHMARK(BareSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void CopyExplored(benchmark::State& state) {
  PetriNet net = comparisonNet(state.range(0));
  state.SetLabel(comparisonName(state.range(0)));
  // The copy is held by pointer so that it can be destroyed while the framework's timer is paused.
  againstExploration(state, net, [](const Automaton& automaton, benchmark::State& timer) {
    auto copy = std::make_unique<Automaton>(automaton);
    timer.PauseTiming();
    copy.reset();
    timer.ResumeTiming();
  });
}
BENCHMARK(CopyExplored)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

void StateMachineOfExplored(benchmark::State& state) {
  PetriNet net = comparisonNet(state.range(0));
  state.SetLabel(comparisonName(state.range(0)));
  againstExploration(state, net, [](const Automaton& automaton, benchmark::State& timer) {
    // Holding the result on the heap lets it be destroyed at a chosen point, with the framework's
    // timer paused.
    auto result = std::make_unique<PetriNet>(automaton.toStateMachine());
    timer.PauseTiming();
    result.reset();
    timer.ResumeTiming();
  });
}
BENCHMARK(StateMachineOfExplored)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

void ExploreComponents(benchmark::State& state) {
  PetriNet net;
  buildComponents(net, static_cast<int>(state.range(0)));
  exploreAgainstBaseline(state, net);
}
// 4 and 5 components give 10,000 and 100,000 markings, each with one enabled transition per
// component.
BENCHMARK(ExploreComponents)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

void ExploreChain(benchmark::State& state) {
  PetriNet net;
  // One token fewer than states: p can hold any number from the start value down to 0, so 99,999
  // tokens give 100,000 states in a line.
  Place& p = net.createPlace("p", static_cast<unsigned>(state.range(0)) - 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  net.createArc(t, q, 1);
  net.getFinalCondition() = (p == 0);
  exploreAgainstBaseline(state, net);
}
BENCHMARK(ExploreChain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The sa text of a ring of states, each with two edges: one to the next state and one further on.
std::string ringText(int64_t states) {
  std::ostringstream text;
  text << "INTERFACE\n  INPUT\n    a;\n  OUTPUT\n    b;\n  SYNCHRONOUS\n    ;\n\nNODES\n";
  for (int64_t i = 0; i < states; ++i) {
    // State 0 is the only initial one and leads to 1 and 3. The modulo keeps targets in range:
    // among 100,000 states, the b edge of state 20,000 goes to 140,003 % 100,000 = 40,003.
    text << "  " << i << (i == 0 ? ": INITIAL" : "") << "\n    a -> " << (i + 1) % states << "\n    b -> "
         << (i * 7 + 3) % states << "\n";
  }
  return text.str();
}

// bytes is the size of the text read or written in one iteration.
void setStateCounters(benchmark::State& state, double bytes) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["states_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void ReadSa(benchmark::State& state) {
  const std::string text = ringText(state.range(0));
  for (auto _ : state) {
    // Reading uses up the stream, so each iteration needs a new one; copying the text into it is
    // part of the measured time.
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

// The automaton is read once before the loop, so only writing is timed, including the copy that
// str() makes to find the size.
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

/// The automaton explored from the philosophers net that dinegen prints for 6 philosophers with
/// 4 internal steps: 85,052 states whose edges carry the net's interface labels.
void WriteSaExplored(benchmark::State& state) {
  PetriNet net = philosophers(6, 4);
  const Automaton automaton(net);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    out << io::sa << automaton;
    bytes = out.str().size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(WriteSaExplored)->Unit(benchmark::kMillisecond);

} // namespace
