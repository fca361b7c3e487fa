// Fixture for the derived-field tests: watches fields so that their items
// exist, feeds values to feed items and reads the field texts back.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "store_fixture.h"

namespace storetest {

class DerivedFixture : public StoreFixture {
 protected:
  // Watches fields of a symbol (feed characters or derived ids) so that the
  // items exist, as a page would.
  void Watch(const std::string& symbol, std::initializer_list<int> fields) {
    for (int field : fields) ASSERT_GT(table->WatchField(symbol, field, MakeWatcher(1, log)) + 1, 0) << field;
  }
  // A value received for a feed item of the symbol.
  void Feed(const std::string& symbol, char feedChar, const std::string& value, int kind = 2) {
    int index = table->FindField(symbol, static_cast<unsigned char>(feedChar));
    ASSERT_GE(index, 0) << "no feed item " << feedChar;
    ASSERT_EQ(table->SetItemValue(index, value, kind), 1);
  }
  std::string Text(const std::string& symbol, int field) { return table->GetFieldText(symbol, field); }
  bool Exists(const std::string& symbol, int field) { return table->FindField(symbol, field) >= 0; }

  std::shared_ptr<RecordingWatcher::Log> log = NewLog();
};

}  // namespace storetest
