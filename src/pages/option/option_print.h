// How the option chain is spread over printed pages: the grid's columns in
// blocks that fit the page's width, the strike rows down the pages of each
// block. The first page carries the heading lines (label, code, name, the
// cash and futures table, the Call/Put titles) and starts its rows at line
// 5; the others start at line 1. Every page prints its block's captions on
// the line before its rows.
#pragma once

struct COptionPrintLayout {
  static constexpr int kHeadingLines = 5;
  static constexpr int kColumns = 17;

  int lineHeight = 1;
  int colWidth = 1;
  int linesPerPage = 1;
  int colsPerPage = 1;
  // Grid rows 2 to lastRow are printed (none when lastRow < 2).
  int lastRow = 1;
  int blocks = 1;
  int pagesPerBlock = 1;
  int pages = 1;

  struct CPage {
    int firstCol = 1;
    int lastCol = 0;
    int firstRow = 2;
    int lastRow = 1;
    // The line of the first row; the captions are on the line before it.
    int firstLine = 1;
    bool heading = false;
  };

  // `height` and `width` of the printable area (the header's lines at the
  // foot left out), a line height and a column width of nine characters,
  // all in printer units. `topMargin` is the band above line 0.
  static COptionPrintLayout Make(int height, int width, int lineHeight, int colWidth, int topMargin, int lastRow);
  // Page p, 1-based; an empty page (lastCol 0) outside 1..pages.
  CPage Page(int p) const;
};
