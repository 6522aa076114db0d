#pragma once

// Bounds on what an outside xlsx package may make the reader hold: far above
// any recognised table, far below what would exhaust the machine.

#include <QtGlobal>

namespace ZorTableRecReadLimits {

constexpr qint64 kMaxEntries = 10000;
constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;
// Inflated parts in all; also the most archive bytes read from a device.
constexpr qint64 kMaxInflatedBytes = 256 * 1024 * 1024;
constexpr qint64 kMaxPackageBytes = kMaxInflatedBytes;
// Cells in the used range (rows times columns) of one sheet, and of all sheets.
constexpr int kMaxSheetCells = 1000000;
constexpr int kMaxWorkbookCells = 2000000;
// Elements inside elements: spreadsheet parts nest a dozen deep.
constexpr int kMaxElementDepth = 256;
// Elements of the styles part, which a save with borders holds as a document
// tree: a workbook at the 64,000 cell formats spreadsheet programs allow
// needs about half of it.
constexpr int kMaxStyleElements = 250000;

} // namespace ZorTableRecReadLimits
