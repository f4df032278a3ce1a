#include <benchmark/benchmark.h>

#include <vector>

#include "condition.h"
#include "formula.h"
#include "marking.h"
#include "petrinet.h"

namespace {

using vondrel::Condition;
using vondrel::PetriNet;
using vondrel::Place;

/// A net with n places, named "p1", "p2", ...
void fill(PetriNet& net, int n) {
  for (int i = 0; i < n; ++i) {
    net.createPlace("");
  }
}

void BM_AllOtherPlacesEmpty(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  for (auto _ : state) {
    Condition condition;
    condition.allOtherPlacesEmpty(net);
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AllOtherPlacesEmpty)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddMarking(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const vondrel::Marking marking(net, false);
  for (auto _ : state) {
    Condition condition;
    condition.addMarking(marking);
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddMarking)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GetPlaces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  Condition condition;
  condition.allOtherPlacesEmpty(net);
  for (auto _ : state) {
    benchmark::DoNotOptimize(condition.concerningPlaces());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetPlaces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GetEmptyPlaces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  Condition condition;
  condition.allOtherPlacesEmpty(net);
  for (auto _ : state) {
    benchmark::DoNotOptimize(condition.getFormula().getEmptyPlaces());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetEmptyPlaces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// Removes every place's propositions in turn from a condition that mentions all places.
void BM_RemoveEveryPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  for (auto _ : state) {
    state.PauseTiming();
    Condition condition;
    condition.allOtherPlacesEmpty(net);
    state.ResumeTiming();
    for (const Place* place : places) {
      condition.removePlace(*place);
    }
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The same on a disjunction of two final markings over all places.
void BM_RemoveEveryPlaceOfMarkings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  const vondrel::Marking first(net, false);
  vondrel::Marking second(net, false);
  second[*places.front()] = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Condition condition;
    condition.addMarking(first);
    condition.addMarking(second);
    state.ResumeTiming();
    for (const Place* place : places) {
      condition.removePlace(*place);
    }
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveEveryPlaceOfMarkings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The interval of every place of a condition that mentions all places, on a new tree each time.
void BM_IntervalOfEveryPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  for (auto _ : state) {
    state.PauseTiming();
    Condition condition;
    condition.allOtherPlacesEmpty(net);
    state.ResumeTiming();
    for (const Place* place : places) {
      benchmark::DoNotOptimize(condition.getPlaceInterval(*place));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IntervalOfEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The same on a disjunction of two final markings over all places.
void BM_IntervalOfEveryPlaceOfMarkings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  const vondrel::Marking first(net, false);
  vondrel::Marking second(net, false);
  second[*places.front()] = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Condition condition;
    condition.addMarking(first);
    condition.addMarking(second);
    state.ResumeTiming();
    for (const Place* place : places) {
      benchmark::DoNotOptimize(condition.getPlaceInterval(*place));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IntervalOfEveryPlaceOfMarkings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// Decides every place's propositions in turn by its token count, on a conjunction of a
/// proposition per place; the time per item is the cost of one place.
void BM_EvaluateEveryPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  for (auto _ : state) {
    state.PauseTiming();
    Condition condition;
    condition.allOtherPlacesEmpty(net);
    state.ResumeTiming();
    for (const Place* place : places) {
      condition.evaluatePlace(*place);
    }
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EvaluateEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// Moves every place's propositions in turn to one further place, on a conjunction of a
/// proposition per place; the time per item is the cost of one place.
void BM_ReplaceEveryPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  for (auto _ : state) {
    state.PauseTiming();
    Condition condition;
    condition.allOtherPlacesEmpty(net);
    Place& target = net.createPlace("");
    state.ResumeTiming();
    for (const Place* place : places) {
      condition.replacePlace(*place, target);
    }
    benchmark::DoNotOptimize(condition.getFormula());
    state.PauseTiming();
    condition = true;
    net.deletePlace(target);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReplaceEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
