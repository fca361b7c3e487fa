// Tab captions of the page classes: a new tab made for a view is named after
// the view's class, in the interface language.
#pragma once

#include <string>
#include <string_view>

enum : int {
  IDS_CAPTION_OPTION = 16558,
  IDS_CAPTION_FOREX = 16568,
  IDS_CAPTION_MONITOR = 16569,
  IDS_CAPTION_CHART = 16570,
  IDS_CAPTION_FULLPAGE = 16571,
  IDS_CAPTION_INTRADAY = 16572,
  IDS_CAPTION_MESSAGE = 16575,
  IDS_CAPTION_PORTFOLIO = 16584,
  IDS_CAPTION_EMPTY = 16585,  // also the placeholder tab's name
  IDS_CAPTION_HEADLINE = 16593,
  IDS_CAPTION_TRADE = 16600,
  IDS_CAPTION_FILTER = 16608,
  IDS_CAPTION_MINDER = 16609,
  IDS_CAPTION_BROWSER = 16610,
  IDS_CAPTION_AHDIFF = 16611,
  IDS_CAPTION_FUTURE = 16612,
  IDS_CAPTION_TEXT = 16613,
  IDS_FILE_NOT_FOUND = 10344,    // "File not found ! ! !"
  IDS_NEW_CHART = 10445,         // "New Chart"
  IDS_OPEN_FILE_FILTER = 10270,  // the Open File dialog's filter
};

// The caption string id of a view class; IDS_CAPTION_EMPTY for any class
// without a caption of its own. Class names compare exactly.
int GetPageClassCaptionId(std::string_view className);

// Adds the captions and the page commands' texts to the string table, once
// (a later call changes nothing).
void RegisterPageStrings();
