#pragma once
// The kit's one error: a conversion or a host call that was refused where the caller gave no code slot.
#include "include/Export.h"

#include <stdexcept>
#include <string>

namespace xlw {

class VX_EXPORT XlfException : public std::runtime_error {
public:
    explicit XlfException(const std::string& what);
    ~XlfException() override; // out of line: one typeinfo for every module that catches it
};

} // namespace xlw
