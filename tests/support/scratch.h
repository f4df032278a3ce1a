#pragma once

#include <string>
#include <vector>

namespace vondrel {
namespace testing {

/// A fresh directory that is the current directory for the object's lifetime; afterwards the
/// former current directory is restored and the directory is removed with everything in it.
class ScratchDirectory {
public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  /// The directory's absolute path.
  const std::string& path() const { return path_; }
  /// The names of the entries in the directory, sorted.
  std::vector<std::string> entries() const;

private:
  std::string path_;
  std::string previous_;
};

/// Collects the library's status lines while it lives (verbose::status points to it) and puts the
/// former status function back afterwards.
class RecordedStatus {
public:
  RecordedStatus();
  ~RecordedStatus();
  RecordedStatus(const RecordedStatus&) = delete;
  RecordedStatus& operator=(const RecordedStatus&) = delete;

  /// The formatted lines so far, and the format texts they were made from.
  const std::vector<std::string>& lines() const;
  const std::vector<std::string>& formats() const;
};

/// The whole content of a file; empty when it cannot be read.
std::string fileContent(const std::string& name);
/// Whether a file of that name exists.
bool fileExists(const std::string& name);

} // namespace testing
} // namespace vondrel
