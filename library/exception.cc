/*
 * Stores what each exception is built with: every derived class hands its text to Error as
 * message_, and those that know a file and line keep them in fields of their own.
 */
#include "exception.h"

namespace vondrel {
namespace exception {

Error::Error(const std::string& message) : message_(message) {}

InputError::InputError(Type type, const std::string& filename, int line, const std::string& token,
                       const std::string& message)
    : Error(message), type_(type), token_(token), line_(line), filename_(filename) {}

AssertionFailedError::AssertionFailedError(const std::string& file, unsigned line,
                                           const std::string& condition)
    : Error(condition), file_(file), line_(line) {}

NotImplementedError::NotImplementedError(const std::string& message) : Error(message) {}

} // namespace exception
} // namespace vondrel
