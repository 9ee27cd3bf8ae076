/*
 * Converts worksheet arguments into the system's text, boolean, integer, number and date types,
 * and reads a registry value. Each reader first runs xlCheckMissingOrError to settle the missing
 * and error flags. It then converts only when readable() finds that the check passed and neither
 * allowed case occurred; otherwise the caller's output stays as its default. xlReadRegistryValue
 * chains three string reads and stops at the first failure.
 */
#include "interfaces/xlbridge/XLArguments.h"

#include <cmath>
#include <limits>
#include <string>

#include "environment/Environment.h"

using VX::Status;
using VX::Str;

namespace {

bool isVarneltError(Str const& text) { return text.str().compare(0, 4, "#Err") == 0; }

// The check passed and the value is neither an allowed missing one nor an allowed error.
bool readable(Status const& status, bool missing, bool error) { return status.ok() && !missing && !error; }

}  // namespace

Status xlCheckMissingOrError(xlw::XlfOper const& in, bool& missing, bool& error) {
  Status status;
  if (in.IsMissing()) {
    // Returns at once, so the error check below never runs for a missing value that is not
    // allowed.
    if (!missing) return Status::makeError("Missing parameter");
  } else {
    missing = false;
  }
  if (in.IsError()) {
    if (!error) status << "input is Excel error";
  } else {
    error = false;
  }
  return status;
}

Status xlOperToString(xlw::XlfOper const& in, Str& text, bool& missing, bool& error) {
  Status status = xlCheckMissingOrError(in, missing, error);
  // A refused missing value returns its error here, before the "#Err" check can add to it.
  if (in.IsMissing() && !missing) return status;
  if (readable(status, missing, error)) {
    int code = 0;
    std::string converted = in.AsString(&code);
    if (code != 0)
      status << "Conversion to string failed : code " << code;
    else if (!converted.empty())
      text = Str(std::move(converted));
  }
  // When nothing was read (an allowed missing or error value), this tests the caller's default
  // text instead. On return, error stays true only when the input was an allowed error value and
  // that text begins with "#Err".
  if (isVarneltError(text)) {
    if (!error) status << "input '" << text << "' is Varnelt Error";
  } else {
    error = false;
  }
  return status;
}

Status xlOperToBool(xlw::XlfOper const& in, bool& out, bool& missing, bool& error) {
  Status status = xlCheckMissingOrError(in, missing, error);
  if (readable(status, missing, error)) out = in.AsBool();
  return status;
}

Status xlOperToInteger(xlw::XlfOper const& in, int& out, bool& missing, bool& error) {
  Status status = xlCheckMissingOrError(in, missing, error);
  if (readable(status, missing, error)) out = in.AsInt();
  return status;
}

Status xlOperToDouble(xlw::XlfOper const& in, VX::AnalyticDouble& out, bool& missing, bool& error) {
  Status status = xlCheckMissingOrError(in, missing, error);
  if (!readable(status, missing, error)) return status;
  int code = 0;
  double number = in.AsDouble(&code);
  if (code != 0)
    status << "Conversion to integer failed : code " << code;
  else
    out = VX::AnalyticDouble(number);
  return status;
}

Status xlOperToDate(xlw::XlfOper const& in, VX::Date& out, bool& missing, bool& error) {
  Status status = xlCheckMissingOrError(in, missing, error);
  if (!readable(status, missing, error)) return status;
  int code = 0;
  std::string text = in.AsString(&code);
  if (code != 0 || text.empty()) return status;
  double number = in.AsDouble();
  // Beyond an int no serial is a date; the cast itself would be undefined there.
  if (number == 0 || !std::isfinite(number) || std::fabs(number) >= double(std::numeric_limits<int>::max()))
    return status;
  // Truncated toward zero, so 45000.75 becomes serial 45000 and -2.5 becomes -2; whether that
  // serial is a date is left to isValid.
  VX::Date date(static_cast<int>(std::trunc(number)));
  if (date.isValid()) out = date;
  return status;
}

Status xlReportError(int code) {
  char const* text = nullptr;
  switch (code) {
    case 0: text = "null value"; break;
    case 7: text = "division by zero"; break;
    case 15: text = "invalid value"; break;
    case 23: text = "invalid reference"; break;
    case 29: text = "unrecognised name"; break;
    case 36: text = "numerical error"; break;
    case 42: text = "value #NA"; break;
    default: break;
  }
  std::string message = "Error - ";
  // Code 7 gives "Error - division by zero detected "; a code without a case keeps its number in
  // the message.
  message += text ? std::string(text) : " Unexpected eror " + std::to_string(code);
  return Status::makeError(Str(message + " detected "));
}

Status xlReadRegistryValue(xlw::XlfOper const& key, xlw::XlfOper const& valueName, xlw::XlfOper const& defaultValue,
                           xlw::XlfOper& out) {
  Str keyText, nameText, defaultText;
  bool missing = false, error = false;
  Status status = xlOperToString(key, keyText, missing, error);
  if (!status.ok()) return status;
  // Each reader reports through the flags, so they are reset before the next argument; the key and
  // the value name may be neither missing nor errors.
  missing = error = false;
  status = xlOperToString(valueName, nameText, missing, error);
  if (!status.ok()) return status;
  // Only the default may be missing, which leaves its text empty.
  missing = true;
  error = false;
  status = xlOperToString(defaultValue, defaultText, missing, error);
  if (!status.ok()) return status;
  Str value;
  status = VX::Environment::readStateVariable(keyText, nameText, value, defaultText);
  if (!status.ok()) return status;
  out.Set(value.str());
  return status;
}
