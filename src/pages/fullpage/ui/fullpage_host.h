// What the full-page view asks of the program, handed to the view at
// construction (the view's class factory holds it). The null host answers
// as a page on its own: it shows its layout and asks for its entries'
// records only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CCorvantiViewFullpage;
class CSymbolRecord;

class IFullPageHost {
 public:
  virtual ~IFullPageHost() = default;
  // The record of an entry's symbol arrived (tag1 the entry's position):
  // binds the gadgets it controls.
  virtual void OnEntryRecord(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, CSymbolRecord* record) = 0;
  // A value of a bound gadget changed.
  virtual void OnGadgetValue(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, const std::string& key,
                             uint16_t fieldId, int kind, const std::string& value) = 0;
  // Empties and unsubscribes the gadgets an entry controls before it takes
  // a new symbol (`entry` is its position in the current list).
  virtual void ClearControlled(CCorvantiViewFullpage& page, size_t entry) = 0;
  // Gives the page's intraday loader its sheet and data requests (on the
  // first Intraday Data).
  virtual void WireIntradaySheet(CCorvantiViewFullpage& page) = 0;
  // The names the gadgets show, from the program's reference tables: a
  // code's ('e' English, 'c' Chinese) and a broker's fixed-width text
  // (language index 0 English, else Chinese). Empty when not known.
  virtual std::string GetSymbolName(const std::string& code, char language) const {
    (void)code;
    (void)language;
    return {};
  }
  virtual std::string GetBrokerText(uint16_t number, int languageIndex) const {
    (void)number;
    (void)languageIndex;
    return {};
  }
};

class CNullFullPageHost : public IFullPageHost {
 public:
  void OnEntryRecord(CCorvantiViewFullpage&, uint16_t, uint16_t, CSymbolRecord*) override {}
  void OnGadgetValue(CCorvantiViewFullpage&, uint16_t, uint16_t, const std::string&, uint16_t, int,
                     const std::string&) override {}
  void ClearControlled(CCorvantiViewFullpage&, size_t) override {}
  void WireIntradaySheet(CCorvantiViewFullpage&) override {}
  // The one null host, for views made without one.
  static CNullFullPageHost& Instance() {
    static CNullFullPageHost host;
    return host;
  }
  // `host`, or the null host for none.
  static IFullPageHost& Or(IFullPageHost* host) {
    if (host != nullptr) return *host;
    return Instance();
  }
};
