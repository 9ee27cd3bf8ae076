#pragma once
// Worksheet arguments to the system's types. Every xlOperTo... takes two in-out flags, missing and error: true
// on entry allows that kind of value, true on return reports it, and then the output keeps the caller's value,
// which so acts as the default.
//
// Which readers throw: xlOperToBool, xlOperToInteger and xlOperToDate throw the kit's XlfException when the host
// refuses the conversion (a worksheet function's envelope then leaves the cell without a value and logs the
// function's name). Every other reader here answers with its Status (code -1 on failure) and never throws.
#include "base/AnalyticDouble.h"
#include "base/Status.h"
#include "base/Str.h"
#include "date/Date.h"
#include "include/Export.h"
#include "platform/xlkit/XlfOper.h"

// A missing value: "Missing parameter" at once unless allowed (missing stays true); else missing becomes false.
// An error value: "input is Excel error" unless allowed (error stays true); else error becomes false.
VX_EXPORT VX::Status xlCheckMissingOrError(xlw::XlfOper const& in, bool& missing, bool& error);

// The value as text; an empty result keeps the caller's text. A refused conversion is the error "Conversion to
// string failed : code " + the host's code. A text beginning "#Err" (another function's failure) is the error
// "input '" + text + "' is Varnelt Error" unless error values are allowed and this one was one.
VX_EXPORT VX::Status xlOperToString(xlw::XlfOper const& in, VX::Str& text, bool& missing, bool& error);
// A refused conversion throws the kit's XlfException.
VX_EXPORT VX::Status xlOperToBool(xlw::XlfOper const& in, bool& out, bool& missing, bool& error);
// A refused conversion throws the kit's XlfException.
VX_EXPORT VX::Status xlOperToInteger(xlw::XlfOper const& in, int& out, bool& missing, bool& error);
// A valid number; a refused conversion is the error "Conversion to integer failed : code " + the host's code.
VX_EXPORT VX::Status xlOperToDouble(xlw::XlfOper const& in, VX::AnalyticDouble& out, bool& missing, bool& error);
// A non-empty value read as a serial number (truncated toward zero) of the 1900 system; 0, an empty value and a
// number outside the date range leave out unchanged. A value that has text but is no number throws XlfException.
VX_EXPORT VX::Status xlOperToDate(xlw::XlfOper const& in, VX::Date& out, bool& missing, bool& error);

// The error "Error - " + the text of the host's error code + " detected " (state 2, code -1).
VX_EXPORT VX::Status xlReportError(int code);

// The registry value valueName under key (local machine first, then the current user); the default (empty when
// missing) when the key lacks the value. A missing key fails with the registry's message and out is untouched.
VX_EXPORT VX::Status xlReadRegistryValue(xlw::XlfOper const& key, xlw::XlfOper const& valueName,
                                         xlw::XlfOper const& defaultValue, xlw::XlfOper& out);
