// How reading time grows with the input for the shapes that cost the readers most: many final
// markings, deep negation chains and AND/OR nests, unclosed pnml comments and single very long
// tokens in every reader. Each shape runs at sizes a factor 4 apart; the argument is the input
// size in bytes (for the nested formulas the depth of the tree), items and bytes are input bytes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "automaton.h"
#include "exception.h"
#include "myio.h"
#include "parser-pn-wrapper.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

using Maker = std::string (*)(std::size_t);

/// The places p0 .. p(n-1) of an owfn text.
std::string owfnPlaces(int n) {
  std::string text = "PLACE INTERNAL ";
  for (int i = 0; i < n; ++i) {
    text += (i > 0 ? ", p" : "p") + std::to_string(i);
  }
  return text + ";\nINITIALMARKING;\n";
}

/// Final markings "p0; p1; ..." over the given number of places, to about the given size.
std::string finalMarkings(std::size_t bytes, int places) {
  std::string text = owfnPlaces(places) + "FINALMARKING ";
  for (int i = 0; text.size() < bytes; i = (i + 1) % places) {
    text += "p" + std::to_string(i) + "; ";
  }
  return text + ";\n";
}

std::string twoPlaceFinalMarkings(std::size_t bytes) { return finalMarkings(bytes, 2); }

std::string manyPlaceFinalMarkings(std::size_t bytes) { return finalMarkings(bytes, 200); }

/// NOT NOT ... NOT p0 = 1, a tree of the given depth.
std::string notChain(std::size_t depth) {
  std::string text = owfnPlaces(1) + "FINALCONDITION ";
  for (std::size_t i = 1; i < depth; ++i) {
    text += "NOT ";
  }
  return text + "p0 = 1;\n";
}

/// (p0 = 0 OR (p0 = 1 AND (p0 = 2 OR ... ))), a tree of the given depth.
std::string andOrNest(std::size_t depth) {
  std::string text = owfnPlaces(1) + "FINALCONDITION ";
  for (std::size_t i = 1; i < depth; ++i) {
    text += "(p0 = " + std::to_string(i) + (i % 2 == 0 ? " OR " : " AND ");
  }
  text += "p0 = 0";
  text.append(depth - 1, ')');
  return text + ";\n";
}

/// A pnml document with ten places and final markings of one place each, to about the given size.
std::string pnmlFinalMarkings(std::size_t bytes) {
  std::string text = "<pnml><net>";
  for (int i = 0; i < 10; ++i) {
    text += "<place id=\"p" + std::to_string(i) + "\"/>";
  }
  text += "</net><finalmarkings>";
  for (int i = 0; text.size() < bytes; i = (i + 1) % 10) {
    text += "<marking><place idref=\"p" + std::to_string(i) + "\"><text>1</text></place></marking>\n";
  }
  return text + "</finalmarkings></pnml>\n";
}

/// Character data full of comment openings that nothing closes.
std::string pnmlUnclosedComments(std::size_t bytes) {
  std::string text = "<pnml>";
  while (text.size() < bytes) {
    text += "<!-- x ";
  }
  return text + "</pnml>\n";
}

std::string longName(std::size_t bytes) { return "n" + std::string(bytes, 'a'); }

std::string owfnLongName(std::size_t bytes) {
  return "PLACE INTERNAL " + longName(bytes) + ";\nINITIALMARKING;\nNOFINALMARKING\n";
}

std::string owfnLongNumber(std::size_t bytes) {
  return "PLACE INTERNAL p;\nINITIALMARKING p: " + std::string(bytes, '0') + "1;\nNOFINALMARKING\n";
}

std::string owfnLongBlanks(std::size_t bytes) {
  return "PLACE" + std::string(bytes, ' ') + "INTERNAL p;\nINITIALMARKING;\nNOFINALMARKING\n";
}

std::string pnmlLongName(std::size_t bytes) { return "<pnml><net><" + longName(bytes) + "/></net></pnml>\n"; }

std::string pnmlLongValue(std::size_t bytes) {
  return "<pnml><net><place id=\"" + longName(bytes) + "\"/></net></pnml>\n";
}

std::string pnmlLongBlanks(std::size_t bytes) { return "<pnml>" + std::string(bytes, ' ') + "</pnml>\n"; }

std::string woflanLongName(std::size_t bytes) { return "place \"" + longName(bytes) + "\";\n"; }

std::string zorvaLongName(std::size_t bytes) { return "PLACE " + longName(bytes) + ";\nMARKING;\nTRANSITION t CONSUME ; PRODUCE ;\n"; }

std::string saLongName(std::size_t bytes) {
  return "INTERFACE\n  INPUT " + longName(bytes) + ";\n  OUTPUT ;\n  SYNCHRONOUS ;\nNODES\n  0: INITIAL, FINAL\n";
}

std::string pnLongName(std::size_t bytes) {
  return ".model " + longName(bytes) + "\n.dummy\n.graph\n.marking { }\n.end\n";
}

const std::string& cached(Maker make, std::size_t size) {
  static std::map<std::pair<Maker, std::size_t>, std::string> texts;
  auto entry = texts.find({make, size});
  if (entry == texts.end()) {
    entry = texts.emplace(std::make_pair(make, size), make(size)).first;
  }
  return entry->second;
}

void setByteCounters(benchmark::State& state, const std::string& text) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["KB"] = static_cast<double>(text.size()) / 1024;
}

/// Reads the text in the format into a net, or (for sa) into an automaton.
template <typename Result> void readAs(benchmark::State& state, std::ios_base& (*format)(std::ios_base&), Maker make) {
  const std::string& text = cached(make, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::istringstream in(text);
    in >> format;
    Result result;
    try {
      io::operator>>(in, result);
    } catch (const exception::InputError& error) {
      state.SkipWithError(error.message_.c_str());
      break;
    }
    benchmark::DoNotOptimize(&result);
  }
  setByteCounters(state, text);
}

/// The pn reader has no parse function of its own; its scanner and grammar read the text.
void readPn(benchmark::State& state, Maker make) {
  const std::string& text = cached(make, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::istringstream in(text);
    parser::pn::Parser reader;
    try {
      reader.read(in);
    } catch (const exception::InputError& error) {
      state.SkipWithError(error.message_.c_str());
      break;
    }
    benchmark::DoNotOptimize(&reader);
  }
  setByteCounters(state, text);
}

void ReadOwfn(benchmark::State& state, Maker make) { readAs<PetriNet>(state, io::owfn, make); }
void ReadPnml(benchmark::State& state, Maker make) { readAs<PetriNet>(state, io::pnml, make); }
void ReadWoflan(benchmark::State& state, Maker make) { readAs<PetriNet>(state, io::woflan, make); }
void ReadZorva(benchmark::State& state, Maker make) { readAs<PetriNet>(state, io::zorva, make); }
void ReadSa(benchmark::State& state, Maker make) { readAs<Automaton>(state, io::sa, make); }

constexpr int64_t KB = 1024;

/// Registers a reader on a shape at the given sizes.
void add(const char* name, void (*read)(benchmark::State&, Maker), Maker make, std::initializer_list<int64_t> sizes) {
  auto* benchmark = benchmark::RegisterBenchmark(name, read, make);
  for (int64_t size : sizes) {
    benchmark->Arg(size);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  const std::initializer_list<int64_t> big = {256 * KB, 1024 * KB};
  add("OwfnFinalMarkingsTwoPlaces", ReadOwfn, twoPlaceFinalMarkings, {4 * KB, 16 * KB, 256 * KB, 1024 * KB});
  add("OwfnFinalMarkings200Places", ReadOwfn, manyPlaceFinalMarkings, {2 * KB, 8 * KB, 256 * KB, 1024 * KB});
  // The owfn reader refuses final conditions deeper than 1000 levels.
  add("OwfnNotChainDepth", ReadOwfn, notChain, {250, 1000});
  add("OwfnAndOrNestDepth", ReadOwfn, andOrNest, {250, 1000});
  add("PnmlFinalMarkings", ReadPnml, pnmlFinalMarkings, {16 * KB, 64 * KB, 256 * KB, 1024 * KB});
  add("PnmlUnclosedComments", ReadPnml, pnmlUnclosedComments, {8 * KB, 32 * KB, 256 * KB, 1024 * KB});
  add("OwfnLongName", ReadOwfn, owfnLongName, {256 * KB, 1024 * KB, 4096 * KB, 16384 * KB});
  add("OwfnLongNumber", ReadOwfn, owfnLongNumber, big);
  add("OwfnLongBlanks", ReadOwfn, owfnLongBlanks, big);
  add("PnmlLongName", ReadPnml, pnmlLongName, big);
  add("PnmlLongValue", ReadPnml, pnmlLongValue, big);
  add("PnmlLongBlanks", ReadPnml, pnmlLongBlanks, big);
  add("WoflanLongName", ReadWoflan, woflanLongName, big);
  add("ZorvaLongName", ReadZorva, zorvaLongName, big);
  add("SaLongName", ReadSa, saLongName, big);
  add("PnLongName", readPn, pnLongName, big);
  return true;
}();

} // namespace
