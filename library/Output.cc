#include "Output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "exception.h"
#include "verbose.h"

namespace vondrel {
namespace util {

std::string Output::tempfileTemplate = "/tmp/temp-XXXXXX";
bool Output::keepTempfiles = true;

namespace {

/// A stream buffer that writes to a file descriptor it owns and closes it when destroyed.
class DescriptorBuffer : public std::streambuf {
public:
  explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor), buffer_(bufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  ~DescriptorBuffer() override {
    flushBuffer();
    ::close(descriptor_);
  }

  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

protected:
  int_type overflow(int_type character) override {
    if (!flushBuffer()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }

  int sync() override { return flushBuffer() ? 0 : -1; }

private:
  static constexpr std::size_t bufferSize = 1 << 16;

  /// Writes what the buffer holds; false when the descriptor refuses it.
  bool flushBuffer() {
    const char* next = pbase();
    while (next < pptr()) {
      const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return false;
      }
      next += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  int descriptor_;
  std::vector<char> buffer_;
};

/// What follows the last path separator of the template.
std::string lastPathComponent(const std::string& path) {
  const std::string::size_type separator = path.rfind('/');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

/// The name as seen from the current directory's absolute path, or the name itself when that
/// path is unknown.
std::string inCurrentDirectory(const std::string& name) {
  std::vector<char> directory(4096);
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) {
      return name;
    }
    directory.resize(directory.size() * 2);
  }
  return std::string(directory.data()) + "/" + name;
}

} // namespace

Output::Output() : stream_(nullptr) {
  filename_ = createTmp();
  verbose::status("writing to temporary file '%s'", filename_.c_str());
}

Output::Output(const std::string& filename, const std::string& kind)
    : stream_(nullptr), filename_(filename), kind_(kind) {
  if (filename_ == "-") {
    stream_ = &std::cout;
  } else {
    stream_ = new std::ofstream(filename_, std::ios::out | std::ios::trunc);
  }
  if (!stream_->good()) {
    if (stream_ != &std::cout) {
      delete stream_;
    }
    throw exception::Error("could not write to file '" + filename_ + "'");
  }
  if (filename_ == "-") {
    verbose::status("writing %s to standard output", kind_.c_str());
  } else {
    verbose::status("writing %s to file '%s'", kind_.c_str(), filename_.c_str());
  }
}

std::string Output::createTmp() {
  const std::string component = lastPathComponent(tempfileTemplate);
  // mkstemp creates the file itself (exclusively, mode 0600, another name on a clash), so no
  // other file can be opened in its place between choosing the name and opening it.
  std::vector<char> name(component.begin(), component.end());
  name.push_back('\0');
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    throw exception::Error("could not create to temporary file '" + component + "'");
  }
  // Programs that the library starts (the synthesis programs) do not inherit the open file.
  ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  tempname_ = name.data();
  try {
    tempPath_ = inCurrentDirectory(tempname_);
    tempBuffer_.reset(new DescriptorBuffer(descriptor));
  } catch (...) {
    ::close(descriptor);
    ::remove(tempname_.c_str());
    throw;
  }
  try {
    stream_ = new std::ostream(tempBuffer_.get());
  } catch (...) {
    tempBuffer_.reset();
    ::remove(tempPath_.c_str());
    throw;
  }
  return tempname_;
}

bool Output::isTemporary() const { return !tempname_.empty(); }

Output::~Output() {
  if (stream_ == &std::cout) {
    return;
  }
  delete stream_;
  if (!isTemporary()) {
    verbose::status("closed file '%s'", filename_.c_str());
    return;
  }
  tempBuffer_.reset();
  if (keepTempfiles) {
    verbose::status("closed temporary file '%s'", filename_.c_str());
  } else if (std::remove(tempPath_.c_str()) == 0) {
    verbose::status("closed and deleted temporary file '%s'", filename_.c_str());
  } else {
    verbose::status("closed, but could not delete temporary file '%s'", filename_.c_str());
  }
}

std::ostream& Output::stream() const { return *stream_; }

Output::operator std::ostream&() const { return *stream_; }

std::string Output::name() const { return filename_; }

void Output::setTempfileTemplate(std::string templateName) { tempfileTemplate = std::move(templateName); }

void Output::setKeepTempfiles(bool keep) { keepTempfiles = keep; }

} // namespace util
} // namespace vondrel
