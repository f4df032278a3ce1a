// Runs the built dinegen program and checks its output byte for byte.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#ifndef DINEGEN_PATH
#error "DINEGEN_PATH must name the dinegen program under test"
#endif

namespace {

// The defaults describe a run that gave no usable result. When no temporary files can be made, run
// returns them unchanged, and since no test here expects -1, such a run also fails the exit code
// check.
struct Result {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Returns a descriptor for a file that has already lost its name, or -1 if none could be created.
// The data stays reachable through open descriptors, including the child's duplicates, and the
// system frees it once the last one closes, so no test has to delete anything.
int makeTempFile() {
  std::string name = ::testing::TempDir() + "dinegen-test-XXXXXX";
  // mkstemp replaces the six X characters in place, so it needs the string's own writable buffer;
  // unlink then sees the final name.
  const int fd = mkstemp(&name[0]);
  if (fd >= 0) {
    unlink(name.c_str());
  }
  return fd;
}

std::string readAll(int fd) {
  std::string text;
  // The child writes through a duplicate of this descriptor, and duplicates share one file offset.
  // After the child ends the offset stands behind its output, so without this rewind the loop
  // would read nothing.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t got;
  // read gives 0 at the end of the file and -1 on an error; both end the loop, so an error yields
  // the text collected so far.
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// Runs dinegen with the given arguments; `program` becomes its argv[0].
Result run(const std::vector<std::string>& args, const std::string& program = "dinegen") {
  Result result;
  // Standard output and standard error get separate files so the tests can check that one of them
  // stayed empty. With files, the child cannot block on a full pipe while the parent is still
  // waiting for it to end.
  const int outFd = makeTempFile();
  const int errFd = makeTempFile();
  if (outFd < 0 || errFd < 0) {
    ADD_FAILURE() << "cannot create temporary files";
    return result;
  }

  std::vector<char*> argv;
  // The pointers refer to the strings held by `program` and `args`, which both outlive the exec
  // call. The casts only satisfy execv's parameter type.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  // execv finds the end of the argument list by this null pointer.
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // The file to run is fixed here, whatever argv[0] says, so `program` changes only the name
    // that dinegen sees. execv returns only when it fails.
    execv(DINEGEN_PATH, argv.data());
    // _exit skips the exit handlers and the flushing of stdio buffers that the child copied from
    // the test process, which would otherwise print pending test output twice. The code 127 fails
    // the tests, which expect 0 or 1.
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork";
  } else {
    int status = 0;
    // A child ended by a signal does not satisfy WIFEXITED, so its exitCode stays -1 while its
    // output is still collected below.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      result.exitCode = WEXITSTATUS(status);
    }
    // Reading starts only after waitpid, when the child has written all it is going to write.
    result.out = readAll(outFd);
    result.err = readAll(errFd);
  }
  close(outFd);
  close(errFd);
  return result;
}

// Lines that end in ", " carry a trailing blank in these texts.
const char* const kOnePhilosopherOneStep = R"owfn({ n=1, k=1 }

PLACE
INTERNAL
  phil0_id, phil0_i1, phil0_i2, phil0_ea, phil0_i0,
  fork_0;
SYNCHRONOUS
  tl_0, in_0, tr_0, rn_0;

INITIALMARKING
  phil0_id, 
  fork_0;

FINALMARKING
  phil0_id, 
  fork_0;

{ philosopher #0 }
TRANSITION phil0_takeleft_silent
CONSUME phil0_id, fork_0;
PRODUCE phil0_i0;

TRANSITION phil0_takeleft
CONSUME phil0_i0;
PRODUCE phil0_i1:1;
SYNCHRONIZE tl_0;

TRANSITION phil0_internal
CONSUME phil0_i1;
PRODUCE phil0_i2;
SYNCHRONIZE in_0;

TRANSITION phil0_takeright
CONSUME phil0_i2:1, fork_0;
PRODUCE phil0_ea;
SYNCHRONIZE tr_0;

TRANSITION phil0_return
CONSUME phil0_ea;
PRODUCE phil0_id, fork_0, fork_0;
SYNCHRONIZE rn_0;

)owfn";

// Only philosophers with an even number have the silent first step and its place i0, so
// philosopher 1 has four transitions where philosopher 0 has five. Its line of places ends in a
// trailing blank instead of a fifth name. The right fork of philosopher 1 is fork_0, because (1 +
// 1) mod 2 is 0.
const char* const kTwoPhilosophersTwoSteps = R"owfn({ n=2, k=2 }

PLACE
INTERNAL
  phil0_id, phil0_i1, phil0_i2, phil0_ea, phil0_i0,
  phil1_id, phil1_i1, phil1_i2, phil1_ea, 
  fork_0, fork_1;
SYNCHRONOUS
  tl_0, in_0, tr_0, rn_0,
  tl_1, in_1, tr_1, rn_1;

INITIALMARKING
  phil0_id, phil1_id, 
  fork_0, fork_1;

FINALMARKING
  phil0_id, phil1_id, 
  fork_0, fork_1;

{ philosopher #0 }
TRANSITION phil0_takeleft_silent
CONSUME phil0_id, fork_0;
PRODUCE phil0_i0;

TRANSITION phil0_takeleft
CONSUME phil0_i0;
PRODUCE phil0_i1:2;
SYNCHRONIZE tl_0;

TRANSITION phil0_internal
CONSUME phil0_i1;
PRODUCE phil0_i2;
SYNCHRONIZE in_0;

TRANSITION phil0_takeright
CONSUME phil0_i2:2, fork_1;
PRODUCE phil0_ea;
SYNCHRONIZE tr_0;

TRANSITION phil0_return
CONSUME phil0_ea;
PRODUCE phil0_id, fork_0, fork_1;
SYNCHRONIZE rn_0;

{ philosopher #1 }
TRANSITION phil1_takeleft
CONSUME phil1_id, fork_1;
PRODUCE phil1_i1:2;
SYNCHRONIZE tl_1;

TRANSITION phil1_internal
CONSUME phil1_i1;
PRODUCE phil1_i2;
SYNCHRONIZE in_1;

TRANSITION phil1_takeright
CONSUME phil1_i2:2, fork_0;
PRODUCE phil1_ea;
SYNCHRONIZE tr_1;

TRANSITION phil1_return
CONSUME phil1_ea;
PRODUCE phil1_id, fork_1, fork_0;
SYNCHRONIZE rn_1;

)owfn";

// A negative step count is legal and appears unchanged as the arc weight -2. With three
// philosophers the last one is even, so philosophers 2 and 0, who sit next to each other, both
// have the silent step.
const char* const kThreePhilosophersNegativeSteps = R"owfn({ n=3, k=-2 }

PLACE
INTERNAL
  phil0_id, phil0_i1, phil0_i2, phil0_ea, phil0_i0,
  phil1_id, phil1_i1, phil1_i2, phil1_ea, 
  phil2_id, phil2_i1, phil2_i2, phil2_ea, phil2_i0,
  fork_0, fork_1, fork_2;
SYNCHRONOUS
  tl_0, in_0, tr_0, rn_0,
  tl_1, in_1, tr_1, rn_1,
  tl_2, in_2, tr_2, rn_2;

INITIALMARKING
  phil0_id, phil1_id, phil2_id, 
  fork_0, fork_1, fork_2;

FINALMARKING
  phil0_id, phil1_id, phil2_id, 
  fork_0, fork_1, fork_2;

{ philosopher #0 }
TRANSITION phil0_takeleft_silent
CONSUME phil0_id, fork_0;
PRODUCE phil0_i0;

TRANSITION phil0_takeleft
CONSUME phil0_i0;
PRODUCE phil0_i1:-2;
SYNCHRONIZE tl_0;

TRANSITION phil0_internal
CONSUME phil0_i1;
PRODUCE phil0_i2;
SYNCHRONIZE in_0;

TRANSITION phil0_takeright
CONSUME phil0_i2:-2, fork_1;
PRODUCE phil0_ea;
SYNCHRONIZE tr_0;

TRANSITION phil0_return
CONSUME phil0_ea;
PRODUCE phil0_id, fork_0, fork_1;
SYNCHRONIZE rn_0;

{ philosopher #1 }
TRANSITION phil1_takeleft
CONSUME phil1_id, fork_1;
PRODUCE phil1_i1:-2;
SYNCHRONIZE tl_1;

TRANSITION phil1_internal
CONSUME phil1_i1;
PRODUCE phil1_i2;
SYNCHRONIZE in_1;

TRANSITION phil1_takeright
CONSUME phil1_i2:-2, fork_2;
PRODUCE phil1_ea;
SYNCHRONIZE tr_1;

TRANSITION phil1_return
CONSUME phil1_ea;
PRODUCE phil1_id, fork_1, fork_2;
SYNCHRONIZE rn_1;

{ philosopher #2 }
TRANSITION phil2_takeleft_silent
CONSUME phil2_id, fork_2;
PRODUCE phil2_i0;

TRANSITION phil2_takeleft
CONSUME phil2_i0;
PRODUCE phil2_i1:-2;
SYNCHRONIZE tl_2;

TRANSITION phil2_internal
CONSUME phil2_i1;
PRODUCE phil2_i2;
SYNCHRONIZE in_2;

TRANSITION phil2_takeright
CONSUME phil2_i2:-2, fork_0;
PRODUCE phil2_ea;
SYNCHRONIZE tr_2;

TRANSITION phil2_return
CONSUME phil2_ea;
PRODUCE phil2_id, fork_2, fork_0;
SYNCHRONIZE rn_2;

)owfn";

// The name after "call" is argv[0], so this text fits only runs that use the default `program` of
// run.
const char* const kUsage =
    "error: call dinegen n k\n"
    "  n : number of philosophers\n"
    "  k : number of internal steps\n";

// Pairs an argument list with the complete expected output. Several cases share one text, which
// shows that different spellings of a number give the same net.
struct NetCase {
  const char* name;
  std::vector<std::string> args;
  const char* expected;
};

// GoogleTest finds this function through the namespace of its argument and uses it to show the
// parameter, so it has to stay in the same namespace as NetCase.
void PrintTo(const NetCase& c, std::ostream* os) {
  *os << c.name;
}

class DinegenNet : public ::testing::TestWithParam<NetCase> {};

TEST_P(DinegenNet, PrintsTheNetByteForByte) {
  const NetCase& c = GetParam();
  const Result r = run(c.args);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, c.expected);
  EXPECT_EQ(r.err, "");
}

// The numbers are converted like atoi: leading white space and a sign are
// read, and the digits end at the first other character.
INSTANTIATE_TEST_SUITE_P(
    Dinegen, DinegenNet,
    ::testing::Values(
        NetCase{"OnePhilosopherOneStep", {"1", "1"}, kOnePhilosopherOneStep},
        NetCase{"TwoPhilosophersTwoSteps", {"2", "2"}, kTwoPhilosophersTwoSteps},
        NetCase{"ThreePhilosophersNegativeSteps", {"3", "-2"}, kThreePhilosophersNegativeSteps},
        NetCase{"TrailingLetters", {"2x", "2abc"}, kTwoPhilosophersTwoSteps},
        NetCase{"PlusSigns", {"+2", "+2"}, kTwoPhilosophersTwoSteps},
        NetCase{"LeadingWhiteSpace", {" \t\n2", "  2"}, kTwoPhilosophersTwoSteps},
        NetCase{"DecimalFraction", {"2.9", "2.1"}, kTwoPhilosophersTwoSteps},
        NetCase{"LeadingZeros", {"003", "-02"}, kThreePhilosophersNegativeSteps},
        NetCase{"NegativeStepsWithSuffix", {"3", "-2z"}, kThreePhilosophersNegativeSteps}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

// Needs no expected text, since every case must give exit code 1, an empty standard output and
// kUsage.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class DinegenUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DinegenUsage, ReportsUsageOnStandardError) {
  const Result r = run(GetParam().args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kUsage);
}

// Zero is refused for both numbers, negative values only for the philosophers. The large values
// guard against wrapping: 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits. The
// options count only when spelled exactly and given alone, so "--version x" ends in the usage text
// as well.
INSTANTIATE_TEST_SUITE_P(
    Dinegen, DinegenUsage,
    ::testing::Values(
        UsageCase{"NoArguments", {}},
        UsageCase{"OneNumber", {"3"}},
        UsageCase{"ThreeArguments", {"1", "1", "1"}},
        UsageCase{"ZeroPhilosophers", {"0", "1"}},
        UsageCase{"ZeroSteps", {"1", "0"}},
        UsageCase{"MinusZero", {"-0", "1"}},
        UsageCase{"LettersForPhilosophers", {"abc", "1"}},
        UsageCase{"LettersForSteps", {"1", "abc"}},
        UsageCase{"LettersBeforeDigits", {"x1", "1"}},
        UsageCase{"EmptyArguments", {"", ""}},
        UsageCase{"EmptyArgument", {""}},
        UsageCase{"VersionWithArgument", {"--version", "x"}},
        UsageCase{"HelpWithArgument", {"--help", "x"}},
        UsageCase{"VersionInCapitals", {"--VERSION"}},
        UsageCase{"VersionWithTrailingBlank", {"--version "}},
        UsageCase{"VersionWithOneDash", {"-version"}},
        UsageCase{"HelpWithSuffix", {"--helpx"}},
        UsageCase{"NegativePhilosophers", {"-1", "1"}},
        UsageCase{"NegativePhilosophersAlone", {"-1"}},
        UsageCase{"MostNegativePhilosophers", {"-2147483648", "1"}},
        UsageCase{"PhilosophersBeyond32Bits", {"99999999999", "1"}},
        UsageCase{"PhilosophersJustBeyondSignedRange", {"2147483648", "1"}},
        UsageCase{"PhilosophersBeyondUnsignedRange", {"4294967297", "1"}},
        UsageCase{"StepsBeyond32Bits", {"1", "99999999999"}},
        UsageCase{"StepsAboveSignedRange", {"1", "2147483648"}},
        UsageCase{"StepsBelowSignedRange", {"1", "-2147483649"}},
        UsageCase{"StepsBeyond64Bits", {"1", "-99999999999999999999999"}},
        UsageCase{"OneNumberBeyond32Bits", {"99999999999"}}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// A single number is one argument too few, which leads to the usage text; the full path as argv[0]
// must then appear in it unshortened.
TEST(Dinegen, UsageNamesTheProgramAsInvoked) {
  const Result r = run({"1"}, DINEGEN_PATH);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("error: call ") + DINEGEN_PATH +
                       " n k\n"
                       "  n : number of philosophers\n"
                       "  k : number of internal steps\n");
}

TEST(Dinegen, VersionPrintsTheProgramAndVersionText) {
  const Result r = run({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Dining philosophers generator\n  part of Vondrel 4.02-unreleased\n\n");
  EXPECT_EQ(r.err, "");
}

// The same three lines as the usage error, but without the "error: " prefix, on standard output
// and with exit code 0.
TEST(Dinegen, HelpPrintsTheCallWithTheProgramName) {
  const Result r = run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "call dinegen n k\n"
            "  n : number of philosophers\n"
            "  k : number of internal steps\n");
  EXPECT_EQ(r.err, "");

  const Result invoked = run({"--help"}, "/opt/bin/dinegen");
  EXPECT_EQ(invoked.exitCode, 0);
  // Compares the first line only. Without a line feed find gives npos, substr returns the whole
  // text, and the comparison decides without an exception.
  EXPECT_EQ(invoked.out.substr(0, invoked.out.find('\n')), "call /opt/bin/dinegen n k");
}

// Keeps the number as text, so the same digits serve as the argument and as the expected arc
// weight.
struct StepBound {
  const char* name;
  const char* k;
};

void PrintTo(const StepBound& c, std::ostream* os) {
  *os << c.name;
}

class DinegenStepBound : public ::testing::TestWithParam<StepBound> {};

// Derives the expected net from the one-step golden by exchanging the step count in the three
// places where it occurs: the heading, the arc into i1 and the arc out of i2.
TEST_P(DinegenStepBound, PrintsTheExtremeStepCountsAsArcWeights) {
  const std::string k = GetParam().k;
  const Result r = run({"1", k});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  std::string expected = kOnePhilosopherOneStep;
  for (const std::string from : {"k=1 ", "phil0_i1:1;", "phil0_i2:1,"}) {
    std::string to = from;
    // The search for the digit starts at the "=" or ":" so that it passes over digits in the name.
    // In "phil0_i1:1;" the colon is at index 8, so the 1 at index 9 is replaced and not the one in
    // "i1".
    to.replace(from.find('1', from.find_first_of("=:")), 1, k);
    // Each pattern occurs once in the golden. If the golden changed and a pattern were gone,
    // replace would throw on npos and fail the test.
    expected.replace(expected.find(from), from.size(), to);
  }
  EXPECT_EQ(r.out, expected);
}

// These are the limits of a signed 32-bit number. The usage cases hold the values one step beyond
// them, which must be refused.
INSTANTIATE_TEST_SUITE_P(
    Dinegen, DinegenStepBound,
    ::testing::Values(StepBound{"Largest", "2147483647"}, StepBound{"Smallest", "-2147483648"}),
    [](const ::testing::TestParamInfo<StepBound>& info) { return std::string(info.param.name); });

// Counts the occurrences of `what` in `text`.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character, so overlapping matches count too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The numbers 0 to 100 contain 51 even ones, so 455 transitions are expected, 404 regular and 51
// silent. Checking counts and selected pieces stands in for a golden of this size.
TEST(Dinegen, OddTableClosesTheRingAtForkZero) {
  const Result r = run({"101", "3"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  // Four transitions per philosopher and a silent one per even philosopher.
  EXPECT_EQ(count(r.out, "\nTRANSITION "), 4u * 101u + 51u);
  EXPECT_EQ(count(r.out, "_takeleft_silent\n"), 51u);
  EXPECT_EQ(count(r.out, "{ philosopher #"), 101u);
  EXPECT_NE(r.out.find("  tl_99, in_99, tr_99, rn_99,\n  tl_100, in_100, tr_100, rn_100;\n\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("  phil100_id, phil100_i1, phil100_i2, phil100_ea, phil100_i0,\n"
                       "  fork_0, fork_1, "),
            std::string::npos);
  EXPECT_NE(r.out.find("fork_99, fork_100;\nSYNCHRONOUS\n"), std::string::npos);
  // The right fork of the last philosopher is (100 + 1) mod 101 = 0, which closes the ring.
  EXPECT_NE(r.out.find("CONSUME phil100_i2:3, fork_0;\n"), std::string::npos);
  const std::string tail = "PRODUCE phil100_id, fork_100, fork_0;\nSYNCHRONIZE rn_100;\n\n";
  // Guards the subtraction below, which would wrap around for a shorter output and make substr
  // throw.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

} // namespace
