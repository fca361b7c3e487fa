/*
 * Translates between the single characters that say what a symbol's feed delivers and the numbered
 * quote fields built on them. When a record is attached, its characters are expanded into an
 * ordered string of id bytes without duplicates; in the other direction, a wanted field is turned
 * into the characters to request, chosen mainly from those the symbol has. A field set copies the
 * characters at attach time and holds its record until it is destroyed, assigned over or moved
 * from. Separate helpers cut single values out of delimited feed texts.
 */
#include "store/fields/field_set.h"

#include <cstring>

#include "store/fields/field_ids.h"
#include "store/symbols/symbol_record.h"

// Strings serve here as small ordered sets of bytes, and the first insertion fixes a byte's place.
// Ids from 128 up are negative where char is signed, so searches must cast to char as this one
// does.
void AddUniqueChar(std::string& text, unsigned char byte) {
  if (text.find(static_cast<char>(byte)) == std::string::npos) text.push_back(static_cast<char>(byte));
}

// "ABCZ4" followed by blanks passes with letter Z and digit 4. "ABCZ24" fails, since the character
// before the last digit is 2 and not a month letter.
bool HasFuturesMonthSuffix(const std::string& code) {
  size_t end = code.size();
  while (end > 0 && (code[end - 1] == ' ' || code[end - 1] == '\t' || code[end - 1] == '\r' || code[end - 1] == '\n'))
    --end;
  if (end < 2) return false;
  const char letter = code[end - 2];
  const char digit = code[end - 1];
  // The test for a zero byte is needed because strchr also finds the terminator of the letter list
  // and would accept it as a month.
  return letter != '\0' && std::strchr(kFuturesMonthLetters, letter) != nullptr && digit >= '0' && digit <= '9';
}

namespace {

// The field ids each feed character lists, in order (0-terminated).
const unsigned char* IdsOfFeedChar(char c) {
  // These lists overlap on purpose of the lookup: 151 is listed by several characters, and
  // AddUniqueChar drops the repeats. Zero ends a list, so it can never be an id, and an id must
  // fit in one byte. GetSourceChars holds the opposite direction in its own switch, so a new
  // character has to be entered in both.
  static const unsigned char kBang[] = {151, 0};
  static const unsigned char kQuote[] = {155, 160, 0};
  static const unsigned char kDollar[] = {138, 0};
  static const unsigned char kOpen[] = {158, 164, 165, 166, 151, 199, 201, 0};
  static const unsigned char kClose[] = {159, 164, 165, 166, 152, 200, 202, 0};
  static const unsigned char k0[] = {139, 140, 153, 0};
  static const unsigned char k1[] = {129, 131, 132, 133, 134, 135, 136, 137, 170, 171, 172, 173, 174, 162, 0};
  static const unsigned char k2[] = {130, 131, 163, 0};
  static const unsigned char k3[] = {133, 134, 135, 136, 137, 170, 171, 172, 173, 174, 162, 163, 207, 208, 0};
  static const unsigned char k4[] = {144, 146, 0};
  static const unsigned char k5[] = {145, 146, 0};
  static const unsigned char k6[] = {147, 190, 0};
  static const unsigned char k7[] = {190, 0};
  static const unsigned char k9[] = {129, 130, 131, 132, 134, 135, 136, 137, 170, 171, 172, 173, 174, 0};
  static const unsigned char kLess[] = {156, 166, 167, 168, 191, 193, 195, 197, 0};
  static const unsigned char kGreater[] = {157, 166, 167, 168, 192, 194, 196, 198, 0};
  static const unsigned char kAt[] = {152, 0};
  static const unsigned char kA[] = {156, 164, 0};
  static const unsigned char kB[] = {156, 165, 0};
  static const unsigned char kC[] = {157, 164, 0};
  static const unsigned char kD[] = {157, 165, 0};
  static const unsigned char kE[] = {148, 0};
  static const unsigned char kHL[] = {133, 134, 135, 136, 137, 170, 171, 172, 173, 174, 0};
  static const unsigned char kJ[] = {187, 0};
  static const unsigned char kK[] = {188, 0};
  static const unsigned char kM[] = {132, 0};
  static const unsigned char kN[] = {147, 148, 0};
  static const unsigned char kO[] = {154, 0};
  static const unsigned char kP[] = {139, 140, 153, 154, 0};
  static const unsigned char kS[] = {169, 213, 0};
  static const unsigned char kU[] = {156, 157, 0};
  static const unsigned char kV[] = {147, 155, 0};
  static const unsigned char kX[] = {139, 160, 155, 0};
  static const unsigned char kY[] = {139, 0};
  static const unsigned char kZ[] = {140, 0};
  static const unsigned char kLBracket[] = {158, 167, 168, 203, 205, 0};
  static const unsigned char kRBracket[] = {159, 167, 168, 204, 206, 0};
  static const unsigned char kCaret[] = {184, 0};
  static const unsigned char kUnder[] = {185, 0};
  static const unsigned char kBacktick[] = {186, 0};
  static const unsigned char ka[] = {191, 164, 165, 166, 167, 168, 0};
  static const unsigned char kb[] = {192, 0};
  static const unsigned char kc[] = {193, 0};
  static const unsigned char kd[] = {194, 0};
  static const unsigned char ke[] = {195, 0};
  static const unsigned char kf[] = {196, 0};
  static const unsigned char kg[] = {197, 0};
  static const unsigned char kh[] = {198, 0};
  static const unsigned char ki[] = {199, 158, 0};
  static const unsigned char kk[] = {201, 158, 0};
  static const unsigned char km[] = {203, 158, 0};
  static const unsigned char ko[] = {205, 158, 0};
  static const unsigned char kj[] = {200, 159, 0};
  static const unsigned char kl[] = {202, 159, 0};
  static const unsigned char kn[] = {204, 159, 0};
  static const unsigned char kp[] = {206, 159, 0};
  static const unsigned char kq[] = {176, 218, 0};
  static const unsigned char kr[] = {177, 178, 179, 215, 216, 217, 0};
  static const unsigned char ks[] = {180, 181, 182, 212, 213, 214, 0};
  static const unsigned char kt[] = {183, 0};
  static const unsigned char kv[] = {210, 0};
  static const unsigned char kw[] = {211, 0};
  static const unsigned char kLBrace[] = {156, 0};
  static const unsigned char kPipe[] = {149, 150, 151, 152, 0};
  static const unsigned char kRBrace[] = {157, 0};
  // Case matters: k and K stand for different lists. A few characters share one list, such as H
  // with L and 7 with the semicolon.
  switch (c) {
    case '!': return kBang;
    case '"':
    case 'I': return kQuote;
    case '$': return kDollar;
    case '(': return kOpen;
    case ')': return kClose;
    case '0': return k0;
    case '1': return k1;
    case '2': return k2;
    case '3': return k3;
    case '4': return k4;
    case '5': return k5;
    case '6': return k6;
    case '7':
    case ';': return k7;
    case '9': return k9;
    case '<': return kLess;
    case '>': return kGreater;
    case '@': return kAt;
    case 'A': return kA;
    case 'B': return kB;
    case 'C': return kC;
    case 'D': return kD;
    case 'E': return kE;
    case 'H':
    case 'L': return kHL;
    case 'J': return kJ;
    case 'K': return kK;
    case 'M': return kM;
    case 'N': return kN;
    case 'O': return kO;
    case 'P': return kP;
    case 'S': return kS;
    case 'U': return kU;
    case 'V': return kV;
    case 'X': return kX;
    case 'Y': return kY;
    case 'Z': return kZ;
    case '[': return kLBracket;
    case ']': return kRBracket;
    case '^': return kCaret;
    case '_': return kUnder;
    case '`': return kBacktick;
    case 'a': return ka;
    case 'b': return kb;
    case 'c': return kc;
    case 'd': return kd;
    case 'e': return ke;
    case 'f': return kf;
    case 'g': return kg;
    case 'h': return kh;
    case 'i': return ki;
    case 'k': return kk;
    case 'm': return km;
    case 'o': return ko;
    case 'j': return kj;
    case 'l': return kl;
    case 'n': return kn;
    case 'p': return kp;
    case 'q': return kq;
    case 'r': return kr;
    case 's': return ks;
    case 't': return kt;
    case 'v': return kv;
    case 'w': return kw;
    case '{': return kLBrace;
    case '|': return kPipe;
    case '}': return kRBrace;
    // Null means that the character adds no field; BuildFieldIdList passes over it.
    default: return nullptr;
  }
}

}  // namespace

// The order of the result is the five fixed ids, the contract month if the code has one, then the
// ids in feed order. Feed characters "45" add 144, 146 and 145, with 146 entered once although
// both list it. The output is cleared first, so it must not be the same string as either input.
void BuildFieldIdList(const std::string& code, const std::string& feedChars, std::string& fieldIds) {
  fieldIds.clear();
  for (int id : {kFieldTimeGmt, kFieldTime, kFieldMarket, kFieldName, kFieldFurtherCode})
    AddUniqueChar(fieldIds, static_cast<unsigned char>(id));
  if (HasFuturesMonthSuffix(code)) AddUniqueChar(fieldIds, kFieldContractMonth);
  for (char c : feedChars) {
    const unsigned char* ids = IdsOfFeedChar(c);
    if (!ids) continue;
    for (; *ids; ++ids) AddUniqueChar(fieldIds, *ids);
  }
}

// A fixed choice that does not look at what a symbol offers, unlike GetSourceChars: the bid is '1'
// here even for a symbol that delivers it through '9'. Check for 0 before appending the result to
// a text.
char FieldIdToFeedChar(int fieldId) {
  switch (fieldId) {
    case kFieldBid: return '1';
    case kFieldAsk: return '2';
    case kFieldBidAsk: return '9';
    case kFieldLast: return '3';
    case kFieldPercentChange: return 'Y';
    case kFieldChange: return 'Z';
    case kFieldHigh: return '4';
    case kFieldLow: return '5';
    case kFieldCumVolume: return '6';
    case kFieldCumTurnover: return 'E';
    case kFieldPreviousClose: return '0';
    case kFieldOpen: return 'O';
    case kFieldTime: return 'T';
    default: return 0;
  }
}

// A single slash anywhere in the text makes slash the separator, and blanks then belong to the
// values. The result is a copy and may outlive the text.
std::string GetDelimitedField(std::string_view text, int n) {
  return std::string(DelimitedFieldView(text, n, text.find('/') != std::string_view::npos ? '/' : ' '));
}

// Leading blanks of a value are dropped. With a blank as separator a run of blanks therefore
// counts as one, while "10//30" keeps an empty value 1 between its slashes. Blanks before a slash
// stay: value 0 of "10 /20" is "10" with one blank. The view is valid only as long as the text
// behind it.
std::string_view DelimitedFieldView(std::string_view text, int n, char sep) {
  const size_t len = text.size();
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    while (pos < len && text[pos] == ' ') ++pos;
    while (pos < len && text[pos] != sep) ++pos;
    // The text ended before the separator was found, so value n does not exist.
    if (pos >= len) return {};
    ++pos;  // over the separator
  }
  while (pos < len && text[pos] == ' ') ++pos;
  // A value that opens with a bracket runs to the closing one instead of the separator: value 0 of
  // "[1 2]" is "1 2". If no closing bracket follows, it runs to the end of the text.
  char end = sep;
  if (pos < len && text[pos] == '[') {
    while (pos < len && text[pos] == '[') ++pos;
    end = ']';
  }
  size_t stop = pos;
  while (stop < len && text[stop] != end) ++stop;
  // The position is at most the length here, which substr accepts, so a text ending in a separator
  // gives an empty view.
  return text.substr(pos, stop - pos);
}

// Without a directory, or with a code it does not know, the set stays empty and GetRecord gives
// null.
CSymbolFieldSet::CSymbolFieldSet(const std::string& code) {
  if (CSymbolDirectory* dir = GetSymbolDirectory()) {
    CSymbolRecordRef rec = dir->FindShared(code);
    if (rec) {
      // Filled before Attach, so that the record is already held when its use is counted.
      m_keepAlive = std::move(rec);
      Attach(m_keepAlive.get());
    }
  }
}

CSymbolFieldSet CSymbolFieldSet::FromRecord(CSymbolRecord* record) {
  CSymbolFieldSet set;
  if (record) {
    set.m_keepAlive = CSymbolRecordRef(record);
    set.Attach(record);
  }
  return set;
}

// Expects a non-null record and a set that holds none, as it does not release an earlier one.
// Characters and ids are a snapshot: later changes to the record's feed characters do not show in
// this set.
void CSymbolFieldSet::Attach(CSymbolRecord* record) {
  m_pRecord = record;
  m_pRecord->AddRef();
  m_strFieldChars = record->GetFieldChars();
  BuildFieldIdList(record->GetCode(), m_strFieldChars, m_strFieldIds);
}

// Gives back the use taken in Attach while m_keepAlive still holds the record, and only then lets
// that go. A second call finds null and releases nothing. The two strings are left for the caller
// to replace.
void CSymbolFieldSet::Detach() {
  if (m_pRecord) m_pRecord->Release();
  m_pRecord = nullptr;
  m_keepAlive.Reset();
}

CSymbolFieldSet::~CSymbolFieldSet() { Detach(); }

CSymbolFieldSet::CSymbolFieldSet(CSymbolFieldSet&& other) noexcept
    : m_pRecord(other.m_pRecord),
      m_keepAlive(std::move(other.m_keepAlive)),
      m_strFieldChars(std::move(other.m_strFieldChars)),
      m_strFieldIds(std::move(other.m_strFieldIds)) {
  // Without this both destructors would release the one use that was taken. The strings are
  // cleared because a moved-from string may still hold text, and the source should answer as an
  // empty set.
  other.m_pRecord = nullptr;
  other.m_strFieldChars.clear();
  other.m_strFieldIds.clear();
}

CSymbolFieldSet& CSymbolFieldSet::operator=(CSymbolFieldSet&& other) noexcept {
  // On self-assignment Detach would drop the very record that is about to be taken over.
  if (this != &other) {
    Detach();
    m_pRecord = other.m_pRecord;
    m_keepAlive = std::move(other.m_keepAlive);
    m_strFieldChars = std::move(other.m_strFieldChars);
    m_strFieldIds = std::move(other.m_strFieldIds);
    other.m_pRecord = nullptr;
    other.m_strFieldChars.clear();
    other.m_strFieldIds.clear();
  }
  return *this;
}

bool CSymbolFieldSet::HasFieldId(int fieldId) const {
  // The cast below keeps only the low byte, so without this test an id of 385 would be looked up
  // as 129.
  if (!IsDerivedByteField(fieldId)) return false;
  return m_strFieldIds.find(static_cast<char>(fieldId)) != std::string::npos;
}

// Adds to what chars already holds, so calls for several fields build one request without repeats.
// A field for which the symbol has no source adds nothing. In the lists given to firstOf the order
// is the order of preference; with eachOf it only sets the order of the output.
void CSymbolFieldSet::GetSourceChars(int fieldId, std::string& chars) const {
  auto add = [&](char c) { AddUniqueChar(chars, static_cast<unsigned char>(c)); };
  // The first present character of the list.
  auto firstOf = [&](const char* list) {
    for (; *list; ++list)
      if (HasChar(*list)) {
        add(*list);
        return true;
      }
    return false;
  };
  // Every present character of the list, in order.
  auto eachOf = [&](const char* list) {
    for (; *list; ++list)
      if (HasChar(*list)) add(*list);
  };
  // Bid/ask pair: 9, else 1 with 2 (2 whether present or not).
  auto bidAsk = [&]() {
    // The single '9' replaces the pair. A symbol with '2' but neither '9' nor '1' adds nothing
    // here.
    if (HasChar('9')) {
      add('9');
    } else if (HasChar('1')) {
      add('1');
      add('2');
    }
  };
  // The last-price tail of the change fields.
  auto changeTail = [&]() {
    if (HasChar('3')) {
      add('3');
    } else if (HasChar('1')) {
      add('1');
      add('2');
    }
  };

  switch (fieldId) {
    case kFieldBid: firstOf("19"); break;
    case kFieldAsk: firstOf("29"); break;
    case kFieldBidAsk: bidAsk(); break;
    case kFieldMid:
      if (HasChar('M'))
        add('M');
      else
        bidAsk();
      break;
    // The order of H and L differs from the list for the earlier and nominal prices below: with
    // both present and no '3', this field takes L and those take H. '9' is a source only for
    // those.
    case kFieldLast: firstOf("3LH1"); break;
    case kFieldLast1:
    case kFieldLast2:
    case kFieldLast3:
    case kFieldLast4:
    case kFieldLast5:
    case kFieldLast6:
    case kFieldLast7:
    case kFieldLast8:
    case kFieldLast9:
    case kFieldNominal1:
    case kFieldNominal2: firstOf("3HL19"); break;
    case kFieldDollarValue: eachOf("$"); break;
    // Y delivers the value itself. Otherwise it takes a base plus a price: with feed characters
    // "0312" the request becomes "03", as '0' is the base and '3' beats the bid/ask pair.
    case kFieldPercentChange:
      if (HasChar('Y')) {
        add('Y');
        break;
      }
      if (HasChar('X')) {
        add('X');
        eachOf("Z");
      } else if (!firstOf("0P")) {
        // With no base to compare against, a price alone would be of no use, so the tail is
        // skipped.
        break;
      }
      changeTail();
      break;
    case kFieldChange:
      if (HasChar('Z')) {
        add('Z');
        break;
      }
      // X is not tried for this field; its id list has 139 but not 140.
      if (!firstOf("0P")) break;
      changeTail();
      break;
    case kFieldHigh: eachOf("4"); break;
    case kFieldLow: eachOf("5"); break;
    case kFieldHighLow: eachOf("45"); break;
    // N lists both 147 and 148. Volume prefers '6' to it while turnover puts N first, so a symbol
    // with "6NE" is asked for '6' and N when both fields are wanted.
    case kFieldCumVolume: firstOf("6NV"); break;
    case kFieldCumTurnover: firstOf("NE"); break;
    case kFieldPairBidVolume:
    case kFieldPairAskVolume: eachOf("|"); break;
    case kFieldBidVolume: firstOf("!|("); break;
    case kFieldAskVolume: firstOf("@|)"); break;
    // P lists both 153 and 154, so asking for the previous close and the open together adds one
    // character. The change fields above prefer '0' instead.
    case kFieldPreviousClose: firstOf("P0"); break;
    case kFieldOpen: firstOf("PO"); break;
    case kFieldOpenInterest: firstOf("VXI"); break;
    case kFieldBuyQueue:
      // The brace lists 156 alone and stands in for A, B and U, which list further ids as well.
      // The '<' is added in either case when present.
      if (HasChar('{'))
        add('{');
      else
        eachOf("ABU");
      eachOf("<");
      break;
    case kFieldSellQueue:
      if (HasChar('}'))
        add('}');
      else
        eachOf("CDU");
      eachOf(">");
      break;
    case kFieldBuyQueueVolume:
      // The round bracket decides the form: with it, the grouped characters are taken, otherwise
      // the single ones for each level.
      if (HasChar('('))
        eachOf("([");
      else
        eachOf("!ikmo");
      break;
    case kFieldSellQueueVolume:
      if (HasChar(')'))
        eachOf(")]");
      else
        eachOf("@jlnp");
      break;
    case kFieldSettlement: eachOf("\"X"); break;
    case kFieldBidOrLast: firstOf("31"); break;
    case kFieldAskOrLast: firstOf("32"); break;
    // For the five depth fields '<' alone decides between grouped and single characters. With feed
    // characters "<>()" the third level asks for "()<>", while without '<' it looks for "cdkl".
    case kFieldDepth1: eachOf(HasChar('<') ? "()AC<>" : "12!@"); break;
    case kFieldDepth2: eachOf(HasChar('<') ? "()BD<>" : "abij"); break;
    case kFieldDepth3: eachOf(HasChar('<') ? "()<>" : "cdkl"); break;
    case kFieldDepth4: eachOf(HasChar('<') ? "<>[]" : "efmn"); break;
    case kFieldDepth5: eachOf(HasChar('<') ? "<>[]" : "ghop"); break;
    case kFieldOptionStrike: eachOf("S"); break;
    case kFieldShares:
    case kFieldExpiryDate: eachOf("q"); break;
    case kFieldEps:
    case kFieldEpsSecond:
    case kFieldEpsPair:
    case kFieldPremiumGearing:
    case kFieldPremium:
    // One character, r, lists six ids, so wanting several of these fields still costs one request
    // character.
    case kFieldGearing: eachOf("r"); break;
    case kFieldPeRatio:
    case kFieldYield:
    case kFieldPeYieldPair:
    case kFieldStrikeConversion:
    case kFieldStrikePrice:
    case kFieldConversionRatio: eachOf("sS"); break;
    case kField52WeekHighLow: eachOf("t"); break;
    case kFieldCaretValue: eachOf("^"); break;
    case kFieldUnderscoreValue: eachOf("_"); break;
    case kFieldBacktickValue: eachOf("`"); break;
    case kFieldJValue: eachOf("J"); break;
    case kFieldKValue: eachOf("K"); break;
    // '7' and the semicolon list 190 alone, whereas '6' brings 147 along and so comes last.
    case kFieldTradedVolume: firstOf("7;6"); break;
    // The level's own character is preferred, with the grouped one as fallback.
    case kFieldBid2: firstOf("a<"); break;
    case kFieldBid3: firstOf("c<"); break;
    case kFieldAsk2: firstOf("b>"); break;
    case kFieldAsk3: firstOf("d>"); break;
    case kFieldBid4: eachOf("e"); break;
    case kFieldAsk4: eachOf("f"); break;
    case kFieldBid5: eachOf("g"); break;
    case kFieldAsk5: eachOf("h"); break;
    // The fallback follows the grouping of the feed lists: '(' covers levels 2 and 3 with 199 and
    // 201, and '[' covers levels 4 and 5 with 203 and 205. The ask side does the same with the
    // closing brackets.
    case kFieldBidVolume2: firstOf("i("); break;
    case kFieldBidVolume3: firstOf("k("); break;
    case kFieldAskVolume2: firstOf("j)"); break;
    case kFieldAskVolume3: firstOf("l)"); break;
    case kFieldBidVolume4: firstOf("m["); break;
    case kFieldBidVolume5: firstOf("o["); break;
    case kFieldAskVolume4: firstOf("n]"); break;
    case kFieldAskVolume5: firstOf("p]"); break;
    case kFieldSpread: eachOf("v"); break;
    case kFieldSpreadText: eachOf("w"); break;
    case kFieldDepth6:
    case kFieldDepth7:
    case kFieldDepth8:
    case kFieldDepth9:
    case kFieldDepth10:
      // These levels have no single characters to fall back on, so without '<' nothing is added,
      // even if '>' or a square bracket is present.
      if (HasChar('<')) eachOf("<>[]");
      break;
    default: break;
  }
}
