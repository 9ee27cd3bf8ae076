/*
 * Defines the kit's exception, a std::runtime_error that carries the given message.
 */
#include "platform/xlkit/XlfException.h"

namespace xlw {

XlfException::XlfException(const std::string& what) : std::runtime_error(what) {}

XlfException::~XlfException() = default;

} // namespace xlw
