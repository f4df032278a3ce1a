/*
 * Checks how a Marking is built from a net, read, written, compared, fired and copied. A marking
 * maps places to token counts and remembers its net. The tests separate a place with no entry from
 * one with an explicit zero: both read as 0, yet they differ in size, equality and activation.
 */
#include <gtest/gtest.h>

#include <memory>

#include "marking.h"
#include "petrinet.h"

using namespace vondrel;

TEST(Marking, FromNet) {
  PetriNet net;
  Place& p = net.createPlace("p", 3, 0);
  Place& q = net.createPlace("q", 0, 0);
  Marking initial(net, false);
  // With true the token counts are ignored, but every place still gets an entry. The lookups with
  // at() below prove this, because they would throw for a missing place.
  Marking empty(net, true);
  EXPECT_EQ(initial.size(), 2u);
  EXPECT_EQ(initial[static_cast<const Place&>(p)], 3u);
  EXPECT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty.getMap().at(&p), 0u);
  EXPECT_EQ(empty.getMap().at(&q), 0u);
  EXPECT_EQ(initial.getPetriNet(), &net);

  PetriNet none;
  EXPECT_EQ(Marking(none, false).size(), 0u);
  EXPECT_EQ(Marking().getPetriNet(), nullptr);
}

TEST(Marking, ReadingDoesNotInsertButWritingDoes) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Marking marking;
  const Marking& view = marking;
  EXPECT_EQ(view[p], 0u);
  EXPECT_EQ(marking.size(), 0u);
  // Writing first inserts p with 0 and then adds 2, so the size grows to 1 and the const view sees
  // the change.
  marking[p] += 2;
  EXPECT_EQ(marking.size(), 1u);
  EXPECT_EQ(view[p], 2u);
}

TEST(Marking, EqualityIgnoresNetsButNotExplicitZeros) {
  PetriNet first;
  PetriNet second;
  Place& p = first.createPlace("p", 0, 0);
  Place& q = first.createPlace("q", 0, 0);
  Marking a({{&p, 1}}, &first);
  Marking b({{&p, 1}}, &second);
  EXPECT_TRUE(a == b);
  Marking withZero({{&p, 1}, {&q, 0}}, &first);
  // q reads as 0 in both markings, but only one of them stores it, so the maps differ.
  EXPECT_FALSE(a == withZero);
}

TEST(Marking, Activation) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  Transition& source = net.createTransition("source");
  net.createArc(p, t, 0);
  EXPECT_FALSE(Marking().activates(t)); // the input place is missing, whatever the weight
  // A stored 0 meets the arc weight 0, so the entry alone makes the difference to the line above.
  EXPECT_TRUE(Marking({{&p, 0}}, &net).activates(t));
  // Without input arcs there is nothing to satisfy, so even an empty marking activates the
  // transition.
  EXPECT_TRUE(Marking().activates(source));
}

TEST(Marking, FiringConsumesThenProduces) {
  for (bool withArcBack : {true, false}) {
    PetriNet net;
    Place& p = net.createPlace("p", 3, 0);
    Transition& t = net.createTransition("t");
    net.createArc(p, t, 2);
    if (withArcBack) {
      net.createArc(t, p, 1);
    }
    const Marking marking(net, false);
    ASSERT_TRUE(marking.activates(t));
    // The caller owns the returned marking, hence the unique_ptr. From 3 tokens the arc takes 2,
    // leaving 1, and the arc back adds 1 to give 2.
    std::unique_ptr<Marking> successor(marking.getSuccessor(t));
    EXPECT_EQ((*successor)[static_cast<const Place&>(p)], withArcBack ? 2u : 1u);
    EXPECT_EQ(marking[p], 3u);
    EXPECT_EQ(successor->getPetriNet(), &net);
  }
}

TEST(Marking, CopyAssignRekeyAndClear) {
  PetriNet source;
  Place& p = source.createPlace("p", 2, 0);
  Place& q = source.createPlace("q", 4, 0);
  PetriNet target;
  Place& p2 = target.createPlace("p", 0, 0);
  Marking marking(source, false);
  // Self-assignment must keep both entries, which clearing the target before copying would lose.
  marking = marking;
  EXPECT_EQ(marking.size(), 2u);

  // Both places map to p2, so the 2 tokens of p and the 4 of q compete for one entry; they are not
  // added up.
  std::map<const Place*, const Place*> placeMap{{&p, &p2}, {&q, &p2}};
  Marking rekeyed(marking, &target, placeMap);
  EXPECT_EQ(rekeyed.size(), 1u);
  EXPECT_EQ(rekeyed.getPetriNet(), &target);
  // When two places map to one, the later in pointer order wins.
  EXPECT_EQ(rekeyed.getMap().at(&p2), &p < &q ? 4u : 2u);

  std::map<const Place*, const Place*> incomplete{{&p, &p2}};
  // q has an entry in the marking but none in this map, so the constructor throws and does not
  // drop the place silently.
  EXPECT_THROW(Marking(marking, &target, incomplete), std::out_of_range);

  Marking copy(marking);
  EXPECT_TRUE(copy == marking);
  copy.clear();
  EXPECT_EQ(copy.size(), 0u);
  // Clearing removes the entries but leaves the link to the net.
  EXPECT_EQ(copy.getPetriNet(), &source);
}
