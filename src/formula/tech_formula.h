// The computation of a technique over a price series: the formula runner
// (over all bars, the last bar only, a check without data, or one bar for
// a formula that references it), its outputs and the per-study manager.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/tech_interpreter.h"
#include "formula/tech_records.h"

class CPriceBar;
class CPriceSeries;
class CTechLibrary;
class CTechnique;
struct CTechParameter;
class CTechProgram;
struct CTechColumnPool;

// Cuts a formula into statements: lines (CR LF) trimmed of blanks, each cut
// after every ';' (a rest without ';' is one more statement), optionally
// upper-cased. The index of a piece is its line in error reports.
void SplitStatements(std::string_view text, std::vector<std::string>& out, bool upper);
// Where each statement of SplitStatements begins in `text` (a byte offset),
// so that an error's statement number and position find their place.
std::vector<size_t> StatementOffsets(std::string_view text);

// Room that a resize leaves as it finds it: the column runs write every
// record they add, so zeroing a million of them first is wasted traffic.
template <class T>
struct CTechNoFill : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = CTechNoFill<U>;
  };
  CTechNoFill() = default;
  template <class U>
  CTechNoFill(const CTechNoFill<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const CTechNoFill<U>&) const noexcept {
    return true;
  }
};

// One named output: a line (4), texts (5) or shapes (6), a record per bar,
// kept column by column (a million bars make a few arrays, not a million
// objects). Marks fill their condition column; shapes their shape column;
// a text output's text is the same at every bar.
class CTechOutput {
 public:
  CTechOutput(int32_t kind, std::string name) : m_nKind(kind), m_strName(std::move(name)) {}
  virtual ~CTechOutput() = default;

  size_t Size() const { return m_values.size(); }
  bool Empty() const { return m_values.empty(); }
  // The record of bar `k` (< Size()), as the interpreter made it.
  double Value(size_t k) const { return m_values[k]; }
  int32_t NoValue(size_t k) const { return m_noValue[k]; }
  bool Condition(size_t k) const { return k < m_conditions.size() && m_conditions[k] != 0; }
  int32_t Shape(size_t k) const { return k < m_shapes.size() ? m_shapes[k] : 0; }
  // Present, with a value, and a finite one: a point on the chart.
  bool HasPoint(size_t k) const { return m_noValue[k] == 0 && std::isfinite(m_values[k]); }

  // Appends `record` (add, or no record yet) or replaces the newest one.
  void Put(const CTechStatement& record, bool add);
  void Reserve(size_t n);
  // Keeps the first `n` records.
  void Truncate(size_t n);

  int32_t m_nKind;
  std::string m_strName;
  std::vector<double, CTechNoFill<double>> m_values;
  std::vector<uint8_t, CTechNoFill<uint8_t>> m_noValue;
  std::vector<uint8_t, CTechNoFill<uint8_t>> m_conditions;
  std::vector<int32_t, CTechNoFill<int32_t>> m_shapes;
  std::string m_strText;
  size_t m_nPosition = 0;
};

class CTechResult {
 public:
  explicit CTechResult(CPriceSeries* series = nullptr) : m_pSeries(series) {}
  virtual ~CTechResult() = default;

  // Drops every output for a new computation over `series`, keeping their
  // room for the outputs it makes.
  void Reset(CPriceSeries* series);
  // The output of that name, made (with `kind`) when there is none.
  CTechOutput& GetOutput(std::string_view name, int32_t kind);
  const CTechOutput* FindOutput(std::string_view name) const;
  CPriceSeries* GetSeries() const { return m_pSeries; }
  // Iteration over the outputs in order of creation.
  CTechOutput* GetFirstOutput();
  CTechOutput* GetNextOutput();

  CPriceSeries* m_pSeries;
  std::vector<std::unique_ptr<CTechOutput>> m_outputs;
  std::map<std::string, CTechOutput*, std::less<>> m_byName;
  size_t m_nPosition = 0;

 private:
  std::vector<std::unique_ptr<CTechOutput>> m_spare;
};

class CTechFormula {
 public:
  // References to other techniques are looked up in `library` (null: the
  // process's library).
  explicit CTechFormula(CTechLibrary* library = nullptr, int32_t depth = 0);
  virtual ~CTechFormula();
  CTechFormula(const CTechFormula&) = delete;
  CTechFormula& operator=(const CTechFormula&) = delete;

  // The full computation (check not set): true when every bar ran without
  // a formula error; the outputs keep what was made before an error. With
  // check set: every statement once without data; errors are thrown.
  bool Compute(const std::vector<CTechBar*>* bars, std::string_view formula, const TechParameters* params,
               CTechResult* result, bool check);
  // Runs every statement at the last bar: adds a record to each output, or
  // replaces each output's last record. False after a formula error (the
  // outputs keep what they had).
  // The full computation straight from the series' price columns, when the
  // formula runs column by column (false, with nothing kept, otherwise; the
  // caller then computes over bars). The last-bar steps after it need the
  // bars: AttachBars before the first (the lines' variable series are
  // filled from their outputs then).
  bool ComputeColumns(const CPriceSeries& series, std::string_view formula, const TechParameters* params,
                      CTechResult* result);
  void AttachBars(const std::vector<CTechBar*>& bars);
  bool ComputeLast(const CTechBar* bar, std::string_view formula, const TechParameters* params, bool add,
                   CTechResult* result);
  // Runs technique `name` at `bar` and gives its output line `line` (the
  // first one when empty), or null. Each call site `site` (the name and its
  // arguments as written) keeps a name space of its own for the whole
  // computation; beyond 16 nested references nothing is run.
  std::unique_ptr<CTechStatement> RunTechniqueLine(const CTechBar* bar, std::string_view name, std::string_view line,
                                                   const std::deque<double>& arguments, std::string_view site);

  void StoreVariable(std::string_view name, double value, int32_t barIndex);
  bool GetVariable(std::string_view name, double& out, int32_t barIndex) const;
  // The first value stored for a call and bar stays, except at the bar that
  // a last-bar update replaces.
  void StoreCallValue(std::string_view key, int32_t barIndex, double value);
  double GetCallValue(std::string_view key, int32_t barIndex) const;
  void Clear();

  CTechLibrary& Library() const;
  static constexpr int32_t kMaxReferenceDepth = 16;

  // Formulas that compile run from expression trees (the same records,
  // without re-reading the text); off, every formula runs through the
  // interpreter, the reference the trees are tested against.
  void SetCompiled(bool on) { m_bCompiled = on; }
  // Whether the last full computation ran compiled.
  bool RanCompiled() const { return m_pProgram != nullptr; }

 private:
  friend class CTechProgram;
  // A value a bar, as long as its presence marks (the values may run on:
  // their room is kept from computation to computation).
  struct CSeries {
    std::vector<double> values;
    std::vector<uint8_t> present;
  };
  // Defined inline below: the run bar by bar puts and gets several a bar.
  static void Put(CSeries& s, int32_t index, double value, bool replace);
  static bool Get(const CSeries& s, int32_t index, double& out);
  // The full computation from expression trees; false when the formula is
  // left to the interpreter (nothing is then kept).
  bool RunCompiled(const std::vector<CTechBar*>& bars, std::string_view formula, const TechParameters* params,
                   CTechResult* result);
  // Drops the outputs after the first `outputs` and the records after the
  // first `records[n]` of each, as a run left to another road found them.
  static void TakeBackOutputs(CTechResult* result, size_t outputs, const std::vector<size_t>& records);
  bool RunStatements(CTechInterpreter& interp, const CTechBar* bar, CTechResult* result, bool add);

  std::map<std::string, CSeries, std::less<>> m_calls;
  std::map<std::string, CSeries, std::less<>> m_variables;
  std::map<std::string, std::unique_ptr<CTechFormula>, std::less<>> m_referenced;
  std::vector<std::string> m_statements;
  bool m_bOverwrite = false;
  int32_t m_nOverwriteBar = -1;
  bool m_bCompiled = true;
  // The trees of the last full computation, kept for its last-bar steps.
  std::unique_ptr<CTechProgram> m_pProgram;
  // The scratch of the column runs, kept for the next one.
  std::unique_ptr<CTechColumnPool> m_pColumnPool;
  std::string m_strProgramFormula;
  CTechLibrary* m_pLibrary;
  int32_t m_nDepth;
};

inline void CTechFormula::Put(CSeries& s, int32_t index, double value, bool replace) {
  if (index < 0) return;
  const auto at = static_cast<size_t>(index);
  if (at == s.present.size()) {
    // The next bar, as a run bar by bar puts them: one step of growth.
    s.present.push_back(1);
    if (at < s.values.size())
      s.values[at] = value;
    else
      s.values.push_back(value);
    return;
  }
  if (at >= s.present.size()) {
    s.present.resize(at + 1, 0);
    if (at >= s.values.size()) s.values.resize(at + 1, 0.0);
  } else if (s.present[at] && !replace) {
    return;
  }
  s.values[at] = value;
  s.present[at] = 1;
}

inline bool CTechFormula::Get(const CSeries& s, int32_t index, double& out) {
  if (index < 0 || static_cast<size_t>(index) >= s.present.size() || !s.present[static_cast<size_t>(index)])
    return false;
  out = s.values[static_cast<size_t>(index)];
  return true;
}

class CTechManager {
 public:
  explicit CTechManager(CTechnique* technique, CTechLibrary* library = nullptr);
  virtual ~CTechManager();
  CTechManager(const CTechManager&) = delete;
  CTechManager& operator=(const CTechManager&) = delete;

  void SetTechnique(CTechnique* technique) { m_pTechnique = technique; }
  CTechnique* GetTechnique() const { return m_pTechnique; }
  // Name to value text (read whatever the locale).
  void SetInputs(const std::map<std::string, std::string>& inputs);
  const TechParameters& GetParameters() const { return m_params; }
  // The series must stay until the next ComputeData: the first live step
  // after a computation from its columns copies its bars.
  CTechResult* ComputeData(CPriceSeries& series);
  // Null after a failed computation, until a full one succeeds.
  CTechResult* UpdateLast(const CPriceBar& bar, bool add);
  // Throws the formula's first error; true otherwise.
  static bool CheckFormula(std::string_view formula, const std::vector<CTechParameter>& params,
                           CTechLibrary* library = nullptr);

  bool IsSuccess() const { return m_bSuccess; }
  CTechResult* GetResult() const { return m_pResult.get(); }
  static void CopyBar(const CPriceBar& from, CTechBar& to);

 private:
  // The bars the formula reads, copied from the series; after a computation
  // from the columns only at the first live step (`m_nBarsToCopy` of them).
  void CopyBars(const CPriceSeries& series, int32_t count);
  CTechFormula m_formula;
  std::unique_ptr<CTechResult> m_pResult;
  std::deque<CTechBar> m_bars;  // in place as it grows
  std::vector<CTechBar*> m_barPointers;
  const CPriceSeries* m_pBarSource = nullptr;
  int32_t m_nBarsToCopy = 0;
  CTechnique* m_pTechnique;
  TechParameters m_params;
  bool m_bSuccess = false;
};
