#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "condition.h"
#include "counting_buffer.h"
#include "formula.h"
#include "io-format.h"
#include "myio.h"
#include "nets.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// A ring of n places and n transitions with weights, tokens, capacities, costs, roles and labels,
/// and a final condition that mentions every place and forces all but one to be empty.
void buildNet(PetriNet& net, int64_t n) {
  std::vector<Place*> places;
  places.reserve(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), i % 3 == 0 ? 1 : 0, i % 5 == 0 ? 2 : 0));
  }
  std::vector<Label*> labels;
  for (int i = 0; i < 16; ++i) {
    labels.push_back(i % 2 == 0 ? &net.createInputLabel("in" + std::to_string(i))
                                : &net.createOutputLabel("out" + std::to_string(i)));
  }
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    net.createArc(*places[static_cast<std::size_t>(i)], t, 1);
    net.createArc(t, *places[static_cast<std::size_t>((i + 1) % n)], i % 4 == 0 ? 2 : 1);
    if (i % 10 == 0) {
      t.addLabel(*labels[static_cast<std::size_t>(i % 16)], 1);
      t.setCost(static_cast<int>(i % 7));
      t.addRole("r" + std::to_string(i % 3));
    }
  }
  net.getFinalCondition() = (*places[0] == 1u);
  net.getFinalCondition().allOtherPlacesEmpty(net);
}

void WriteOwfn(benchmark::State& state) {
  PetriNet net;
  buildNet(net, state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bench::CountingBuffer buffer;
    std::ostream stream(&buffer);
    stream << io::owfn;
    io::operator<<(stream, net);
    bytes = buffer.count();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(2 * state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(WriteOwfn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::size_t writeOwfn(const PetriNet& net) {
  bench::CountingBuffer buffer;
  std::ostream stream(&buffer);
  stream << io::owfn;
  io::operator<<(stream, net);
  return buffer.count();
}

/// The philosophers net that dinegen prints for n philosophers with one internal step.
void WriteOwfnPhilosophers(benchmark::State& state) {
  const PetriNet net = bench::philosophers(static_cast<int>(state.range(0)), 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = writeOwfn(net);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(WriteOwfnPhilosophers)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

/// An open chain of n transitions, each with three interface labels of its own.
void WriteOwfnOpenChain(benchmark::State& state) {
  const PetriNet net = bench::openChain(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = writeOwfn(net);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(WriteOwfnOpenChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

/// A formula nested n levels deep, conjunctions and disjunctions in turn, each of a proposition
/// and the level below. Building it copies every level once more, so it is built once per depth.
const formula::Formula& deepFormula(const Place& p, const Place& q, int64_t depth) {
  static std::map<int64_t, std::unique_ptr<formula::Formula>> built;
  std::unique_ptr<formula::Formula>& formula = built[depth];
  if (formula == nullptr) {
    formula = std::make_unique<formula::FormulaEqual>(p, 0, nullptr);
    for (int64_t level = 1; level < depth; ++level) {
      const formula::FormulaEqual proposition(level % 2 == 0 ? p : q, static_cast<unsigned>(level), nullptr);
      const std::set<const formula::Formula*> children = {formula.get(), &proposition};
      if (level % 2 == 0) {
        formula = std::make_unique<formula::Disjunction>(children, nullptr);
      } else {
        formula = std::make_unique<formula::Conjunction>(children, nullptr);
      }
    }
  }
  return *formula;
}

/// Writing a deeply nested final condition: the children of each operator are ordered by their
/// text, which must not make the write grow faster than the formula.
void WriteDeepCondition(benchmark::State& state) {
  PetriNet net;
  const Place& p = net.createPlace("p");
  const Place& q = net.createPlace("q");
  net.getFinalCondition() = deepFormula(p, q, state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bench::CountingBuffer buffer;
    std::ostream stream(&buffer);
    stream << io::owfn;
    io::util::operator<<(stream, net.getFinalCondition());
    bytes = buffer.count();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteDeepCondition)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
