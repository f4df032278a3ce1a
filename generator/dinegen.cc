// dinegen: prints the open net of the dining philosophers in the owfn format.
//
// The text is written piece by piece with formatted output as it is formed;
// nothing is kept in memory, so the program runs in constant space for any n.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kVersion = "Vondrel 4.02-unreleased";

void usage(const char* program) {
  fprintf(stderr, "error: call %s n k\n", program);
  fputs("  n : number of philosophers\n", stderr);
  fputs("  k : number of internal steps\n", stderr);
}

// Converts an argument the way atoi does (leading white space, an optional
// sign, the digits up to the first other character; no digits give 0), but
// reports a value outside the signed 32-bit range instead of wrapping it.
bool convert(const char* text, long long* value) {
  errno = 0;
  const long long v = strtoll(text, nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
    return false;
  }
  *value = v;
  return true;
}

// Lists "fork_0, " up to the last fork, which ends the list with `last`.
void printForks(uint32_t n, const char* last) {
  const uint32_t m = n - 1;
  for (uint32_t j = 0; j < m; ++j) {
    printf("fork_%d, ", static_cast<int>(j));
  }
  printf(last, static_cast<int>(m));
}

void printPhilosophers(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    printf("phil%d_id, ", static_cast<int>(i));
  }
  fputs("\n  ", stdout);
  printForks(n, "fork_%d;\n\n");
}

void printNet(uint32_t n, int k) {
  const uint32_t m = n - 1;

  printf("{ n=%d, k=%d }\n\n", static_cast<int>(n), k);

  puts("PLACE");
  puts("INTERNAL");
  for (uint32_t u = 0; u < n; ++u) {
    const int i = static_cast<int>(u);
    printf("  phil%d_id, phil%d_i1, phil%d_i2, phil%d_ea, ", i, i, i, i);
    if (u % 2 == 0) {
      printf("phil%d_i0,", i);
    }
    putchar('\n');
  }
  fputs("  ", stdout);
  printForks(n, "fork_%d;\n");

  puts("SYNCHRONOUS");
  for (uint32_t u = 0; u < m; ++u) {
    const int j = static_cast<int>(u);
    printf("  tl_%d, in_%d, tr_%d, rn_%d,\n", j, j, j, j);
  }
  const int last = static_cast<int>(m);
  printf("  tl_%d, in_%d, tr_%d, rn_%d;\n", last, last, last, last);
  putchar('\n');

  fputs("INITIALMARKING\n  ", stdout);
  printPhilosophers(n);

  fputs("FINALMARKING\n  ", stdout);
  printPhilosophers(n);

  for (uint32_t u = 0; u < n; ++u) {
    const int i = static_cast<int>(u);
    const int right = static_cast<int>((u + 1) % n);

    printf("{ philosopher #%d }\n", i);
    if (u % 2 == 0) {
      // Even philosophers take their left fork in two steps, the first silent.
      printf("TRANSITION phil%d_takeleft_silent\n", i);
      printf("CONSUME phil%d_id, fork_%d;\n", i, i);
      printf("PRODUCE phil%d_i0;\n\n", i);
      printf("TRANSITION phil%d_takeleft\n", i);
      printf("CONSUME phil%d_i0;\n", i);
    } else {
      printf("TRANSITION phil%d_takeleft\n", i);
      printf("CONSUME phil%d_id, fork_%d;\n", i, i);
    }
    printf("PRODUCE phil%d_i1:%d;\n", i, k);
    printf("SYNCHRONIZE tl_%d;\n\n", i);

    printf("TRANSITION phil%d_internal\n", i);
    printf("CONSUME phil%d_i1;\n", i);
    printf("PRODUCE phil%d_i2;\n", i);
    printf("SYNCHRONIZE in_%d;\n\n", i);

    printf("TRANSITION phil%d_takeright\n", i);
    printf("CONSUME phil%d_i2:%d, fork_%d;\n", i, k, right);
    printf("PRODUCE phil%d_ea;\n", i);
    printf("SYNCHRONIZE tr_%d;\n\n", i);

    printf("TRANSITION phil%d_return\n", i);
    printf("CONSUME phil%d_ea;\n", i);
    printf("PRODUCE phil%d_id, fork_%d, fork_%d;\n", i, i, right);
    printf("SYNCHRONIZE rn_%d;\n\n", i);
  }
}

} // namespace

int main(int argc, char** argv) {
  // A runtime may start a program without any argument vector entry.
  const char* program = (argc > 0 && argv[0] != nullptr) ? argv[0] : "dinegen";

  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    puts("Dining philosophers generator");
    printf("  part of %s\n\n", kVersion);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    printf("call %s n k\n", program);
    puts("  n : number of philosophers");
    puts("  k : number of internal steps");
    return 0;
  }

  long long n = 0;
  long long k = 0;
  // n counts philosophers, so it must be positive; k is only printed, so any
  // non-zero value of the signed 32-bit range will do.
  if (argc != 3 || !convert(argv[1], &n) || !convert(argv[2], &k) || n <= 0 || k == 0) {
    usage(program);
    return 1;
  }

  printNet(static_cast<uint32_t>(n), static_cast<int>(k));
  return 0;
}
