#pragma once
// The host's two failures: a call it cannot make, and an add-in that broke its rules.
#include "include/Export.h"

#include <stdexcept>
#include <string>

namespace xlhost {

// A call that cannot be made: unknown function, too many arguments, nothing loaded.
class VX_EXPORT HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& what);
    ~HostError() override;
};

// The add-in broke the host's rules: a lent value not handed back or handed back twice, a result the add-in
// does not own, a malformed value, an exception let out.
class VX_EXPORT ProtocolError : public std::runtime_error {
public:
    explicit ProtocolError(const std::string& what);
    ~ProtocolError() override;
};

} // namespace xlhost
