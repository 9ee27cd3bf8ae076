#pragma once
// The one envelope around every worksheet function. It opens the kit's temporary memory for the call, answers the
// function wizard where the member asks it to, runs the inner operation, turns a failed Status into the cell's text
// and a line of log "XL", and turns every exception into a value: nothing ever escapes to the host. What sets one
// member apart from another is a row of data, its Policy, never a code path of its own.
#include <array>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "base/Report.h"
#include "base/Status.h"
#include "base/Str.h"
#include "environment/Logs.h"
#include "platform/xlkit/CellMatrix.h"
#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XlfExcel.h"
#include "platform/xlkit/XlfException.h"
#include "platform/xlkit/XlfOper.h"
#include "platform/xlkit/xlvalue.h"
#include "table/Except.h"

namespace XLGrid {

// What a call from the function wizard gets, with no argument read and nothing done.
enum class WizardAnswer {
  None,    // no test: the inner operation runs for the wizard too
  True,    // TRUE
  Missing  // the result value, made before the test and left untouched
};

// How a warning (state 1) from the inner operation shows.
enum class WarningForm {
  Failure,          // like any failure: the failure prefix and the message, reported at level 2
  Notice,           // "#Warning - " and the message, reported at level 2
  UnreportedNotice  // "#Warning : " and the message, not reported
};

// What the cell gets besides the usual "result on success, failure text otherwise".
enum class Outcome {
  Result,          // the usual
  FalseOnFailure,  // every failure shows FALSE and is not reported at level 2
  AsLeft,          // the status is not looked at; only an Except from the inner operation gives the failure text
  SuccessText,     // success shows the policy's text; no result value is made for the inner operation
  FirstArgument    // the failure text holds the first argument as text between the prefix and the message
};

// Whether the catalogue registers the member with the host; an unregistered one is reached by its symbol alone.
enum class Listing { Registered, Unregistered };

// A member's record: everything that sets it apart. The export, the envelope and the catalogue all read their name
// and argument count from here.
struct Policy {
  char const* name;  // the exported entry point and the catalogued name
  int arguments;     // how many values the entry point takes
  WizardAnswer wizard;
  char const* failurePrefix;  // before the status message; none for members that never show one
  WarningForm warning = WarningForm::Failure;
  Outcome outcome = Outcome::Result;
  char const* successText = nullptr;  // Outcome::SuccessText
  Listing listing = Listing::Registered;
};

// The log every report of the worksheet functions goes to, and the source they name.
inline constexpr char const* kLog = "XL";
inline constexpr char const* kReportSource = "xlwinterface";

template <std::size_t N>
using Arguments = std::array<xlw::XlfOper, N>;

namespace detail {

// Values made on the way out must not throw: a failure to make one gives no value at all.
inline XLValue* textValue(std::string const& text) noexcept {
  try {
    return xlw::XlfOper(text).get();
  } catch (...) {
    return nullptr;
  }
}

inline XLValue* matrixValue(xlw::CellMatrix const& matrix) noexcept {
  try {
    return xlw::XlfOper(matrix).get();
  } catch (...) {
    return nullptr;
  }
}

inline XLValue* errorValue(int code) noexcept {
  try {
    xlw::XlfOper value;
    value.SetError(code);
    return value.get();
  } catch (...) {
    return nullptr;
  }
}

template <std::size_t N, std::size_t... I>
Arguments<N> view(std::array<XLValue*, N> const& raw, std::index_sequence<I...>) {
  return Arguments<N>{xlw::XlfOper(raw[I])...};
}

// Hands back every argument the host lent for freeing (the host marks none today; the rule costs nothing).
template <std::size_t N>
void release(Arguments<N>& arguments) {
  for (xlw::XlfOper& argument : arguments) argument.FreeIfHostOwned();
}

// The value Excel receives never has to be freed by Excel: a lent result is copied to temporary memory first.
inline XLValue* deliver(xlw::XlfOper* result) {
  if (!result) return xlw::XlfOper().get();  // a member without a result value shows the missing value
  if (!result->IsHostOwned()) return result->get();
  xlw::XlfOper copy = result->CopyToTemp();
  result->FreeIfHostOwned();
  return copy.get();
}

inline void report(VX::Status const& status, int line, VX::Log::LogLevel level) {
  VX::Logs::send(kLog, VX::Report(status, kReportSource, line), level).ignore();
}

// The failure as the cell shows it, reported as an error at level 2.
inline XLValue* failure(std::string const& text, int line) {
  report(VX::Status::makeError(VX::Str(text)), line, 2);
  return xlw::XlfOper(text).get();
}

// The kit's own exception leaves the cell without a value; the log still says which function failed and why.
inline void kitFailure(Policy const& policy, char const* what) noexcept {
  try {
    report(VX::Status::makeError(VX::Str(std::string(policy.name) + " failed in the worksheet kit: " + what)), __LINE__,
           2);
  } catch (...) {
  }
}

struct Run {
  VX::Status status;
  bool excepted = false;  // the inner operation threw an Except
};

// What a call that ran out of memory says; by the time it is made, what the call had built is released.
inline constexpr char const* kOutOfMemory = "Out of memory: the call needed more memory than the process could have";

// The inner guard: an Except from the inner operation becomes its status, reported at level 1, and so does
// memory running out; anything else goes on to the outer guard.
template <class Body>
Run guarded(Body&& body) {
  Run run;
  try {
    run.status = body();
  } catch (VX::Except const& e) {
    VX::Status const& status = e.report;
    report(status, __LINE__, 1);
    run.status = status;
    run.excepted = true;
  } catch (std::bad_alloc const&) {
    run.status = VX::Status::makeError(VX::Str(kOutOfMemory));
    report(run.status, __LINE__, 1);
    run.excepted = true;
  }
  return run;
}

template <std::size_t N>
XLValue* conclude(Policy const& policy, Arguments<N>& arguments, Run const& run, xlw::XlfOper* result) {
  VX::Status const& status = run.status;
  std::string const message = status.message(false).str();
  XLValue* shown = nullptr;
  if (policy.outcome == Outcome::AsLeft && !run.excepted) {
    shown = deliver(result);
  } else if (policy.outcome == Outcome::AsLeft) {
    shown = failure(policy.failurePrefix + message, __LINE__);
  } else if (status.ok()) {
    shown = policy.outcome == Outcome::SuccessText ? xlw::XlfOper(policy.successText).get() : deliver(result);
  } else if (policy.outcome == Outcome::FalseOnFailure) {
    shown = xlw::XlfOper(false).get();
  } else if (status.state == VX::Status::warning && policy.warning == WarningForm::UnreportedNotice) {
    shown = xlw::XlfOper("#Warning : " + message).get();
  } else if (status.state == VX::Status::warning && policy.warning == WarningForm::Notice) {
    shown = failure("#Warning - " + message, __LINE__);
  } else {
    std::string text = policy.failurePrefix ? policy.failurePrefix : "";
    if constexpr (N > 0) {
      if (policy.outcome == Outcome::FirstArgument) {
        int refused = 0;
        text += arguments[0].AsString(&refused);
      }
    }
    shown = failure(text + message, __LINE__);
  }
  if (result && shown != result->get()) result->FreeIfHostOwned();
  release(arguments);
  return shown;
}

}  // namespace detail

// Runs one worksheet call. `inner` is called with the argument views and, unless it takes the arguments alone, the
// result value to fill (made missing); it returns the call's Status. The outer guard's answers, in order: the kit's
// exception gives no value (and a line of log "XL" naming the function), memory running out the failure prefix and
// kOutOfMemory, another standard exception its what(), a thrown text that text, a thrown CellMatrix that array,
// anything else #VALUE!.
template <std::size_t N, class Inner>
XLValue* envelope(Policy const& policy, std::array<XLValue*, N> const& raw, Inner&& inner) noexcept {
  try {
    xlw::TempMemoryScope scope;  // left on every way out, before the handlers below run
    Arguments<N> arguments = detail::view(raw, std::make_index_sequence<N>());
    XLValue* early = policy.wizard == WizardAnswer::Missing ? xlw::XlfOper().get() : nullptr;
    if (policy.wizard != WizardAnswer::None && xlw::XlfExcel::Instance().IsCalledByFuncWiz()) {
      detail::release(arguments);
      return early ? early : xlw::XlfOper(true).get();
    }
    if constexpr (std::is_invocable_r_v<VX::Status, Inner&, Arguments<N>&>) {
      detail::Run run = detail::guarded([&] { return inner(arguments); });
      return detail::conclude(policy, arguments, run, nullptr);
    } else {
      xlw::XlfOper result(early);
      detail::Run run = detail::guarded([&] { return inner(arguments, result); });
      return detail::conclude(policy, arguments, run, &result);
    }
  } catch (xlw::XlfException const& e) {
    detail::kitFailure(policy, e.what());
    return nullptr;
  } catch (std::bad_alloc const&) {
    // Outside the inner operation (its arguments, its result): said as the inner guard says it, unreported.
    return detail::textValue(std::string(policy.failurePrefix ? policy.failurePrefix : "") + detail::kOutOfMemory);
  } catch (std::exception const& e) {
    return detail::textValue(e.what());
  } catch (std::string const& text) {
    return detail::textValue(text);
  } catch (char const* text) {
    return detail::textValue(text ? text : "");
  } catch (xlw::CellMatrix const& matrix) {
    return detail::matrixValue(matrix);
  } catch (...) {
    return detail::errorValue(XLERR_VALUE);
  }
}

// The entry point of a member: `envelope` under the member's record, taking exactly the record's argument count.
template <Policy const& member, std::size_t N, class Inner>
XLValue* entry(std::array<XLValue*, N> const& raw, Inner&& inner) noexcept {
  static_assert(N == static_cast<std::size_t>(member.arguments), "an entry point takes its member's arguments");
  return envelope(member, raw, std::forward<Inner>(inner));
}

}  // namespace XLGrid
