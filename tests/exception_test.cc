/*
 * Pins the version text, the fields that the exception classes keep through copying and catching
 * by base class, and the output of the status functions. Status output is read by capturing stderr
 * around each group of calls. The active status function is a variable shared by the whole
 * process, so the test that swaps it has to put the old value back.
 */
#include <gtest/gtest.h>

#include "exception.h"
#include "verbose.h"
#include "vondrel.h"

using namespace vondrel;

TEST(Version, TextAndPresence) {
  const std::string first = version();
  const std::string second = version();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.substr(0, first.find('\n')), "Vondrel 4.02-unreleased");
  EXPECT_NE(first.find('\n'), std::string::npos);
  EXPECT_NE(first.back(), '\n');
  EXPECT_EQ(libvondrel_is_present(), 0);
}

TEST(Exceptions, KeepTheirFields) {
  const exception::InputError error(exception::InputError::SEMANTIC_ERROR, "net.owfn", 0, "", "bad");
  const exception::InputError copy = error;
  EXPECT_EQ(copy.type_, exception::InputError::SEMANTIC_ERROR);
  EXPECT_EQ(copy.filename_, "net.owfn");
  EXPECT_EQ(copy.line_, 0);
  EXPECT_EQ(copy.token_, "");
  EXPECT_EQ(copy.message_, "bad");

  const exception::AssertionFailedError failed("file.cc", 12, "x > 0");
  EXPECT_EQ(failed.message_, "x > 0");
  EXPECT_EQ(failed.file_, "file.cc");
  EXPECT_EQ(failed.line_, 12u);

  EXPECT_EQ(exception::NotImplementedError("no").message_, "no");
  try {
    throw exception::InputError(exception::InputError::SYNTAX_ERROR, "f", 3, "tok", "msg");
  } catch (const exception::Error& caught) {
    EXPECT_EQ(caught.message_, "msg");
  }
}

TEST(Status, QuietByDefaultAndDefaultStatusFormats) {
  ::testing::internal::CaptureStderr();
  verbose::status("writing %s to file '%s'", "net", "out.owfn");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  verbose::defaultStatus("writing %s to file '%s'", "net", "out.owfn");
  // The default function adds its own line end, so a message that already ends in one leaves an
  // empty line behind.
  verbose::defaultStatus("line\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "VONDREL: writing net to file 'out.owfn'\nVONDREL: line\n\n");

  // Kept so that the default silence returns for tests that run later in the same process.
  const verbose::StatusFunction saved = verbose::status;
  verbose::status = verbose::defaultStatus;
  ::testing::internal::CaptureStderr();
  verbose::status("%d", 42);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VONDREL: 42\n");
  verbose::status = saved;
}
