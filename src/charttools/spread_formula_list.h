// The user's named spread formulas, kept as text values of the settings
// section "Chart\SpreadFormula": the value name is the formula name, the
// text the formula. Older lists hold "name<RS>formula" in the text (RS is
// character 30); the value name of such an entry is not used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CRegistryStore;

struct CNamedSpreadFormula {
  std::string name;
  std::string formula;
  bool operator==(const CNamedSpreadFormula& other) const = default;
};

class CSpreadFormulaList {
 public:
  static constexpr std::string_view kSection = "Chart\\SpreadFormula";
  static constexpr char kRecordSeparator = 30;
  // Longest formula kept.
  static constexpr size_t kMaxFormula = 1023;

  // The text values of the section in the store's order; values of other
  // types and texts over kMaxFormula bytes are passed over (and kept).
  static std::vector<CNamedSpreadFormula> Load(const CRegistryStore& store);
  // Replaces the section's text values by the rows (names and formulas
  // trimmed; a row without a name or with an empty or over-long formula is
  // left out; of two rows of one name, names compared without regard to
  // case, the later wins) and writes the store in one atomic save. False,
  // with the reason, when the file could not be written (the old file
  // stays).
  static bool Save(CRegistryStore& store, const std::vector<CNamedSpreadFormula>& rows, std::string& error);
  // The row whose name equals `name` without regard to case (both
  // trimmed), or -1.
  static int Find(const std::vector<CNamedSpreadFormula>& rows, std::string_view name);
};
