/*
 * Keeps the host's sheets and their cells. Each sheet is a separate allocation in sheets_, found
 * by name without case or by id, and sheetFault and sheet keep names and ids unique. Cells are
 * kept sparsely in each sheet's map, ordered by row and then column. set drops empty values, so a
 * cell that is absent from the map is empty. valuesOf reads a reference into a value, writeResult
 * spreads a call's result over the caller's area, and refName and literal name references by sheet
 * name.
 */
#include "platform/xlhost/Workbook.h"
#include "platform/xlhost/NoCase.h"

#include "platform/xlhost/Address.h"

#include <cctype>
#include <stdexcept>

namespace xlhost {

namespace {

constexpr size_t kMaxArrayCells = size_t(1) << 24; // larger areas are refused, not copied

} // namespace

std::string Workbook::sheetFault(const std::string& name, uint64_t id) const
{
    // A known name must come with its own id, and a new name must not reuse another sheet's id.
    // With Sheet1 as id 1, ("Sheet1", 2) and ("Other", 1) both fault, while ("Other", 2) does not.
    if (const Sheet* s = find(name))
        return id == s->id ? std::string() : "sheet " + s->name + " already has id " + std::to_string(s->id);
    if (const Sheet* s = findById(id))
        return "sheet id " + std::to_string(id) + " is taken by " + s->name;
    return std::string();
}

Workbook::Sheet& Workbook::sheet(const std::string& name, std::optional<uint64_t> id)
{
    // An explicit id is checked first, so a clash throws before any sheet is found or made.
    if (id) {
        std::string fault = sheetFault(name, *id);
        if (!fault.empty())
            throw std::invalid_argument(fault);
    }
    if (Sheet* s = find(name))
        return *s;
    // Without an id, the search starts at the sheet count plus one and skips taken ids; with
    // sheets of id 2 and 3, a third sheet gets id 4.
    uint64_t next = id ? *id : sheets_.size() + 1;
    while (!id && findById(next))
        ++next;
    // Each sheet is its own allocation, so references returned earlier stay valid as more sheets
    // are added.
    auto s = std::make_unique<Sheet>();
    s->name = name;
    s->id = next;
    sheets_.push_back(std::move(s));
    return *sheets_.back();
}

Workbook::Sheet* Workbook::find(const std::string& name)
{
    for (auto& s : sheets_)
        if (sameNoCase(s->name, name))
            return s.get();
    return nullptr;
}

// The const overload reuses the search and returns a const pointer, so nothing is changed through
// it.
const Workbook::Sheet* Workbook::find(const std::string& name) const { return const_cast<Workbook*>(this)->find(name); }

Workbook::Sheet* Workbook::findById(uint64_t id)
{
    for (auto& s : sheets_)
        if (s->id == id)
            return s.get();
    return nullptr;
}

const Workbook::Sheet* Workbook::findById(uint64_t id) const { return const_cast<Workbook*>(this)->findById(id); }

void Workbook::put(const std::string& sheetName, const std::string& at, const std::vector<std::vector<Value>>& rows)
{
    int row, col;
    if (!parseCell(at, row, col))
        throw std::invalid_argument("not a cell: " + at);
    Sheet& s = sheet(sheetName);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // Each constant is checked against the sheet's edge before it is set, so the cells
            // before an out-of-range one are already written when it throws.
            if (row + r >= size_t(kMaxRows) || col + c >= size_t(kMaxCols))
                throw std::invalid_argument("constants beyond the sheet's edge");
            set(s.id, static_cast<int>(row + r), static_cast<int>(col + c), rows[r][c]);
        }
}

Value Workbook::cell(const std::string& sheetName, const std::string& at) const
{
    int row, col;
    const Sheet* s = find(sheetName);
    // An unknown sheet or a bad cell name reads as an empty value.
    if (!s || !parseCell(at, row, col))
        return Value();
    return get(s->id, row, col);
}

Value Workbook::get(uint64_t sheetId, int row, int col) const
{
    const Sheet* s = findById(sheetId);
    if (!s)
        return Value();
    auto it = s->cells.find({row, col});
    return it == s->cells.end() ? Value() : it->second;
}

void Workbook::set(uint64_t sheetId, int row, int col, const Value& value)
{
    Sheet* s = findById(sheetId);
    // A write to an unknown sheet id is dropped.
    if (!s)
        return;
    // Empty and missing values erase the cell, so the map holds only cells with content; a short
    // integer is stored as a number.
    if (value.is(Value::Kind::Nil) || value.is(Value::Kind::Missing))
        s->cells.erase({row, col});
    else if (value.is(Value::Kind::Int))
        s->cells[{row, col}] = Value(static_cast<double>(value.integer()));
    else
        s->cells[{row, col}] = value;
}

std::optional<Value> Workbook::valuesOf(const Ref& ref) const
{
    const Sheet* s = findById(ref.sheetId);
    const Area& a = ref.area;
    // An area on an unknown sheet, off the sheet, empty or inverted gives no value.
    if (!s || a.rowFirst < 0 || a.colFirst < 0 || a.rowEnd > kMaxRows || a.colEnd > kMaxCols || a.rows() <= 0
        || a.cols() <= 0)
        return std::nullopt;
    // A single cell comes back as its own value, not as a 1x1 array.
    if (a.rows() == 1 && a.cols() == 1)
        return get(ref.sheetId, a.rowFirst, a.colFirst);
    if (size_t(a.rows()) * size_t(a.cols()) > kMaxArrayCells)
        return std::nullopt;
    // Each row is visited from lower_bound at its first column through the cells present in the
    // ordered map; cells not in the map stay empty.
    std::vector<Value> items(size_t(a.rows()) * size_t(a.cols()));
    for (int r = a.rowFirst; r < a.rowEnd; ++r)
        for (auto it = s->cells.lower_bound({r, a.colFirst});
             it != s->cells.end() && it->first.first == r && it->first.second < a.colEnd; ++it)
            items[size_t(r - a.rowFirst) * a.cols() + (it->first.second - a.colFirst)] = it->second;
    return Value::array(a.rows(), a.cols(), std::move(items));
}

void Workbook::writeResult(uint64_t sheetId, const Area& area, const Value& result)
{
    // The result itself unless a reference or nothing must be shown instead: an array is not copied.
    Value resolved;
    const Value* shown = &result;
    // A reference result shows the values it points at; an area that valuesOf refuses shows code
    // 15, #VALUE!.
    if (result.is(Value::Kind::Ref)) {
        auto v = valuesOf(result.ref());
        resolved = v ? std::move(*v) : Value::error(15);
        shown = &resolved;
    }
    if (shown->is(Value::Kind::Null)) {
        resolved = Value::error(36); // no value at all shows as #NUM!
        shown = &resolved;
    }
    for (int r = area.rowFirst; r < area.rowEnd; ++r)
        for (int c = area.colFirst; c < area.colEnd; ++c) {
            // A scalar fills every cell of the area.
            if (!shown->is(Value::Kind::Multi)) {
                set(sheetId, r, c, *shown);
                continue;
            }
            // A one-row or one-column array repeats along the area, and cells beyond the array get
            // code 42, #N/A. For example, a 1x3 result in a 2x4 area shows its three items on both
            // rows and #N/A in the fourth column.
            int i = shown->rows() == 1 ? 0 : r - area.rowFirst;
            int j = shown->cols() == 1 ? 0 : c - area.colFirst;
            if (i < shown->rows() && j < shown->cols())
                set(sheetId, r, c, shown->at(i, j));
            else
                set(sheetId, r, c, Value::error(42));
        }
}

std::string sheetPrefix(const std::string& name)
{
    // A non-empty name of letters, digits, _, . or non-ASCII bytes that does not start with a
    // digit prints bare. Any other name is quoted with inner quotes doubled: it's becomes 'it''s',
    // and an empty name becomes ''.
    bool plain = !name.empty();
    for (char ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'
                || static_cast<unsigned char>(ch) >= 0x80))
            plain = false;
    if (plain && std::isdigit(static_cast<unsigned char>(name[0])))
        plain = false;
    if (plain)
        return name;
    std::string q = "'";
    for (char ch : name) {
        if (ch == '\'')
            q += '\'';
        q += ch;
    }
    return q + "'";
}

std::string Workbook::refName(const Ref& ref) const
{
    const Sheet* s = findById(ref.sheetId);
    // An id with no sheet prints as [id].
    std::string sheet = s ? sheetPrefix(s->name) : "[" + std::to_string(ref.sheetId) + "]";
    Area a = ref.area;
    // An area off the sheet falls back to the id form from Value::literal.
    if (a.rowFirst < 0 || a.colFirst < 0 || a.rows() <= 0 || a.cols() <= 0 || a.rowEnd > kMaxRows
        || a.colEnd > kMaxCols)
        return Value::reference(ref).literal();
    return sheet + "!" + areaName(a);
}

std::string Workbook::literal(const Value& value) const
{
    // References print with their sheet's name; every other kind uses Value::literal.
    if (value.is(Value::Kind::Ref))
        return refName(value.ref());
    return value.literal();
}

} // namespace xlhost
