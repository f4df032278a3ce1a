// Reading input crafted against the standard hashes next to ordinary input of the same size. Nets
// read from owfn, zorva, woflan and pnml: their place names are "p" and a number, picked so that
// std::hash<std::string> of each name has its bits 6 to 16 clear, which puts every name into the
// first 64 home slots of any power-of-two table of up to 2^17 slots hashed with it; the ordinary
// nets name their places "q" with the same numbers. Automata read from sa: state numbers that are
// multiples of a power of two or of the bucket count that an std::unordered_multimap of that many
// entries has; the ordinary automata add a small distinct offset to each. Items are input bytes;
// two sizes a factor 4 apart (arguments in KB).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "automaton.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// The low 17 bits of a crafted name's hash are below this.
constexpr std::size_t craftedSlots = 64;
constexpr std::size_t craftedMask = (std::size_t(1) << 17) - 1;

/// The numbers of the first `count` names "p<number>" whose hashes have bits 6 to 16 clear.
const std::vector<std::uint64_t>& craftedNumbers(std::size_t count) {
  static std::map<std::size_t, std::vector<std::uint64_t>> found;
  std::vector<std::uint64_t>& numbers = found[count];
  if (!numbers.empty()) {
    return numbers;
  }
  numbers.reserve(count);
  const std::hash<std::string> hash;
  std::string name = "p";
  for (std::uint64_t number = 0; numbers.size() < count; ++number) {
    name.resize(1);
    name += std::to_string(number);
    if ((hash(name) & craftedMask) < craftedSlots) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

/// Places named by the prefix and the numbers; transition i takes from places 2i and 2i + 1 and
/// puts on the next two, so that every place stands in two arcs.
std::unique_ptr<PetriNet> buildNet(const std::string& prefix, const std::vector<std::uint64_t>& numbers) {
  auto net = std::make_unique<PetriNet>();
  std::vector<Place*> places;
  places.reserve(numbers.size());
  for (std::uint64_t number : numbers) {
    places.push_back(&net->createPlace(prefix + std::to_string(number), number % 3 == 0 ? 1 : 0));
  }
  const std::size_t n = places.size();
  for (std::size_t i = 0; 2 * i + 1 < n; ++i) {
    Transition& transition = net->createTransition("t" + std::to_string(i));
    net->createArc(*places[2 * i], transition);
    net->createArc(*places[2 * i + 1], transition);
    net->createArc(transition, *places[(2 * i + 2) % n]);
    net->createArc(transition, *places[(2 * i + 3) % n]);
  }
  return net;
}

using Format = std::ios_base& (*)(std::ios_base&);

std::string write(const PetriNet& net, Format format) {
  std::ostringstream out;
  out << format;
  io::operator<<(out, net);
  return out.str();
}

/// The text of the ordinary or the crafted net of about that many KB in the format. The number of
/// places is scaled from the size of a small net's text.
std::string netText(Format format, bool crafted, int64_t kilobytes) {
  static std::map<std::tuple<Format, bool, int64_t>, std::string> texts;
  auto entry = texts.find({format, crafted, kilobytes});
  if (entry == texts.end()) {
    const std::size_t sample = 1000;
    const std::size_t sampleBytes = write(*buildNet("q", craftedNumbers(sample)), format).size();
    const std::size_t places = static_cast<std::size_t>(kilobytes) * 1024 * sample / sampleBytes;
    const std::string text = write(*buildNet(crafted ? "p" : "q", craftedNumbers(places)), format);
    entry = texts.emplace(std::make_tuple(format, crafted, kilobytes), text).first;
  }
  return entry->second;
}

void readNet(benchmark::State& state, Format format, bool crafted) {
  const std::string& text = netText(format, crafted, state.range(0));
  std::size_t places = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    in >> format;
    auto net = std::make_unique<PetriNet>();
    io::operator>>(in, *net);
    places = net->getPlaces().size();
    state.PauseTiming();
    net.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["places"] = static_cast<double>(places);
}

/// The bucket count of an std::unordered_multimap that has `count` entries, inserted one by one
/// after a reserve for none, as an automaton's index of states by number grows while it is read.
std::size_t bucketCount(std::size_t count) {
  std::unordered_multimap<unsigned, int> table;
  table.reserve(0);
  for (std::size_t i = 0; i < count; ++i) {
    table.emplace(static_cast<unsigned>(i), 0);
  }
  return table.bucket_count();
}

/// A ring of states with the numbers; each state has an edge to the next one and one further on.
std::string automatonText(const std::vector<std::uint64_t>& numbers) {
  std::ostringstream text;
  text << "INTERFACE\n  INPUT\n    a;\n  OUTPUT\n    b;\n  SYNCHRONOUS\n    ;\n\nNODES\n";
  const std::size_t n = numbers.size();
  for (std::size_t i = 0; i < n; ++i) {
    text << "  " << numbers[i] << (i == 0 ? ": INITIAL" : "") << "\n    a -> " << numbers[(i + 1) % n]
         << "\n    b -> " << numbers[(i * 7 + 3) % n] << "\n";
  }
  return text.str();
}

/// Multiples 1, 2, ... of a power of two (crafted) or of the bucket count; ordinary numbers add
/// the factor to each multiple, which spreads them over the buckets.
enum class Numbers { ordinary, powerOfTwo, bucketCount };

/// The sa text of about that many KB; the state count is scaled from a small automaton's text.
std::string saText(Numbers kind, int64_t kilobytes) {
  static std::map<std::pair<Numbers, int64_t>, std::string> texts;
  auto entry = texts.find({kind, kilobytes});
  if (entry != texts.end()) {
    return entry->second;
  }
  // A state count is first guessed from 10-digit numbers, then the factor fixed for it.
  const auto numbers = [kind](std::size_t count, std::uint64_t factor) {
    std::vector<std::uint64_t> result;
    for (std::uint64_t i = 1; i <= count; ++i) {
      result.push_back(i * factor + (kind == Numbers::ordinary ? i : 0));
    }
    return result;
  };
  const std::size_t sample = 1000;
  const std::size_t sampleBytes = automatonText(numbers(sample, 1000000)).size();
  const std::size_t states = static_cast<std::size_t>(kilobytes) * 1024 * sample / sampleBytes;
  const std::uint64_t factor = kind == Numbers::powerOfTwo ? std::uint64_t(1) << 16 : bucketCount(states);
  return texts.emplace(std::make_pair(kind, kilobytes), automatonText(numbers(states, factor))).first->second;
}

void readSa(benchmark::State& state, Numbers kind) {
  const std::string text = saText(kind, state.range(0));
  for (auto _ : state) {
    std::istringstream in(text);
    in >> io::sa;
    auto automaton = std::make_unique<Automaton>();
    io::operator>>(in, *automaton);
    state.PauseTiming();
    automaton.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadOwfnOrdinary(benchmark::State& state) { readNet(state, io::owfn, false); }
void ReadOwfnCrafted(benchmark::State& state) { readNet(state, io::owfn, true); }
void ReadZorvaOrdinary(benchmark::State& state) { readNet(state, io::zorva, false); }
void ReadZorvaCrafted(benchmark::State& state) { readNet(state, io::zorva, true); }
void ReadWoflanOrdinary(benchmark::State& state) { readNet(state, io::woflan, false); }
void ReadWoflanCrafted(benchmark::State& state) { readNet(state, io::woflan, true); }
void ReadPnmlOrdinary(benchmark::State& state) { readNet(state, io::pnml, false); }
void ReadPnmlCrafted(benchmark::State& state) { readNet(state, io::pnml, true); }
void ReadSaOrdinary(benchmark::State& state) { readSa(state, Numbers::ordinary); }
void ReadSaPowerOfTwo(benchmark::State& state) { readSa(state, Numbers::powerOfTwo); }
void ReadSaBucketCount(benchmark::State& state) { readSa(state, Numbers::bucketCount); }

BENCHMARK(ReadOwfnOrdinary)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOwfnCrafted)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadZorvaOrdinary)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadZorvaCrafted)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWoflanOrdinary)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWoflanCrafted)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPnmlOrdinary)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPnmlCrafted)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSaOrdinary)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSaPowerOfTwo)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSaBucketCount)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
