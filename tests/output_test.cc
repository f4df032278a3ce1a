/*
 * Runs util::Output against real files: an object opens a temporary file, a named file or standard
 * output, hands out a stream, and finishes on destruction. Many tests therefore keep it in an
 * inner block and check file content and status lines afterwards. The temporary file template and
 * the keep switch are static settings shared by all outputs, so the fixture resets them after each
 * test. Failed openings must throw an error that names the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Output.h"
#include "exception.h"
#include "scratch.h"

using namespace vondrel;
using vondrel::testing::fileContent;
using vondrel::testing::fileExists;
using Lines = std::vector<std::string>;

namespace {

/// Whether the name is "temp-" and six letters or digits.
bool isTemporaryName(const std::string& name) {
  // 11 is 5 characters of prefix plus 6 generated ones; checking the length first keeps begin() +
  // 5 in range.
  if (name.size() != 11 || name.compare(0, 5, "temp-") != 0) {
    return false;
  }
  return std::all_of(name.begin() + 5, name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

/// Each test runs in a scratch directory with the default settings, and records status lines.
class OutputTest : public ::testing::Test {
protected:
  // Runs even after a failed assertion, so settings changed by one test do not reach the next.
  ~OutputTest() override {
    util::Output::setTempfileTemplate("/tmp/temp-XXXXXX");
    util::Output::setKeepTempfiles(true);
  }

  vondrel::testing::ScratchDirectory directory;
  vondrel::testing::RecordedStatus status;
};

TEST_F(OutputTest, TwoTemporaryOutputsGetDifferentNamesInTheCurrentDirectory) {
  std::string first;
  std::string second;
  {
    util::Output one;
    util::Output two;
    first = one.name();
    second = two.name();
    one.stream() << "first";
    static_cast<std::ostream&>(two) << "second";
  }
  EXPECT_NE(first, second);
  EXPECT_TRUE(isTemporaryName(first)) << first;
  EXPECT_TRUE(isTemporaryName(second)) << second;
  // The generated name must not be written back into the shared template, or the next output would
  // find no X to replace.
  EXPECT_EQ(util::Output::tempfileTemplate, "/tmp/temp-XXXXXX");
  // Only the last component of the template counts: the files are in the current directory, not in
  // /tmp.
  EXPECT_EQ(fileContent(directory.path() + "/" + first), "first");
  EXPECT_EQ(fileContent(directory.path() + "/" + second), "second");
  // Locals are destroyed in reverse order, so the second file is closed first.
  EXPECT_EQ(status.lines(), (Lines{"writing to temporary file '" + first + "'", "writing to temporary file '" + second + "'",
                                   "closed temporary file '" + second + "'", "closed temporary file '" + first + "'"}));
}

TEST_F(OutputTest, TemporaryFileIsCreatedForTheOwnerOnly) {
  util::Output output;
  struct stat info {};
  ASSERT_EQ(::stat(output.name().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(OutputTest, TemporaryFileIsDeletedWhenTheKeepSwitchIsOff) {
  util::Output::setKeepTempfiles(false);
  std::string name;
  {
    util::Output output;
    name = output.name();
    // Flushed because the file is read by name while the output is still open.
    output.stream() << "text" << std::flush;
    EXPECT_EQ(fileContent(name), "text");
  }
  EXPECT_FALSE(fileExists(name));
  EXPECT_EQ(status.lines().back(), "closed and deleted temporary file '" + name + "'");
}

TEST_F(OutputTest, TemporaryFileIsDeletedWhereItWasCreated) {
  util::Output::setKeepTempfiles(false);
  std::string name;
  {
    util::Output output;
    name = output.name();
    ASSERT_EQ(::mkdir("elsewhere", 0700), 0);
    // The name has no directory part, so deleting by that name from here would miss the file.
    ASSERT_EQ(::chdir("elsewhere"), 0);
  }
  EXPECT_FALSE(fileExists(directory.path() + "/" + name));
  EXPECT_EQ(status.lines().back(), "closed and deleted temporary file '" + name + "'");
  ASSERT_EQ(::chdir(directory.path().c_str()), 0);
}

TEST_F(OutputTest, TemplateWithBlanksAndShellCharactersNamesOneFile) {
  util::Output::setTempfileTemplate("/some/dir/a b;c-XXXXXX");
  util::Output output;
  EXPECT_EQ(output.name().substr(0, 6), "a b;c-");
  // A single entry shows that the blank and the semicolon did not split the name.
  EXPECT_EQ(directory.entries(), (Lines{output.name()}));
}

TEST_F(OutputTest, NamedFileIsWrittenAndReported) {
  {
    util::Output output("result.owfn", "owfn");
    output.stream() << "net";
  }
  EXPECT_EQ(fileContent("result.owfn"), "net");
  EXPECT_EQ(status.lines(), (Lines{"writing owfn to file 'result.owfn'", "closed file 'result.owfn'"}));
}

TEST_F(OutputTest, FileNamesAreArgumentsOfTheStatusLinesNotFormats) {
  { util::Output output("100%s%n", "owfn"); }
  // Used as a format, the %s in the name would ask for an argument; it must come through
  // unchanged.
  EXPECT_EQ(status.lines(), (Lines{"writing owfn to file '100%s%n'", "closed file '100%s%n'"}));
  EXPECT_EQ(status.formats(), (Lines{"writing %s to file '%s'", "closed file '%s'"}));
}

TEST_F(OutputTest, DashWritesToStandardOutputAndIsSilentOnDestruction) {
  ::testing::internal::CaptureStdout();
  {
    util::Output output("-", "sa");
    EXPECT_EQ(&output.stream(), &std::cout);
    output.stream() << "automaton";
  }
  // Written after destruction to show that std::cout was not closed along with the output.
  std::cout << "!";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "automaton!");
  EXPECT_TRUE(std::cout.good());
  EXPECT_EQ(status.lines(), (Lines{"writing sa to standard output"}));
}

TEST_F(OutputTest, FileInAMissingDirectoryThrowsWithItsName) {
  try {
    util::Output output("missing/dir/net.owfn", "owfn");
    FAIL() << "no error";
  } catch (const exception::Error& error) {
    EXPECT_EQ(error.message_, "could not write to file 'missing/dir/net.owfn'");
  }
  // No closing line can follow either, since the destructor does not run when the constructor
  // throws.
  EXPECT_TRUE(status.lines().empty());
}

struct TemplateCase {
  const char* name;
  const char* templateName;
  const char* message;
};

// OutputTest already derives from ::testing::Test, and TestWithParam would bring in that base a
// second time, so only the parameter interface is added.
class OutputTemplate : public OutputTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(OutputTemplate, WithoutSixTrailingXThrows) {
  util::Output::setTempfileTemplate(GetParam().templateName);
  try {
    util::Output output;
    FAIL() << "no error";
  } catch (const exception::Error& error) {
    EXPECT_EQ(error.message_, GetParam().message);
  }
  EXPECT_EQ(util::Output::tempfileTemplate, GetParam().templateName);
  EXPECT_TRUE(directory.entries().empty());
  EXPECT_TRUE(status.lines().empty());
}

// The template must end in six X. The messages quote only the last path component, which is empty
// for a path ending in a slash.
const TemplateCase templateCases[] = {
    {"FiveX", "/tmp/temp-XXXXX", "could not create to temporary file 'temp-XXXXX'"},
    {"XNotAtTheEnd", "/tmp/temp-XXXXXX.sg", "could not create to temporary file 'temp-XXXXXX.sg'"},
    {"NoComponent", "/tmp/", "could not create to temporary file ''"},
};

INSTANTIATE_TEST_SUITE_P(Templates, OutputTemplate, ::testing::ValuesIn(templateCases),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) { return info.param.name; });

TEST_F(OutputTest, TemporaryFileThatCannotBeCreatedThrows) {
  // No file system takes a name this long.
  const std::string component = std::string(300, 'n') + "XXXXXX";
  // With six trailing X the template meets that rule; at 306 characters it fails only when the
  // file is to be created.
  util::Output::setTempfileTemplate("/tmp/" + component);
  try {
    util::Output output;
    FAIL() << "no error";
  } catch (const exception::Error& error) {
    EXPECT_EQ(error.message_, "could not create to temporary file '" + component + "'");
  }
  EXPECT_TRUE(directory.entries().empty());
}

} // namespace
