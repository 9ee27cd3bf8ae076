/*
 * Defines the constructors and destructors of the two host exception types, passing the message to
 * std::runtime_error.
 */
#include "platform/xlhost/HostErrors.h"

namespace xlhost {

HostError::HostError(const std::string& what) : std::runtime_error(what) {}
HostError::~HostError() = default;

ProtocolError::ProtocolError(const std::string& what) : std::runtime_error(what) {}
ProtocolError::~ProtocolError() = default;

} // namespace xlhost
