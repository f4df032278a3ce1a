#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace vondrel {
namespace util {

/// An output target: a named file, the process's standard output (the name "-") or a temporary
/// file in the current directory named after the last path component of tempfileTemplate. It owns
/// the file it opens and reports opening and closing through verbose::status.
class Output {
public:
  /// A temporary file, created new (never an existing file) with a unique name; throws
  /// exception::Error when no such file can be created.
  Output();
  /// The named file, truncated, or standard output for "-"; the kind says what is written and
  /// appears in the status line. Throws exception::Error when the target cannot be written.
  Output(const std::string& filename, const std::string& kind);
  /// Closes the file; a temporary file is then kept or deleted as keepTempfiles says. Standard
  /// output stays open, and nothing is reported for it.
  ~Output();

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::ostream& stream() const;
  operator std::ostream&() const;
  /// The file name: the name given, "-", or the generated name of a temporary file.
  std::string name() const;

  /// Replaces the template of temporary names; its last six characters are to be "XXXXXX".
  static void setTempfileTemplate(std::string templateName);
  /// Whether temporary files stay on disk after their output is destroyed.
  static void setKeepTempfiles(bool keep);

  /// The template of temporary names, "/tmp/temp-XXXXXX" at first.
  static std::string tempfileTemplate;
  /// Whether temporary files are kept, true at first.
  static bool keepTempfiles;

private:
  /// Creates the temporary file exclusively, opens the stream on it and returns its name.
  std::string createTmp();
  bool isTemporary() const;

  std::ostream* stream_;
  std::string filename_;
  /// The generated name of a temporary file; empty for a named file or standard output.
  std::string tempname_;
  std::string kind_;
  /// Where the temporary file was created, so that it is removed there even when the current
  /// directory changes in between.
  std::string tempPath_;
  /// The buffer that writes to the temporary file's descriptor.
  std::unique_ptr<std::streambuf> tempBuffer_;
};

} // namespace util
} // namespace vondrel
