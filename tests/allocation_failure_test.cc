#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "automaton.h"
#include "formula.h"
#include "marking.h"
#include "invariants.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::netInvariantsHold;

// Every allocation of the process goes through these replacements, those of the library
// included: they count the live blocks and, when armed, refuse the one allocation that exceeds a
// budget of blocks, as an exhausted heap would; what is freed afterwards can be allocated again.
namespace {

std::atomic<long> liveBlocks{0};
std::atomic<long> allocations{0};
std::atomic<long> budget{-1};

void* allocate(std::size_t size) {
  if (budget.load() == 0) {
    budget = -1;
    throw std::bad_alloc();
  }
  if (budget.load() > 0) {
    --budget;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  ++liveBlocks;
  ++allocations;
  return block;
}

void release(void* block) {
  if (block != nullptr) {
    --liveBlocks;
    std::free(block);
  }
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace {

/// Runs the call with the given number of allocations allowed; true when it completed.
template <typename Call> bool withBudget(long blocks, Call call) {
  budget = blocks;
  bool completed = true;
  try {
    call();
  } catch (const std::bad_alloc&) {
    completed = false;
  }
  budget = -1;
  return completed;
}

void buildSmallNet(PetriNet& net) {
  Place& p = net.createPlace("p", 2, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& forth = net.createTransition("forth");
  Transition& back = net.createTransition("back");
  forth.addLabel(net.getInterface().addInputLabel("a", ""), 2);
  back.addLabel(net.getInterface().addOutputLabel("b", ""), 1);
  net.createArc(p, forth, 1);
  net.createArc(forth, q, 1);
  net.createArc(q, back, 1);
  net.createArc(back, p, 1);
  net.getFinalCondition() = (q == 2);
}

} // namespace

TEST(ExplorationMemory, UnboundedNetReleasesEverythingOnExhaustion) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& produce = net.createTransition("produce");
  net.createArc(produce, p, 1);

  const long before = liveBlocks.load();
  const bool completed = withBudget(200000, [&net] { Automaton automaton(net); });
  EXPECT_FALSE(completed);
  EXPECT_EQ(liveBlocks.load(), before);
}

/// The number of allocations that copying the net takes, and normalizing the copy when asked.
long copyAllocations(const PetriNet& net, bool normalize) {
  const long before = allocations.load();
  {
    PetriNet copy(net);
    if (normalize) {
      copy.normalize();
    }
  }
  return allocations.load() - before;
}

// Copying and normalizing the net belong to the net model; the failures injected here begin
// after them, in the automaton's part of the work (the three tables of the exploration and the
// copy of the label map are allocated around the normalization).
TEST(ExplorationMemory, EveryFailingAllocationLeavesNothingBehind) {
  PetriNet net;
  buildSmallNet(net);
  bool completed = false;
  for (long blocks = 4 + copyAllocations(net, true); !completed && blocks < 100000; ++blocks) {
    const long before = liveBlocks.load();
    std::unique_ptr<Automaton> automaton;
    completed = withBudget(blocks, [&] { automaton = std::make_unique<Automaton>(net); });
    if (!completed) {
      ASSERT_EQ(liveBlocks.load(), before) << "allocation " << blocks;
    }
  }
  EXPECT_TRUE(completed);
}

TEST(ExplorationMemory, FailedAssignmentLeavesTheTargetAsItWas) {
  PetriNet net;
  buildSmallNet(net);
  const Automaton source(net);
  const long first = 1 + copyAllocations(*source.findState(0)->getMarking()->getPetriNet(), false);
  bool completed = false;
  for (long blocks = first; !completed && blocks < 100000; ++blocks) {
    Automaton target;
    State& kept = target.createState(41);
    target.addInputLabel("kept");
    const long before = liveBlocks.load();
    completed = withBudget(blocks, [&] { target = source; });
    if (!completed) {
      ASSERT_EQ(liveBlocks.load(), before) << "allocation " << blocks;
      ASSERT_EQ(target.findState(41), &kept);
      ASSERT_EQ(target.getInputLabels(), std::set<std::string>{"kept"});
    }
  }
  EXPECT_TRUE(completed);
}

TEST(NetMemory, FailedCopyReleasesEverything) {
  PetriNet net;
  buildSmallNet(net);
  net.createPort("port");
  net.createSynchronizeLabel("s", "port");
  bool completed = false;
  for (long blocks = 0; !completed && blocks < 100000; ++blocks) {
    const long before = liveBlocks.load();
    completed = withBudget(blocks, [&net] { PetriNet copy(net); });
    ASSERT_EQ(liveBlocks.load(), before) << "allocation " << blocks;
  }
  EXPECT_TRUE(completed);
}

TEST(NetMemory, FailedCreationLeavesAConsistentNet) {
  bool completed = false;
  for (long blocks = 0; !completed && blocks < 100000; ++blocks) {
    PetriNet net;
    Place& p = net.createPlace("p", 0, 0);
    completed = withBudget(blocks, [&] {
      Transition& t = net.createTransition("t");
      net.createArc(p, t, 1);
      net.createPlace("", 0, 0);
    });
    // The net stays usable, and destroying it frees what was filed exactly once.
    EXPECT_TRUE(netInvariantsHold(net)) << "allocation " << blocks;
  }
  EXPECT_TRUE(completed);
}

TEST(NetMemory, FailedLabelLinkLeavesNeitherSideHalfLinked) {
  bool completed = false;
  for (long blocks = 0; !completed && blocks < 1000; ++blocks) {
    auto net = std::make_unique<PetriNet>();
    Transition& t = net->createTransition("t");
    Transition& u = net->createTransition("u");
    Label& s = net->createSynchronizeLabel("s", "");
    u.addLabel(s, 1);
    completed = withBudget(blocks, [&] {
      t.addLabel(s, 1);
      t.merge(u);
    });
    for (Transition* carrier : net->getTransitions()) {
      EXPECT_EQ(carrier->getLabels().count(&s), s.getTransitions().count(carrier)) << "allocation " << blocks;
    }
    // A one-sided link would be followed into a freed label or transition here.
    net->getInterface().clear();
    net.reset();
  }
  EXPECT_TRUE(completed);
}
