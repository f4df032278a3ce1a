#pragma once

// Hashes for the tables that are keyed by names, ids and numbers taken from input. A fixed hash
// lets anyone work out offline which keys share a bucket and craft input whose every look-up
// walks one long chain; these hashes mix a key that each process draws from the system's random
// source, so that no input can aim at a bucket. Nothing observable may depend on that key: no
// text, result or message may come from the order of a table hashed with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vondrel {
namespace util {

/// The hash of the bytes under the process's key.
std::uint64_t keyedHash(std::string_view bytes);
/// The hash of the number under the process's key.
std::uint64_t keyedHash(std::uint64_t number);

/// Replaces the process's key; tests use it to show that results do not depend on the key. Only
/// while no table hashed with the key holds anything.
void setHashKeyForTesting(std::uint64_t seed);

// The Hash arguments of unordered containers. They are not declared noexcept (the first hash
// draws the key, which may fail), and so the containers keep each key's hash beside it rather
// than hash it again when they grow.

/// Hashes string keys under the process's key.
struct KeyedStringHash {
  std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(keyedHash(text)); }
};

/// Hashes integer keys under the process's key. The 4096 numbers of one run (equal but for their
/// low 12 bits) get consecutive hashes from a keyed start: a table filled with consecutive
/// numbers, as readers fill their tables of states, then touches neighbouring buckets rather than
/// a random bucket per number, while where each run lies stays unknown to the input. Numbers of
/// one run share a bucket only in a table of fewer than 4096 buckets, at most 4096 / buckets of
/// them.
struct KeyedNumberHash {
  std::size_t operator()(std::uint64_t number) const {
    return static_cast<std::size_t>(keyedHash(number >> 12) + (number & 0xfff));
  }
};

} // namespace util
} // namespace vondrel
