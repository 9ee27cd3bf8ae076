#pragma once
// How the inner operations read their worksheet arguments and word a failed reading. Optional arguments allow a
// missing value (the default is kept) and refuse an Excel error value; required ones refuse both.
#include "base/Status.h"
#include "base/Str.h"
#include "interfaces/xlbridge/XLArguments.h"
#include "platform/xlkit/XlfOper.h"

#include <initializer_list>

namespace XLGrid::Inner {

// A failed reading in the prefix form: a new error (code -1) whose message is prefix followed by the reading's.
inline VX::Status prefixed(VX::Str const& prefix, VX::Status const& reading) {
  return VX::Status::makeError(VX::Str(prefix).append(reading.message(false)));
}

// The reading of an optional text; `missing` tells afterwards whether the argument was left out.
inline VX::Status readOptionalText(xlw::XlfOper const& in, VX::Str& text, bool& missing) {
  missing = true;
  bool error = false;
  return xlOperToString(in, text, missing, error);
}

inline VX::Status readOptionalText(xlw::XlfOper const& in, VX::Str& text) {
  bool missing;
  return readOptionalText(in, text, missing);
}

inline VX::Status readRequiredText(xlw::XlfOper const& in, VX::Str& text) {
  bool missing = false, error = false;
  return xlOperToString(in, text, missing, error);
}

// An optional flag or integer; a value the host cannot convert throws the kit's exception, as the bridge does.
inline VX::Status readOptionalBool(xlw::XlfOper const& in, bool& flag, bool& missing) {
  missing = true;
  bool error = false;
  return xlOperToBool(in, flag, missing, error);
}

inline VX::Status readOptionalBool(xlw::XlfOper const& in, bool& flag) {
  bool missing;
  return readOptionalBool(in, flag, missing);
}

inline VX::Status readOptionalInteger(xlw::XlfOper const& in, int& number) {
  bool missing = true, error = false;
  return xlOperToInteger(in, number, missing, error);
}

// Optional texts read in turn, each failure in its prefix form; the first failure ends the reading.
struct TextArgument {
  xlw::XlfOper const& in;
  VX::Str& text;
  char const* prefix;
};

inline VX::Status readTexts(std::initializer_list<TextArgument> arguments) {
  for (TextArgument const& argument : arguments) {
    VX::Status status = readOptionalText(argument.in, argument.text);
    if (!status.ok()) return prefixed(argument.prefix, status);
  }
  return VX::Status();
}

// An optional flag whose failed reading takes the prefix form.
inline VX::Status readPrefixedBool(xlw::XlfOper const& in, bool& flag, char const* prefix) {
  VX::Status status = readOptionalBool(in, flag);
  return status.ok() ? status : prefixed(prefix, status);
}

}  // namespace XLGrid::Inner
