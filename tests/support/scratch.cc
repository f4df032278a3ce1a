/*
 * Gives a test a working directory of its own and captures the library's status output. The
 * constructors change process-wide state, the current directory and verbose::status, and the
 * destructors put it back. The captured text and the saved function lie in file-level variables,
 * since a plain function pointer carries no object, so only one recorder may live at a time.
 */
#include "scratch.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <algorithm>

#include <unistd.h>

#include "verbose.h"

namespace vondrel {
namespace testing {

namespace {

std::vector<std::string> recordedLines;
std::vector<std::string> recordedFormats;
verbose::StatusFunction formerStatus = nullptr;

void record(const char* format, ...) {
  char buffer[4096];
  va_list arguments;
  va_start(arguments, format);
  // A longer line is cut to 4095 characters plus the terminating null.
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  recordedLines.emplace_back(buffer);
  recordedFormats.emplace_back(format);
}

} // namespace

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path().string()) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "vondrel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch directory");
  }
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The directory is left before it is removed, and the error_code overloads keep a failure from
  // throwing out of the destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, and tests compare this list with fixed ones.
  std::sort(names.begin(), names.end());
  return names;
}

RecordedStatus::RecordedStatus() {
  recordedLines.clear();
  recordedFormats.clear();
  formerStatus = verbose::status;
  verbose::status = record;
}

RecordedStatus::~RecordedStatus() { verbose::status = formerStatus; }

const std::vector<std::string>& RecordedStatus::lines() const { return recordedLines; }

const std::vector<std::string>& RecordedStatus::formats() const { return recordedFormats; }

std::string fileContent(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

} // namespace testing
} // namespace vondrel
