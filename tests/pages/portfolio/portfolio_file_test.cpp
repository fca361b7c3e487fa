#include <gtest/gtest.h>

#include <cstring>

#include "pages/portfolio/portfolio_file.h"
#include "platform/archive.h"

namespace CV_TEST_NS {

// The three section tags as they lie in the file.
constexpr const char* kTagA = "\x1F\x34\x4B\x01\x31\x23\x6E\x44\xA9\xEC\xFA\x58\xB7\xB8\xD7\xAB";
constexpr const char* kTagB = "\x26\x5D\xD5\x9E\x68\xB9\xCB\x44\x9E\x73\xF4\xC9\x9E\xCB\x63\xC3";
constexpr const char* kTagC = "\xC0\xD4\xAD\xA4\x37\x01\x31\x4C\x94\xE0\xC3\x50\x7F\x52\x42\x7B";

struct Bytes {
  std::string b;
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& I16(uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  Bytes& F64(double v) {
    char raw[8];
    std::memcpy(raw, &v, 8);
    b.append(raw, 8);
    return *this;
  }
  Bytes& Text(const std::string& t) {
    b.push_back(static_cast<char>(t.size()));
    b += t;
    return *this;
  }
  Bytes& Tag(const char* t) {
    b.append(t, 16);
    return *this;
  }
  // One holding: symbol, side, quantity, eleven doubles, reserved, stamp,
  // levy, price field, entered targets, ratio and rate texts, commodity.
  Bytes& Holding(const std::string& symbol, int side, int quantity, double open) {
    Text(symbol).I32(side).I32(quantity).F64(open).F64(12.0).F64(11.0).F64(777.95);
    F64(100).F64(0.0025).F64(0.25).F64(0).F64(1776.9).F64(1.0).F64(1.0);
    I32(0).F64(1).F64(0.005).I16(133).F64(12.0).F64(0).Text("1").Text("1.0").I32(0);
    return *this;
  }
};

CPortfolioFileData Read(const std::string& bytes) {
  CArchive ar(bytes);
  return ReadPortfolio(ar);
}

TEST(PortfolioFileTest, ReadsEverySectionOfAHandWrittenFile) {
  Bytes f;
  f.I32(2).Holding("5", 0, 1000, 10.0).Holding("700", 1, 200, 350.5);
  f.Tag(kTagA).Text("long").Text("");
  f.Tag(kTagB).Text("HSBC").Text("TENCENT");
  f.Tag(kTagC).I16(12).I32(2).I32(12);
  for (int i = 0; i <= 2; ++i) f.I32(20 + i);
  for (int i = 0; i <= 12; ++i) f.I32(50);
  const auto data = Read(f.b);
  ASSERT_EQ(data.holdings.size(), 2u);
  const CPortfolioHolding& h = *data.holdings[0];
  EXPECT_EQ(h.m_strSymbol, "5");
  EXPECT_EQ(h.m_nQuantity, 1000);
  EXPECT_DOUBLE_EQ(h.m_dTargetPrice, 12.0);
  EXPECT_DOUBLE_EQ(h.m_dCurrentPrice, 11.0);
  EXPECT_DOUBLE_EQ(h.m_dChargeRate, 0.0025);
  EXPECT_DOUBLE_EQ(h.m_dTargetAmount, 1776.9);
  EXPECT_DOUBLE_EQ(h.m_dStampDuty, 1.0);
  EXPECT_DOUBLE_EQ(h.m_dLevy, 0.005);
  EXPECT_EQ(h.m_nPriceField, 133);
  EXPECT_EQ(h.m_strRatio, "1");
  EXPECT_EQ(h.m_strExchangeRate, "1.0");
  EXPECT_EQ(h.m_strRemark, "long");
  EXPECT_EQ(data.holdings[1]->m_nSide, 1);
  EXPECT_EQ(data.holdings[1]->m_strName, "TENCENT");
  // Not stored: the figures computed again and the item code.
  EXPECT_EQ(h.m_dCost, 0.0);
  EXPECT_TRUE(h.m_strItemCode.empty());
  ASSERT_TRUE(data.view);
  EXPECT_EQ(data.view->fontSize, 12);
  EXPECT_EQ(data.view->rowHeights, (std::vector<int32_t>{20, 21, 22}));

  // What we write reads back alike, the file bytes included.
  CArchive out;
  CPortfolioFileView view = *data.view;
  view.colWidths.assign(13, 50);
  WritePortfolio(out, data.holdings, view);
  EXPECT_EQ(out.GetBuffer(), f.b);
}

TEST(PortfolioFileTest, MissingAndOutOfOrderSections) {
  // Ends right after the holdings.
  Bytes bare;
  bare.I32(1).Holding("5", 0, 1000, 10.0);
  auto data = Read(bare.b);
  ASSERT_EQ(data.holdings.size(), 1u);
  EXPECT_TRUE(data.holdings[0]->m_strRemark.empty());
  EXPECT_FALSE(data.view);

  // B before A: the names load, the remarks stay empty, and A after B is
  // not looked for.
  Bytes swapped;
  swapped.I32(1).Holding("5", 0, 1000, 10.0).Tag(kTagB).Text("HSBC").Tag(kTagA).Text("note");
  data = Read(swapped.b);
  EXPECT_EQ(data.holdings[0]->m_strName, "HSBC");
  EXPECT_TRUE(data.holdings[0]->m_strRemark.empty());
  EXPECT_FALSE(data.view);

  // Only the view section.
  Bytes viewOnly;
  viewOnly.I32(0).Tag(kTagC).I16(9).I32(0).I32(0).I32(22).I32(40);
  data = Read(viewOnly.b);
  EXPECT_TRUE(data.holdings.empty());
  ASSERT_TRUE(data.view);
  EXPECT_EQ(data.view->fontSize, 9);
}

TEST(PortfolioFileTest, TruncatedAndHostileFilesThrow) {
  Bytes good;
  good.I32(1).Holding("5", 0, 1000, 10.0).Tag(kTagA).Text("note");
  const std::string cases[] = {
      good.b.substr(0, 30),                         // inside the holding
      good.b.substr(0, good.b.size() - 2),          // inside the remarks
      Bytes().I32(100000).Holding("5", 0, 1, 1).b,  // more holdings than bytes
      Bytes().I32(-1).b,
      Bytes().I32(0).Tag(kTagC).I16(9).I32(0x7FFFFFF0).I32(0).b,  // rows past the bytes
      Bytes().I32(0).Tag(kTagC).I16(9).I32(0).I32(0x7FFFFFF0).I32(1).b,
  };
  for (const auto& bytes : cases) EXPECT_THROW(Read(bytes), CArchiveException) << bytes.size();
}

}  // namespace CV_TEST_NS
