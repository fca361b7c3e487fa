/*
 * Supplies the English wording of the symbol, holiday and stock filter pages: column heads, menu
 * items, labels and messages, each tied to its string id. A single call hands the whole table to
 * the platform's string registration.
 */
#include "pages/search/search_texts.h"

#include "platform/strings.h"

void RegisterSearchStrings() {
  // Static storage keeps the table in place after the function returns. In menu wording a single &
  // marks the access key, as in View &Chart. The logic entry packs two choices into one
  // comma-separated text, AND before OR, the same order as the filter's logicIndex, where 0 is
  // AND.
  static const CResString kTexts[] = {
      {kIdsOnlineFirst, "Please online first ! ! !", nullptr, nullptr},
      {kIdsSymbolColumn, "Symbol", nullptr, nullptr},
      {kIdsDateColumn, "Date", nullptr, nullptr},
      {kIdsHolidayColumn, "Holiday", nullptr, nullptr},
      {kIdsViewChart, "View &Chart", nullptr, nullptr},
      {kIdsViewFullpage, "View &Fullpage", nullptr, nullptr},
      {kIdsAddToMonitor, "Add to &Monitor", nullptr, nullptr},
      {kIdsAddCondition, "&Add", nullptr, nullptr},
      {kIdsRemoveCondition, "&Remove", nullptr, nullptr},
      {kIdsNameColumn, "Name", nullptr, nullptr},
      {kIdsAll, "ALL", nullptr, nullptr},
      {kIdsSearch, "Search", nullptr, nullptr},
      {kIdsMarket, "Market", nullptr, nullptr},
      {kIdsSector, "Sector", nullptr, nullptr},
      {kIdsCondition, "Condition", nullptr, nullptr},
      {kIdsRegion, "Region", nullptr, nullptr},
      {kIdsUnifyItem, "Unify Item", nullptr, nullptr},
      {kIdsComp, "Comp", nullptr, nullptr},
      {kIdsValue, "Value", nullptr, nullptr},
      {kIdsLogic, "Logic", nullptr, nullptr},
      {kIdsStockFilter, "Stock Filter", nullptr, nullptr},
      {kIdsSelectCondition, "Please select the query condition!", nullptr, nullptr},
      {kIdsLogicItems, "AND,OR", nullptr, nullptr},
      {kIdsNoResult, "No Result", nullptr, nullptr},
      {kIdsPermissionDenied, "Permission denied", nullptr, nullptr},
      {kIdsSymbolPage, "Symbol", nullptr, nullptr},
      {kIdsHolidayPage, "Holiday", nullptr, nullptr},
      {kIdsModifyCondition, "&Modify", nullptr, nullptr},
      {kIdsSaveFilter, "&Save", nullptr, nullptr},
      {kIdsLoadFilter, "&Load", nullptr, nullptr},
      {kIdsFuzzySearch, "Fuzzy search", nullptr, nullptr},
      {kIdsByWholeSymbol, "By whole symbol", nullptr, nullptr},
      {kIdsByWholeName, "By whole name", nullptr, nullptr},
      {kIdsByPartOfName, "By part of name", nullptr, nullptr},
  };
  // Ids have to be registered before a page looks up its texts, so this belongs ahead of building
  // the pages.
  RegisterMissingStrings(kTexts);
}
