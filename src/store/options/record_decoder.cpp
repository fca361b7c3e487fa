// The record decoder of the field subscription table: one feed field of an
// option's whole record in, the quote field values that depend on it out.
#include <string>

#include "store/fields/field_set.h"
#include "store/items/derived_common.h"
#include "store/options/field_subscription_table.h"
#include "store/options/value_formats.h"

namespace {

using derived::LastChars;
using derived::WithoutLeadingBlanks;

// The part of the ask shown after the bid in the Bid/Ask text: five
// characters when the two prices end alike, else three.
std::string AskTail(const std::string& bid, const std::string& ask) {
  return LastChars(ask, LastChars(bid, 3) == LastChars(ask, 3) ? 5 : 3);
}

std::string JoinList(const std::string (&values)[5]) {
  std::string list = values[0];
  for (int i = 1; i < 5; ++i) {
    list += '/';
    list += values[i];
  }
  return list;
}

}  // namespace

void CFieldSubscriptionTable::DecodeField(std::string code, uint16_t feedChar, std::string newText, int updateKind,
                                          std::string oldText, uint16_t fieldFilter, std::string feedChars,
                                          std::string fieldIds) {
  if (feedChar < '!' || feedChar > '}') return;
  if (feedChars.empty()) feedChars = GetSymbolFieldChars(code);
  if (fieldIds.empty()) BuildFieldIdList(code, feedChars, fieldIds);

  const int kind = updateKind;
  auto F = [fieldFilter](int id) { return fieldFilter == 0 || fieldFilter == id; };
  auto N = [&](int id, const std::string& text) {
    if (F(id)) NotifyField(code, static_cast<uint16_t>(id), text, kind);
  };
  auto carries = [&feedChars](char c) { return feedChars.find(c) != std::string::npos; };
  auto lists = [&fieldIds](int id) { return fieldIds.find(static_cast<char>(id)) != std::string::npos; };
  auto EXT = [&](char c) { return ExtractFieldText(code, static_cast<unsigned char>(c), " "); };
  auto CUR = [&](int id) { return GetFieldValue(code, static_cast<uint16_t>(id)); };
  auto V = [](const std::string& text, int n) { return GetDelimitedField(text, n); };
  auto TIMES = [&] { SetUpdateTimes(code, kind); };

  // Last 1 .. Last 9 move one place back; every step reads before the next
  // step overwrites, and all of it is a trade update.
  auto shift = [&](const std::string& newest) {
    static const int kChain[] = {174, 173, 172, 171, 170, 137, 136, 135, 134};
    for (int i = 0; i + 1 < 9; ++i) {
      if (F(kChain[i])) NotifyField(code, static_cast<uint16_t>(kChain[i]), CUR(kChain[i + 1]), 2);
    }
    if (F(134)) NotifyField(code, 134, newest, 2);
  };
  // 139 and 140 of a price against a reference, unless the feed sends them.
  auto changes = [&](const std::string& price, const std::string& reference) {
    if (!carries('Y')) N(139, FormatPercentChange(price, reference));
    if (!carries('Z')) N(140, FormatNetChange(price, reference));
  };
  auto depth = [&](int id, int slot, const std::string& value) {
    if (!lists(id) || !F(id)) return;
    std::string current = CUR(id);
    FormatDepthText(code, current, value, slot);
    N(id, current);
  };
  // Rebuilds a five-value list: values taken from the new text where given,
  // else from the list's current values.
  auto list = [&](int id, const std::string (&values)[5]) {
    if (lists(id) && F(id)) N(id, JoinList(values));
  };
  auto current = [&](int id, std::string (&out)[5]) {
    const std::string cur = CUR(id);
    for (int i = 0; i < 5; ++i) out[i] = V(cur, i);
  };

  switch (static_cast<char>(feedChar)) {
    // Plain fields: the whole text is the value.
    case '!': N(151, newText); break;
    case '$': N(138, newText); break;
    case '6': N(147, newText); break;
    case '7': N(190, newText); break;
    case '@': N(152, newText); break;
    case 'Y': N(139, newText); break;
    case 'Z': N(140, newText); break;
    case 'E': N(148, newText); break;
    case 'I': N(155, newText); break;
    case 'J': N(187, newText); break;
    case 'K': N(188, newText); break;
    case 'O': N(154, newText); break;
    case 'S': N(169, newText); break;
    case '^': N(184, newText); break;
    case '_': N(185, newText); break;
    case '`': N(186, newText); break;
    case 'q': N(176, newText); break;
    case 't': N(183, newText); break;

    // Pairs.
    case 'N': N(147, V(newText, 0)); N(148, V(newText, 1)); break;
    case 'V': N(147, V(newText, 0)); N(155, V(newText, 1)); break;
    case 'X': N(160, V(newText, 0)); N(155, V(newText, 1)); break;
    case '|': N(149, V(newText, 0)); N(150, V(newText, 1)); break;
    case 'r': N(179, newText); N(177, V(newText, 0)); N(178, V(newText, 1)); break;
    case 's': N(182, newText); N(180, V(newText, 0)); N(181, V(newText, 1)); break;

    case ';':
      // Traded volume inside a fixed-width text, when there is no '7' field.
      if (!carries('7') && !newText.empty()) N(190, newText.size() > 6 ? newText.substr(6, 5) : std::string());
      break;

    case '1': {
      TIMES();
      N(129, newText);
      if (carries('2')) {
        const std::string ask = EXT('2');
        N(131, ask.empty() ? newText : newText + "/" + AskTail(newText, ask));
      }
      if (!carries('3') && kind == 2 && F(134)) shift(oldText);
      if (!carries('3')) {
        N(162, newText);
        N(133, newText);
        std::string ref = EXT('0');
        if (ref.empty()) ref = V(EXT('P'), 0);
        if (!ref.empty()) changes(newText, ref);
      }
      if (!carries('M')) N(132, FormatMidPrice(newText, EXT('2')));
      break;
    }
    case '2': {
      TIMES();
      N(130, newText);
      if (carries('1')) {
        const std::string bid = WithoutLeadingBlanks(EXT('1'));
        N(131, bid + "/" + AskTail(bid, newText));
      }
      if (!carries('3')) N(163, newText);
      if (!carries('M')) N(132, FormatMidPrice(newText, EXT('1')));
      break;
    }
    case '3': {
      TIMES();
      if (kind == 2 && F(133)) shift(CUR(133));
      N(162, newText);
      N(163, newText);
      N(133, newText);
      std::string ref = EXT('0');
      if (ref.empty()) ref = V(EXT('P'), 0);
      if (!ref.empty()) changes(newText, ref);
      break;
    }
    case '9': {
      TIMES();
      const std::string previousBid = WithoutLeadingBlanks(V(oldText, 0));
      const std::string bid = V(newText, 0);
      const std::string ask = V(newText, 1);
      N(129, bid);
      N(130, ask);
      N(131, bid + "/" + ask);
      if (!carries('M')) N(132, FormatMidPrice(bid, ask));
      if (!lists(133) && kind == 2 && F(134)) shift(previousBid);
      break;
    }
    case 'L':
      TIMES();
      if (kind == 2 && F(133)) shift(CUR(133));
      N(133, newText);
      break;
    case 'M':
      TIMES();
      N(132, newText);
      break;

    case '0': {
      N(153, newText);
      // A settlement price is the reference instead (the '"' case).
      if (!EXT('"').empty()) break;
      std::string price = EXT('3');
      if (price.empty()) price = CUR(129);
      if (price.empty()) break;
      changes(price, newText);
      break;
    }
    case 'P': {
      const std::string close = V(newText, 0);
      N(153, close);
      N(154, V(newText, 1));
      std::string price = EXT('3');
      if (price.empty()) price = CUR(129);
      if (price.empty()) price = EXT('1');
      if (price.empty()) break;
      changes(price, close);
      break;
    }
    case '"': {
      N(160, newText);
      std::string price = CUR(133);
      if (price.empty()) price = CUR(129);
      if (price.empty()) break;
      changes(price, newText);
      break;
    }

    case '4':
      N(144, newText);
      if (carries('5')) {
        const std::string low = WithoutLeadingBlanks(EXT('5'));
        N(146, low.empty() ? newText : newText + "/" + low);
      }
      break;
    case '5':
      N(145, newText);
      if (carries('4')) N(146, WithoutLeadingBlanks(EXT('4')) + "/" + newText);
      break;

    // Market depth: level texts first, then the five-value lists.
    case '(':
    case ')': {
      const bool bid = feedChar == '(';
      const int slot = bid ? 1 : 3;
      const std::string n0 = V(newText, 0), n1 = V(newText, 1), n2 = V(newText, 2);
      depth(164, slot, n0);
      depth(165, slot, n1);
      depth(166, slot, n2);
      const int id = bid ? 158 : 159;
      std::string cur[5];
      current(id, cur);
      if (carries(bid ? '[' : ']')) {
        list(id, {n0, n1, n2, cur[3], cur[4]});
      } else if (lists(id) && F(id)) {
        N(id, n0 + "/" + n1 + "/" + n2);
      }
      break;
    }
    case '[':
    case ']': {
      const bool bid = feedChar == '[';
      const int slot = bid ? 1 : 3;
      const std::string n0 = V(newText, 0), n1 = V(newText, 1);
      depth(167, slot, n0);
      depth(168, slot, n1);
      const int id = bid ? 158 : 159;
      std::string cur[5];
      current(id, cur);
      list(id, {cur[0], cur[1], cur[2], n0, n1});
      break;
    }
    case '<':
    case '>': {
      const bool bid = feedChar == '<';
      const int slot = bid ? 2 : 4;
      const std::string n0 = V(newText, 0), n1 = V(newText, 1), n2 = V(newText, 2);
      depth(166, slot, n0);
      depth(167, slot, n1);
      depth(168, slot, n2);
      const int id = bid ? 156 : 157;
      const bool levelCounts = bid ? (carries('A') || carries('B') || carries('U') || carries('{'))
                                   : (carries('C') || carries('D') || carries('U') || carries('}'));
      if (levelCounts) {
        std::string cur[5];
        current(id, cur);
        list(id, {cur[0], cur[1], n0, n1, n2});
      } else if (lists(id) && F(id)) {
        N(id, n0 + "/" + n1 + "/" + n2);
      }
      break;
    }
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      const bool bid = feedChar == 'A' || feedChar == 'B';
      const int level = (feedChar == 'A' || feedChar == 'C') ? 0 : 1;
      depth(level == 0 ? 164 : 165, bid ? 2 : 4, newText);
      const int id = bid ? 156 : 157;
      std::string cur[5];
      current(id, cur);
      cur[level] = newText;
      list(id, cur);
      break;
    }
    case 'U': {
      if (!lists(156)) break;
      std::string bids[5];
      current(156, bids);
      bids[0] = V(newText, 0);
      list(156, bids);
      std::string asks[5];
      current(157, asks);
      asks[0] = V(newText, 1);
      list(157, asks);
      break;
    }
    case '{':
    case '}': {
      const int id = feedChar == '{' ? 156 : 157;
      std::string cur[5];
      current(id, cur);
      cur[0] = V(newText, 0);
      cur[1] = V(newText, 1);
      list(id, cur);
      break;
    }

    default:
      // Level prices and volumes 2 to 5 are plain fields: 'a' 191 ... 'p' 206.
      if (feedChar >= 'a' && feedChar <= 'p') N(191 + (feedChar - 'a'), newText);
      break;
  }
}
