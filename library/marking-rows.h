#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vondrel {

class Marking;
class PetriNet;
class Place;

/// The markings of the states of one explored automaton in compact form: one row of token counts
/// per marking, in the pointer order of the places, each count in as few bytes (1, 2 or 4) as the
/// largest count stored so far needs. A state builds its Marking object from its row only when a
/// caller asks for it.
class MarkingRows {
public:
  /// No rows yet over the places of the net; the places must be in pointer order.
  MarkingRows(std::vector<const Place*> places, PetriNet* net);
  ~MarkingRows();

  MarkingRows(const MarkingRows&) = delete;
  MarkingRows& operator=(const MarkingRows&) = delete;

  /// A copy of all rows for the markings carried over to another net through the place map, or
  /// null when the map sends two places to one place (the carried markings then have fewer
  /// entries than the rows have counts). Throws std::out_of_range when the map lacks a place.
  std::unique_ptr<MarkingRows> carriedOver(PetriNet* net, const std::map<const Place*, const Place*>& placeMap) const;

  const std::vector<const Place*>& getPlaces() const { return places_; }
  PetriNet* getPetriNet() const { return net_; }

  /// Stores a row of one count per place and returns its number.
  std::uint32_t append(const std::uint32_t* tokens);
  /// Writes the row's counts, one per place, to the tokens.
  void load(std::uint32_t row, std::uint32_t* tokens) const;
  /// Whether the row holds exactly these counts.
  bool equals(std::uint32_t row, const std::uint32_t* tokens) const;
  /// The row's count of the place with this position.
  std::uint32_t count(std::uint32_t row, std::size_t place) const;
  /// A new marking of the net with one entry per place, owned by the caller.
  Marking* createMarking(std::uint32_t row) const;

private:
  /// The first block holds 2^firstBlockShift rows, every further block twice the previous one.
  static constexpr unsigned firstBlockShift = 6;

  const unsigned char* address(std::uint32_t row) const;
  unsigned char* address(std::uint32_t row);
  std::size_t blockRows(std::size_t block) const { return std::size_t(1) << (block + firstBlockShift); }
  /// Re-encodes every row with counts of the given number of bytes.
  void widen(unsigned width);

  std::vector<const Place*> places_;
  PetriNet* net_;
  unsigned width_;
  std::uint32_t rows_;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
};

} // namespace vondrel
