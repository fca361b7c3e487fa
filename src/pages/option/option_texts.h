// The option page's texts in the three interface languages, and the
// captions of its two grids as the current language gives them.
#pragma once

#include <string>

#include "pages/option/option_chain.h"

enum : int {
  kIdsOptionLabel = 13910,
  kIdsOptionFuture = 13911,
  kIdsOptionCash = 13912,
  kIdsTotalCall = 13913,
  kIdsTotalPut = 13914,
  kIdsCallPutRatio = 13915,
  kIdsPutCallRatio = 13916,
  kIdsInvalidOption = 13917,
  kIdsStrikeCaption = 13920,  // the chain's captions are 13920 to 13928
  kIdsCallOption = 13929,
  kIdsPutOption = 13930,
  kIdsSpreadCaption = 13931,
  kIdsStandardMode = 13943,
  kIdsAnalysisMode = 13944,
  kIdsOptionItemNotAvailable = 10362,
};

// Registers the texts once; later calls do nothing.
void RegisterOptionStrings();
// String `id` in the current interface language.
std::string OptionText(int id);
// String `id` with its "%s" replaced by `code`.
std::string OptionMessage(int id, const std::string& code);

// Every caption and label of the chain and the table in the current
// language: the band, the captions, the analysis field names of 270 to 274
// (`fields`, the field table; the built-in names when null), the table's
// column captions and the row labels.
class CMonitorDBItemTable;
COptionChain::CTexts LoadOptionTexts(const CMonitorDBItemTable* fields);

// "Export Data" of the chain's menu: English in the English interface,
// else the Traditional Chinese text (Big5 bytes).
std::string ExportDataMenuText(int language);
