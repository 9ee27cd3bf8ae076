#pragma once
// The host's sheets: names, ids and the constants and results written into their cells. Not a spreadsheet:
// cells hold values, never formulas.
#include "include/Export.h"
#include "platform/xlhost/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xlhost {

class VX_EXPORT Workbook {
public:
    struct Sheet {
        std::string name;
        uint64_t id = 0;
        std::map<std::pair<int, int>, Value> cells; // (row, column) -> value; absent cells are empty
    };

    // Selects a sheet by name (any case), making it with the next free id (1, 2, 3...) or the id given.
    // Throws std::invalid_argument when the id is taken by another sheet or differs from the sheet's own.
    Sheet& sheet(const std::string& name, std::optional<uint64_t> id = std::nullopt);
    // Why sheet(name, id) would throw, or empty when it would not.
    std::string sheetFault(const std::string& name, uint64_t id) const;
    Sheet* find(const std::string& name);
    const Sheet* find(const std::string& name) const;
    const Sheet* findById(uint64_t id) const;
    Sheet* findById(uint64_t id);
    const std::vector<std::unique_ptr<Sheet>>& sheets() const { return sheets_; }

    // Writes rows of constants with the first at cell (A1 style) of the sheet, which is made when missing;
    // empty values clear their cells.
    void put(const std::string& sheet, const std::string& cell, const std::vector<std::vector<Value>>& rows);
    // The value of one cell (A1 style); empty for a cell never written.
    Value cell(const std::string& sheet, const std::string& cell) const;
    Value get(uint64_t sheetId, int row, int col) const;
    void set(uint64_t sheetId, int row, int col, const Value& value);

    // What a reference stands for: one cell's value, or an array of them; nullopt for an unknown sheet or an
    // area too large to hand over.
    std::optional<Value> valuesOf(const Ref& ref) const;
    // A result over a calling area, as an array formula shows it: a scalar in every cell, a one-row or
    // one-column array repeated, #N/A beyond the array, the array cut at the area's edge.
    void writeResult(uint64_t sheetId, const Area& area, const Value& result);

    // "Sheet!A1:B2", the sheet quoted when its name needs it; by id when unknown.
    std::string refName(const Ref& ref) const;
    // The value's literal with references named as refName does.
    std::string literal(const Value& value) const;

private:
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

// A sheet name as a reference writes it: plain, or 'quoted' with quotes doubled.
VX_EXPORT std::string sheetPrefix(const std::string& name);

} // namespace xlhost
