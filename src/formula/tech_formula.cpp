/*
 * Turns the text of a technique into statements, runs them over price bars and gathers the records
 * into named outputs. CTechManager tries the fastest road first: the price columns, then compiled
 * trees over copied bars, then the interpreter statement by statement. A road that gives up takes
 * back its outputs and stored values, so the next one starts from the same state. Variables and
 * call values are stored by bar index in CTechFormula, where live steps find the history they
 * need. A live step is possible only after a full computation that succeeded.
 */
#include "formula/tech_formula.h"

#include <cctype>
#include <charconv>

#include "formula/tech_errors.h"
#include "formula/tech_library.h"
#include "formula/tech_program.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/log.h"

namespace {

// The statements of a text: each line (CR LF ends one) trimmed of blanks
// and cut after every ';'. `fn` gets each piece and where it starts in the
// text.
template <class Fn>
void ForEachStatement(std::string_view text, Fn fn) {
  // Offsets count from the start of the whole text. For " A:=1; B:C" the leading blank is trimmed,
  // so the pieces are "A:=1;" at 1 and " B:C" at 6; a blank after a ';' stays in its piece. Empty
  // lines give no piece, and a lone CR or LF does not end a line.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    size_t lineStart = start;
    while (!line.empty() && line.front() == ' ') {
      line.remove_prefix(1);
      ++lineStart;
    }
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    size_t from = 0;
    while (from < line.size()) {
      size_t semi = line.find(';', from);
      const size_t to = semi == std::string_view::npos ? line.size() : semi + 1;
      fn(lineStart + from, line.substr(from, to - from));
      from = to;
    }
    if (last) break;
    start = end + 2;
  }
}

}  // namespace

// Appends to `out` without emptying it, so a caller that reuses a vector clears it first.
// Upper-casing changes bytes in place and never the length, which keeps positions in a piece valid
// for the original text.
void SplitStatements(std::string_view text, std::vector<std::string>& out, bool upper) {
  ForEachStatement(text, [&](size_t, std::string_view view) {
    std::string piece(view);
    if (upper) {
      for (size_t k = 0; k < piece.size(); ++k) {
        const auto c = static_cast<unsigned char>(piece[k]);
        // A double-byte (Big5 or GB) character is one character: its
        // second byte may read as a lower-case letter but is not one.
        if (c >= 0x81 && c <= 0xFE && k + 1 < piece.size()) {
          ++k;
          continue;
        }
        // std::toupper is undefined for negative values other than EOF, hence the unsigned byte. A
        // lead byte that ends the piece has no partner to skip and comes through here too.
        piece[k] = static_cast<char>(std::toupper(c));
      }
    }
    out.push_back(std::move(piece));
  });
}

// Shares the cutting loop with SplitStatements, so entry i here belongs to statement i there.
std::vector<size_t> StatementOffsets(std::string_view text) {
  std::vector<size_t> offsets;
  ForEachStatement(text, [&](size_t at, std::string_view) { offsets.push_back(at); });
  return offsets;
}

// ---- outputs ----

void CTechOutput::Put(const CTechStatement& record, bool add) {
  // The kind of the output, not that of the record, decides which columns exist. Each column in
  // use grows by one with every appended record, so back() below refers to the same bar in all of
  // them.
  const bool mark = m_nKind == kTechStmtText || m_nKind == kTechStmtShape;
  if (add || m_values.empty()) {
    m_values.push_back(record.m_dValue);
    m_noValue.push_back(static_cast<uint8_t>(record.m_nNoValue));
    if (mark) m_conditions.push_back(0);
    if (m_nKind == kTechStmtShape) m_shapes.push_back(0);
  } else {
    m_values.back() = record.m_dValue;
    m_noValue.back() = static_cast<uint8_t>(record.m_nNoValue);
  }
  if (const auto* text = dynamic_cast<const CTechTextRecord*>(&record)) {
    if (mark) m_conditions.back() = text->m_bCondition ? 1 : 0;
    // One text serves the whole output, so the newest record's text replaces the earlier one.
    m_strText = text->m_strText;
  } else if (const auto* shape = dynamic_cast<const CTechShapeRecord*>(&record)) {
    if (mark) m_conditions.back() = shape->m_bCondition ? 1 : 0;
    if (m_nKind == kTechStmtShape) m_shapes.back() = shape->m_nShape;
  }
}

void CTechOutput::Reserve(size_t n) {
  m_values.reserve(n);
  m_noValue.reserve(n);
  if (m_nKind == kTechStmtText || m_nKind == kTechStmtShape) m_conditions.reserve(n);
  if (m_nKind == kTechStmtShape) m_shapes.reserve(n);
}

// Only ever shortens. The columns' allocator leaves new elements unset, so growing one here would
// expose values nobody wrote; the size checks below also keep the unused mark columns of a line
// output empty.
void CTechOutput::Truncate(size_t n) {
  if (n >= m_values.size()) return;
  m_values.resize(n);
  m_noValue.resize(n);
  if (m_conditions.size() > n) m_conditions.resize(n);
  if (m_shapes.size() > n) m_shapes.resize(n);
}

// The old outputs move to the spare list with their capacity. Pointers to them taken before a
// reset must not be used after it, since GetOutput hands the same objects out again under other
// names.
void CTechResult::Reset(CPriceSeries* series) {
  m_pSeries = series;
  m_byName.clear();
  m_nPosition = 0;
  for (auto& out : m_outputs) m_spare.push_back(std::move(out));
  m_outputs.clear();
}

CTechOutput& CTechResult::GetOutput(std::string_view name, int32_t kind) {
  // The first caller fixes the kind; for a name that exists already, `kind` is ignored.
  if (const auto it = m_byName.find(name); it != m_byName.end()) return *it->second;
  if (m_spare.empty()) {
    m_outputs.push_back(std::make_unique<CTechOutput>(kind, std::string(name)));
  } else {
    m_outputs.push_back(std::move(m_spare.back()));
    m_spare.pop_back();
    CTechOutput& out = *m_outputs.back();
    out.m_nKind = kind;
    out.m_strName.assign(name);
    // Size zero but capacity kept, which is the point of reusing a spare output.
    out.Truncate(0);
    out.m_strText.clear();
    out.m_nPosition = 0;
  }
  CTechOutput* out = m_outputs.back().get();
  // The raw pointer stays valid while m_outputs grows, because the vector moves the owning
  // pointers and not the outputs themselves.
  m_byName.emplace(std::string(name), out);
  return *out;
}

const CTechOutput* CTechResult::FindOutput(std::string_view name) const {
  const auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : it->second;
}

// The position lives in the result, so only one walk over the outputs can be under way at a time.
CTechOutput* CTechResult::GetFirstOutput() {
  m_nPosition = 0;
  return GetNextOutput();
}

CTechOutput* CTechResult::GetNextOutput() {
  return m_nPosition < m_outputs.size() ? m_outputs[m_nPosition++].get() : nullptr;
}

// ---- the runner ----

CTechFormula::CTechFormula(CTechLibrary* library, int32_t depth) : m_pLibrary(library), m_nDepth(depth) {}

CTechFormula::~CTechFormula() = default;

CTechLibrary& CTechFormula::Library() const { return m_pLibrary ? *m_pLibrary : GetTechLibrary(); }

void CTechFormula::Clear() {
  // The program must hand its scratch to the pool before it is destroyed, or the next column run
  // has nothing to reuse.
  if (m_pProgram && m_pColumnPool) m_pProgram->GiveBackRoom(*m_pColumnPool);
  m_pProgram.reset();
  // Emptied, not dropped: the next computation over as many bars reuses the
  // room (a series not made again reads as absent at every bar). A series
  // is as long as its presence marks; values past them mean nothing.
  for (auto* series : {&m_calls, &m_variables})
    for (auto& [name, s] : *series) s.present.clear();
  // Referenced techniques lose their whole name space here, unlike the series above, so each call
  // site starts anew.
  m_referenced.clear();
}

void CTechFormula::StoreVariable(std::string_view name, double value, int32_t barIndex) {
  auto it = m_variables.find(name);
  if (it == m_variables.end()) it = m_variables.emplace(std::string(name), CSeries()).first;
  // Kept by bar: a name is defined once per bar, and a technique that is
  // referenced at earlier bars too (inside a window) recomputes the same bar.
  Put(it->second, barIndex, value, true);
}

// False both for a name never stored and for one without a value at this bar; `out` is then left
// as it was.
bool CTechFormula::GetVariable(std::string_view name, double& out, int32_t barIndex) const {
  const auto it = m_variables.find(name);
  return it != m_variables.end() && Get(it->second, barIndex, out);
}

void CTechFormula::StoreCallValue(std::string_view key, int32_t barIndex, double value) {
  auto it = m_calls.find(key);
  if (it == m_calls.end()) it = m_calls.emplace(std::string(key), CSeries()).first;
  // A last-bar update replaces that bar's values, so that a live step
  // equals a full computation.
  Put(it->second, barIndex, value, m_bOverwrite && barIndex == m_nOverwriteBar);
}

double CTechFormula::GetCallValue(std::string_view key, int32_t barIndex) const {
  const auto it = m_calls.find(key);
  // Get writes only when a value is present, so an unknown key and an absent bar both give
  // kTechNoValue.
  double v = kTechNoValue;
  if (it != m_calls.end()) Get(it->second, barIndex, v);
  return v;
}

// Formula errors leave as exceptions, which ComputeLast turns into false. Without a result the
// statements still run, for the variables and call values they store.
bool CTechFormula::RunStatements(CTechInterpreter& interp, const CTechBar* bar, CTechResult* result, bool add) {
  interp.SetBar(bar);
  for (size_t i = 0; i < m_statements.size(); ++i) {
    std::unique_ptr<CTechStatement> record = interp.RunStatement(m_statements[i], static_cast<int32_t>(i));
    if (!record || !result) continue;
    const int32_t kind = record->m_nKind;
    if (kind != kTechStmtLine && kind != kTechStmtText && kind != kTechStmtShape) continue;
    result->GetOutput(record->m_strName, kind).Put(*record, add);
  }
  return true;
}

bool CTechFormula::Compute(const std::vector<CTechBar*>* bars, std::string_view formula, const TechParameters* params,
                           CTechResult* result, bool check) {
  CScopedTimer timer("CTechFormula::Compute", check ? 0 : 1);
  Clear();
  m_statements.clear();
  SplitStatements(formula, m_statements, true);
  m_bOverwrite = false;
  m_nOverwriteBar = -1;
  CTechInterpreter interp(this, check);
  interp.SetParameters(params);
  // In a check the exception is the answer: nothing here catches it, and a pass without errors
  // also returns false, which CheckFormula does not look at.
  if (check) {
    interp.SetBar(nullptr);
    for (size_t i = 0; i < m_statements.size(); ++i) interp.RunStatement(m_statements[i], static_cast<int32_t>(i));
    return false;
  }
  m_pProgram.reset();
  if (m_bCompiled && bars && RunCompiled(*bars, formula, params, result)) return true;
  try {
    // Empty, comment and input statements run at the first bar only. With 3 statements, one of
    // them a comment, 10 bars take 3 + 9 * 2 = 21 runs instead of 30.
    std::vector<uint8_t> skip(m_statements.size(), 0);
    for (const CTechBar* bar : bars ? *bars : std::vector<CTechBar*>()) {
      interp.SetBar(bar);
      for (size_t i = 0; i < m_statements.size(); ++i) {
        if (skip[i]) continue;
        std::unique_ptr<CTechStatement> record = interp.RunStatement(m_statements[i], static_cast<int32_t>(i));
        const int32_t kind = record->m_nKind;
        if (kind == kTechStmtLine || kind == kTechStmtText || kind == kTechStmtShape) {
          if (result) result->GetOutput(record->m_strName, kind).Put(*record, true);
        } else if (kind == kTechStmtEmpty || kind == kTechStmtComment || kind == kTechStmtInput) {
          skip[i] = 1;
        }
      }
    }
  } catch (...) {
    // Outputs may differ in length after an error. If the second of two line statements fails at
    // bar 5, the first output holds 6 records and the second 5.
    return false;
  }
  return true;
}

void CTechFormula::TakeBackOutputs(CTechResult* result, size_t outputs, const std::vector<size_t>& records) {
  if (!result) return;
  // Names are erased while their outputs still exist: the key is read from the output, and an
  // entry left behind would point to a destroyed one.
  for (size_t n = outputs; n < result->m_outputs.size(); ++n) result->m_byName.erase(result->m_outputs[n]->m_strName);
  result->m_outputs.resize(outputs);
  for (size_t n = 0; n < outputs; ++n) result->m_outputs[n]->Truncate(records[n]);
}

bool CTechFormula::RunCompiled(const std::vector<CTechBar*>& bars, std::string_view formula,
                               const TechParameters* params, CTechResult* result) {
  std::unique_ptr<CTechProgram> program = CTechProgram::Compile(m_statements, params, Library());
  if (!program) return false;
  // Outputs and records as they stood, to take back what a run that meets a
  // bar only the interpreter can read has added.
  const size_t outputs = result ? result->m_outputs.size() : 0;
  std::vector<size_t> records;
  if (result)
    for (const auto& out : result->m_outputs) records.push_back(out->Size());
  try {
    program->Run(*this, bars, result);
  } catch (const CTechProgram::CFallback&) {
    // Stored values must go as well. StoreCallValue keeps the first value of a bar, so leftovers
    // of the abandoned run would win over those the interpreter computes.
    Clear();
    TakeBackOutputs(result, outputs, records);
    return false;
  }
  // Kept only after a complete run, together with its text, by which ComputeLast recognises that
  // the trees still belong to the formula.
  m_pProgram = std::move(program);
  m_strProgramFormula.assign(formula);
  return true;
}

bool CTechFormula::ComputeColumns(const CPriceSeries& series, std::string_view formula, const TechParameters* params,
                                  CTechResult* result) {
  CScopedTimer timer("CTechFormula::ComputeColumns", 1);
  Clear();
  if (!m_bCompiled) return false;
  m_statements.clear();
  SplitStatements(formula, m_statements, true);
  m_bOverwrite = false;
  m_nOverwriteBar = -1;
  std::unique_ptr<CTechProgram> program = CTechProgram::Compile(m_statements, params, Library());
  if (!program || !program->RunsByColumns()) return false;
  // The price fields by function id (close, open, high, low, volume, turnover).
  static constexpr PriceColumn kFields[] = {kColumnClose, kColumnOpen,   kColumnHigh,
                                            kColumnLow,   kColumnVolume, kColumnTurnover};
  // Fields the formula does not read stay null, and their columns are never asked for.
  const double* fields[std::size(kFields)] = {};
  // A negative count would turn into a huge size_t, so it is raised to 0 first.
  const auto count = static_cast<size_t>(std::max(series.GetBarCount(), 0));
  // Function ids start at 1 for close, so entry f is bit f + 1. A formula that reads close and
  // volume has the mask 2 + 32 = 34, which fills fields[0] and fields[4].
  for (size_t f = 0; f < std::size(kFields); ++f)
    if (program->PriceFields() & (uint32_t{1} << (f + 1))) fields[f] = series.GetColumn(kFields[f]).data();
  // Outputs and records as they stood, to take back what a run that meets
  // a bar only the run bar by bar reads has added.
  const size_t outputs = result ? result->m_outputs.size() : 0;
  std::vector<size_t> records;
  if (result)
    for (const auto& out : result->m_outputs) records.push_back(out->Size());
  try {
    program->RunColumns(*this, fields, count, result);
  } catch (const CTechProgram::CRefuseColumns&) {
    Clear();
    TakeBackOutputs(result, outputs, records);
    return false;
  }
  m_pProgram = std::move(program);
  m_strProgramFormula.assign(formula);
  return true;
}

void CTechFormula::AttachBars(const std::vector<CTechBar*>& bars) {
  if (m_pProgram) m_pProgram->AttachBars(bars);
}

bool CTechFormula::ComputeLast(const CTechBar* bar, std::string_view formula, const TechParameters* params, bool add,
                               CTechResult* result) {
  // The trees serve only the formula text they were built from, and only if they accept this bar,
  // mode and parameters; otherwise the interpreter takes the step.
  if (m_pProgram && formula == m_strProgramFormula && m_pProgram->CanRunLast(bar, add, params)) {
    try {
      m_pProgram->RunLast(bar, add, result);
      return true;
    } catch (const CTechProgram::CFallback&) {
      // From here on the interpreter keeps the values.
      m_pProgram.reset();
    }
  }
  // Once dropped, the trees do not come back before the next full computation; the live steps
  // until then are all interpreted.
  m_pProgram.reset();
  CTechInterpreter interp(this, false);
  interp.SetParameters(params);
  // When the last bar is replaced, its call values must give way to new ones, while those of
  // earlier bars stay fixed. An added bar has no old values, so nothing is overwritten.
  m_bOverwrite = !add;
  m_nOverwriteBar = bar ? bar->index : -1;
  m_statements.clear();
  SplitStatements(formula, m_statements, true);
  try {
    return RunStatements(interp, bar, result, add);
  } catch (...) {
    return false;
  }
}

std::unique_ptr<CTechStatement> CTechFormula::RunTechniqueLine(const CTechBar* bar, std::string_view name,
                                                               std::string_view line,
                                                               const std::deque<double>& arguments,
                                                               std::string_view site) {
  // Without data (a check) nothing is run; a reference nested too deeply
  // (a technique that references itself) yields nothing.
  if (!bar || m_nDepth >= kMaxReferenceDepth) return nullptr;
  // Looked up at each call, so the formula text is the one the library holds now. An unknown name
  // yields null, not an error.
  const CTechnique* technique = Library().FindTechnique(name);
  if (!technique) return nullptr;
  auto it = m_referenced.find(site);
  if (it == m_referenced.end())
    it = m_referenced.emplace(std::string(site), std::make_unique<CTechFormula>(m_pLibrary, m_nDepth + 1)).first;
  CTechFormula& space = *it->second;
  // The name space outlives a single step, so the overwrite state is handed down at every call;
  // otherwise a replaced bar would keep its old values inside the referenced technique.
  space.m_bOverwrite = m_bOverwrite;
  space.m_nOverwriteBar = m_nOverwriteBar;
  std::vector<std::string> statements;
  SplitStatements(technique->m_strFormula, statements, true);
  try {
    CTechInterpreter interp(&space, false);
    interp.SetBar(bar);
    interp.SetArguments(&arguments);
    std::unique_ptr<CTechStatement> found;
    // The loop goes on after the wanted line is found, so that later statements also store their
    // values for this bar. Further lines of the same name are ignored.
    for (size_t i = 0; i < statements.size(); ++i) {
      std::unique_ptr<CTechStatement> record = interp.RunStatement(statements[i], static_cast<int32_t>(i));
      if (!found && record && record->m_nKind == kTechStmtLine && (line.empty() || record->m_strName == line))
        found = std::move(record);
    }
    return found;
  } catch (...) {
    // An error anywhere in the referenced technique yields null, even if the wanted line had been
    // found before it.
    return nullptr;
  }
}

// ---- the manager ----

CTechManager::CTechManager(CTechnique* technique, CTechLibrary* library)
    : m_formula(library), m_pTechnique(technique) {}

CTechManager::~CTechManager() = default;

// Replaces all parameters, so a name missing from `inputs` is gone afterwards.
void CTechManager::SetInputs(const std::map<std::string, std::string>& inputs) {
  m_params.clear();
  for (const auto& [name, text] : inputs) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
      negative = t.front() == '-';
      t.remove_prefix(1);
    }
    double v = 0.0;
    // Text that is empty, not a number or out of range counts as 0, while anything after a valid
    // number is ignored: "-2.5x" gives -2.5. The sign is taken off beforehand because from_chars
    // rejects a leading '+'.
    if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc()) v = 0.0;
    m_params[name] = negative ? -v : v;
  }
}

// Leaves index, prev and next alone, so UpdateLast can refresh the last bar without breaking the
// chain.
void CTechManager::CopyBar(const CPriceBar& from, CTechBar& to) {
  to.open = from.GetOpen();
  to.close = from.GetClose();
  to.high = from.GetHigh();
  to.low = from.GetLow();
  to.volume = from.GetVolume();
  to.turnover = from.GetTurnover();
}

void CTechManager::CopyBars(const CPriceSeries& series, int32_t count) {
  m_bars.clear();
  m_barPointers.clear();
  m_barPointers.reserve(static_cast<size_t>(count));
  for (int32_t n = 0; n < count; ++n) {
    // A deque keeps its elements in place when it grows at the end; m_barPointers and the prev and
    // next links depend on that.
    CTechBar& bar = m_bars.emplace_back();
    CopyBar(*series.PeekBar(n), bar);
    bar.index = n;
    if (!m_barPointers.empty()) {
      bar.prev = m_barPointers.back();
      m_barPointers.back()->next = &bar;
    }
    m_barPointers.push_back(&bar);
  }
}

CTechResult* CTechManager::ComputeData(CPriceSeries& series) {
  CScopedTimer timer("CTechManager::ComputeData", 1);
  m_bars.clear();
  m_barPointers.clear();
  m_pBarSource = nullptr;
  m_nBarsToCopy = 0;
  // The outputs of the last computation lend their room to this one.
  if (m_pResult)
    m_pResult->Reset(&series);
  else
    m_pResult = std::make_unique<CTechResult>(&series);
  if (!m_pTechnique) {
    // The caller gets an empty result rather than null, and live updates are refused.
    m_bSuccess = false;
    return m_pResult.get();
  }
  const std::string& formula = m_pTechnique->m_strFormula;
  if (m_formula.ComputeColumns(series, formula, &m_params, m_pResult.get())) {
    // Copying the bars is put off, since many computations may never see a live step; the count
    // fixes how many belong to this computation.
    m_pBarSource = &series;
    m_nBarsToCopy = series.GetBarCount();
    m_bSuccess = true;
    return m_pResult.get();
  }
  CopyBars(series, series.GetBarCount());
  m_bSuccess = m_formula.Compute(&m_barPointers, formula, &m_params, m_pResult.get(), false);
  return m_pResult.get();
}

CTechResult* CTechManager::UpdateLast(const CPriceBar& bar, bool add) {
  if (!m_bSuccess || !m_pTechnique || !m_pResult) return nullptr;
  if (m_pBarSource) {
    // The bars of a computation from the columns, as the series holds them
    // now; a series that lost bars since cannot carry on live.
    const CPriceSeries& source = *m_pBarSource;
    // Cleared first, so the copy is made at most once per computation.
    m_pBarSource = nullptr;
    if (source.GetBarCount() < m_nBarsToCopy) {
      m_bSuccess = false;
      return nullptr;
    }
    // The series may already hold the new bar. After a computation over 100 bars only those 100
    // are copied, and an added bar then gets index 100 instead of appearing twice.
    CopyBars(source, m_nBarsToCopy);
    m_formula.AttachBars(m_barPointers);
  }
  if (add || m_bars.empty()) {
    CTechBar& fresh = m_bars.emplace_back();
    CopyBar(bar, fresh);
    if (!m_barPointers.empty()) {
      fresh.prev = m_barPointers.back();
      fresh.index = m_barPointers.back()->index + 1;
      m_barPointers.back()->next = &fresh;
    }
    m_barPointers.push_back(&fresh);
    // With no bar to replace, a replacement becomes an addition, and ComputeLast has to be told
    // so.
    add = true;
  } else {
    CopyBar(bar, m_bars.back());
  }
  // A fault here (a statement that ran cleanly over the whole series cannot
  // normally fail now) ends live updates until the next full computation;
  // the outputs keep what they hold.
  if (!m_formula.ComputeLast(&m_bars.back(), m_pTechnique->m_strFormula, &m_params, add, m_pResult.get())) {
    m_bSuccess = false;
    return nullptr;
  }
  return m_pResult.get();
}

bool CTechManager::CheckFormula(std::string_view formula, const std::vector<CTechParameter>& params,
                                CTechLibrary* library) {
  TechParameters values;
  // The defaults stand in for a user's inputs; if a name occurs twice, the later default wins.
  for (const CTechParameter& p : params) values[p.m_strName] = p.m_dDefault;
  CTechFormula runner(library);
  runner.Compute(nullptr, formula, &values, nullptr, true);
  return true;
}
