#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "nets.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

void setItemCounters(benchmark::State& state, const char* perItem) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters[perItem] = benchmark::Counter(static_cast<double>(state.range(0)),
                                               benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert,
                                               benchmark::Counter::kIs1000);
}

// One side of a composition with n interface labels: half of them asynchronous (output labels on
// one side, input labels on the other, each on its own transition with a place), half synchronous
// (each on its own transition on both sides, so every one of them fuses).
void buildOpenNet(PetriNet& net, int64_t n, bool sender) {
  for (int64_t i = 0; i < n / 2; ++i) {
    const std::string id = std::to_string(i);
    Place& place = net.createPlace("q" + id, sender ? 1 : 0, 0);
    Transition& channel = net.createTransition("c" + id);
    if (sender) {
      net.createArc(place, channel, 1);
      channel.addLabel(net.createOutputLabel("m" + id), 1);
    } else {
      net.createArc(channel, place, 1);
      channel.addLabel(net.createInputLabel("m" + id), 1);
    }
    Transition& sync = net.createTransition("s" + id);
    net.createArc(place, sync, 1);
    sync.addLabel(net.createSynchronizeLabel("y" + id), 1);
  }
}

void ComposeOpenNets(benchmark::State& state) {
  PetriNet sender;
  PetriNet receiver;
  buildOpenNet(sender, state.range(0), true);
  buildOpenNet(receiver, state.range(0), false);
  for (auto _ : state) {
    state.PauseTiming();
    PetriNet net(sender);
    state.ResumeTiming();
    net.compose(receiver, "A.", "B.");
    benchmark::DoNotOptimize(net.getTransitions().size());
    state.PauseTiming();
    net.clear();
    state.ResumeTiming();
  }
  setItemCounters(state, "ns_per_label");
}
BENCHMARK(ComposeOpenNets)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Times an operation on a fresh copy of the net per round; copying and freeing are not timed.
template <typename Operation> void onCopies(benchmark::State& state, const PetriNet& base, Operation operation) {
  for (auto _ : state) {
    state.PauseTiming();
    PetriNet net(base);
    state.ResumeTiming();
    operation(net);
    benchmark::DoNotOptimize(net.getTransitions().size());
    state.PauseTiming();
    net.clear();
    state.ResumeTiming();
  }
  setItemCounters(state, "ns_per_node");
}

// Every transition of the open chain carries three asynchronous labels: each label is treated.
void NormalizeOpenChain(benchmark::State& state) {
  const PetriNet base = bench::openChain(static_cast<int>(state.range(0)));
  onCopies(state, base, [](PetriNet& net) { benchmark::DoNotOptimize(net.normalize().size()); });
}
BENCHMARK(NormalizeOpenChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The philosophers carry synchronous labels only: nothing to treat, only the names to hand out,
// so every round normalizes the same net.
void NormalizePhilosophers(benchmark::State& state) {
  PetriNet net = bench::philosophers(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(net.normalize().size());
  }
  setItemCounters(state, "ns_per_philosopher");
}
BENCHMARK(NormalizePhilosophers)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The open chain with its mirror: every label meets its partner and becomes a channel place.
void ComposeOpenChainWithMirror(benchmark::State& state) {
  const PetriNet base = bench::openChain(static_cast<int>(state.range(0)));
  PetriNet mirrored(base);
  mirrored.mirror();
  onCopies(state, base, [&mirrored](PetriNet& net) { net.compose(mirrored, "A.", "B."); });
}
BENCHMARK(ComposeOpenChainWithMirror)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The net copy that every benchmark above starts from, nodes, arcs and labels.
void CopyOpenChain(benchmark::State& state) {
  const PetriNet base = bench::openChain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PetriNet net(base);
    benchmark::DoNotOptimize(net.getTransitions().size());
    state.PauseTiming();
    net.clear();
    state.ResumeTiming();
  }
  setItemCounters(state, "ns_per_transition");
}
BENCHMARK(CopyOpenChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// n input labels, each carried by three transitions, each transition carrying three labels.
void NormalizeLabelsOnThreeTransitions(benchmark::State& state) {
  const int64_t n = state.range(0);
  PetriNet base;
  std::vector<Label*> labels;
  for (int64_t i = 0; i < n; ++i) {
    labels.push_back(&base.createInputLabel("l" + std::to_string(i)));
  }
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = base.createTransition("t" + std::to_string(i));
    for (int64_t k = 0; k < 3; ++k) {
      t.addLabel(*labels[(i + k) % n], 1);
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    PetriNet net(base);
    state.ResumeTiming();
    benchmark::DoNotOptimize(net.normalize().size());
    state.PauseTiming();
    net.clear();
    state.ResumeTiming();
  }
  setItemCounters(state, "ns_per_label");
}
BENCHMARK(NormalizeLabelsOnThreeTransitions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// n transitions in groups of three that share a preset of two places: free-choice, so every
// transition is looked at.
void buildFreeChoiceNet(PetriNet& net, int64_t n) {
  for (int64_t group = 0; group < n / 3; ++group) {
    Place& p = net.createPlace("", 0, 0);
    Place& q = net.createPlace("", 0, 0);
    for (int k = 0; k < 3; ++k) {
      Transition& t = net.createTransition("");
      net.createArc(p, t, 1);
      net.createArc(q, t, 1);
      net.createArc(t, net.createPlace("", 0, 0), 1);
    }
  }
}

void IsFreeChoice(benchmark::State& state) {
  PetriNet net;
  buildFreeChoiceNet(net, state.range(0));
  bool result = false;
  for (auto _ : state) {
    result = net.isFreeChoice();
    benchmark::DoNotOptimize(result);
  }
  if (!result) {
    state.SkipWithError("the net is free-choice");
  }
  setItemCounters(state, "ns_per_transition");
}
BENCHMARK(IsFreeChoice)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reference for the two above: only reads every transition's preset and the postset sizes of its
// places, which shows what walking the net's node sets costs at each size.
void ReadEveryPreset(benchmark::State& state) {
  PetriNet net;
  buildFreeChoiceNet(net, state.range(0));
  for (auto _ : state) {
    std::size_t sum = 0;
    for (const Transition* transition : net.getTransitions()) {
      for (const Node* place : transition->getPreset()) {
        sum += place->getPostset().size();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  setItemCounters(state, "ns_per_transition");
}
BENCHMARK(ReadEveryPreset)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A chain of n nodes from the source place to the sink place.
void IsWorkflowChain(benchmark::State& state) {
  PetriNet net;
  Node* previous = &net.createPlace("", 0, 0);
  for (int64_t i = 1; i < state.range(0) / 2; ++i) {
    Transition& t = net.createTransition("");
    Place& p = net.createPlace("", 0, 0);
    net.createArc(*previous, t, 1);
    net.createArc(t, p, 1);
    previous = &p;
  }
  bool result = false;
  for (auto _ : state) {
    result = net.isWorkflow();
    benchmark::DoNotOptimize(result);
  }
  if (!result) {
    state.SkipWithError("the chain is a workflow net");
  }
  setItemCounters(state, "ns_per_node");
}
BENCHMARK(IsWorkflowChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
