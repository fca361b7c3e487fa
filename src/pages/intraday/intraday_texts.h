// The intraday page's texts in the three interface languages.
#pragma once

#include <string>

enum : int {
  IDS_TIME = 33360,
  IDS_VOLUME = 23122,
  IDS_LAST_TRADE = 10417,
  IDS_BUY_SELL = 10457,
  IDS_QUEUE_CAPTIONS = 10449,
  IDS_REQUESTING_SYMBOL = 33445,
  IDS_REQUEST = 10424,
  IDS_REQUEST_TIP = 4001,
  IDS_SYMBOL_LABEL = 10442,
  IDS_BY_DAYS = 10470,
  IDS_TYPE_LABEL = 33556,
  IDS_BLOCK = 33559,
  IDS_VIEW_LIST = 10427,
  IDS_VIEW_QUEUE = 10433,
  IDS_VIEW_PERIOD = 10452,
  IDS_BEGIN_BEFORE_END = 10479,
  IDS_RANGE_TOO_LONG = 10475,
  IDS_ITEM_REFUSED = 10360,
  IDS_ITEM_UNKNOWN = 10362,
  IDS_NO_DATA = 10484,
  IDS_BAD_SYMBOL = 10485,
  IDS_BLOCK_CONDITION = 10486,
  IDS_BLOCK_VOLUME = 10487,
  IDS_TODAY_TRADES = 16594,
  IDS_TODAY_TRADES_COLUMNS = 16595,
};

// The text of an id in the current interface language (the built-in
// texts are registered on first use; loaded resources keep precedence).
std::string IntraText(int id);
