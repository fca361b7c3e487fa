// Reading the number edits of the parameter pages the way the pages check
// them when they are left or applied: a text that is no number, or a
// number out of its range, is refused with the prompt and the edit gets
// the focus.
#pragma once

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QString;
class QWidget;

namespace paramfields {

// A whole number; with a range, one inside it.
bool ReadInt(QWidget* page, QLineEdit* edit, int64_t& value, std::optional<int64_t> min = std::nullopt,
             std::optional<int64_t> max = std::nullopt);
// A whole number of 0 or more.
bool ReadUnsigned(QWidget* page, QLineEdit* edit, int64_t& value);
bool ReadDouble(QWidget* page, QLineEdit* edit, double& value);

// The entries of a comma-separated list text ("a,b,c,"): the text before
// every comma; `fallback` when the string table has no text `id`.
void FillListFromString(QComboBox* box, int id, const char* fallback, int maxEntries = -1);
// A text of the string table, or `fallback` when it has none.
QString TextOr(int id, const char* fallback);
// An edit's text for a number.
QString NumberText(int64_t value);
QString NumberText(double value);

}  // namespace paramfields
