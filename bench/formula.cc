/*
 * Measures how the operations of a Condition scale with the number of places in a net. The first
 * group builds a condition over all places or queries one as a whole. The second applies one
 * operation to every place in turn: everyPlace prepares a new condition of the chosen shape with
 * the timer paused, then passes each place to a small step function. Items are places throughout,
 * so an operation with linear total cost shows about the same item rate at both sizes.
 */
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
    // A new condition in each iteration, since one that already covers the places would leave
    // different work to do.
    Condition condition;
    condition.allOtherPlacesEmpty(net);
    // Makes the compiler treat the formula as used, so the work that built it is not dropped.
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AllOtherPlacesEmpty)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddMarking(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  // Made once before the loop, so only adding it to a condition is timed.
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
  // Built outside the loop because the query leaves the condition to be asked again in the next
  // iteration.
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

/// The condition of the per-place benchmarks: p == 0 for every place, or the disjunction of two
/// final markings over all places.
enum class Shape { AllPlacesEmpty, TwoMarkings };

// Expects an empty condition and a net that already has all its places.
void buildCondition(Condition& condition, PetriNet& net, Shape shape) {
  if (shape == Shape::AllPlacesEmpty) {
    condition.allOtherPlacesEmpty(net);
    return;
  }
  const vondrel::Marking first(net, false);
  vondrel::Marking second(net, false);
  // The places are held as pointers, hence the double dereference. The net must have at least one
  // place. The two markings are set apart by a single place, so the disjunction has two different
  // sides.
  second[**net.getPlaces().begin()] = 1;
  condition.addMarking(first);
  condition.addMarking(second);
}

/// Runs the step once for every place in turn on a new condition of the shape each iteration;
/// the time per item is the cost of one place.
template <typename Step> void everyPlace(benchmark::State& state, Shape shape, Step step) {
  const int n = static_cast<int>(state.range(0));
  PetriNet net;
  fill(net, n);
  // Copied before target is created, so target is never handed to a step as the place to work on.
  const std::vector<Place*> places(net.getPlaces().begin(), net.getPlaces().end());
  // Created before the conditions are built, so they cover target too: with 10,000 places to step
  // through, the condition ranges over 10,001.
  Place& target = net.createPlace("target");
  for (auto _ : state) {
    state.PauseTiming();
    // Steps may change the condition, so each iteration starts from a fresh one. Within an
    // iteration the changes add up, and a later place meets what the earlier steps left.
    Condition condition;
    buildCondition(condition, net, shape);
    state.ResumeTiming();
    for (const Place* place : places) {
      step(condition, *place, target);
    }
    benchmark::DoNotOptimize(condition.getFormula());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The unnamed last parameter gives all the step functions the same signature, so that everyPlace
// can call any of them.
void removePlace(Condition& condition, const Place& place, const Place&) { condition.removePlace(place); }

void intervalOf(Condition& condition, const Place& place, const Place&) {
  // The interval is otherwise unused, so it is passed on here to keep the call from being
  // optimized away.
  benchmark::DoNotOptimize(condition.getPlaceInterval(place));
}

void evaluatePlace(Condition& condition, const Place& place, const Place&) { condition.evaluatePlace(place); }

void replacePlace(Condition& condition, const Place& place, const Place& target) {
  condition.replacePlace(place, target);
}

void BM_RemoveEveryPlace(benchmark::State& state) { everyPlace(state, Shape::AllPlacesEmpty, removePlace); }
BENCHMARK(BM_RemoveEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Uses the disjunction, where a place occurs in both markings, in contrast to the single
// conjunction above.
void BM_RemoveEveryPlaceOfMarkings(benchmark::State& state) {
  everyPlace(state, Shape::TwoMarkings, removePlace);
}
BENCHMARK(BM_RemoveEveryPlaceOfMarkings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_IntervalOfEveryPlace(benchmark::State& state) { everyPlace(state, Shape::AllPlacesEmpty, intervalOf); }
BENCHMARK(BM_IntervalOfEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_IntervalOfEveryPlaceOfMarkings(benchmark::State& state) {
  everyPlace(state, Shape::TwoMarkings, intervalOf);
}
BENCHMARK(BM_IntervalOfEveryPlaceOfMarkings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EvaluateEveryPlace(benchmark::State& state) { everyPlace(state, Shape::AllPlacesEmpty, evaluatePlace); }
BENCHMARK(BM_EvaluateEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// Moves every place's propositions in turn to one further place.
void BM_ReplaceEveryPlace(benchmark::State& state) { everyPlace(state, Shape::AllPlacesEmpty, replacePlace); }
BENCHMARK(BM_ReplaceEveryPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
