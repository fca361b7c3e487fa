// The hidden server-data edit of the monitor grids (Ctrl+Alt+click on a data
// cell): which field character a column's field travels as, and whether a
// key and a new value may go to the server in an IUPU record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CMonitorPage;
class IMonitorGrid;
class QWidget;

// The IUPU field character of a quote field; none for fields the server
// does not take edits of.
std::optional<char> ServerFieldChar(uint16_t fieldId);

// The longest key and value an edit may carry. The record cuts keys to 10
// characters, so a longer one would change another symbol.
inline constexpr size_t kServerEditKeyLength = 10;
inline constexpr size_t kServerEditValueLength = 20;

enum class EServerEditCheck { kOk, kBadKey, kBadValue };

// The symbol (trimmed, upper-cased) and the value the user confirmed: the
// key must be 1 to 10 characters (the record's width) and the value be a short
// ASCII text of at most 20 characters without control characters (an
// empty value is sent as the user left it).
EServerEditCheck CheckServerEdit(const std::string& symbol, const std::string& value);

// Ctrl+Alt+click on data cell (row, col) of a monitor grid: asks for a new
// value and sends it to the quote server; a refused key or value is told.
void EditServerData(QWidget* parent, const CMonitorPage& page, const IMonitorGrid& grid, int row, int col);
