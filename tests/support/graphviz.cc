#include "graphviz.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace vondrel {
namespace testing {

namespace {

/// A file in the test's temporary directory, removed again when the object dies.
class TemporaryFile {
public:
  TemporaryFile() : path_(::testing::TempDir() + "vondrel-dot-XXXXXX") {
    const int descriptor = mkstemp(&path_[0]);
    if (descriptor >= 0) {
      close(descriptor);
    } else {
      path_.clear();
    }
  }
  ~TemporaryFile() {
    if (!path_.empty()) {
      unlink(path_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }

private:
  std::string path_;
};

/// Runs dot on the input file with its standard error going to the error file; returns its exit
/// status, 127 when it could not be started and -1 when it did not end normally. No shell is
/// involved, so nothing in a path is interpreted.
int runDot(const std::string& arguments, const std::string& input, const std::string& errors) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_TRUNC, 0);
  std::string format = arguments;
  char program[] = "dot";
  char* argv[] = {program, &format[0], nullptr};
  pid_t child = 0;
  const int started = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    return 127;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

std::string contentsOf(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool dotRuns() {
  TemporaryFile input;
  TemporaryFile errors;
  return !input.path().empty() && !errors.path().empty() && runDot("-V", input.path(), errors.path()) == 0;
}

} // namespace

bool graphvizFound() {
  static const bool found = dotRuns();
  if (!found && std::getenv("CI") != nullptr) {
    ADD_FAILURE() << "Graphviz dot is needed in CI to check the dot output";
  }
  return found;
}

::testing::AssertionResult graphvizAccepts(const std::string& dotText) {
  TemporaryFile input;
  TemporaryFile errors;
  if (input.path().empty() || errors.path().empty()) {
    return ::testing::AssertionFailure() << "cannot create a temporary file";
  }
  std::ofstream(input.path()) << dotText;
  const int status = runDot("-Tsvg", input.path(), errors.path());
  if (status == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "dot -Tsvg exited with " << status << ":\n"
                                       << contentsOf(errors.path()) << "on the text:\n"
                                       << dotText;
}

} // namespace testing
} // namespace vondrel
