/*
 * Translates between formula rows in memory and the text values of one settings section. No state
 * is kept between calls: a caller changes the vector it got from Load and hands the full list back
 * to Save, since a formula absent from that list is gone afterwards.
 */
#include "charttools/spread_formula_list.h"

#include "platform/registry.h"
#include "platform/trim.h"

std::vector<CNamedSpreadFormula> CSpreadFormulaList::Load(const CRegistryStore& store) {
  std::vector<CNamedSpreadFormula> rows;
  for (const std::string& valueName : store.GetValueNames(kSection)) {
    const std::optional<std::string> text = store.GetString(kSection, valueName);
    if (!text || text->size() > kMaxFormula) continue;
    // Only the first separator splits the text; a later one would stay in the formula.
    const size_t rs = text->find(kRecordSeparator);
    if (rs != std::string::npos)
      rows.push_back({text->substr(0, rs), text->substr(rs + 1)});
    else
      rows.push_back({valueName, *text});
  }
  return rows;
}

bool CSpreadFormulaList::Save(CRegistryStore& store, const std::vector<CNamedSpreadFormula>& rows, std::string& error) {
  error.clear();
  // The whole list changes in memory first and reaches the file in one
  // save, so a failure leaves the old file, never half a list.
  store.CreateSection(kSection);
  // Deleting comes before writing, so a renamed or removed formula does not linger under its old
  // value name.
  for (const std::string& valueName : store.GetValueNames(kSection))
    if (store.GetType(kSection, valueName) == CRegistryStore::ValueType::kString)
      store.DeleteValue(kSection, valueName);
  for (const CNamedSpreadFormula& row : rows) {
    const std::string_view name = Trim(row.name);
    const std::string_view formula = Trim(row.formula);
    if (name.empty() || formula.empty() || formula.size() > kMaxFormula) continue;
    store.SetString(kSection, name, formula);
  }
  return store.Save(&error);
}

int CSpreadFormulaList::Find(const std::vector<CNamedSpreadFormula>& rows, std::string_view name) {
  const std::string_view wanted = Trim(name);
  // Of several rows with one name the first is found.
  for (size_t i = 0; i < rows.size(); ++i)
    if (EqualNoCase(Trim(rows[i].name), wanted)) return static_cast<int>(i);
  return -1;
}
