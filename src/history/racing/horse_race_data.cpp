/*
 * Shows the matrix rows of a race's two selected horses, each cell with estimates from the next
 * race's horse values and from the kWinOdds values. Watch subscribes a race's records on its first
 * use, and OnSymbolReady repeats the step whose symbol was missing. OnItemValue sorts values by
 * category into maps and recomputes what depends on them: a matrix value one cell, a next-race or
 * win value one column, a selection or amount the whole matrix. Nothing is computed before the
 * first selection and an amount are known. The stored values outlive the last watcher.
 */
#include "history/racing/horse_race_data.h"

#include <algorithm>
#include <cmath>

#include "settings/app_settings.h"
#include "store/items/derived_common.h"
#include "store/symbols/symbol_record.h"

namespace {

// Offsets from the item id of the race's "R%dA" record.
constexpr int kSelectionOffset[2][2] = {{111, 116}, {118, 486}};
constexpr int kAmountOffset = 564;
constexpr int kNameOffset = 19;

std::string WinCode(int race) { return "JCWOTN" + std::to_string(race); }

// Name subscriptions are kept apart from the category groups.
int64_t NameGroup(int race, int which) { return 1000000 + race * 2 + which; }

}  // namespace

// Any variant but 1 becomes 0, so m_nVariant can index kSelectionOffset directly.
CHorseRaceData::CHorseRaceData(int variant) : m_nVariant(variant == 1 ? 1 : 0) {}

CHorseRaceData::CHorseRaceData(int variant, CQuoteItemTable* table, CSymbolDirectory* directory)
    : CHorseData(table, directory), m_nVariant(variant == 1 ? 1 : 0) {}

CHorseRaceData::~CHorseRaceData() = default;

// Values within kZero of 0 read "SCR"; SendEstimate relies on this text to recognise an estimate
// it cannot divide by.
std::string CHorseRaceData::ValueText(double value) {
  return std::fabs(value) <= racing::kZero ? std::string("SCR") : racing::FormatOne(value);
}

int CHorseRaceData::Language() const { return m_language ? m_language() : AppSettings().m_nLanguage; }

// Does not insert, because count() on these maps is used to tell whether a race has values.
const double* CHorseRaceData::Find(const std::map<int, Row>& m, int race, int index) const {
  auto r = m.find(race);
  if (r == m.end()) return nullptr;
  auto v = r->second.find(index);
  return v == r->second.end() ? nullptr : &v->second;
}

// Subscribes count records from the symbol's item id plus first, as one group. Horse values take
// every second record, the other lists each one.
void CHorseRaceData::SubscribeList(int race, Category category, const std::string& code, int first, int count) {
  const uint16_t key1 = racing::CategoryKey(category, race);
  if (IsGroupSubscribed(key1)) return;
  const CSymbolRecord* record = FindSymbol(code);
  if (!record) {
    RequestSymbol(code, static_cast<uint16_t>(category * 1000), static_cast<uint16_t>(race));
    return;
  }
  // Matrix cells are numbered from 1 in key2, horses from 0, as OnItemValue expects them.
  const int base = category == kMatrix ? 1 : 0;
  for (int i = 0; i < count; ++i)
    WatchRecord(key1, record->GetItemId() + first + i * (category == kHorse || category == kNextRaceHorse ? 2 : 1),
                key1, static_cast<uint16_t>(base + i));
}

// One symbol carries the selections, the amount and the horse values, so the selection group is
// tested on behalf of the three.
void CHorseRaceData::SubscribeRaceRecords(int race) {
  if (IsGroupSubscribed(racing::CategoryKey(kSelection, race))) return;
  const CSymbolRecord* record = FindSymbol(racing::RaceCode(race));
  if (!record) {
    // Requested under kHorse, the category that OnSymbolReady leads back to this method.
    RequestSymbol(racing::RaceCode(race), static_cast<uint16_t>(kHorse * 1000), static_cast<uint16_t>(race));
    return;
  }
  const int32_t id = record->GetItemId();
  // The two selection records share a group; key2 0 or 1 later decides between m_sel0 and m_sel1.
  WatchRecord(racing::CategoryKey(kSelection, race), id + kSelectionOffset[m_nVariant][0],
              racing::CategoryKey(kSelection, race), 0);
  WatchRecord(racing::CategoryKey(kSelection, race), id + kSelectionOffset[m_nVariant][1],
              racing::CategoryKey(kSelection, race), 1);
  WatchRecord(racing::CategoryKey(kAmount, race), id + kAmountOffset, racing::CategoryKey(kAmount, race), 0);
  SubscribeList(race, kHorse, racing::RaceCode(race), racing::kHorseOffset, racing::kHorses);
}

// The per-horse values of the next race, under keys whose race part is that race.
void CHorseRaceData::SubscribeNextRace(int next) {
  const uint16_t key1 = racing::CategoryKey(kNextRaceHorse, next);
  if (IsGroupSubscribed(key1)) return;
  const CSymbolRecord* record = FindSymbol(racing::RaceCode(next));
  if (!record) {
    RequestSymbol(racing::RaceCode(next), static_cast<uint16_t>(kNextRaceHorse * 1000), static_cast<uint16_t>(next));
    return;
  }
  for (int i = 0; i < racing::kHorses; ++i)
    WatchRecord(key1, record->GetItemId() + racing::kHorseOffset + 2 * i, key1, static_cast<uint16_t>(i));
}

// Subscribes a race only when it is not yet in m_raceList; further watchers of the race just join.
int CHorseRaceData::Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) {
  const int r = ParseRaceItem(code);
  if (!racing::ValidRace(r)) return 0;
  AddSubscriber(int64_t{r} * 1000 + displayNumber, std::move(watcher), false);
  if (std::find(m_raceList.begin(), m_raceList.end(), r) == m_raceList.end()) {
    m_raceList.push_back(r);
    SubscribeRaceRecords(r);
    SubscribeNextRace(r + 1);
    SubscribeList(r, kWinOdds, WinCode(r), 0, racing::kHorses);
    SubscribeList(r, kMatrix, racing::MatrixCode(r), 1, racing::kCells);
  }
  // Only the 28 numbers of the two value rows start a full resend, which carries the names and
  // estimates along.
  if (displayNumber >= kMatrixRow0 && displayNumber < kMatrixRow0 + 2 * racing::kHorses) RecomputeAll(r, 0);
  return 1;
}

int CHorseRaceData::OnSymbolReady(uint16_t key1, uint16_t key2) {
  const int category = key1 / 1000;
  const int race = key2;
  // The race (for category 6, the race before it) must still be watched.
  const int watched = category == kNextRaceHorse ? race - 1 : race;
  if (std::find(m_raceList.begin(), m_raceList.end(), watched) == m_raceList.end()) return 0;
  switch (category) {
    case kHorse: SubscribeRaceRecords(race); break;
    case kNextRaceHorse: SubscribeNextRace(race); break;
    case kWinOdds: SubscribeList(race, kWinOdds, WinCode(race), 0, racing::kHorses); break;
    case kMatrix: SubscribeList(race, kMatrix, racing::MatrixCode(race), 1, racing::kCells); break;
    default: return 0;
  }
  return 1;
}

// One name item per race and selection: a new selection releases the name
// item of the old one.
void CHorseRaceData::SubscribeName(int race, int which, int selection) {
  const CSymbolRecord* record = FindSymbol(racing::RaceCode(race));
  // The selection items were subscribed through this same symbol, so a miss here simply returns
  // without a request.
  if (!record) return;
  // Each horse has a block of four records, and the language picks one of two in it: selection 3
  // is at 19 + 12 = 31, or at 32 when the language is 0 or 1.
  const int32_t item = record->GetItemId() + kNameOffset + 4 * selection + (Language() <= 1 ? 1 : 0);
  // Race 3 uses slots 6 and 7, and its name groups are 1000006 and 1000007.
  const int slot = race * 2 + which;
  auto it = m_nameItem.find(slot);
  // The item depends on the language too, so a repeated selection after a language change still
  // replaces the subscription.
  if (it != m_nameItem.end() && it->second == item && IsGroupSubscribed(NameGroup(race, which))) return;
  ReleaseGroup(NameGroup(race, which));
  m_nameItem[slot] = item;
  WatchRecord(NameGroup(race, which), item, racing::CategoryKey(kName, race), static_cast<uint16_t>(which));
}

void CHorseRaceData::Send(int race, int number, int updateKind, const std::string& text) {
  Notify(int64_t{race} * 1000 + number, "", 0, updateKind, text);
}

// key1 is category * 1000 + race. Text that is empty, unreadable or out of range returns 0 and
// leaves the stored values alone.
int CHorseRaceData::OnItemValue(uint16_t key1, uint16_t key2, const std::string&, uint16_t, int updateKind,
                                const std::string& raw) {
  const std::string value = racing::WithoutChar(racing::Trim(raw), ',');
  if (value.empty()) return 0;
  const int category = key1 / 1000;
  const int r = key1 % 1000;
  switch (category) {
    case kSelection: {
      if (key2 > 1) return 0;
      const std::optional<int64_t> n = derived::LeadingInteger(value);
      // Selections come from the network: only horses 1-14 are taken.
      if (!n || *n < 1 || *n > racing::kHorses) return 0;
      (key2 == 0 ? m_sel0 : m_sel1)[r] = static_cast<int>(*n);
      // The amount may arrive before or after the selection; whichever comes second starts the
      // computation.
      if (m_amount.count(r)) RecomputeAll(r, 2);
      SubscribeName(r, key2, static_cast<int>(*n));
      return 1;
    }
    case kAmount: {
      // Commas are already gone, so "$1,200" is read as 1200.
      const std::optional<double> v = racing::ReadNumber(racing::WithoutChar(value, '$'));
      if (!v) return 0;
      // RecomputeCell and EstimateRows ask only whether an amount exists, not how large it is.
      m_amount[r] = *v;
      if (m_sel0.count(r)) RecomputeAll(r, 2);
      return 1;
    }
    case kHorse:
    case kNextRaceHorse:
    case kWinOdds:
    case kMatrix: {
      const std::optional<double> v = racing::ReadNumber(value);
      if (!v) return 0;
      if (category == kHorse || category == kNextRaceHorse) {
        if (key2 >= racing::kHorses) return 0;
        // Stored under the race the horse runs in. Only the next-race category recomputes at once,
        // for the race before it.
        m_horse[r][key2] = *v;
        if (category == kNextRaceHorse) EstimateFromNextRace(r, key2);
      } else if (category == kWinOdds) {
        if (key2 >= racing::kHorses) return 0;
        m_win[r][key2] = *v;
        EstimateFromWinOdds(r, key2);
      } else {
        if (key2 < 1 || key2 > racing::kCells) return 0;
        m_matrix[r][key2] = *v;
        RecomputeCell(r, key2, updateKind);
      }
      return 1;
    }
    case kName: {
      if (key2 > 1) return 0;
      // Cut to eight bytes, not characters.
      const std::string name = value.substr(0, 8);
      m_names[r * 1000 + key2] = name;
      Send(r, kName0 + 2 * key2, updateKind, name);
      return 1;
    }
    default: return 0;
  }
}

// Visits each of the 196 cells; those outside the selected rows send no values.
void CHorseRaceData::RecomputeAll(int race, int updateKind) {
  for (int k = 1; k <= racing::kCells; ++k) RecomputeCell(race, k, updateKind);
}

// With g at 45 and an estimate of 50 it sends "50.0" and "-10.0%".
void CHorseRaceData::SendEstimate(int race, double g, double estimate, int estimateDisplay, int diffDisplay,
                                  int updateKind) {
  const std::string text = ValueText(estimate);
  Send(race, estimateDisplay, updateKind, text);
  // An estimate of 0 (a scratched horse) has no difference.
  if (text == "SCR")
    Send(race, diffDisplay, updateKind, "SCR");
  else
    Send(race, diffDisplay, updateKind, racing::FormatOne((g - estimate) / estimate * 100) + "%");
}

// Cell 31 is row 30 / 14 + 1 = 3 and column 30 % 14 = 2, so it is shown only if horse 3 is
// selected, at the row's first display number plus 2.
void CHorseRaceData::RecomputeCell(int r, int k, int updateKind) {
  auto i0 = m_sel0.find(r);
  if (i0 == m_sel0.end() || !m_amount.count(r)) return;
  // Names go out before the matrix is checked, so they appear even while no cell has arrived.
  if (auto n = m_names.find(r * 1000); n != m_names.end()) Send(r, kName0, updateKind, n->second);
  if (auto n = m_names.find(r * 1000 + 1); n != m_names.end()) Send(r, kName1, updateKind, n->second);
  if (!m_matrix.count(r)) return;
  const int row = (k - 1) / racing::kHorses + 1;
  const int c = (k - 1) % racing::kHorses;
  auto i1 = m_sel1.find(r);
  int selection, valueDisplay, nextDisplay, nextDiff, winDisplay, winDiff;
  // The first selection is tested first; if both name the same horse, the cell goes to the first
  // row only.
  if (row == i0->second) {
    selection = i0->second;
    valueDisplay = kMatrixRow0, nextDisplay = kNextEstimate0, nextDiff = kNextDiff0;
    winDisplay = kWinEstimate0, winDiff = kWinDiff0;
  } else if (i1 != m_sel1.end() && row == i1->second) {
    selection = i1->second;
    valueDisplay = kMatrixRow1, nextDisplay = kNextEstimate1, nextDiff = kNextDiff1;
    winDisplay = kWinEstimate1, winDiff = kWinDiff1;
  } else {
    return;
  }
  const double* g = Find(m_matrix, r, k);
  if (!g) return;
  Send(r, valueDisplay + c, updateKind, ValueText(*g));
  // Selections count from 1, the horse index from 0. Without this horse's own value the cell has
  // been sent, but neither estimate can be made.
  const double* y = Find(m_horse, r, selection - 1);
  if (!y) return;
  // The two estimates are independent: either is sent as soon as its own source value is known.
  if (const double* next = Find(m_horse, r + 1, c))
    SendEstimate(r, *g, *next * *y * 0.1, nextDisplay + c, nextDiff + c, updateKind);
  if (const double* win = Find(m_win, r, c))
    SendEstimate(r, *g, *win * *y * 0.1, winDisplay + c, winDiff + c, updateKind);
}

// Recomputes column c of both selected rows after a single source value has changed. source is
// null when that value is not stored, and nothing is sent then.
void CHorseRaceData::EstimateRows(int r, int c, const double* source, int display0, int diff0, int display1,
                                  int diff1) {
  auto i0 = m_sel0.find(r);
  if (!source || i0 == m_sel0.end() || !m_amount.count(r) || !m_matrix.count(r)) return;
  auto row = [&](int selection, int display, int diff) {
    // Turns row and column back into a cell number: selection 3 and column 2 give 14 * 2 + 2 + 1 =
    // 31.
    const double* g = Find(m_matrix, r, racing::kHorses * (selection - 1) + c + 1);
    const double* y = Find(m_horse, r, selection - 1);
    if (g && y) SendEstimate(r, *g, *source * *y * 0.1, display + c, diff + c, 2);
  };
  row(i0->second, display0, diff0);
  if (auto i1 = m_sel1.find(r); i1 != m_sel1.end()) row(i1->second, display1, diff1);
}

// A value of race a arrived through the next-race subscription of race a - 1.
void CHorseRaceData::EstimateFromNextRace(int a, int c) {
  EstimateRows(a - 1, c, Find(m_horse, a, c), kNextEstimate0, kNextDiff0, kNextEstimate1, kNextDiff1);
}

void CHorseRaceData::EstimateFromWinOdds(int r, int c) {
  EstimateRows(r, c, Find(m_win, r, c), kWinEstimate0, kWinDiff0, kWinEstimate1, kWinDiff1);
}

int CHorseRaceData::Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) {
  const int r = ParseRaceItem(code);
  if (!racing::ValidRace(r)) return 0;
  RemoveSubscriber(int64_t{r} * 1000 + displayNumber, probe);
  // While any race still has a watcher, the items of the others stay subscribed as well.
  if (HasAnySubscriber() || m_raceList.empty()) return 1;
  // The last gadget left: every race's items go (names too: nobody shows
  // them); the values stay for the next subscription.
  ReleaseAllGroups();
  if (Directory()) Directory()->CancelRequests(GetClientId());
  // The name groups are gone, so their remembered items are dropped with them; emptying the race
  // list makes the next Watch subscribe anew.
  m_nameItem.clear();
  m_raceList.clear();
  return 1;
}
