/*
 * Turns an environment variable into the hash tables' key.
 */
#include "hash_key.h"

#include <cstdlib>
#include <string>

#include "keyed-hash.h"

namespace vondrel {
namespace testing {

bool useHashKeyFromEnvironment() {
  const char* key = std::getenv("VONDREL_TEST_HASH_KEY");
  if (key == nullptr) {
    return false;
  }
  // Throws on an empty or non-numeric value, setting nothing.
  util::setHashKeyForTesting(std::stoull(key));
  return true;
}

} // namespace testing
} // namespace vondrel
