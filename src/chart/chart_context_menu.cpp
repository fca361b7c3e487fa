// The context menus of the chart view, one table per menu, in the three
// interface languages, and the helpers that adapt a loaded menu.
#include "chart/chart_context_menu.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "chart/chart_comment_texts.h"
#include "chart/chart_tool.h"
#include "chart/chart_view_types.h"
#include "platform/strings.h"

namespace {

// Builds the chart's context menus from flat tables and lets callers adapt the result.
// LoadChartMenu picks a table by menu id and BuildEntries turns its rows, listed parent before
// children with a depth each, into a tree of CChartMenuEntry in the chosen language. The loaded
// menu is an independent copy, so Find, Remove and FindPopup work on it without touching the
// tables. Single texts are fetched by number with ChartMenuString, which registers them first. The
// last functions describe drawing tools as named formats with a MIME type, and test access flags.
enum ERowKind : uint8_t { kRowCommand, kRowSeparator, kRowPopup, kRowPeriods };

// One row of a menu table: its depth (0 the menu itself, 1 inside the
// pop-up above it, ...), and for a pop-up whether the Chinese menus put its
// items in its parent instead.
struct CMenuRow {
  // A pop-up owns the rows directly after it that are deeper than itself, up to the next row at
  // its own depth or less. In the chart menu, Type (0), Line (1), Normal (2), Relative (2), Line
  // and Bar (1) puts the last one back under Type. Moving a row therefore can change its parent.
  int depth;
  ERowKind kind;
  // Read for kRowCommand rows only; the other kinds carry 0 here, and a kRowPeriods row gets its
  // command numbers in BuildEntries.
  int command;
  // Looked at only for pop-ups and only in languages 2 and 3. It is set on Zoom and Record in the
  // chart menu; their own names are then not shown in Chinese.
  bool flatInChinese;
  // Also stands in for an empty or null translation, so a command or pop-up row must have it. It
  // may be null only on separator and period rows, whose text is not read.
  const char* english;
  // Big5 bytes, written as hex escapes. A hex escape swallows every hex digit after it, so a
  // character whose second byte is a letter A to F or a to f, or a digit, has its literal split,
  // as in "\xC3" "C". Joined up, \xC3C would be one escape too large for a char. Letters such as R
  // in "\xA7R" need no split.
  const char* big5;
  const char* gb;
};

// clang-format off
const CMenuRow kMenu541[] = {
    // 屬性(&P) / 属性(&P)
    {0, kRowCommand, 33447, false, "&Property", "\xC4\xDD\xA9\xCA(&P)", "\xCA\xF4\xD0\xD4(&P)"},
    // 位置(&M) / 位置(&M)
    {0, kRowCommand, 33500, false, "Place&ment", "\xA6\xEC\xB8m(&M)", "\xCE\xBB\xD6\xC3(&M)"},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 刪除(&D) / 删除(&D)
    {0, kRowCommand, 11000, false, "&Delete", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
};
// Copy, Delete and Extend Right have the commands 8063, 11000 and 33425 here as well as in
// kMenu500 and kMenu591. Changing one of these numbers in a single table would make the same item
// send different commands from different menus.
const CMenuRow kMenu493[] = {
    // 顏色(&C) / 颜色(&C)
    {0, kRowCommand, 33365, false, "&Color", "\xC3" "C\xA6\xE2(&C)", "\xD1\xD5\xC9\xAB(&C)"},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 複製 / 复制
    {0, kRowCommand, 8063, false, "Copy", "\xBD\xC6\xBBs", "\xB8\xB4\xD6\xC6"},
    // 刪除(&D) / 删除(&D)
    {0, kRowCommand, 11000, false, "&Delete ", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
    // 向右延伸(&E) / 向右延伸(&E)
    {0, kRowCommand, 33425, false, "&Extend Right", "\xA6V\xA5k\xA9\xB5\xA6\xF9(&E)", "\xCF\xF2\xD3\xD2\xD1\xD3\xC9\xEC(&E)"},
};
const CMenuRow kMenu500[] = {
    // 參數(&P) / 参数(&P)
    {0, kRowCommand, 15200, false, "&Parameter", "\xB0\xD1\xBC\xC6(&P)", "\xB2\xCE\xCA\xFD(&P)"},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 複製 / 复制
    {0, kRowCommand, 8063, false, "Copy", "\xBD\xC6\xBBs", "\xB8\xB4\xD6\xC6"},
    // 刪除(&D) / 删除(&D)
    {0, kRowCommand, 11000, false, "&Delete", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
    // 調整座標(&A) / 调整坐标(&A)
    {0, kRowCommand, 33485, false, "&Adjust Coordinate", "\xBD\xD5\xBE\xE3\xAEy\xBC\xD0(&A)", "\xB5\xF7\xD5\xFB\xD7\xF8\xB1\xEA(&A)"},
    // 向右延伸(&E) / 向右延伸(&E)
    {0, kRowCommand, 33425, false, "&Extend Right", "\xA6V\xA5k\xA9\xB5\xA6\xF9(&E)", "\xCF\xF2\xD3\xD2\xD1\xD3\xC9\xEC(&E)"},
};
// Its property row sends 33504, while kMenu541 uses 33447 and the chart menu 11101 for theirs. The
// items look alike but are separate commands, so they can't be swapped between tables.
const CMenuRow kMenu591[] = {
    // 屬性... / 属性...
    {0, kRowCommand, 33504, false, "Property...", "\xC4\xDD\xA9\xCA...", "\xCA\xF4\xD0\xD4..."},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 複製 / 复制
    {0, kRowCommand, 8063, false, "Copy", "\xBD\xC6\xBBs", "\xB8\xB4\xD6\xC6"},
    // 刪除(&D) / 删除(&D)
    {0, kRowCommand, 11000, false, "&Delete", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
    // 向右延伸(&E) / 向右延伸(&E)
    {0, kRowCommand, 33425, false, "&Extend Right", "\xA6V\xA5k\xA9\xB5\xA6\xF9(&E)", "\xCF\xF2\xD3\xD2\xD1\xD3\xC9\xEC(&E)"},
};
// All commands sit one level down, under a single pop-up, in every language since the row isn't
// marked flat. Code that looks at the top-level entries alone sees just that pop-up; Find and
// Commands go deeper. Delete is 33492 here, not the 11000 that the drawing tools' menus use.
const CMenuRow kMenu587[] = {
    // 分割視窗(&S) / 分割窗口(&S)
    {0, kRowPopup, 0, false, "&Split Window", "\xA4\xC0\xB3\xCE\xB5\xF8\xB5\xA1(&S)", "\xB7\xD6\xB8\xEE\xB4\xB0\xBF\xDA(&S)"},
    // 加在右邊(&R) / 加在右边(&R)
    {1, kRowCommand, 33493, false, "Add &Right", "\xA5[\xA6" "b\xA5k\xC3\xE4(&R)", "\xBC\xD3\xD4\xDA\xD3\xD2\xB1\xDF(&R)"},
    // 加在左邊(&L) / 加在左边(&L)
    {1, kRowCommand, 33495, false, "Add &Left", "\xA5[\xA6" "b\xA5\xAA\xC3\xE4(&L)", "\xBC\xD3\xD4\xDA\xD7\xF3\xB1\xDF(&L)"},
    // 加在下面(&B) / 加在下面(&B)
    {1, kRowCommand, 33494, false, "Add &Bottom", "\xA5[\xA6" "b\xA4U\xAD\xB1(&B)", "\xBC\xD3\xD4\xDA\xCF\xC2\xC3\xE6(&B)"},
    // 加在上面(&T) / 加在上面(&T)
    {1, kRowCommand, 33496, false, "Add &Top", "\xA5[\xA6" "b\xA4W\xAD\xB1(&T)", "\xBC\xD3\xD4\xDA\xC9\xCF\xC3\xE6(&T)"},
    // 刪除(&D) / 删除(&D)
    {1, kRowCommand, 33492, false, "&Delete", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
    // 放大分割視窗 / 放大分割窗口
    {1, kRowCommand, 33153, false, "Zoom Splitter Window", "\xA9\xF1\xA4j\xA4\xC0\xB3\xCE\xB5\xF8\xB5\xA1", "\xB7\xC5\xB4\xF3\xB7\xD6\xB8\xEE\xB4\xB0\xBF\xDA"},
};
const CMenuRow kMenu22004[] = {
    // 重設Y軸比例(&Y) / 重设Y轴比例(&Y)
    {0, kRowCommand, 22004, false, "Rescale &Y-Axis", "\xAD\xAB\xB3]Y\xB6" "b\xA4\xF1\xA8\xD2(&Y)", "\xD6\xD8\xC9\xE8Y\xD6\xE1\xB1\xC8\xC0\xFD(&Y)"},
};
// The pop-ups Other and Moving Average have no deeper rows after them and so load with an empty
// item list. They have no command number either, which leaves FindPopup as the way to reach them.
// In English two pop-ups are called Line, under Type and under Tools; a search by text gives the
// one under Type, as it comes first. Their Chinese names differ.
const CMenuRow kMenu10698[] = {
    // 屬性(&P) / 属性(&P)
    {0, kRowCommand, 11101, false, "&Property", "\xC4\xDD\xA9\xCA(&P)", "\xCA\xF4\xD0\xD4(&P)"},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 類型 / 类型
    {0, kRowPopup, 0, false, "Type", "\xC3\xFE\xAB\xAC", "\xC0\xE0\xD0\xCD"},
    // 線圖 / 线图
    {1, kRowPopup, 0, false, "Line", "\xBDu\xB9\xCF", "\xCF\xDF\xCD\xBC"},
    // 普通(&N) / 普通(&N)
    {2, kRowCommand, 10811, false, "&Normal", "\xB4\xB6\xB3q(&N)", "\xC6\xD5\xCD\xA8(&N)"},
    // 相對(&R) / 相对(&R)
    {2, kRowCommand, 10812, false, "&Relative", "\xAC\xDB\xB9\xEF(&R)", "\xCF\xE0\xB6\xD4(&R)"},
    // 美國線(&B) / 美国线(&B)
    {1, kRowCommand, 10813, false, "Line and &Bar", "\xAC\xFC\xB0\xEA\xBDu(&B)", "\xC3\xC0\xB9\xFA\xCF\xDF(&B)"},
    // 陰陽燭(&C) / 阴阳烛(&C)
    {1, kRowCommand, 10814, false, "&Candle Stick", "\xB3\xB1\xB6\xA7\xC0\xEB(&C)", "\xD2\xF5\xD1\xF4\xD6\xF2(&C)"},
    // 點數圖(&P) / 点数图(&P)
    {1, kRowCommand, 10815, false, "&Point and Figure", "\xC2I\xBC\xC6\xB9\xCF(&P)", "\xB5\xE3\xCA\xFD\xCD\xBC(&P)"},
    // 磚形圖(&R) / 砖形图(&R)
    {1, kRowCommand, 10816, false, "&Renko", "\xBFj\xA7\xCE\xB9\xCF(&R)", "\xD7\xA9\xD0\xCE\xCD\xBC(&R)"},
    // 平均陰陽燭 / 平均阴阳烛
    {1, kRowCommand, 10817, false, "Heikin Ashi Candle Stick", "\xA5\xAD\xA7\xA1\xB3\xB1\xB6\xA7\xC0\xEB", "\xC6\xBD\xBE\xF9\xD2\xF5\xD1\xF4\xD6\xF2"},
    {1, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 移除圖表(&C)... / 移除图表(&C)...
    {1, kRowCommand, 10824, false, "Remove &Chart...", "\xB2\xBE\xB0\xA3\xB9\xCF\xAA\xED(&C)...", "\xD2\xC6\xB3\xFD\xCD\xBC\xB1\xED(&C)..."},
    // 週期 / 周期
    {0, kRowPopup, 0, false, "Interval", "\xB6g\xB4\xC1", "\xD6\xDC\xC6\xDA"},
    {1, kRowPeriods, 0, false, nullptr, nullptr, nullptr},
    // 指標 / 指标
    {0, kRowPopup, 0, false, "Study", "\xAB\xFC\xBC\xD0", "\xD6\xB8\xB1\xEA"},
    // 成交量 / 成交量
    {1, kRowPopup, 0, false, "Volume", "\xA6\xA8\xA5\xE6\xB6q", "\xB3\xC9\xBD\xBB\xC1\xBF"},
    // 區間(&I) / 区间(&I)
    {2, kRowCommand, 10880, false, "&Interval", "\xB0\xCF\xB6\xA1(&I)", "\xC7\xF8\xBC\xE4(&I)"},
    // 總量(&T) / 总量(&T)
    {2, kRowCommand, 10879, false, "&Total", "\xC1`\xB6q(&T)", "\xD7\xDC\xC1\xBF(&T)"},
    // 成交額 / 成交额
    {1, kRowPopup, 0, false, "Turnover", "\xA6\xA8\xA5\xE6\xC3" "B", "\xB3\xC9\xBD\xBB\xB6\xEE"},
    // 區間(&I) / 区间(&I)
    {2, kRowCommand, 10882, false, "&Interval", "\xB0\xCF\xB6\xA1(&I)", "\xC7\xF8\xBC\xE4(&I)"},
    // 總量(&T) / 总量(&T)
    {2, kRowCommand, 10881, false, "&Total", "\xC1`\xB6q(&T)", "\xD7\xDC\xC1\xBF(&T)"},
    // 未平倉合約(&I) / 未平仓合约(&I)
    {1, kRowPopup, 0, false, "Open &Interest", "\xA5\xBC\xA5\xAD\xAD\xDC\xA6X\xAC\xF9(&I)", "\xCE\xB4\xC6\xBD\xB2\xD6\xBA\xCF\xD4\xBC(&I)"},
    // 區間(&I) / 区间(&I)
    {2, kRowCommand, 10884, false, "&Interval", "\xB0\xCF\xB6\xA1(&I)", "\xC7\xF8\xBC\xE4(&I)"},
    // 總量(&T) / 总量(&T)
    {2, kRowCommand, 10883, false, "&Total", "\xC1`\xB6q(&T)", "\xD7\xDC\xC1\xBF(&T)"},
    // 交易訊號 / 交易信号
    {1, kRowPopup, 0, false, "Trade Signal", "\xA5\xE6\xA9\xF6\xB0T\xB8\xB9", "\xBD\xBB\xD2\xD7\xD0\xC5\xBA\xC5"},
    // V-1 Edazaz Erirer / V-1 Edazaz Erirer
    {2, kRowCommand, 10930, false, "V-1 Edazaz Erirer", "V-1 Edazaz Erirer", "V-1 Edazaz Erirer"},
    // 擺動交易系統 / 摆动交易系统
    {2, kRowCommand, 10931, false, "Swing Trader System", "\xC2\x5C\xB0\xCA\xA5\xE6\xA9\xF6\xA8t\xB2\xCE", "\xB0\xDA\xB6\xAF\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3"},
    {1, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 其它 / 其它
    {1, kRowPopup, 0, false, "Other", "\xA8\xE4\xA5\xA6", "\xC6\xE4\xCB\xFC"},
    // 移動平均線 / 移动平均线
    {1, kRowPopup, 0, false, "Moving Average", "\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1\xBDu", "\xD2\xC6\xB6\xAF\xC6\xBD\xBE\xF9\xCF\xDF"},
    {1, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 更改指標參數(&P)... / 更改指标参数(&P)...
    {1, kRowCommand, 10960, false, "Change Study &Parameter...", "\xA7\xF3\xA7\xEF\xAB\xFC\xBC\xD0\xB0\xD1\xBC\xC6(&P)...", "\xB8\xFC\xB8\xC4\xD6\xB8\xB1\xEA\xB2\xCE\xCA\xFD(&P)..."},
    // 移除指標(&M)... / 移除指标(&M)...
    {1, kRowCommand, 10961, false, "Re&move Study...", "\xB2\xBE\xB0\xA3\xAB\xFC\xBC\xD0(&M)...", "\xD2\xC6\xB3\xFD\xD6\xB8\xB1\xEA(&M)..."},
    // 工具 / 工具
    {0, kRowPopup, 0, false, "Tools", "\xA4u\xA8\xE3", "\xB9\xA4\xBE\xDF"},
    // 線條 / 线条
    {1, kRowPopup, 0, false, "Line", "\xBDu\xB1\xF8", "\xCF\xDF\xCC\xF5"},
    // 趨勢線(&T) / 趋势线(&T)
    {2, kRowCommand, 10979, false, "&Trend Line", "\xC1\xCD\xB6\xD5\xBDu(&T)", "\xC7\xF7\xCA\xC6\xCF\xDF(&T)"},
    // 平行線(&P) / 平行线(&P)
    {2, kRowCommand, 10980, false, "&Parallel Line", "\xA5\xAD\xA6\xE6\xBDu(&P)", "\xC6\xBD\xD0\xD0\xCF\xDF(&P)"},
    {2, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 垂直線(&V) / 垂直线(&V)
    {2, kRowCommand, 10981, false, "&Vertical Line", "\xAB\xAB\xAA\xBD\xBDu(&V)", "\xB4\xB9\xD6\xB1\xCF\xDF(&V)"},
    // 水平線(&H) / 水平线(&H)
    {2, kRowCommand, 10982, false, "&Horizontal Line", "\xA4\xF4\xA5\xAD\xBDu(&H)", "\xCB\xAE\xC6\xBD\xCF\xDF(&H)"},
    // 費氏 / 斐波那契
    {1, kRowPopup, 0, false, "Fibonacci", "\xB6O\xA4\xF3", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5"},
    // 縱向投射(&P) / 纵向投射(&P)
    {2, kRowCommand, 10992, false, "Latitude &Projection", "\xC1" "a\xA6V\xA7\xEB\xAEg(&P)", "\xD7\xDD\xCF\xF2\xCD\xB6\xC9\xE4(&P)"},
    // 費氏回吐(&R) / 斐波那契回调(&R)
    {2, kRowCommand, 10987, false, "Fibonacci &Retracements", "\xB6O\xA4\xF3\xA6^\xA6R(&R)", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xBB\xD8\xB5\xF7(&R)"},
    // 費氏投射(&J) / 斐波那契投射(&J)
    {2, kRowCommand, 10988, false, "Fibonacci Pro&jections", "\xB6O\xA4\xF3\xA7\xEB\xAEg(&J)", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xCD\xB6\xC9\xE4(&J)"},
    // 費氏時間區(&T) / 斐波那契时间区(&T)
    {2, kRowCommand, 10989, false, "Fibonacci &Time Zones", "\xB6O\xA4\xF3\xAE\xC9\xB6\xA1\xB0\xCF(&T)", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xCA\xB1\xBC\xE4\xC7\xF8(&T)"},
    // 費氏弧線(&A) / 斐波那契弧线(&A)
    {2, kRowCommand, 10990, false, "Fibonacci &Arcs", "\xB6O\xA4\xF3\xA9\xB7\xBDu(&A)", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xBB\xA1\xCF\xDF(&A)"},
    // 費氏扇形線(&F) / 斐波那契扇形线(&F)
    {2, kRowCommand, 10991, false, "Fibonacci &Fan Lines", "\xB6O\xA4\xF3\xAE\xB0\xA7\xCE\xBDu(&F)", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xC9\xC8\xD0\xCE\xCF\xDF(&F)"},
    // 江恩 / 江恩
    {1, kRowPopup, 0, false, "Gann", "\xA6\xBF\xAE\xA6", "\xBD\xAD\xB6\xF7"},
    // 江恩線(&L) / 江恩线(&L)
    {2, kRowCommand, 10993, false, "Gann &Line", "\xA6\xBF\xAE\xA6\xBDu(&L)", "\xBD\xAD\xB6\xF7\xCF\xDF(&L)"},
    // 江恩扇形(&F) / 江恩扇形(&F)
    {2, kRowCommand, 10994, false, "Gann &Fan", "\xA6\xBF\xAE\xA6\xAE\xB0\xA7\xCE(&F)", "\xBD\xAD\xB6\xF7\xC9\xC8\xD0\xCE(&F)"},
    // 江恩網格(&G) / 江恩网格(&G)
    {2, kRowCommand, 10995, false, "Gann &Grid", "\xA6\xBF\xAE\xA6\xBA\xF4\xAE\xE6(&G)", "\xBD\xAD\xB6\xF7\xCD\xF8\xB8\xF1(&G)"},
    // 註解(&C) / 注解(&C)
    {1, kRowCommand, 10978, false, "&Comment", "\xB5\xF9\xB8\xD1(&C)", "\xD7\xA2\xBD\xE2(&C)"},
    // 拉夫回歸(&R) / 拉夫回归(&R)
    {1, kRowCommand, 10996, false, "&Raff Regression", "\xA9\xD4\xA4\xD2\xA6^\xC2k(&R)", "\xC0\xAD\xB7\xF2\xBB\xD8\xB9\xE9(&R)"},
    // 刪除(&D) / 删除(&D)
    {1, kRowCommand, 11000, false, "&Delete", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
    // 全部刪除(&A) / 全部删除(&A)
    {1, kRowCommand, 11001, false, "Delete &All", "\xA5\xFE\xB3\xA1\xA7R\xB0\xA3(&A)", "\xC8\xAB\xB2\xBF\xC9\xBE\xB3\xFD(&A)"},
    {1, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 向上標記 / 向上标记
    {1, kRowCommand, 33879, false, "Up Mark", "\xA6V\xA4W\xBC\xD0\xB0O", "\xCF\xF2\xC9\xCF\xB1\xEA\xBC\xC7"},
    // 向下標記 / 向下标记
    {1, kRowCommand, 33880, false, "Down Mark", "\xA6V\xA4U\xBC\xD0\xB0O", "\xCF\xF2\xCF\xC2\xB1\xEA\xBC\xC7"},
    // 標記序號 / 标记序号
    {1, kRowCommand, 33881, false, "Mark Sequence Number", "\xBC\xD0\xB0O\xA7\xC7\xB8\xB9", "\xB1\xEA\xBC\xC7\xD0\xF2\xBA\xC5"},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 數據表(&D) / 数据表(&D)
    {0, kRowCommand, 10823, false, "&Data Table", "\xBC\xC6\xBE\xDA\xAA\xED(&D)", "\xCA\xFD\xBE\xDD\xB1\xED(&D)"},
    // 圖表數據列表(&C) / 图表数据列表(&C)
    {0, kRowCommand, 10970, false, "&Chart Data List", "\xB9\xCF\xAA\xED\xBC\xC6\xBE\xDA\xA6" "C\xAA\xED(&C)", "\xCD\xBC\xB1\xED\xCA\xFD\xBE\xDD\xC1\xD0\xB1\xED(&C)"},
    // 自動更新(&A) / 自动更新(&A)
    {0, kRowCommand, 10966, false, "&Auto Update", "\xA6\xDB\xB0\xCA\xA7\xF3\xB7s(&A)", "\xD7\xD4\xB6\xAF\xB8\xFC\xD0\xC2(&A)"},
    // 新K線提示 / 新K线提示
    {0, kRowCommand, 10808, false, "New Bar Alarm", "\xB7sK\xBDu\xB4\xA3\xA5\xDC", "\xD0\xC2K\xCF\xDF\xCC\xE1\xCA\xBE"},
    // 數值游標 / 数值游标
    {0, kRowCommand, 10971, false, "Value Cursor", "\xBC\xC6\xAD\xC8\xB4\xE5\xBC\xD0", "\xCA\xFD\xD6\xB5\xD3\xCE\xB1\xEA"},
    // 指標提示中心 / 指标提示中心
    {0, kRowCommand, 10825, false, "Study's Minder Center", "\xAB\xFC\xBC\xD0\xB4\xA3\xA5\xDC\xA4\xA4\xA4\xDF", "\xD6\xB8\xB1\xEA\xCC\xE1\xCA\xBE\xD6\xD0\xD0\xC4"},
    // 重設所有Y軸比例 / 重设所有Y轴比例
    {0, kRowCommand, 10972, false, "Rescale Y-Axes", "\xAD\xAB\xB3]\xA9\xD2\xA6\xB3Y\xB6" "b\xA4\xF1\xA8\xD2", "\xD6\xD8\xC9\xE8\xCB\xF9\xD3\xD0Y\xD6\xE1\xB1\xC8\xC0\xFD"},
    // 第二背景顏色 / 第二背景颜色
    {0, kRowCommand, 23000, false, "Second Background Color", "\xB2\xC4\xA4G\xADI\xB4\xBA\xC3" "C\xA6\xE2", "\xB5\xDA\xB6\xFE\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB"},
    // 縮放 / 缩放
    {0, kRowPopup, 0, true, "Zoom", "\xC1Y\xA9\xF1", "\xCB\xF5\xB7\xC5"},
    // 放大 / 放大
    {1, kRowCommand, 10656, false, "Zoom In", "\xA9\xF1\xA4j", "\xB7\xC5\xB4\xF3"},
    // 縮小 / 缩小
    {1, kRowCommand, 10655, false, "Zoom Out", "\xC1Y\xA4p", "\xCB\xF5\xD0\xA1"},
    // 選擇 / 选择
    {1, kRowCommand, 10969, false, "Select", "\xBF\xEF\xBE\xDC", "\xD1\xA1\xD4\xF1"},
    // 記錄 / 记录
    {0, kRowPopup, 0, true, "Record", "\xB0O\xBF\xFD", "\xBC\xC7\xC2\xBC"},
    // 修改 / 修改
    {1, kRowCommand, 10973, false, "Change", "\xAD\xD7\xA7\xEF", "\xD0\xDE\xB8\xC4"},
    // 移除 / 移除
    {1, kRowCommand, 10977, false, "Remove", "\xB2\xBE\xB0\xA3", "\xD2\xC6\xB3\xFD"},
    // 過濾 / 过滤
    {1, kRowCommand, 10974, false, "Filter", "\xB9L\xC2o", "\xB9\xFD\xC2\xCB"},
    // 增加 / 增加
    {1, kRowCommand, 10975, false, "Add", "\xBCW\xA5[", "\xD4\xF6\xBC\xD3"},
    // 清除快取 / 清除缓存
    {1, kRowCommand, 10976, false, "Clear Cache", "\xB2M\xB0\xA3\xA7\xD6\xA8\xFA", "\xC7\xE5\xB3\xFD\xBB\xBA\xB4\xE6"},
    // 重新傳送 / 重新传送
    {0, kRowCommand, 10660, false, "Retransmission", "\xAD\xAB\xB7s\xB6\xC7\xB0" "e", "\xD6\xD8\xD0\xC2\xB4\xAB\xCB\xCD"},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 複製到新標籤頁(&T) / 复制到新标签页(&T)
    {0, kRowCommand, 11165, false, "Copy &To New Tab", "\xBD\xC6\xBBs\xA8\xEC\xB7s\xBC\xD0\xC5\xD2\xAD\xB6(&T)", "\xB8\xB4\xD6\xC6\xB5\xBD\xD0\xC2\xB1\xEA\xC7\xA9\xD2\xB3(&T)"},
    // 複製到新浮動視窗(&F) / 复制到新浮动窗口(&F)
    {0, kRowCommand, 11166, false, "Copy To New &Float Window", "\xBD\xC6\xBBs\xA8\xEC\xB7s\xAF" "B\xB0\xCA\xB5\xF8\xB5\xA1(&F)", "\xB8\xB4\xD6\xC6\xB5\xBD\xD0\xC2\xB8\xA1\xB6\xAF\xB4\xB0\xBF\xDA(&F)"},
    // 儲存範本(&S)... / 保存模板(&S)...
    {0, kRowCommand, 16606, false, "&Save Template...", "\xC0x\xA6s\xBD" "d\xA5\xBB(&S)...", "\xB1\xA3\xB4\xE6\xC4\xA3\xB0\xE5(&S)..."},
    // 套用範本(&A)... / 套用模板(&A)...
    {0, kRowCommand, 16607, false, "&Apply Template...", "\xAEM\xA5\xCE\xBD" "d\xA5\xBB(&A)...", "\xCC\xD7\xD3\xC3\xC4\xA3\xB0\xE5(&A)..."},
    {0, kRowSeparator, 0, false, nullptr, nullptr, nullptr},
    // 即日數據(&I) / 即日数据(&I)
    {0, kRowCommand, 33423, false, "&Intraday Data", "\xA7Y\xA4\xE9\xBC\xC6\xBE\xDA(&I)", "\xBC\xB4\xC8\xD5\xCA\xFD\xBE\xDD(&I)"},
    // 匯出數據(&E) / 导出数据(&E)
    {0, kRowCommand, 11003, false, "&Export Data", "\xB6\xD7\xA5X\xBC\xC6\xBE\xDA(&E)", "\xB5\xBC\xB3\xF6\xCA\xFD\xBE\xDD(&E)"},
    // 公司背景(&B) / 公司背景(&B)
    {0, kRowCommand, 33367, false, "View Company's &Background", "\xA4\xBD\xA5q\xADI\xB4\xBA(&B)", "\xB9\xAB\xCB\xBE\xB1\xB3\xBE\xB0(&B)"},
    // 加入我的最愛 / 加入收藏夹
    {0, kRowCommand, 23210, false, "Add To Favorites", "\xA5[\xA4J\xA7\xDA\xAA\xBA\xB3\xCC\xB7R", "\xBC\xD3\xC8\xEB\xCA\xD5\xB2\xD8\xBC\xD0"},
    // 前往相關監察頁 / 前往相关监察页
    {0, kRowCommand, 33836, false, "Goto Related Monitor", "\xAB" "e\xA9\xB9\xAC\xDB\xC3\xF6\xBA\xCA\xB9\xEE\xAD\xB6", "\xC7\xB0\xCD\xF9\xCF\xE0\xB9\xD8\xBC\xE0\xB2\xEC\xD2\xB3"},
    // 限價提示 / 限价提示
    {0, kRowCommand, 10536, false, "Limit Minder", "\xAD\xAD\xBB\xF9\xB4\xA3\xA5\xDC", "\xCF\xDE\xBC\xDB\xCC\xE1\xCA\xBE"},
    // 鎖定代號(&L) / 锁定代号(&L)
    {0, kRowCommand, 33469, false, "Symbol &Lock", "\xC2\xEA\xA9w\xA5N\xB8\xB9(&L)", "\xCB\xF8\xB6\xA8\xB4\xFA\xBA\xC5(&L)"},
    // 全螢幕開關(&F) / 全屏开关(&F)
    {0, kRowCommand, 33155, false, "&Full Screen On/Off", "\xA5\xFE\xBF\xC3\xB9\xF5\xB6}\xC3\xF6(&F)", "\xC8\xAB\xC6\xC1\xBF\xAA\xB9\xD8(&F)"},
};
// Texts that are asked for by number and not as part of a table, for instance 12220 for Paste.
// They don't pass through RowText, so its fallback to English doesn't cover them. Each row holds
// the number, then English, Big5 and GB, the same order of languages as in CMenuRow.
const CResString kMenuStrings[] = {
    // 貼上 / 粘贴
    {12220, "Paste", "\xB6K\xA4W", "\xD5\xB3\xCC\xF9"},
    // 刪除內視窗(&W) / 删除内窗口(&W)
    {10959, "Delete Inner &Window", "\xA7R\xB0\xA3\xA4\xBA\xB5\xF8\xB5\xA1(&W)", "\xC9\xBE\xB3\xFD\xC4\xDA\xB4\xB0\xBF\xDA(&W)"},
    // 自訂指標 / 自定指标
    {12350, "Custom Study", "\xA6\xDB\xADq\xAB\xFC\xBC\xD0", "\xD7\xD4\xB6\xA8\xD6\xB8\xB1\xEA"},
    // 指標編輯器 / 指标编辑器
    {12353, "Study Editor", "\xAB\xFC\xBC\xD0\xBDs\xBF\xE8\xBE\xB9", "\xD6\xB8\xB1\xEA\xB1\xE0\xBC\xAD\xC6\xF7"},
    // 修改指標公式 / 修改指标公式
    {16638, "Modify Study Formula", "\xAD\xD7\xA7\xEF\xAB\xFC\xBC\xD0\xA4\xBD\xA6\xA1", "\xD0\xDE\xB8\xC4\xD6\xB8\xB1\xEA\xB9\xAB\xCA\xBD"},
    //  屬性(&P)... /  属性(&P)...
    {16597, " &Property...", " \xC4\xDD\xA9\xCA(&P)...", " \xCA\xF4\xD0\xD4(&P)..."},
    // 位置(&M) / 位置(&M)
    {16637, "Place&ment", "\xA6\xEC\xB8m(&M)", "\xCE\xBB\xD6\xC3(&M)"},
    // 刪除(&D) / 删除(&D)
    {16598, "&Delete", "\xA7R\xB0\xA3(&D)", "\xC9\xBE\xB3\xFD(&D)"},
    // 江恩線 / 江恩线
    {12200, "Gann Line", "\xA6\xBF\xAE\xA6\xBDu", "\xBD\xAD\xB6\xF7\xCF\xDF"},
    // 江恩扇形 / 江恩扇形
    {12201, "Gann Fan", "\xA6\xBF\xAE\xA6\xAE\xB0\xA7\xCE", "\xBD\xAD\xB6\xF7\xC9\xC8\xD0\xCE"},
    // 江恩網格 / 江恩网格
    {12202, "Gann Grid", "\xA6\xBF\xAE\xA6\xBA\xF4\xAE\xE6", "\xBD\xAD\xB6\xF7\xCD\xF8\xB8\xF1"},
    // 拉夫回歸通道 / 拉夫回归通道
    {12203, "Raff Regression Channel", "\xA9\xD4\xA4\xD2\xA6^\xC2k\xB3q\xB9" "D", "\xC0\xAD\xB7\xF2\xBB\xD8\xB9\xE9\xCD\xA8\xB5\xC0"},
    // 費氏回吐 / 斐波那契回调
    {12204, "Fibonacci Retracements", "\xB6O\xA4\xF3\xA6^\xA6R", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xBB\xD8\xB5\xF7"},
    // 費氏投射 / 斐波那契投射
    {12205, "Fibonacci Projections", "\xB6O\xA4\xF3\xA7\xEB\xAEg", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xCD\xB6\xC9\xE4"},
    // 費氏時間區 / 斐波那契时间区
    {12206, "Fibonacci Time Zones", "\xB6O\xA4\xF3\xAE\xC9\xB6\xA1\xB0\xCF", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xCA\xB1\xBC\xE4\xC7\xF8"},
    // 費氏弧線 / 斐波那契弧线
    {12207, "Fibonacci Arcs", "\xB6O\xA4\xF3\xA9\xB7\xBDu", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xBB\xA1\xCF\xDF"},
    // 費氏扇形線 / 斐波那契扇形线
    {12208, "Fibonacci Fan Lines", "\xB6O\xA4\xF3\xAE\xB0\xA7\xCE\xBDu", "\xEC\xB3\xB2\xA8\xC4\xC7\xC6\xF5\xC9\xC8\xD0\xCE\xCF\xDF"},
    // 縱向投射 / 纵向投射
    {12209, "Latitude Projection", "\xC1" "a\xA6V\xA7\xEB\xAEg", "\xD7\xDD\xCF\xF2\xCD\xB6\xC9\xE4"},
    // 趨勢線 / 趋势线
    {12210, "Trend line", "\xC1\xCD\xB6\xD5\xBDu", "\xC7\xF7\xCA\xC6\xCF\xDF"},
    // 平行線 / 平行线
    {12211, "Parallel Line", "\xA5\xAD\xA6\xE6\xBDu", "\xC6\xBD\xD0\xD0\xCF\xDF"},
    // 垂直線 / 垂直线
    {12212, "Vertical Line", "\xAB\xAB\xAA\xBD\xBDu", "\xB4\xB9\xD6\xB1\xCF\xDF"},
    // 水平線 / 水平线
    {12213, "Horizontal Line", "\xA4\xF4\xA5\xAD\xBDu", "\xCB\xAE\xC6\xBD\xCF\xDF"},
    // 橢圓 / 椭圆
    {12214, "Ellipse", "\xBE\xF2\xB6\xEA", "\xCD\xD6\xD4\xB2"},
    // 長方形 / 长方形
    {12215, "Rectangle", "\xAA\xF8\xA4\xE8\xA7\xCE", "\xB3\xA4\xB7\xBD\xD0\xCE"},
    // 三角形 / 三角形
    {12216, "Triangle", "\xA4T\xA8\xA4\xA7\xCE", "\xC8\xFD\xBD\xC7\xD0\xCE"},
    // 安德魯音叉線 / 安德鲁音叉线
    {12217, "Andrew's Pitchfork", "\xA6w\xBCw\xBE|\xAD\xB5\xA4" "e\xBDu", "\xB0\xB2\xB5\xC2\xC2\xB3\xD2\xF4\xB2\xE6\xCF\xDF"},
};
// clang-format on

const char* RowText(const CMenuRow& row, int language) {
  // Language 2 is Big5 and 3 is GB; any other number, known or not, gets English.
  const char* text = language == 2 ? row.big5 : language == 3 ? row.gb : row.english;
  // Covers both a null and an empty translation. If the English text is null too, null is
  // returned, and making a std::string from that is undefined, so this is to be called for command
  // and pop-up rows only.
  return text && *text ? text : row.english;
}

// The spans point at constant tables that live as long as the program, so they can be kept. An
// unknown id gives an empty span, which LoadChartMenu takes to mean that there is no such menu. A
// new table needs a case here before it can be loaded.
std::span<const CMenuRow> MenuRows(int id) {
  switch (id) {
    case kChartMenuObject: return kMenu541;
    case kChartMenuLineTool: return kMenu493;
    case kChartMenuFibonacci: return kMenu500;
    case kChartMenuCVLine: return kMenu591;
    case kChartMenuSplit: return kMenu587;
    case kChartMenuChart: return kMenu10698;
    case kChartMenuRescale: return kMenu22004;
    default: return {};
  }
}

void RegisterMenuStrings() {
  // A static local is initialised once, on the first call, even when several threads arrive
  // together; later calls skip the lambda. Should it throw, the next call runs it again. The value
  // itself is of no interest, hence the cast to void after it.
  static const bool done = [] {
    RegisterMissingStrings(kMenuStrings);
    RegisterCommentStrings();
    return true;
  }();
  (void)done;
}

// The entries of `rows` from `at` on at `depth`, until a row of a lesser
// depth; `at` moves past them.
std::vector<CChartMenuEntry> BuildEntries(std::span<const CMenuRow> rows, size_t& at, int depth, int language) {
  std::vector<CChartMenuEntry> items;
  const bool chinese = language == 2 || language == 3;
  // `at` is shared by all levels of the recursion, so rows eaten by an inner call are not seen
  // again here. A lesser depth ends the list and leaves `at` on that row for the caller to handle.
  // A row deeper than `depth` that follows something other than a pop-up isn't rejected; it simply
  // lands in this list.
  while (at < rows.size() && rows[at].depth >= depth) {
    // The index moves on before the row is handled, because the recursive call for a pop-up must
    // start at the row after it. The reference stays good, as it points into the table and not at
    // `at`.
    const CMenuRow& row = rows[at++];
    switch (row.kind) {
      case kRowCommand: items.push_back(CChartMenuEntry::Command(row.command, RowText(row, language))); break;
      case kRowSeparator: items.push_back(CChartMenuEntry::Separator()); break;
      case kRowPeriods:
        // One table row becomes a command for each period type: type 0 gets 10200, type 1 gets
        // 10201 and so on. The type can be had back by subtracting 10200, which holds only while
        // the types stay numbered from 0 without gaps and no other command uses that range.
        for (int type = 0; type < kPeriodTypeCount; ++type)
          items.push_back(CChartMenuEntry::Command(10200 + type, PeriodChartName(type, language)));
        break;
      case kRowPopup: {
        // Collects the rows one level below this pop-up. If the next row is no deeper, the inner
        // loop ends at once and the list is empty, as with Other in the chart menu, where the
        // following row has the same depth 1.
        std::vector<CChartMenuEntry> inner = BuildEntries(rows, at, row.depth + 1, language);
        // With a flat pop-up in Chinese, its items go into the parent's list at this place and the
        // pop-up itself is dropped. Zoom then yields 10656, 10655 and 10969 at the top level,
        // while English keeps them one level down. Find works the same for both shapes; FindPopup
        // has nothing to find in the flat one.
        if (chinese && row.flatInChinese) {
          std::move(inner.begin(), inner.end(), std::back_inserter(items));
        } else {
          items.push_back(CChartMenuEntry::Popup(RowText(row, language), std::move(inner)));
        }
        break;
      }
    }
  }
  return items;
}

// The text without its mnemonic marks.
std::string Plain(const std::string& text) {
  std::string out;
  // Working byte by byte can't break a Chinese character, since '&' (0x26) does not occur as a
  // second byte in Big5 or GB. Every '&' goes, including both of a doubled one. The bracketed
  // letter of the Chinese texts stays: "(&P)" becomes "(P)", so a text to compare must have it
  // too.
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

// Searches depth first and in menu order, a pop-up before its items, and returns the first match
// or null. As a template it serves constant and changeable lists alike: Entry takes on the
// constness of the list, and so does the pointer returned.
template <class Entries, class Visit>
auto* FindIn(Entries& items, const Visit& match) {
  using Entry = std::remove_reference_t<decltype(*items.begin())>;
  for (Entry& entry : items) {
    // This return has to stay ahead of the recursive call below. The return type is deduced, and a
    // function may call itself only once an earlier return statement has settled that type.
    if (match(entry)) return &entry;
    if (Entry* inner = FindIn(entry.items, match)) return inner;
  }
  // The cast gives this return the same type as the others; a bare nullptr would not let `auto*`
  // be deduced.
  return static_cast<Entry*>(nullptr);
}

}  // namespace

// Leaves `kind` at the default of a new entry. Find, Remove and Commands look for kCommand, so
// that default has to be kCommand for entries made here to be found.
CChartMenuEntry CChartMenuEntry::Command(int command, std::string text) {
  CChartMenuEntry e;
  e.command = command;
  e.text = std::move(text);
  return e;
}

CChartMenuEntry CChartMenuEntry::Separator() {
  CChartMenuEntry e;
  e.kind = kSeparator;
  return e;
}

// Takes the text and items by value and moves them in, so a caller that passes its list with
// std::move, as BuildEntries does, hands over the whole subtree without a copy. The command stays
// at its default, which is why searches by number test the kind as well.
CChartMenuEntry CChartMenuEntry::Popup(std::string text, std::vector<CChartMenuEntry> items) {
  CChartMenuEntry e;
  e.kind = kPopup;
  e.text = std::move(text);
  e.items = std::move(items);
  return e;
}

// Pop-ups and separators have a `command` field too, so the kind is checked before the number. The
// pointer leads into the menu's own vectors: use it to change an entry in place, but drop it once
// entries are added or removed, as that can move them.
CChartMenuEntry* CChartMenu::Find(int command) {
  return FindIn(items, [command](const CChartMenuEntry& e) {
    return e.kind == CChartMenuEntry::kCommand && e.command == command;
  });
}

// Casting const away is all right because the other Find changes nothing, and its result becomes
// pointer-to-const again on return.
const CChartMenuEntry* CChartMenu::Find(int command) const { return const_cast<CChartMenu*>(this)->Find(command); }

// Removes at most one entry and tells whether it found one. Separators around it stay, and so does
// a pop-up that loses its last item; a caller that wants those gone must do it separately.
bool CChartMenu::Remove(int command) {
  // Erasing needs the vector that holds the entry, which FindIn doesn't report, so this walks the
  // tree itself with a stack of lists still to be searched. Each list is scanned to its end before
  // the pop-ups in it, the last of them first. If a number occurred twice, this could therefore
  // remove a different entry from the one Find returns.
  std::vector<std::vector<CChartMenuEntry>*> lists{&items};
  while (!lists.empty()) {
    std::vector<CChartMenuEntry>& list = *lists.back();
    // `list` refers to the vector in the menu, not to the stack's slot, so it outlives this pop
    // and the pushes below.
    lists.pop_back();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->kind == CChartMenuEntry::kCommand && it->command == command) {
        // The erase invalidates the iterator and may shift pop-ups whose lists are on the stack,
        // so the function must return at once. Removing all matches would need a different loop.
        list.erase(it);
        return true;
      }
      // Only the address is noted. It stays valid while the search goes on, because no list is
      // changed until the erase that ends it.
      if (it->kind == CChartMenuEntry::kPopup) lists.push_back(&it->items);
    }
  }
  return false;
}

// Pop-ups have no command number, so they are identified by their text in the language the menu
// was loaded in. Mnemonic marks are ignored on both sides: "Split Window" finds "&Split Window".
// Upper and lower case, spaces and dots must match exactly. With equal names the first in menu
// order wins.
CChartMenuEntry* CChartMenu::FindPopup(const std::string& text) {
  const std::string plain = Plain(text);
  return FindIn(items, [&plain](const CChartMenuEntry& e) {
    return e.kind == CChartMenuEntry::kPopup && Plain(e.text) == plain;
  });
}

// Lists the commands in the order they appear, going into each pop-up where it stands; separators
// and pop-ups add nothing themselves. For the line tool menu as loaded the result is 33365, 8063,
// 11000, 33425.
std::vector<int> CChartMenu::Commands() const {
  std::vector<int> out;
  // A lambda can't refer to itself by name, so it receives itself as `self`. The return type is
  // written out because it can't be deduced while the body is calling it.
  const auto walk = [&out](const auto& self, const std::vector<CChartMenuEntry>& list) -> void {
    for (const CChartMenuEntry& e : list) {
      if (e.kind == CChartMenuEntry::kCommand) out.push_back(e.command);
      if (e.kind == CChartMenuEntry::kPopup) self(self, e.items);
    }
  };
  walk(walk, items);
  return out;
}

CChartMenu LoadChartMenu(int id, int language) {
  RegisterMenuStrings();
  CChartMenu menu;
  const std::span<const CMenuRow> rows = MenuRows(id);
  // For an unknown id the menu goes back with no items and its id not set, so an empty list is the
  // sign that nothing was loaded.
  if (rows.empty()) return menu;
  menu.id = id;
  // Starts at the first row with depth 0. As no row is shallower than that, the outermost call
  // runs to the end of the table and `at` finishes at rows.size().
  size_t at = 0;
  menu.items = BuildEntries(rows, at, 0, language);
  return menu;
}

// Registers the strings before the lookup, so that the entries of kMenuStrings can be asked for
// without loading a menu first.
std::string ChartMenuString(int id, int language) {
  RegisterMenuStrings();
  return LoadResString(id, language);
}

// Pairs a format name with a tool family and a list of numbers in it. The family alone doesn't
// decide the format: kToolFamilyCVLines is split, with 4 going to RaffLine and 1 to 3 to GannLine.
// The number alone doesn't either, since 1 occurs in three of the lists. A lookup must compare
// both. The list is built on first use and the reference stays valid afterwards.
const std::vector<CChartToolFormat>& ChartToolFormats() {
  static const std::vector<CChartToolFormat> formats = {
      {"TrendLine", kToolFamilyLines, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"FiboLine", kToolFamilyFibonacci, {1, 2, 3, 4, 5, 6}},
      {"RaffLine", kToolFamilyCVLines, {4}},
      {"GannLine", kToolFamilyCVLines, {1, 2, 3}},
  };
  return formats;
}

// Positions count from 0 and only the character '1' grants the flag. With "0110", positions 1 and
// 2 are true; 0 and 3 are false, and so is 4 or beyond, because a string too short for the
// position counts as not granted.
bool HasAccessFlag(const std::string& flags, size_t position) {
  return position < flags.size() && flags[position] == '1';
}

std::string ChartToolMimeType(const std::string& format) {
  // "FiboLine" travels as "-fiboline": the names lower-cased.
  std::string mime = "application/x-corvanti-";
  // Lower-cases A to Z by hand, so the result doesn't depend on the locale as tolower's would;
  // other characters are copied as they are. 'F' gives 70 - 65 + 97 = 102, which is 'f'. The sum
  // is an int, hence the cast. Two formats whose names differ only in case would end up with the
  // same type.
  for (char c : format) mime += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return mime;
}
