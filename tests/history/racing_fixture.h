// Scaffolding of the racing data tests: a symbol directory and a quote item
// table wired into the globals, racing symbol records with known item ids,
// values delivered through the table as the link delivers them, and a
// gadget watcher that logs what it is told.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "store/fields/field_ids.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/run_time_state.h"

namespace racingtest {

struct Call {
  std::string key;
  int field = 0;
  int kind = 0;
  std::string text;
};

struct GadgetLog {
  std::vector<Call> calls;
  int destroyed = 0;
  void Clear() { calls.clear(); }
  // Texts received, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.text);
    return out;
  }
};

// A page gadget's watcher: equal to another of the same client id and tag.
class Gadget : public CNullWatcher {
 public:
  Gadget(int32_t id, std::shared_ptr<GadgetLog> log, int tag = 0)
      : CNullWatcher(id), m_log(std::move(log)), m_tag(tag) {}
  ~Gadget() override {
    if (m_log) ++m_log->destroyed;
  }
  int OnItemValue(const std::string& key, uint16_t field, int kind, const std::string& text) override {
    m_log->calls.push_back({key, field, kind, text});
    if (onValue) onValue();
    return 0;
  }
  bool IsEqual(const CWatcher& other) const override {
    const auto* g = dynamic_cast<const Gadget*>(&other);
    return g && g->GetClientId() == GetClientId() && g->m_tag == m_tag;
  }
  std::function<void()> onValue;

 private:
  std::shared_ptr<GadgetLog> m_log;
  int m_tag;
};

inline std::unique_ptr<Gadget> MakeGadget(int32_t id, const std::shared_ptr<GadgetLog>& log, int tag = 0) {
  return std::make_unique<Gadget>(id, log, tag);
}
// A probe for Unwatch: equal to the gadget of that id and tag, logging nowhere.
inline Gadget Probe(int32_t id, int tag = 0) { return Gadget(id, std::make_shared<GadgetLog>(), tag); }

// The item id the test meeting gives the "R%dA" record of a race; the other
// records of a race sit at fixed distances from it.
inline int32_t RaceItem(int race) { return 100000 + race * 10000; }
inline int32_t QpItem(int race) { return RaceItem(race) + 1000; }
inline int32_t MatrixItem(int race) { return RaceItem(race) + 2000; }
inline int32_t WinItem(int race) { return RaceItem(race) + 3000; }

// Keeps the symbol requests it is asked to send, so a test can answer them.
class RecordingDirectory : public CSymbolDirectory {
 public:
  struct Sent {
    std::string code;
    uint16_t id;
  };
  void RequestFromServer(const std::string& paddedCode, uint16_t requestId) override {
    sent.push_back({paddedCode, requestId});
  }
  std::vector<Sent> sent;
};

class RacingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::make_unique<RecordingDirectory>();
    SetSymbolDirectory(directory.get());
    table = std::make_unique<CQuoteItemTable>(directory.get());
    SetQuoteItemTable(table.get());
    runTime.dataManagersReady = true;
  }
  void TearDown() override {
    runTime.dataManagersReady = false;
    table.reset();
    SetQuoteItemTable(nullptr);
    directory.reset();
    SetSymbolDirectory(nullptr);
  }

  static std::unique_ptr<CSymbolRecord> Record(const std::string& code, int32_t itemId,
                                               const std::string& fields = "3") {
    return std::make_unique<CSymbolRecord>(PadSymbolCode(code), code, "", code, "", fields, 9, "RACE", 'R', ' ', "",
                                           itemId);
  }
  void AddSymbol(const std::string& code, int32_t itemId, const std::string& fields = "3") {
    directory->StoreRecord(Record(code, itemId, fields));
  }
  // Answers the pending request of a code with a record; false when none is pending.
  bool AnswerSymbol(const std::string& code, int32_t itemId, const std::string& fields = "3") {
    for (const auto& s : directory->sent)
      if (s.code == PadSymbolCode(code)) {
        directory->OnSymbolReply(Record(code, itemId, fields), s.id);
        return true;
      }
    return false;
  }
  // The server refuses the code.
  bool RefuseSymbol(const std::string& code) {
    for (const auto& s : directory->sent)
      if (s.code == PadSymbolCode(code)) {
        directory->OnSymbolError(s.id, code, 1);
        return true;
      }
    return false;
  }
  // The records of races first..last (A, QP, JC%dD1, JCWOTN%d).
  void AddMeeting(int first, int last) {
    for (int r = first; r <= last; ++r) {
      AddSymbol("R" + std::to_string(r) + "A", RaceItem(r));
      AddSymbol("R" + std::to_string(r) + "QP", QpItem(r));
      AddSymbol("JC" + std::to_string(r) + "D1", MatrixItem(r));
      AddSymbol("JCWOTN" + std::to_string(r), WinItem(r));
    }
  }

  static std::string IdKey(int32_t itemId) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%.9ld", static_cast<long>(itemId));
    return buf;
  }
  // Whole-record items subscribed with the table.
  bool IsRecordWatched(int32_t itemId) const {
    const int idx = table->FindField(IdKey(itemId), kFieldWholeRecord);
    return idx >= 0 && table->GetItem(CQuoteItemTable::kRecordArray, idx) &&
           table->GetItem(CQuoteItemTable::kRecordArray, idx)->GetWatcherCount() > 0;
  }
  int RecordWatchers(int32_t itemId) const {
    const int idx = table->FindField(IdKey(itemId), kFieldWholeRecord);
    const CQuoteItem* item = idx >= 0 ? table->GetItem(CQuoteItemTable::kRecordArray, idx) : nullptr;
    return item ? item->GetWatcherCount() : 0;
  }
  // A value of a whole record, as the link delivers it; false when nobody
  // made the item.
  bool SendRecord(int32_t itemId, const std::string& value, int kind = 2) {
    const int idx = table->FindField(IdKey(itemId), kFieldWholeRecord);
    if (idx < 0) return false;
    table->SetItemValue(idx, value, kind);
    return true;
  }

  testsupport::ScopedRunTimeState runTime;
  std::unique_ptr<RecordingDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;
};

}  // namespace racingtest
