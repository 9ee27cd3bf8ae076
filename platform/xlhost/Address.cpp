/*
 * Parses A1-style cell and range text into zero-based rows and columns, and writes positions back
 * as text. cellShape reads the letters and digits into clamped counters. parseCell and parseArea
 * then reject anything past the sheet. outsideSheet uses cellShape directly, so it can tell an
 * address that is merely too far out from text that is no address at all. The naming functions go
 * the other way, turning zero-based positions into one-based letters and digits.
 */
#include "platform/xlhost/Address.h"

#include <algorithm>

namespace xlhost {

namespace {

// Reads text shaped as "B3" or "$B$3", counting the column and the row no further than one past the sheet's
// last, so a long text cannot overflow them.
bool cellShape(std::string_view t, long& row, long& col)
{
    size_t i = 0;
    // Each '$' is optional and independent, so "B$3" and "$B3" are read too.
    if (i < t.size() && t[i] == '$')
        ++i;
    long c = 0;
    size_t letters = 0;
    for (; i < t.size(); ++i, ++letters) {
        char ch = t[i];
        // Lower-case letters are accepted, so "b3" reads as "B3".
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        // Base 26 with no zero digit: "XFE" gives 24*676+6*26+5 = 16385, and the value stays at
        // kMaxCols+1 however many letters follow.
        c = std::min<long>(c * 26 + (ch - 'A' + 1), kMaxCols + 1);
    }
    if (letters == 0)
        return false;
    if (i < t.size() && t[i] == '$')
        ++i;
    long r = 0;
    size_t digits = 0;
    for (; i < t.size(); ++i, ++digits) {
        // Any non-digit after the row, a trailing space included, rejects the whole text.
        if (t[i] < '0' || t[i] > '9')
            return false;
        r = std::min<long>(r * 10 + (t[i] - '0'), long(kMaxRows) + 1);
    }
    if (digits == 0)
        return false;
    row = r;
    col = c;
    return true;
}

// Column needs no lower bound, since cellShape requires at least one letter and so col is at least
// 1.
bool onSheet(long row, long col) { return row >= 1 && row <= kMaxRows && col <= kMaxCols; }

} // namespace

bool parseCell(std::string_view t, int& row, int& col)
{
    long r, c;
    if (!cellShape(t, r, c) || !onSheet(r, c))
        return false;
    row = static_cast<int>(r - 1);
    col = static_cast<int>(c - 1);
    return true;
}

bool parseArea(std::string_view text, Area& area)
{
    // With no colon, substr(0, npos) is the whole text; "A1:" fails because the empty second part
    // has no letters.
    size_t colon = text.find(':');
    int r1, c1, r2, c2;
    if (!parseCell(text.substr(0, colon), r1, c1))
        return false;
    if (colon == std::string_view::npos) {
        r2 = r1;
        c2 = c1;
    } else if (!parseCell(text.substr(colon + 1), r2, c2)) {
        return false;
    }
    // Corners are normalised into a half-open area, so "C3:A1" and "A1:C3" both give rows 0 to 3
    // and columns 0 to 3.
    area.rowFirst = std::min(r1, r2);
    area.rowEnd = std::max(r1, r2) + 1;
    area.colFirst = std::min(c1, c2);
    area.colEnd = std::max(c1, c2) + 1;
    return true;
}

bool outsideSheet(std::string_view text)
{
    size_t colon = text.find(':');
    // A single cell leaves r2 and c2 at 1, which is on the sheet, so only the first corner
    // decides.
    long r1, c1, r2 = 1, c2 = 1;
    if (!cellShape(text.substr(0, colon), r1, c1))
        return false;
    if (colon != std::string_view::npos && !cellShape(text.substr(colon + 1), r2, c2))
        return false;
    return r1 > kMaxRows || c1 > kMaxCols || r2 > kMaxRows || c2 > kMaxCols;
}

std::string outsideSheetText(std::string_view text)
{
    return "'" + std::string(text) + "' is outside the sheet, whose last row is " + std::to_string(kMaxRows)
        + " and last column " + columnName(kMaxCols - 1);
}

std::string columnName(int col)
{
    std::string s;
    // Bijective base 26: columnName(27) starts with c=28, puts 'B', then c=1 puts 'A' in front,
    // giving "AB".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string cellName(int row, int col) { return columnName(col) + std::to_string(row + 1); }

std::string areaName(const Area& a)
{
    std::string first = cellName(a.rowFirst, a.colFirst);
    if (a.rows() == 1 && a.cols() == 1)
        return first;
    // The second corner is the last cell inside the half-open end.
    return first + ":" + cellName(a.rowEnd - 1, a.colEnd - 1);
}

} // namespace xlhost
