// Scaffolding of the option subscription tests: option records with a field
// layout written by hand, whole-record texts cut to that layout, and a field
// subscription table wired to the store fixture's item table and directory.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/options/field_subscription_table.h"
#include "store_fixture.h"

namespace optiontest {

using storetest::RecordingWatcher;
using storetest::ValueCall;

// One feed field of a layout and its width in the whole-record text.
struct LayoutField {
  char c;
  int width;
};

// The two-character number of a layout position: 00..99, A0..Z9 (100..359),
// a0..z9 (360..619).
inline std::string PositionText(int n) {
  char text[3] = {0, 0, 0};
  if (n < 100) {
    text[0] = static_cast<char>('0' + n / 10);
  } else if (n < 360) {
    text[0] = static_cast<char>('A' + (n - 100) / 10);
  } else {
    text[0] = static_cast<char>('a' + (n - 360) / 10);
  }
  text[1] = static_cast<char>('0' + n % 10);
  return text;
}

inline std::string RecordItemText(int32_t itemId) {
  char text[32];
  std::snprintf(text, sizeof text, "#%.9ld", static_cast<long>(itemId));
  return text;
}

class OptionFixture : public storetest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    runTime.serverClock.serverTime = CTimeKey(2025, 3, 10, 10, 20, 30);
    runTime.serverClock.userTime = CTimeKey(2025, 3, 10, 10, 20, 30);
    runTime.serverClock.serverSecond = 30;
    runTime.serverClock.localReceipt = std::time(nullptr);
    runTime.serverClock.receiptTick = GetTickCountMs();
    runTime.marketDelay.clear();
    opt = std::make_unique<CFieldSubscriptionTable>();
    SetFieldSubscriptionTable(opt.get());
  }

  void TearDown() override {
    SetFieldSubscriptionTable(nullptr);
    opt.reset();
    runTime.marketDelay.clear();
    StoreFixture::TearDown();
  }

  // Registers an option whose layout lists the fields in order, each
  // starting where the one before ends; the record texts of Record follow it.
  CSymbolRecord* AddOption(const std::string& code, const std::vector<LayoutField>& fields, int32_t itemId,
                           uint16_t marketId = 1) {
    std::string layout = "OP";
    int position = 0;
    for (const auto& f : fields) {
      layout += f.c;
      layout += PositionText(position);
      position += f.width;
    }
    m_layouts[code] = fields;
    return AddLayout(code, layout, itemId, marketId);
  }

  // Registers an option with a field layout given as it stands.
  CSymbolRecord* AddLayout(const std::string& code, const std::string& layout, int32_t itemId, uint16_t marketId = 1) {
    return AddSymbol(code, layout, marketId, 'O', itemId);
  }

  // A whole-record text: each field's value left-aligned in its width,
  // blanks where no value is given.
  std::string Record(const std::string& code, const std::map<char, std::string>& values) {
    std::string text;
    for (const auto& f : m_layouts.at(code)) {
      std::string piece;
      auto v = values.find(f.c);
      if (v != values.end()) piece = v->second;
      EXPECT_LE(static_cast<int>(piece.size()), f.width) << "value of '" << f.c << "' too wide";
      piece.resize(static_cast<size_t>(f.width), ' ');
      text += piece;
    }
    return text;
  }

  // The whole-record item of an item id, -1 when the table has none.
  int RecordIndex(int32_t itemId) const { return table->FindField(RecordItemText(itemId), 63); }

  // The server sends a whole record for the item id.
  void Deliver(int32_t itemId, const std::string& text, int kind = 1) {
    const int index = RecordIndex(itemId);
    ASSERT_GE(index, 0) << "no record item for " << itemId;
    table->SetItemValue(index, text, kind);
  }

  // Watchers attached to the whole-record item (0 when there is no item).
  int RecordWatchers(int32_t itemId) const {
    const int index = RecordIndex(itemId);
    if (index < 0) return 0;
    CQuoteItem* item = table->GetItem(CQuoteItemTable::kRecordArray, index);
    return item ? item->GetWatcherCount() : 0;
  }

  bool Subscribe(const std::string& code, uint16_t fieldId, int32_t clientId,
                 const std::shared_ptr<RecordingWatcher::Log>& log) {
    return opt->Watch(code, fieldId, storetest::MakeWatcher(clientId, log));
  }

  // The values a log received for one field, in order.
  static std::vector<std::string> ValuesOf(const RecordingWatcher::Log& log, int fieldId) {
    std::vector<std::string> out;
    for (const auto& v : log.values)
      if (v.fieldId == fieldId) out.push_back(v.value);
    return out;
  }
  static std::vector<ValueCall> CallsOf(const RecordingWatcher::Log& log, int fieldId) {
    std::vector<ValueCall> out;
    for (const auto& v : log.values)
      if (v.fieldId == fieldId) out.push_back(v);
    return out;
  }
  // The last value of a field; "<none>" when the field was never notified.
  static std::string LastOf(const RecordingWatcher::Log& log, int fieldId) {
    auto values = ValuesOf(log, fieldId);
    return values.empty() ? std::string("<none>") : values.back();
  }

  std::unique_ptr<CFieldSubscriptionTable> opt;

 private:
  std::map<std::string, std::vector<LayoutField>> m_layouts;
};

}  // namespace optiontest
