// The built-in functions of the formula language, as the editor lists them.
#include "formula/tech_library.h"

namespace {

struct CCatalogueRow {
  int32_t id;
  const char* name;
  const char* usage;
  const char* english;
  const char* chinese;  // Big5
};

// Ids 1-6 are the price fields, 0 declares a parameter; "VOL" and "VOLUME"
// share id 5.
const CCatalogueRow kCatalogue[] = {
    // 收盤價
    {1, "CLOSE", "CLOSE", "Close price", "\xA6\xAC\xBDL\xBB\xF9"},
    // 開盤價
    {2, "OPEN", "OPEN", "OPEN price", "\xB6}\xBDL\xBB\xF9"},
    // 最高價
    {3, "HIGH", "HIGH", "High price", "\xB3\xCC\xB0\xAA\xBB\xF9"},
    // 最低價
    {4, "LOW", "LOW", "Low price",
     "\xB3\xCC\xA7"
     "C\xBB\xF9"},
    // 成交量
    {5, "VOL", "VOL", "Volume", "\xA6\xA8\xA5\xE6\xB6q"},
    // 成交量
    {5, "VOLUME", "VOLUME", "Volume", "\xA6\xA8\xA5\xE6\xB6q"},
    // 成交額
    {6, "TURNOVER", "TURNOVER", "Turnover",
     "\xA6\xA8\xA5\xE6\xC3"
     "B"},
    // 參數輸入
    {0, "INPUT", "INPUT(\"text\", minValue, maxValue, defValue)", "Input a paramter", "\xB0\xD1\xBC\xC6\xBF\xE9\xA4J"},
    // period 週期內 value 的最高值, 求N週期內X最高
    {11, "HHV", "HHV(X, N)", "The highest value in period",
     "period \xB6g\xB4\xC1\xA4\xBA value \xAA\xBA\xB3\xCC\xB0\xAA\xAD\xC8, \xA8"
     "DN\xB6g\xB4\xC1\xA4\xBAX\xB3\xCC\xB0\xAA"},
    // period 週期內 value 的最低值,  求N週期內X最低值
    {12, "LLV", "LLV(X, N)", "The lowest value in period",
     "period \xB6g\xB4\xC1\xA4\xBA value \xAA\xBA\xB3\xCC\xA7"
     "C\xAD\xC8,  \xA8"
     "DN\xB6g\xB4\xC1\xA4\xBAX\xB3\xCC\xA7"
     "C\xAD\xC8"},
    // 求和, 統計N週期中X的總和,N=0則從第一個有效值開始
    {7, "SUM", "SUM(X, N)", "Sum",
     "\xA8"
     "D\xA9M, "
     "\xB2\xCE\xADpN\xB6g\xB4\xC1\xA4\xA4X\xAA\xBA\xC1`\xA9M,N=0\xABh\xB1q\xB2\xC4\xA4@"
     "\xAD\xD3\xA6\xB3\xAE\xC4\xAD\xC8\xB6}\xA9l"},
    // 移動平均線, X的N日移動平均,M為權重,如Y=(X*M+Y'*(N-M))/N
    {8, "SMA", "SMA(X, N, M)", "Simple Moving Average, Y=(X*M+Y'*(N-M))/N",
     "\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1\xBDu, "
     "X\xAA\xBAN\xA4\xE9\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1,M\xAC\xB0\xC5v\xAD\xAB,\xA6pY=(X*M+Y'*(N-M))/N"},
    // 簡單移動平均線,  X的N日簡單移動平均,算法(X1+X2+X3+...+Xn)/N
    {43, "MA", "MA(X, N)", "Moving Average",
     "\xC2\xB2\xB3\xE6\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1\xBDu,  "
     "X\xAA\xBAN\xA4\xE9\xC2\xB2\xB3\xE6\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1,\xBA\xE2\xAAk(X1+X2+X3+...+Xn)/N"},
    // 指數移動平均線,  X的N日指數移動平均.算法:Y=(X*2+Y'*(N-1))/(N+1)
    {9, "EMA", "EMA(X, N)", "Exponential Moving Average, Y=(X*2+Y'*(N-1))/(N+1)",
     "\xAB\xFC\xBC\xC6\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1\xBDu,  "
     "X\xAA\xBAN\xA4\xE9\xAB\xFC\xBC\xC6\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1.\xBA\xE2\xAAk:Y=(X*2+Y'*(N-1))/(N+1)"},
    // 加權移動平均線, X的N日加權移動平均.算法:Yn=(1*X1+2*X2+...+n*Xn)/(1+2+...+n)
    {10, "WMA", "WMA(X,N)", "Weighted Moving Average",
     "\xA5[\xC5v\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1\xBDu, "
     "X\xAA\xBAN\xA4\xE9\xA5[\xC5v\xB2\xBE\xB0\xCA\xA5\xAD\xA7\xA1.\xBA\xE2\xAAk:Yn=(1*X1+2*X2+...+n*Xn)/(1+2+...+n)"},
    // 引用X週期前的數據,  引用N週期前的X值
    {18, "REF", "REF(X, N)", "Reference data from X period ago",
     "\xA4\xDE\xA5\xCEX\xB6g\xB4\xC1\xAB"
     "e\xAA\xBA\xBC\xC6\xBE\xDA,  \xA4\xDE\xA5\xCEN\xB6g\xB4\xC1\xAB"
     "e\xAA\xBAX\xAD\xC8"},
    // 累乘
    {15, "MULAR", "MULAR(value, period)", "Mular", "\xB2\xD6\xAD\xBC"},
    // A大於B同時小於C時返回1，否則返回0
    {24, "RANGE", "RANGE(value A, value B, value C)",
     "Return 1 if A greater than B and less than C, otherwise return 0",
     "A\xA4j\xA9\xF3"
     "B\xA6P\xAE\xC9\xA4p\xA9\xF3"
     "C\xAE\xC9\xAA\xF0\xA6^1\xA1"
     "A\xA7_\xABh\xAA\xF0\xA6^0"},
    // 返回 value A 和 value B 中的較大值
    {16, "MAX", "MAX(value A, value B)", "Returns the maximum value of A and B",
     "\xAA\xF0\xA6^ value A \xA9M value B \xA4\xA4\xAA\xBA\xB8\xFB\xA4j\xAD\xC8"},
    // 返回 value A 和 value B 中的較小值
    {17, "MIN", "MIN(value A, value B)", "Returns the minimum value of A and B",
     "\xAA\xF0\xA6^ value A \xA9M value B \xA4\xA4\xAA\xBA\xB8\xFB\xA4p\xAD\xC8"},
    // 當條件 condition 為真時, 在 price 位置輸出文本 text
    {25, "DRAWTEXT", "DRAWTEXT(condition, price, text)",
     "When the condition was true, output text in the price postion",
     "\xB7\xED\xB1\xF8\xA5\xF3 condition \xAC\xB0\xAFu\xAE\xC9, \xA6"
     "b price \xA6\xEC\xB8m\xBF\xE9\xA5X\xA4\xE5\xA5\xBB text"},
    // 當條件 condition 為真時, 在 price 位置繪製 type 類型的圖形(1-向上箭頭,2-向下箭頭,3-向上三角形,4-向下三角形)
    {26, "DRAWSHAPE", "DRAWSHAPE(condition, price, type)",
     "When the condition was true, draw the shape of the type in the price postion(1-up arrow,2-down arrow,3-up "
     "triangle,4-down triangle)",
     "\xB7\xED\xB1\xF8\xA5\xF3 condition \xAC\xB0\xAFu\xAE\xC9, \xA6"
     "b price \xA6\xEC\xB8m\xC3\xB8\xBBs type \xC3\xFE\xAB\xAC\xAA\xBA\xB9\xCF\xA7\xCE(1-\xA6V\xA4W\xBD"
     "b\xC0Y,2-\xA6V\xA4U\xBD"
     "b\xC0Y,3-\xA6V\xA4W\xA4T\xA8\xA4\xA7\xCE,4-\xA6V\xA4U\xA4T\xA8\xA4\xA7\xCE)"},
    // 如果 condition 不為0，返回 value A，否則返回 value B
    {21, "IF", "IF(condition, value A, value B)", "If the condition is true, return value A, otherwise value B",
     "\xA6p\xAAG condition \xA4\xA3\xAC\xB0"
     "0\xA1"
     "A\xAA\xF0\xA6^ value A\xA1"
     "A\xA7_\xABh\xAA\xF0\xA6^ value B"},
    // 如果 condition 為0，返回 value A，否則返回 value B
    {22, "IFN", "IFN(condition, value A, value B)", "If the condition is false, return valueA, otherwise valueB",
     "\xA6p\xAAG condition \xAC\xB0"
     "0\xA1"
     "A\xAA\xF0\xA6^ value A\xA1"
     "A\xA7_\xABh\xAA\xF0\xA6^ value B"},
    // 如果 value A 從下方向穿過 valuev B 時，返回 1，否則返回 0
    {27, "CROSS", "CROSS(value A, value B)",
     "If value A upward through the value B from below and return 1, otherwise return 0",
     "\xA6p\xAAG value A \xB1q\xA4U\xA4\xE8\xA6V\xAC\xEF\xB9L valuev B \xAE\xC9\xA1"
     "A\xAA\xF0\xA6^ 1\xA1"
     "A\xA7_\xABh\xAA\xF0\xA6^ 0"},
    // 返回 value 的絕對值
    {20, "ABS", "ABS(value)", "Absolute value", "\xAA\xF0\xA6^ value \xAA\xBA\xB5\xB4\xB9\xEF\xAD\xC8"},
    // 返回 value 的反餘弦值
    {31, "ACOS", "ACOS(value)", "Arccosine value", "\xAA\xF0\xA6^ value \xAA\xBA\xA4\xCF\xBEl\xA9\xB6\xAD\xC8"},
    // 返回 value 的反正弦值
    {32, "ASIN", "ASIN(value)", "Arcsine value", "\xAA\xF0\xA6^ value \xAA\xBA\xA4\xCF\xA5\xBF\xA9\xB6\xAD\xC8"},
    // 返回 value 的反正切值
    {33, "ATAN", "ATAN(value)", "Arctan value", "\xAA\xF0\xA6^ value \xAA\xBA\xA4\xCF\xA5\xBF\xA4\xC1\xAD\xC8"},
    // 返回 value 的餘弦值
    {34, "COS", "COS(value)", "Cosine value", "\xAA\xF0\xA6^ value \xAA\xBA\xBEl\xA9\xB6\xAD\xC8"},
    // 返回 value 的正弦值
    {35, "SIN", "SIN(value)", "Sine value", "\xAA\xF0\xA6^ value \xAA\xBA\xA5\xBF\xA9\xB6\xAD\xC8"},
    // 返回 value 的正切值
    {36, "TAN", "TAN(value)", "Tangent value", "\xAA\xF0\xA6^ value \xAA\xBA\xA5\xBF\xA4\xC1\xAD\xC8"},
    // 返回 e 的 value 次冪
    {37, "EXP", "EXP(value)", "Exponent value", "\xAA\xF0\xA6^ e \xAA\xBA value \xA6\xB8\xBE\xAD"},
    // 返回 value 以 e 為底的自然對數
    {38, "LN", "LN(value)", "Napierian logarithm",
     "\xAA\xF0\xA6^ value \xA5H e \xAC\xB0\xA9\xB3\xAA\xBA\xA6\xDB\xB5M\xB9\xEF\xBC\xC6"},
    // 返回 value 的對數
    {39, "LOG", "LOG(value)", "Logarithm value", "\xAA\xF0\xA6^ value \xAA\xBA\xB9\xEF\xBC\xC6"},
    // 返回 value 的平方根
    {40, "SQRT", "SQRT(value)", "Square root", "\xAA\xF0\xA6^ value \xAA\xBA\xA5\xAD\xA4\xE8\xAE\xDA"},
    // 價格連續上漲 period 天
    {13, "UPNDAY", "UPNDAY(value, period)", "Value have continuous up period days",
     "\xBB\xF9\xAE\xE6\xB3s\xC4\xF2\xA4W\xBA\xA6 period \xA4\xD1"},
    // 價格連續下跌 period 天
    {14, "DOWNNDAY", "DOWNNDAY(value, period)", "Value have continuous down period days",
     "\xBB\xF9\xAE\xE6\xB3s\xC4\xF2\xA4U\xB6^ period \xA4\xD1"},
    // 標準方差
    {42, "STD", "STD(value, period)", "Standard Deviation", "\xBC\xD0\xB7\xC7\xA4\xE8\xAEt"},
    // 過濾信號,過濾掉買入(賣出)信號發出後，下一個反向信號發出前的所有買入(賣出)信號
    {44, "TFILTER", "TFILTER(Buy, Sell, N)", "Filter signal",
     "\xB9L\xC2o\xABH\xB8\xB9,\xB9L\xC2o\xB1\xBC\xB6R\xA4J(\xBD\xE6\xA5X)\xABH\xB8\xB9\xB5o\xA5X\xAB\xE1\xA1"
     "A\xA4U\xA4@\xAD\xD3\xA4\xCF\xA6V\xABH\xB8\xB9\xB5o\xA5X\xAB"
     "e\xAA\xBA\xA9\xD2\xA6\xB3\xB6R\xA4J(\xBD\xE6\xA5X)\xABH\xB8\xB9"},
    // 平均絕對偏差
    {46, "AVEDEV", "AVEDEV(X,N)", "Average Deviation", "\xA5\xAD\xA7\xA1\xB5\xB4\xB9\xEF\xB0\xBE\xAEt"},
    // N周期內X最高值到當前周期數
    {47, "HHVBARS", "HHVBARS(X,N)", "Highest High Value Bars Ago",
     "N\xA9P\xB4\xC1\xA4\xBAX\xB3\xCC\xB0\xAA\xAD\xC8\xA8\xEC\xB7\xED\xAB"
     "e\xA9P\xB4\xC1\xBC\xC6"},
    // N周期內X最低值到當前周期數
    {48, "LLVBARS", "LLVBARS(X,N)", "Lowest Low Value Bars Ago",
     "N\xA9P\xB4\xC1\xA4\xBAX\xB3\xCC\xA7"
     "C\xAD\xC8\xA8\xEC\xB7\xED\xAB"
     "e\xA9P\xB4\xC1\xBC\xC6"},
};

}  // namespace

void CTechLibrary::RegisterFunctions() {
  for (const CCatalogueRow& row : kCatalogue) AddFunction(row.id, row.name, row.usage, row.english, row.chinese);
}
