/*
 * Keeps many markings as equally long rows of token counts, packed into byte blocks that double in
 * size. append chooses the count width, adds a block when the existing ones are full, and encodes
 * the row; load, equals and count then find it through address and decode it. One width applies to
 * the whole table, so a count too large for it makes widen rewrite the stored rows first. Rows are
 * numbered from 0 in the order of appending, and a row number handed to the other methods must be
 * one that append has returned.
 */
#include "marking-rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "marking.h"

namespace vondrel {

namespace {

/// The number of bytes that a count needs.
unsigned widthOf(std::uint32_t count) { return count <= UINT8_MAX ? 1 : count <= UINT16_MAX ? 2 : 4; }

// The cast keeps only the low bytes, so Count must be wide enough for every token; append makes
// sure of that by widening before it encodes. memcpy moves the bytes without treating the byte
// buffer as an array of Count.
template <typename Count> void encode(const std::uint32_t* tokens, std::size_t size, unsigned char* target) {
  for (std::size_t place = 0; place < size; ++place) {
    const auto count = static_cast<Count>(tokens[place]);
    std::memcpy(target + place * sizeof(Count), &count, sizeof(Count));
  }
}

template <typename Count> void decode(const unsigned char* source, std::size_t size, std::uint32_t* tokens) {
  for (std::size_t place = 0; place < size; ++place) {
    Count count;
    std::memcpy(&count, source + place * sizeof(Count), sizeof(Count));
    tokens[place] = count;
  }
}

// The comparison runs on 32 bits, so a token too large for the row's width is simply unequal: 300
// does not match a stored one-byte 44, although 300 cut to one byte is 44.
template <typename Count> bool same(const unsigned char* source, std::size_t size, const std::uint32_t* tokens) {
  for (std::size_t place = 0; place < size; ++place) {
    Count count;
    std::memcpy(&count, source + place * sizeof(Count), sizeof(Count));
    if (count != tokens[place]) {
      return false;
    }
  }
  return true;
}

void encodeRow(unsigned width, const std::uint32_t* tokens, std::size_t size, unsigned char* target) {
  switch (width) {
  case 1:
    encode<std::uint8_t>(tokens, size, target);
    break;
  case 2:
    encode<std::uint16_t>(tokens, size, target);
    break;
  default:
    encode<std::uint32_t>(tokens, size, target);
    break;
  }
}

void decodeRow(unsigned width, const unsigned char* source, std::size_t size, std::uint32_t* tokens) {
  switch (width) {
  case 1:
    decode<std::uint8_t>(source, size, tokens);
    break;
  case 2:
    decode<std::uint16_t>(source, size, tokens);
    break;
  default:
    decode<std::uint32_t>(source, size, tokens);
    break;
  }
}

} // namespace

MarkingRows::MarkingRows(std::vector<const Place*> places, PetriNet* net)
    : places_(std::move(places)), net_(net), width_(1), rows_(0) {}

MarkingRows::~MarkingRows() = default;

std::unique_ptr<MarkingRows> MarkingRows::carriedOver(PetriNet* net,
                                                      const std::map<const Place*, const Place*>& placeMap) const {
  // The carried places in their own pointer order, each with the position of its original.
  std::vector<std::pair<const Place*, std::size_t>> order;
  order.reserve(places_.size());
  for (std::size_t place = 0; place < places_.size(); ++place) {
    order.emplace_back(placeMap.at(places_[place]), place);
  }
  // The constructor needs pointer order, and the mapped places may be ordered differently from
  // their originals. Sorting also brings equal places together, so comparing neighbours finds
  // every duplicate.
  std::sort(order.begin(), order.end());
  for (std::size_t entry = 1; entry < order.size(); ++entry) {
    if (order[entry].first == order[entry - 1].first) {
      return nullptr;
    }
  }

  std::vector<const Place*> places;
  places.reserve(order.size());
  for (const auto& entry : order) {
    places.push_back(entry.first);
  }
  auto copy = std::make_unique<MarkingRows>(std::move(places), net);
  std::vector<std::uint32_t> original(places_.size());
  std::vector<std::uint32_t> carried(places_.size());
  for (std::uint32_t row = 0; row < rows_; ++row) {
    load(row, original.data());
    for (std::size_t place = 0; place < order.size(); ++place) {
      // If the originals at positions 0 and 1 map to q and p, with p before q, order holds (p, 1)
      // and (q, 0), so carried[0] takes original[1].
      carried[place] = original[order[place].second];
    }
    // Appending in ascending order gives each row the same number in the copy. The copy starts at
    // one byte per count and widens by itself.
    copy->append(carried.data());
  }
  return copy;
}

const unsigned char* MarkingRows::address(std::uint32_t row) const {
  // Row r lies in block b where 2^(b + firstBlockShift) <= r + 2^firstBlockShift < 2^(b + firstBlockShift + 1).
  const std::uint64_t position = static_cast<std::uint64_t>(row) + (std::uint64_t(1) << firstBlockShift);
  // Adding 2^firstBlockShift keeps position above 0, for which the builtin is undefined, and makes
  // its highest bit name the block. Row 0 gives 64, so block 0, offset 0; row 64 gives 128, so
  // block 1, offset 0; row 200 gives 264, so block 2, offset 8.
  const unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(position));
  const std::uint64_t offset = position - (std::uint64_t(1) << top);
  return blocks_[top - firstBlockShift].get() + offset * places_.size() * width_;
}

unsigned char* MarkingRows::address(std::uint32_t row) {
  return const_cast<unsigned char*>(static_cast<const MarkingRows*>(this)->address(row));
}

std::uint32_t MarkingRows::append(const std::uint32_t* tokens) {
  // Without places the range is empty and max_element would return its end, which must not be
  // dereferenced.
  const std::uint32_t largest = places_.empty() ? 0 : *std::max_element(tokens, tokens + places_.size());
  if (widthOf(largest) > width_) {
    widen(widthOf(largest));
  }
  // The block sizes add up to this difference: no blocks give 64 - 64 = 0, so the first append
  // allocates, and two blocks give 256 - 64 = 192 rows.
  const std::size_t capacity = (std::size_t(1) << (blocks_.size() + firstBlockShift)) - (std::size_t(1) << firstBlockShift);
  if (rows_ == capacity) {
    // The block is sized with width_, so this has to come after the widening above.
    std::unique_ptr<unsigned char[]> block(new unsigned char[blockRows(blocks_.size()) * places_.size() * width_]);
    blocks_.push_back(std::move(block));
  }
  encodeRow(width_, tokens, places_.size(), address(rows_));
  return rows_++;
}

void MarkingRows::load(std::uint32_t row, std::uint32_t* tokens) const {
  decodeRow(width_, address(row), places_.size(), tokens);
}

bool MarkingRows::equals(std::uint32_t row, const std::uint32_t* tokens) const {
  const unsigned char* source = address(row);
  switch (width_) {
  case 1:
    return same<std::uint8_t>(source, places_.size(), tokens);
  case 2:
    return same<std::uint16_t>(source, places_.size(), tokens);
  default:
    return same<std::uint32_t>(source, places_.size(), tokens);
  }
}

std::uint32_t MarkingRows::count(std::uint32_t row, std::size_t place) const {
  std::uint32_t tokens = 0;
  decodeRow(width_, address(row) + place * width_, 1, &tokens);
  return tokens;
}

Marking* MarkingRows::createMarking(std::uint32_t row) const {
  std::vector<std::uint32_t> tokens(places_.size());
  load(row, tokens.data());
  std::map<const Place*, unsigned> counts;
  for (std::size_t place = 0; place < places_.size(); ++place) {
    // places_ is in pointer order, so each entry belongs at the end and the hint spares a search.
    // Zero counts get an entry too.
    counts.emplace_hint(counts.end(), places_[place], tokens[place]);
  }
  return new Marking(std::move(counts), net_);
}

void MarkingRows::widen(unsigned width) {
  std::vector<std::uint32_t> tokens(places_.size());
  std::uint32_t row = 0;
  for (std::size_t block = 0; block < blocks_.size(); ++block) {
    const std::size_t rows = blockRows(block);
    std::unique_ptr<unsigned char[]> wider(new unsigned char[rows * places_.size() * width]);
    // The last block may be partly filled; its rows beyond rows_ stay uninitialised until append
    // writes them.
    for (std::size_t offset = 0; offset < rows && row < rows_; ++offset, ++row) {
      load(row, tokens.data());
      encodeRow(width, tokens.data(), places_.size(), wider.get() + offset * places_.size() * width);
    }
    // load still reads the old block with the old width, so the block is replaced only after its
    // rows are copied, and width_ changes only after the last block.
    blocks_[block] = std::move(wider);
  }
  width_ = width;
}

} // namespace vondrel
