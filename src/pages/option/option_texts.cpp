/*
 * The option page's texts are registered in the string table on first use, then looked up by id to
 * build messages and the chain's captions. OptionText and LoadOptionTexts register before they
 * look anything up, so callers need no set-up call. The chain's captions come from two sources:
 * string ids for the bands, call columns and row labels, and the field name table for the analysis
 * and most table columns.
 */
#include "pages/option/option_texts.h"

#include <cstdint>
#include <optional>

#include "platform/strings.h"
#include "store/fields/field_names.h"

// The work hangs on a function-local static, so it runs once even when threads arrive together;
// later calls only pass the finished initialisation.
void RegisterOptionStrings() {
  static const bool done = [] {
    // Some literals are split before an 'f', 'e' or 'C' because a \x escape takes in every hex
    // digit that follows it. Joined up, "\xB3" and "f" would read as one oversized escape instead
    // of two characters.
    static const CResString texts[] = {
        {kIdsOptionLabel, "Option", "\xB4\xC1\xC5v", "\xC6\xDA\xC8\xA8"},
        {kIdsOptionFuture, "Future",
         "\xB4\xC1\xB3"
         "f",
         "\xC6\xDA\xBB\xF5"},
        {kIdsOptionCash, "Cash",
         "\xB2{\xB3"
         "f",
         "\xCF\xD6\xBB\xF5"},
        {kIdsTotalCall, "Total Call", "\xBB{\xC1\xCA\xC1`\xB6q", "\xC8\xCF\xB9\xBA\xD7\xDC\xC1\xBF"},
        {kIdsTotalPut, "Total Put",
         "\xBB{\xAA"
         "f\xC1`\xB6q",
         "\xC8\xCF\xB9\xC1\xD7\xDC\xC1\xBF"},
        {kIdsCallPutRatio, "Call/Put Ratio",
         "\xBB{\xC1\xCA/\xBB{\xAA"
         "f\xA4\xF1\xB2v",
         "\xC8\xCF\xB9\xBA/\xC8\xCF\xB9\xC1\xB1\xC8\xC2\xCA"},
        {kIdsPutCallRatio, "Put/Call Ratio",
         "\xBB{\xAA"
         "f/\xBB{\xC1\xCA\xA4\xF1\xB2v",
         "\xC8\xCF\xB9\xC1/\xC8\xCF\xB9\xBA\xB1\xC8\xC2\xCA"},
        {kIdsInvalidOption, "%s is an invalid option symbol!",
         "%s \xA4\xA3\xACO\xA6\xB3\xAE\xC4\xAA\xBA\xB4\xC1\xC5v\xA5N\xB8\xB9!",
         "%s \xB2\xBB\xCA\xC7\xD3\xD0\xD0\xA7\xB5\xC4\xC6\xDA\xC8\xA8\xB4\xFA\xBA\xC5!"},
        {kIdsStrikeCaption, "Strike", "\xA6\xE6\xA8\xCF\xBB\xF9", "\xD0\xD0\xCA\xB9\xBC\xDB"},
        {13921, "High/Low",
         "\xB3\xCC\xB0\xAA/\xB3\xCC\xA7"
         "C",
         "\xD7\xEE\xB8\xDF/\xD7\xEE\xB5\xCD"},
        {13922, "(V) Bid", "(\xB6q) \xB6R\xA4J", "(\xC1\xBF) \xC2\xF2\xC8\xEB"},
        {13923, "Ask (V)", "\xBD\xE6\xA5X (\xB6q)", "\xC2\xF4\xB3\xF6 (\xC1\xBF)"},
        {13924, "L.Trade (V)", "\xA6\xA8\xA5\xE6\xBB\xF9 (\xB6q)", "\xB3\xC9\xBD\xBB\xBC\xDB (\xC1\xBF)"},
        {13925, "R.Chg", "\xA4\xC9\xB6^", "\xC9\xFD\xB5\xF8"},
        {13926, "Vol", "\xA6\xA8\xA5\xE6\xB6q", "\xB3\xC9\xBD\xBB\xC1\xBF"},
        {13927, "P.Close/Open",
         "\xAB"
         "e\xA6\xAC/\xB6}\xA5\xAB",
         "\xC7\xB0\xCA\xD5/\xBF\xAA\xCA\xD0"},
        {13928, "O.I", "\xA5\xBC\xA5\xAD\xAD\xDC", "\xCE\xB4\xC6\xBD\xB2\xD6"},
        {kIdsCallOption, "Call Option", "\xBB{\xC1\xCA\xB4\xC1\xC5v", "\xC8\xCF\xB9\xBA\xC6\xDA\xC8\xA8"},
        {kIdsPutOption, "Put Option",
         "\xBB{\xAA"
         "f\xB4\xC1\xC5v",
         "\xC8\xCF\xB9\xC1\xC6\xDA\xC8\xA8"},
        {kIdsSpreadCaption, "C/B Spread", "\xB4\xC1\xB2{\xAEt", "\xC6\xDA\xCF\xD6\xB2\xEE"},
        {kIdsStandardMode, "Standard", "\xBC\xD0\xB7\xC7", "\xB1\xEA\xD7\xBC"},
        {kIdsAnalysisMode, "Analysis", "\xA4\xC0\xAAR", "\xB7\xD6\xCE\xF6"},
    };
    RegisterStrings(texts);
    // Shared with other pages: only when nobody gave it yet.
    static const CResString shared[] = {
        {kIdsOptionItemNotAvailable, "Item %s is not available.", nullptr, nullptr},
    };
    RegisterMissingStrings(shared);
    return true;
  }();
  (void)done;
}

std::string OptionText(int id) {
  RegisterOptionStrings();
  return LoadResString(id);
}

// Only the first "%s" is replaced, and by plain substitution, so a '%' inside the code is not read
// as a format. In English, kIdsInvalidOption with "ABCOZ9" reads "ABCOZ9 is an invalid option
// symbol!". A text without the mark is returned unchanged.
std::string OptionMessage(int id, const std::string& code) {
  std::string text = OptionText(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, code);
  return text;
}

COptionChain::CTexts LoadOptionTexts(const CMonitorDBItemTable* fields) {
  RegisterOptionStrings();
  // The program's field table is read only when the caller has none.
  std::optional<CMonitorDBItemTable> own;
  // The optional lives to the end of the function, so the reference taken next stays valid for
  // every lookup below.
  if (!fields) own.emplace();
  const CMonitorDBItemTable& table = fields ? *fields : *own;
  const int language = GetUiLanguage();
  COptionChain::CTexts texts;
  texts.callBand = LoadResString(kIdsCallOption);
  texts.putBand = LoadResString(kIdsPutOption);
  // The captions of call columns 1 to 9.
  static constexpr int kCaptionIds[9] = {13928, 13927, 13926, 13925, 13924, 13922, 13923, 13921, kIdsStrikeCaption};
  // CTexts starts out with default captions; without the clear, the loaded ones would be appended
  // after them and every column would still show its default.
  texts.standard.clear();
  // Position decides the column, so the ids stand in column order, not numeric order: 13922 comes
  // before 13923.
  for (int id : kCaptionIds) texts.standard.push_back(LoadResString(id));
  texts.analysis.clear();
  for (uint16_t code = 270; code <= 274; ++code) {
    std::string name = table.GetItemName(code, language);
    // A field without a name still gets a caption, such as "Field 270", which keeps the five
    // analysis captions in their places.
    texts.analysis.push_back(name.empty() ? "Field " + std::to_string(code) : name);
  }
  // The table's columns 1 to 9 are the column captions of these column
  // indexes; column 10 has its own text.
  static constexpr int kColumnIndexes[9] = {18, 10, 11, 1, 2, 5, 13, 17, 7};
  texts.table.clear();
  // Here an empty name is pushed as it is: the column has no caption, but those after it do not
  // shift.
  for (int index : kColumnIndexes)
    texts.table.push_back(table.GetItemName(static_cast<uint16_t>(ColumnIndexToFieldId(index)), language));
  // Pushed after the nine names, this becomes the tenth entry, matching
  // COptionChain::kTableColumns.
  texts.table.push_back(LoadResString(kIdsSpreadCaption));
  texts.cash = LoadResString(kIdsOptionCash);
  texts.future = LoadResString(kIdsOptionFuture);
  return texts;
}

// The language is the caller's argument, not the current UI setting. Only 1 gives the English
// text; any other value gives the second one, whose "&E" marks E as the menu's access key.
std::string ExportDataMenuText(int language) {
  return language == 1 ? "Export Data" : "\xBE\xC9\xA5X\xBC\xC6\xBE\xDA(&E)";
}
