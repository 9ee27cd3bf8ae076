// The template language of the "Template" kind.
#include <string>

#include "dataservices/schemacatalog/SchemaType.h"
#include "table/Table.h"

namespace VX {

namespace {

constexpr int None = -1000;  // the template character past its end: equal to no value character

// Character codes in messages are the signed bytes.
int code(char c) { return static_cast<int>(static_cast<signed char>(c)); }

// Walks the template t against the value v, appending each failure to result (OK on entry).
void walk(std::string const& t, std::string const& v, Status& result) {
  // Past the end of the template this gives None, so the checks for '<', '>' and a literal
  // character all fail there.
  auto at = [&t](std::size_t p) { return p < t.size() ? code(t[p]) : None; };
  std::size_t p = 0, q = 0;
  bool group = false;
  // Each pass consumes one value character and at least one template character. Example: template
  // "<nn>" against "12" opens the group, checks '1' and '2' as digits, then leaves the loop with p
  // at the closing '>'.
  while (q < v.size()) {
    // Once a failure has been appended, the walk stops at the start of the next pass.
    if (!result.ok()) return;
    if (p >= t.size()) result << " Input longer than template supports";
    if (at(p) == '<') {
      if (group) {
        result << " Embedded template not supported";
      } else {
        group = true;
        // The opening '<' is skipped, so this same pass checks the value character against the
        // first class letter.
        if (++p >= t.size()) result << " Input longer than template supports";
      }
    }
    if (result.ok() && at(p) == '>') {
      if (!group) {
        result << " Template closed when not open";
      } else {
        group = false;
        // A closing '>' is skipped, so the current value character is compared with the literal
        // that follows it.
        if (++p >= t.size()) result << " Input longer than template supports";
      }
    }
    int const c = at(p);
    if (result.ok() && group) {
      char const x = v[q];
      switch (c) {
        case 'n':
          if (x < '0' || x > '9') result << code(x) << " is not a digit";
          break;
        case 'c':
          if (x < 'a' || x > 'z') result << code(x) << " is not a lower case letter";
          break;
        case 'C':
          if (x < 'A' || x > 'Z') result << code(x) << " is not an upper case letter";
          break;
        case 's': break;
        default: result << " Unrecognised template char " << c;
      }
    } else if (code(v[q]) != c) {
      result << " " << v << " and template " << t;
    }
    ++p;
    ++q;
  }
  if (!result.ok()) return;
  // A group that closes at the very end of the template still counts as fully consumed. Without
  // this, "<nn>" would report "12" as shorter.
  if (at(p) == '>') ++p;
  // Template characters left over mean the value ran out first. For example, "1" against "<nn>"
  // stops with p at the second 'n'.
  if (p < t.size()) result << " " << v << " shorter than template " << t;
}

}  // namespace

// Tries each template in turn until one walk leaves the result OK. The loop starts at item 0, so
// the key cell of index 0 is a template too: list({"<nn>"}) gives items 1 and one walk. An entry
// whose text cannot be read, or is empty, is skipped. If no entry is usable, the result stays
// "Template mismatch".
Status TemplateType::validate(Cell const& value) {
  if (definition.isNull()) return Status::makeError(Str("No templates specified"));
  Str const text = value.text();
  Table const& templates = *definition;
  std::size_t const items = templates.items();
  // Starting as an error lets the loop run at least once; each usable template clears it before
  // walking.
  Status result = Status::makeError(Str("Template mismatch"));
  for (std::size_t k = 0; k < items && !result.ok(); ++k) {
    Str pattern;
    if (!templates.at(0, k).get(pattern, 0).ok() || pattern.empty()) continue;
    result.clear();
    walk(pattern.str(), text.str(), result);
  }
  // With fewer than two items the single walk's own failure is returned; otherwise its detail is
  // replaced by one message naming the value.
  if (result.ok() || items < 2) return result;
  return Status::makeError(Str("Unable to match ") + text + " against multiple templates");
}

}  // namespace VX
