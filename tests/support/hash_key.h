#pragma once

namespace vondrel {
namespace testing {

/// Gives the library's hash tables the key that VONDREL_TEST_HASH_KEY names, when it is set, so
/// that CTest can run a test program under fixed keys besides the random key of each process.
/// Returns whether it did. Call it before any net is built.
bool useHashKeyFromEnvironment();

} // namespace testing
} // namespace vondrel
