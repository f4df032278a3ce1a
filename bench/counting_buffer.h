#pragma once

#include <cstddef>
#include <streambuf>

namespace bench {

/// A stream buffer that counts and drops what it is given, so that only the writer is measured.
class CountingBuffer : public std::streambuf {
public:
  std::size_t count() const { return count_; }

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      ++count_;
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count_ += static_cast<std::size_t>(n);
    return n;
  }

private:
  std::size_t count_ = 0;
};

} // namespace bench
