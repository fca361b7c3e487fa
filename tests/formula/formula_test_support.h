// What the formula tests share: hex fixtures, a library of built-in
// functions of the test's own, and a 30-bar series.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/tech_formula.h"
#include "formula/tech_library.h"
#include "history/series/price_series.h"

namespace formulatest {

// "59 00 0a" -> bytes; blanks between bytes are ignored.
inline std::string Hex(std::string_view hex) {
  std::string out;
  int nibbles = 0, v = 0;
  for (char c : hex) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) continue;
    v = v * 16 + d;
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(v));
      nibbles = v = 0;
    }
  }
  return out;
}

// The bytes with every character after `at` combined with the file key as
// the files use it.
inline std::string Scramble(std::string bytes) {
  static const char key[8] = {'Q', 'v', '4', 'L', 'r', '8', 'x', '*'};
  for (size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<char>(bytes[n] ^ key[n % 8]);
  return bytes;
}

// Thirty daily bars with rises, falls, an unchanged close and a repeated
// high, so windows meet ties.
struct Bars {
  std::vector<double> open, close, high, low, volume;
  std::vector<std::unique_ptr<CTechBar>> owned;
  std::vector<CTechBar*> bars;

  explicit Bars(size_t count = 30) {
    static const double closes[30] = {10.0, 10.5, 10.2, 10.8, 11.4, 11.4, 11.0, 10.6, 10.9, 11.7,
                                      12.3, 12.1, 12.8, 13.0, 12.4, 11.9, 11.5, 11.8, 12.6, 13.4,
                                      13.1, 13.9, 14.2, 13.6, 13.0, 12.7, 13.3, 14.0, 14.6, 14.1};
    for (size_t i = 0; i < count; ++i) {
      const double c = closes[i % 30] + static_cast<double>(i / 30);
      const double o = i == 0 ? 9.8 : close.back();
      open.push_back(o);
      close.push_back(c);
      high.push_back(std::fmax(o, c) + (i % 4 == 0 ? 0.5 : 0.3));
      low.push_back(std::fmin(o, c) - (i % 3 == 0 ? 0.4 : 0.2));
      volume.push_back(1000.0 + 37.0 * static_cast<double>(i % 7));
    }
    Link(count);
  }
  void Link(size_t count) {
    owned.clear();
    bars.clear();
    for (size_t i = 0; i < count; ++i) {
      auto b = std::make_unique<CTechBar>();
      b->open = open[i];
      b->close = close[i];
      b->high = high[i];
      b->low = low[i];
      b->volume = volume[i];
      b->turnover = volume[i] * close[i];
      b->index = static_cast<int32_t>(i);
      if (!owned.empty()) {
        b->prev = owned.back().get();
        owned.back()->next = b.get();
      }
      bars.push_back(b.get());
      owned.push_back(std::move(b));
    }
  }
  size_t size() const { return close.size(); }
};

// A library with the built-in functions and the techniques a test adds.
struct Library {
  CTechLibrary lib;
  Library() { lib.RegisterFunctions(); }
  void Add(const std::string& name, const std::string& formula) {
    auto t = std::make_unique<CTechnique>(name, formula, "", "");
    t->m_nPlacement = 1;
    ASSERT_TRUE(lib.AddTechnique(t));
  }
};

// One output's values (NaN where the record has no value).
inline std::vector<double> Values(const CTechResult& r, const std::string& name) {
  std::vector<double> out;
  if (const CTechOutput* o = r.FindOutput(name))
    for (size_t k = 0; k < o->Size(); ++k) out.push_back(o->NoValue(k) ? NAN : o->Value(k));
  return out;
}

// Equal within 1e-9 relative, NaN matching NaN.
inline void ExpectSeries(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << what << " bar " << i << " got " << got[i];
    } else {
      EXPECT_NEAR(got[i], want[i], 1e-9 * std::fmax(1.0, std::fabs(want[i]))) << what << " bar " << i;
    }
  }
}

// The first `count` bars as a daily price series (turnover: volume times close).
inline std::unique_ptr<CPriceSeries> Series(const Bars& b, size_t count) {
  auto s = std::make_unique<CPriceSeries>();
  s->SetPeriod(CBarPeriod(kPeriodDaily));
  CTimeKey key(2020, 1, 2, 0, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    s->AddBar(std::make_unique<CPriceBar>(key, b.open[i], b.close[i], b.high[i], b.low[i], b.volume[i],
                                          b.volume[i] * b.close[i], 0.0));
    key.AddSeconds(86400);
  }
  return s;
}

}  // namespace formulatest
