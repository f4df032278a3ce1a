// Reading and writing pnml documents at two sizes a factor 10 apart. The document read is shaped
// like the exports of process-mining tools (names, graphics and tool data on every node); its
// reading time is also set against `xmllint --noout` on the same file, where xmllint exists.
// Writing goes to a stream that only counts the bytes.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>
#include <sstream>
#include <string>

#include "counting_buffer.h"
#include "marking.h"
#include "myio.h"
#include "nets.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

void writeNode(std::ostringstream& text, const char* kind, const std::string& id, int i) {
  text << "      <" << kind << " id=\"" << id << "\">\n        <name>\n          <text>" << kind << ' ' << i
       << "</text>\n          <graphics>\n            <offset x=\"0\" y=\"15\"/>\n          </graphics>\n"
       << "        </name>\n        <graphics>\n          <position x=\"" << 40 * i << ".5\" y=\"" << 7 * (i % 97)
       << ".25\"/>\n          <dimension x=\"25\" y=\"20\"/>\n        </graphics>\n"
       << "        <toolspecific tool=\"miner\" version=\"6.4\" localNodeID=\"" << std::hex << 0x9e3779b9u * i
       << std::dec << "-" << i << "\"/>\n";
}

/// n places and n transitions in a ring, each transition between two places, as exported by a
/// process-mining tool: about 800 bytes per place and transition.
std::string exportedDocument(int n) {
  std::ostringstream text;
  text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\">\n"
       << "  <net id=\"net1\" type=\"http://www.pnml.org/version-2009/grammar/ptnet\">\n"
       << "    <name>\n      <text>ring of " << n << "</text>\n    </name>\n    <page id=\"page1\">\n";
  for (int i = 0; i < n; ++i) {
    writeNode(text, "place", "p" + std::to_string(i), i);
    if (i == 0) {
      text << "        <initialMarking>\n          <text>1</text>\n        </initialMarking>\n";
    }
    text << "      </place>\n";
    writeNode(text, "transition", "t" + std::to_string(i), i);
    text << "      </transition>\n";
  }
  for (int i = 0; i < n; ++i) {
    for (int end = 0; end < 2; ++end) {
      const std::string place = "p" + std::to_string((i + end) % n);
      const std::string transition = "t" + std::to_string(i);
      text << "      <arc id=\"a" << 2 * i + end << "\" source=\"" << (end == 0 ? place : transition)
           << "\" target=\"" << (end == 0 ? transition : place) << "\">\n        <name>\n          <text>1</text>\n"
           << "        </name>\n        <arctype>\n          <text>normal</text>\n        </arctype>\n      </arc>\n";
    }
  }
  text << "    </page>\n    <finalmarkings>\n      <marking>\n        <place idref=\"p0\">\n"
       << "          <text>1</text>\n        </place>\n      </marking>\n    </finalmarkings>\n  </net>\n</pnml>\n";
  return text.str();
}

PetriNet readPnml(const std::string& text) {
  std::istringstream in(text);
  in >> io::pnml;
  PetriNet net;
  io::operator>>(in, net);
  return net;
}

/// The processor time of the calling process so far, in seconds.
double processorSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

/// The processor time of the waited-for child processes so far, in seconds.
double childProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// The least of three processor times of `xmllint --noout` on the text, in seconds; 0 when there
/// is no xmllint. Processor times rather than wall-clock times keep the ratio steady on a busy
/// machine.
double xmllintSeconds(const std::string& text) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    return 0;
  }
  char path[] = "/tmp/vondrel-bench-XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) {
    return 0;
  }
  std::FILE* file = fdopen(descriptor, "w");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  const std::string command = std::string("xmllint --noout ") + path;
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const double start = childProcessorSeconds();
    const int status = std::system(command.c_str());
    const double seconds = childProcessorSeconds() - start;
    if (status != 0) {
      best = 0;
      break;
    }
    best = run == 0 || seconds < best ? seconds : best;
  }
  std::remove(path);
  return best;
}

void BM_ReadExported(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = exportedDocument(n);
  double seconds = 0;
  for (auto _ : state) {
    const double start = processorSeconds();
    PetriNet net = readPnml(text);
    seconds += processorSeconds() - start;
    benchmark::DoNotOptimize(net.getArcs().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * n,
                                               benchmark::Counter::kIsRate);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  const double xmllint = xmllintSeconds(text);
  if (xmllint > 0) {
    // Reading's processor time (building the net, not destroying it) as a multiple of xmllint's
    // for the same file.
    state.counters["vs_xmllint"] = seconds / static_cast<double>(state.iterations()) / xmllint;
  }
}
BENCHMARK(BM_ReadExported)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// n nodes: n/2 places and n/2 transitions in a ring, some labels, one final marking.
PetriNet ringNet(int n) {
  PetriNet net;
  const int half = n / 2;
  std::vector<Place*> places;
  for (int i = 0; i < half; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), i == 0 ? 1 : 0));
  }
  for (int i = 0; i < half; ++i) {
    Transition& transition = net.createTransition("t" + std::to_string(i));
    net.createArc(*places[i], transition, 1);
    net.createArc(transition, *places[(i + 1) % half], 1 + i % 3);
    if (i % 10 == 0) {
      transition.addLabel(net.createInputLabel("in" + std::to_string(i)), 1);
    }
  }
  Marking final(net, true);
  final[*places.back()] = 1;
  net.getFinalCondition().addMarking(final);
  return net;
}

void BM_Write(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const PetriNet net = ringNet(n);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bench::CountingBuffer buffer;
    std::ostream out(&buffer);
    out << io::pnml;
    io::operator<<(out, net);
    bytes = buffer.count();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["nodes"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Write)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::size_t writePnml(const PetriNet& net) {
  bench::CountingBuffer buffer;
  std::ostream out(&buffer);
  out << io::pnml;
  io::operator<<(out, net);
  return buffer.count();
}

/// The philosophers net that dinegen prints for n philosophers with one internal step.
void BM_WritePhilosophers(benchmark::State& state) {
  const PetriNet net = bench::philosophers(static_cast<int>(state.range(0)), 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = writePnml(net);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WritePhilosophers)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

/// An open chain of n transitions, each with three interface labels of its own.
void BM_WriteOpenChain(benchmark::State& state) {
  const PetriNet net = bench::openChain(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = writePnml(net);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteOpenChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
