// The program-wide currency table: 44 entries (id, flag picture id, code)
// that the forex page and the currency board show as flags with the code
// in a band under the picture.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct CCurrencyItem {
  int flag = 1;
  int id = 0;        // 1..44
  int bitmapId = 0;  // 700..743
  std::string code;
};

class CCurrencyTable {
 public:
  static constexpr int kCount = 44;
  static constexpr int kFirstBitmap = 700;
  // The last entry, "NONE": a plain picture, never offered.
  static constexpr int kNoneIndex = 43;
  // VND: the flag a newly added forex currency shows until one is chosen.
  static constexpr int kNewCurrencyIndex = 42;
  // The flag list offers entries 0..41 (USD to EUR).
  static constexpr int kPickable = 42;

  CCurrencyTable();
  const CCurrencyItem& Item(int index) const { return m_items.at(static_cast<size_t>(index)); }

 private:
  std::array<CCurrencyItem, kCount> m_items;
};

// The one table of the program, made on first use.
const CCurrencyTable& GetCurrencyTable();

// Table index 0..42 of a code (exact, case-sensitive), -1 otherwise.
// "BRM" and "BTHB" (the forms the forex grid stores) read as RTG and THB.
int CodeToFlagIndex(std::string_view code);

// The label drawn under a flag picture: the table code for bitmaps
// 700..742, "NONE" up to 760, nothing above.
std::string FlagLabelOfBitmap(int bitmapId);

// Where a flag cell splits its rectangle: the band under the picture is
// 2h/5, at least 15 pixels.
struct CFlagBands {
  int pictureHeight = 0;
  int bandHeight = 0;
};
CFlagBands FlagBandsOf(int height);
