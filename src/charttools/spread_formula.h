// A spread formula: an arithmetic combination of up to three quoted symbols
// (its legs), for example "(HSIC1-HSI) * 2 + '6030'", that a chart shows as
// its main series. The formula text is turned into a postfix token string
// (the legs are the symbols met, in order), evaluated per price kind of the
// legs' bars, and used to rebuild a chart's whole history on a worker
// thread while live bars keep the newest spread bar current.
//
// Threads: everything runs on the user-interface thread except
// BuildHistory. The formula text and the leg symbols change only on the
// user-interface thread, under m_textLock; the build takes a snapshot of
// both and parses into locals. The build, the history legs and the live
// legs have three locks of their own, never nested.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_live.h"
#include "history/series/price_bar.h"

class CArchive;
class CPriceSeries;

// Messages of the formula language and of the formula dialogs.
enum : int {
  IDS_SPREAD_FORMULA_SPREAD = 23137,  // "Formula Spread"
  IDS_SPREAD_FORMULA_ADD = 23138,     // "Formula Add"
  IDS_SPREAD_FORMULA_EDIT = 23139,    // "Formula Edit"
  IDS_SPREAD_NAME = 23140,            // "Name"
  IDS_SPREAD_DECIMAL = 23141,         // "Decimal:"
  IDS_SPREAD_FORMULA = 23143,         // "Formula"
  IDS_SPREAD_TYPE = 23144,            // "Type:"
  IDS_SPREAD_PERIOD = 23145,          // "Period:"
  IDS_SPREAD_TEST = 23146,            // "Test"
  IDS_SPREAD_CMD_ADD = 23147,         // "Add"
  IDS_SPREAD_CMD_REMOVE = 23148,      // "Remove"
  IDS_SPREAD_CMD_EDIT = 23149,        // "Edit"
  IDS_SPREAD_EMPTY = 23150,           // "Formula is empty."
  IDS_SPREAD_TOO_MANY_SYMBOLS = 23151,
  IDS_SPREAD_QUOTED_SYMBOL = 23152,
  IDS_SPREAD_TOO_MANY_DOTS = 23153,
  IDS_SPREAD_NUMBER_TOO_LONG = 23154,
  IDS_SPREAD_MISSING_LEFT = 23155,
  IDS_SPREAD_MISSING_RIGHT = 23156,
  IDS_SPREAD_INVALID_CHAR = 23157,
  IDS_SPREAD_EMPTY_POSTFIX = 23158,
  IDS_SPREAD_MISSING_OPERAND = 23159,
  IDS_SPREAD_UNHANDLED_OPERAND = 23160,
  IDS_SPREAD_MISSING_OPERATOR = 23161,
  IDS_SPREAD_OK = 23162,           // "Formula OK."
  IDS_SPREAD_NEED_SYMBOL = 23163,  // "Need at least one symbol in the formula."
  IDS_SPREAD_NAME_EMPTY = 23164,   // "Formula name can not be empty, ..."
  IDS_SPREAD_NAME_EXISTS = 23165,  // "Formula name exists. Overwrite?"
  IDS_SPREAD_SYMBOL_TOO_LONG = 23166,
  IDS_SPREAD_NOTHING_IN_BRACKETS = 23167,
  IDS_SPREAD_FORMULA_TOO_LONG = 23168,  // a formula of 1,024 characters or more
  IDS_SPREAD_SAVE_FAILED = 23169,       // the named formulas could not be saved
  IDS_SPREAD_HELP_1 = 23200,
  IDS_SPREAD_HELP_2 = 23201,
};
// Adds the texts above to the string table (idempotent).
void RegisterSpreadStrings();

// A formula's postfix string made ready to run: symbols bound to legs and
// numbers read once, so a bar costs no parsing.
struct CSpreadProgram {
  enum Kind : uint8_t { kNumber, kLeg, kOperator, kUnhandled };
  struct Token {
    Kind kind = kNumber;
    char op = 0;       // kOperator: '_', '+', '-', '*' or '/'
    int leg = -1;      // kLeg: 0-2, or -1 for a symbol that names no leg
    double value = 0;  // kNumber
  };
  std::vector<Token> tokens;
  // Texts of the tokens nothing handles, for the error message.
  std::vector<std::string> unhandled;
  bool emptyPostfix = true;
};

class CSpreadFormula : public CChartSpreadFormula {
 public:
  static constexpr double kMissing = kLiveNoValueMark;
  static constexpr char kSeparator = 31;
  static constexpr size_t kMaxSymbol = 20;
  static constexpr size_t kMaxNumber = 51;
  // The chart kind of a price pane showing a spread (chart types 0-3).
  static constexpr int kFirstChartKind = 41;

  CSpreadFormula();
  ~CSpreadFormula() override = default;
  // A copy takes the name, text, legs, decimals, chart type and bars; not
  // the build state.
  CSpreadFormula(const CSpreadFormula& other);
  CSpreadFormula& operator=(const CSpreadFormula& other);

  // ---- the language ----
  // Turns the text into postfix tokens, each followed by `separator`; the
  // symbols met become legs 0, 1, 2 in order (later legs keep theirs). On
  // failure `error` holds the message and the postfix built so far is
  // returned.
  std::string ToPostfix(std::string_view text, std::string& error, char separator);
  // The value of the postfix for one price kind (0 open, 1 high, 2 low,
  // 3 close) of the legs' bars (any may be null).
  double EvaluatePostfix(std::string_view postfix, char separator, const std::array<const CPriceBar*, 3>& bars,
                         int kind) const;
  // The same with every symbol valued 1.
  double TestPostfix(std::string_view postfix, std::string& error, char separator) const;
  // The parsing error, else the test error, else "Formula OK.".
  std::string Check(std::string_view text);
  int FindLeg(std::string_view token) const;
  static double GetLegPrice(int leg, const std::array<const CPriceBar*, 3>& bars, int kind);
  static int GetPrecedence(char op);
  static int GetArity(char op);

  // ---- the object ----
  void SetSymbol(int index, std::string_view text);
  std::string GetSymbol(int index) const;
  int GetSymbolCount() const;
  void SetFormula(std::string_view text);
  const std::string& GetFormula() const { return m_formula; }
  void SetName(std::string_view name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  void SetDecimals(int decimals) { m_decimals = decimals; }
  int GetDecimals() const { return m_decimals; }
  void SetChartType(int type) { m_chartType = type; }
  int GetChartType() const { return m_chartType; }
  int GetChartKind() const;
  bool HasFormula() const { return !m_formula.empty(); }
  bool IsBuilt() const { return m_built.load() != 0; }
  void ResetResult();
  bool IsBuildBusy() const;

  void SetLegBar(int leg, const CPriceBar& bar) override;
  const CPriceBar* GetLegBar(int leg) const override;
  // The spread of the legs' history bars; null while a leg with a symbol
  // lacks a price, when the formula does not parse or a value is not finite.
  const CPriceBar* Evaluate();
  void SetLiveLegBar(int leg, const CPriceBar& bar) override;
  // The spread of the live bars (a live price that is missing or 0 takes
  // the leg's history price); null as for Evaluate.
  const CPriceBar* EvaluateLive();
  CPriceBar& GetWorkBar() { return m_workBar; }

  // The outcome of one build.
  enum class EBuild { kNotStarted, kParseError, kNoLegSeries, kTooFew, kBuilt };
  // Rewrites the prices of series[0] into the spread, pairing the legs' bars
  // by position from the newest; built once 50 bars or more were written.
  // Runs on a worker thread over series the user-interface thread does not
  // touch meanwhile.
  EBuild BuildHistory(CPriceSeries* const* series, int count);
  // The parse error of the last build that had one (empty: none).
  std::string GetBuildError() const;

  // The formula's block of a chart file. Reading a block of another tag
  // leaves the object and the archive as they were.
  void Serialize(CArchive& ar) override;

  // ---- the chart's view of it ----
  const CPriceBar* ComputeLiveBar() override { return EvaluateLive(); }
  CPriceBar& GetLiveBar() override { return m_workBar; }
  const CPriceBar* ComputeBar() override { return Evaluate(); }
  bool IsResultReady() const override { return IsBuilt(); }
  void SetResultReady(bool ready) override;
  int GetLegCount() const override { return GetSymbolCount(); }
  bool IsBusy() const override { return IsBuildBusy(); }
  void ComputeSeries(CPriceSeries* const* series, int count) override { BuildHistory(series, count); }

 private:
  using Legs = std::array<std::string, 3>;
  static std::string Parse(std::string_view text, std::string& error, char separator, Legs& legs);
  static CSpreadProgram Compile(std::string_view postfix, char separator, const Legs& legs);
  // Runs the program; `testValue` (when set) stands for every leg.
  static double Run(const CSpreadProgram& program, const std::array<const CPriceBar*, 3>& bars, int kind,
                    const double* testValue, std::string* error);
  static int FindLegIn(const Legs& legs, std::string_view token);
  // The program of m_formula, parsed again when the text changed (the
  // parse sets the legs); null when it does not parse.
  const CSpreadProgram* CurrentProgram();
  bool HasMissingLeg(const std::array<CPriceBar, 3>& bars) const;
  const CPriceBar* EvaluateInto(const CSpreadProgram* program, const std::array<CPriceBar, 3>& bars, CPriceBar& result);
  void SetLegs(const Legs& legs);

  int32_t m_decimals = 2;
  int32_t m_chartType = 0;
  int32_t m_spareValue = 2;
  std::atomic<int32_t> m_built{0};
  std::atomic<int32_t> m_building{0};
  std::string m_name;
  std::string m_formula;
  Legs m_legSymbols;
  std::array<CPriceBar, 3> m_legBars;
  CPriceBar m_result;
  std::array<CPriceBar, 3> m_liveLegBars;
  CPriceBar m_liveResult;
  CPriceBar m_workBar;
  mutable std::mutex m_buildLock;
  mutable std::mutex m_legLock;
  mutable std::mutex m_liveLock;
  // Guards the writes of m_formula and m_legSymbols and the build's reads.
  mutable std::mutex m_textLock;
  std::string m_buildError;  // under m_buildLock

  // The parsed m_formula (user-interface thread only).
  CSpreadProgram m_program;
  std::string m_programText;
  bool m_programValid = false;
  bool m_programOk = false;
};

// A bar with every price missing.
CPriceBar MissingSpreadBar();
