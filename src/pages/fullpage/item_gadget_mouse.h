// What the item gadgets of text pages and the item objects of object pages
// share when the mouse rests on a broker number or a code: the tip's text,
// the broker groups of a queue, the code test and the code chains that one
// comma list continues over several items.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_types.h"

class CGadgetHost;

// "%04d %s" for a number from 1 to 9999, "%d %s" from 10000; the name
// alone for 0 (the arrow cursor then, the hand for a number).
std::string ItemTipText(long number, const std::string& name);

// Group `cell` (0-3) of a broker queue: 5 characters, blanks beyond the
// value's end.
std::string BrokerGroupAt(const std::string& value, int cell);
// The group's first and fourth characters are digits.
bool BrokerGroupHoldsNumber(const std::string& group);

// 1 when the trimmed text is a code (the cleaned code left in it), else 0
// (a price is left as it is, anything else emptied). Outside the home
// market ("HK") a code never starts with a digit.
int CheckCodeToken(std::string& text, const std::string& market);

// An instrument's name for a tip ('e' in English, else 'c'), converted to
// GB when asked.
std::string TipSymbolName(const CGadgetHost& page, const std::string& code, bool toGB);

// Code lists on one line: types 29, 55, 56, 57 form one chain and 58, 59,
// 60 another, a comma list continued from item to item in that order.
bool IsCodeChainType(long type);
long NextInCodeChain(long type);
long PreviousInCodeChain(long type);

// The code under `point` (relative to the item's top-left) of a chain
// item of type `type` whose line `entries` (cut at commas) is laid over
// `cells` character cells of `width` (the first width mod cells one pixel
// wider, a cell after each entry); `values` are the chain's texts by type.
// Only the first 20 entries are placed. Empty when none.
std::string CodeChainCodeAt(const std::map<long, std::string>& values, long type,
                            const std::vector<std::string>& entries, int width, int height, int cells,
                            CGadgetPoint point);
