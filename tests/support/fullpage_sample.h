// A full page file made through the page's own writer, for the widget
// tests, the user-road tests and the benchmarks: `perLayout` objects in each
// of the English and Chinese layouts (a symbol entry first, then static
// captions and item values in turn), laid out on a 20-column grid.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "platform/archive.h"
#include "shell/view/view_archive_block.h"

namespace testsupport {

// A text page of 20 rows by 60 columns: a caption, a symbol entry on HSBC
// and its last price.
inline constexpr const char* kLastPriceTextPage =
    "!@#$&*FullPage 8 0 15 0 0 0 0 0 0 0 20 60\r\n"
    "99 x Quotes\r\n"
    "2 2 3 10 0 15 Last price\r\n"
    "0 4 3 6 0 15 0 1 Code * 00005 _ 0 0 0 0\r\n"
    "1 4 12 10 0 15 2 0 133 9 12 Code 0 0 0 0\r\n";

inline CPageFileContext SamplePageContext() {
  CPageFileContext context;
  context.baseSection = [](CArchive& ar) {
    CViewArchiveBlock block;
    block.viewMode = 0;
    if (ar.IsStoring())
      WriteViewArchiveBlock(ar, block);
    else
      ReadViewArchiveBlock(ar, block);
  };
  return context;
}

inline std::string SamplePageFile(int perLayout, const std::string& title = "Quote", const std::string& mask = "*") {
  RegisterGadgetObjClasses();
  CFullPage page;
  page.texts[kLayoutEnglish] = {title, "HK", "Stocks"};
  page.texts[kLayoutChinese] = {title + " C", "HK", "Stocks C"};
  page.backColor = {0x00FFFFFF, 0x00FFFFFF};
  for (int layout : {kLayoutEnglish, kLayoutChinese}) {
    for (int i = 0; i < perLayout; ++i) {
      const int column = i % 20, row = i / 20;
      const CGadgetRect rect{8 + column * 50, 8 + row * 24, 8 + column * 50 + 46, 8 + row * 24 + 20};
      std::unique_ptr<CGadgetObj> object;
      if (i == 0) {
        auto symbol = std::make_unique<CGadgetSymbolObj>(CGadgetRect{8, 8, 150, 28});
        symbol->m_name = "Entry";
        symbol->m_actionMask = mask;
        symbol->m_actionSymbol = "0005";
        symbol->SetText("5");
        symbol->m_clrBackground = 0x00000000;
        symbol->m_clrForeground = 0x0000FFFF;
        symbol->m_clrLabel = 0x0000FFFF;
        object = std::move(symbol);
      } else if (i % 2 == 1) {
        auto caption = std::make_unique<CGadgetStaticObj>(rect);
        caption->m_label = "Cap" + std::to_string(i);
        caption->m_clrBackground = 0x00C0C0C0;
        caption->m_clrLabel = 0x00800000;
        object = std::move(caption);
      } else {
        auto item = std::make_unique<CGadgetItemObj>(rect);
        item->m_itemCode = "L1";
        item->m_controlSymbol = "Entry";
        item->m_label = "12.34";
        item->m_clrBackground = 0x00000000;
        item->m_clrLabel = 0x0000FF00;
        object = std::move(item);
      }
      page.objects[layout].push_back(std::move(object));
    }
  }
  CArchive ar;
  ar.WriteWord(kObjectPageKind);
  ar.WriteDword(9);
  WriteObjectPageBody(ar, page, SamplePageContext());
  return ar.TakeBuffer();
}

// An object page file of the objects `fill` makes for each layout.
template <typename Fill>
std::string ObjectPageFile(const std::string& title, Fill fill) {
  RegisterGadgetObjClasses();
  CFullPage page;
  page.texts[kLayoutEnglish] = {title, "HK", "Stocks"};
  page.texts[kLayoutChinese] = {title, "HK", "Stocks"};
  for (int layout : {kLayoutEnglish, kLayoutChinese}) fill(page.objects[layout]);
  CArchive ar;
  ar.WriteWord(kObjectPageKind);
  ar.WriteDword(9);
  WriteObjectPageBody(ar, page, SamplePageContext());
  return ar.TakeBuffer();
}

// A page of a symbol entry and the item objects it controls.
inline std::string QuotePageBytes(const std::string& symbol, const std::vector<std::string>& itemCodes,
                                  const std::string& title = "Live quote") {
  return ObjectPageFile(title, [&](CGadgetObjList& list) {
    auto entry = std::make_unique<CGadgetSymbolObj>(CGadgetRect{8, 8, 150, 28});
    entry->m_name = "Entry";
    entry->m_actionSymbol = symbol;
    entry->SetText(symbol);
    entry->m_autoRun = 1;
    list.push_back(std::move(entry));
    int y = 40;
    for (const std::string& code : itemCodes) {
      auto item = std::make_unique<CGadgetItemObj>(CGadgetRect{8, y, 200, y + 20});
      item->m_name = "Item" + code;
      item->m_itemCode = code;
      item->m_controlSymbol = "Entry";
      item->m_clrBackground = 0x00000000;
      item->m_clrForeground = 0x0000FFFF;
      list.push_back(std::move(item));
      y += 24;
    }
  });
}

}  // namespace testsupport
