#include "keyed-hash.h"

#include <cstring>
#include <random>

namespace vondrel {
namespace util {

namespace {

/// Four secret words: every step of the hash mixes one of them in, so that no input word can
/// cancel a step without knowing them.
struct HashKey {
  std::uint64_t words[4];
};

HashKey drawnKey() {
  std::random_device source;
  HashKey key{};
  for (std::uint64_t& word : key.words) {
    word = (static_cast<std::uint64_t>(source()) << 32) ^ source();
  }
  return key;
}

/// The process's key, drawn on first use.
HashKey& processKey() {
  static HashKey key = drawnKey();
  return key;
}

/// The 128-bit product of the two words, its halves folded into one word.
inline std::uint64_t fold(std::uint64_t first, std::uint64_t second) {
  const unsigned __int128 product = static_cast<unsigned __int128>(first) * second;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t read8(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline std::uint64_t read4(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

/// One to three bytes in one word: the first, the middle and the last.
inline std::uint64_t read3(const char* bytes, std::size_t size) {
  return (static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[0])) << 16) |
         (static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[size >> 1])) << 8) |
         static_cast<unsigned char>(bytes[size - 1]);
}

/// The step of splitmix64, which spreads a test's seed over the key words.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t word = (state += 0x9e3779b97f4a7c15ull);
  word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9ull;
  word = (word ^ (word >> 27)) * 0x94d049bb133111ebull;
  return word ^ (word >> 31);
}

} // namespace

// The bytes come in two words (up to 16 bytes, overlapping reads that cover each byte) or in
// 16-byte blocks that are each folded into the running state with a key word; the two last words
// and the length are then folded with the key. This is the shape of wyhash, with every constant a
// secret key word.
std::uint64_t keyedHash(std::string_view text) {
  const HashKey& key = processKey();
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::uint64_t state = key.words[0];
  std::uint64_t first;
  std::uint64_t second;
  if (size <= 16) {
    if (size >= 4) {
      const std::size_t middle = (size >> 3) << 2;
      first = (read4(bytes) << 32) | read4(bytes + middle);
      second = (read4(bytes + size - 4) << 32) | read4(bytes + size - 4 - middle);
    } else if (size > 0) {
      first = read3(bytes, size);
      second = 0;
    } else {
      first = 0;
      second = 0;
    }
  } else {
    std::size_t rest = size;
    for (; rest > 16; rest -= 16, bytes += 16) {
      state = fold(read8(bytes) ^ key.words[1], read8(bytes + 8) ^ state);
    }
    first = read8(bytes + rest - 16);
    second = read8(bytes + rest - 8);
  }
  const unsigned __int128 product = static_cast<unsigned __int128>(first ^ key.words[1]) * (second ^ state);
  return fold(static_cast<std::uint64_t>(product) ^ key.words[2] ^ size,
              static_cast<std::uint64_t>(product >> 64) ^ key.words[3]);
}

std::uint64_t keyedHash(std::uint64_t number) {
  const HashKey& key = processKey();
  return fold(fold(number ^ key.words[0], key.words[1]) ^ key.words[2], key.words[3]);
}

void setHashKeyForTesting(std::uint64_t seed) {
  for (std::uint64_t& word : processKey().words) {
    word = splitmix(seed);
  }
}

} // namespace util
} // namespace vondrel
