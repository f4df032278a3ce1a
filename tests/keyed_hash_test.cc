// The keyed hashes: fixed by the key, changed by another key, and spreading keys that the
// standard hashes put into one bucket.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "keyed-hash.h"

using namespace vondrel;

namespace {

/// The first names "p<number>" whose standard hashes agree in their low 16 bits.
std::vector<std::string> namesOfOneStandardSlot(std::size_t count) {
  std::vector<std::string> names;
  const std::hash<std::string> hash;
  const std::size_t mask = 0xffff;
  const std::size_t target = hash("p0") & mask;
  for (std::uint64_t number = 0; names.size() < count; ++number) {
    std::string name = "p" + std::to_string(number);
    if ((hash(name) & mask) == target) {
      names.push_back(name);
    }
  }
  return names;
}

/// The bucket count of a table that has `count` numbers: multiples of it share bucket 0 under
/// the standard hash.
std::uint64_t bucketCount(std::size_t count) {
  std::unordered_multimap<unsigned, int> table;
  for (std::size_t i = 0; i < count; ++i) {
    table.emplace(static_cast<unsigned>(i), 0);
  }
  return table.bucket_count();
}

/// How many of 256 buckets the hashes fill.
template <typename Key, typename Hash> std::size_t bucketsFilled(const std::vector<Key>& keys, Hash hash) {
  std::set<std::uint64_t> buckets;
  for (const Key& key : keys) {
    buckets.insert(hash(key) & 255);
  }
  return buckets.size();
}

TEST(KeyedHash, FixedByTheKeyChangedByAnother) {
  const std::vector<std::string> texts = {"", "a", "abc", "abcd", "place 7", "p12345678", "sixteen bytes..!",
                                          "seventeen bytes..", std::string(100, 'x')};
  for (std::uint64_t key : {1, 2}) {
    util::setHashKeyForTesting(key);
    std::vector<std::uint64_t> first;
    for (const std::string& text : texts) {
      first.push_back(util::keyedHash(text));
    }
    first.push_back(util::keyedHash(std::uint64_t(42)));
    util::setHashKeyForTesting(key + 10);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_NE(util::keyedHash(texts[i]), first[i]) << texts[i];
    }
    EXPECT_NE(util::keyedHash(std::uint64_t(42)), first.back());
    util::setHashKeyForTesting(key);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(util::keyedHash(texts[i]), first[i]) << texts[i];
    }
  }
}

TEST(KeyedHash, TextsDifferingInOneByteDiffer) {
  util::setHashKeyForTesting(1);
  std::set<std::uint64_t> hashes;
  std::size_t count = 0;
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string base(length, 'a');
    hashes.insert(util::keyedHash(base));
    ++count;
    for (std::size_t at = 0; at < length; ++at) {
      std::string changed = base;
      changed[at] = 'b';
      hashes.insert(util::keyedHash(changed));
      ++count;
    }
  }
  EXPECT_EQ(hashes.size(), count);
}

// 1000 keys in 256 buckets leave about 256 * e^-3.9, some 5 of them, empty when hashed well; 2000
// keys leave none.
TEST(KeyedHash, SpreadsKeysOfOneStandardBucket) {
  const std::vector<std::string> names = namesOfOneStandardSlot(1000);
  const std::uint64_t buckets = bucketCount(1000);
  std::vector<std::uint64_t> multiples;
  for (std::uint64_t i = 1; i <= 1000; ++i) {
    multiples.push_back(i * buckets);
    multiples.push_back(i << 20);
  }
  for (std::uint64_t key : {1, 2, 3}) {
    util::setHashKeyForTesting(key);
    EXPECT_GT(bucketsFilled(names, util::KeyedStringHash()), 240u);
    EXPECT_GT(bucketsFilled(multiples, util::KeyedNumberHash()), 250u);
  }
}

} // namespace
