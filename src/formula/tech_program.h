// A formula's statements read once into expression trees, for the runner's
// full and last-bar computations. Run bar by bar, each tree is laid out as a
// list of steps evaluated in the order the interpreter reads the text, with
// the same no-value flag, call values and variable series, so every record
// equals the interpreter's; what it saves is the re-reading: the text is
// read once, and a value that a window function, REF or CROSS takes at an
// earlier bar is kept per bar and flag instead of being computed again for
// every bar of every window.
//
// Only formulas made of the parts below compile: numbers, price fields,
// parameters (given, or declared with INPUT and numbers), names the formula
// defines, the operators, and the built-in functions other than TFILTER,
// with marks only as a statement of their own, and statements that are
// comments. Anything else (other comments, references to other techniques,
// unknown names, text the interpreter rejects) leaves the formula to the
// interpreter, which then also gives the errors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/tech_formula.h"
#include "formula/tech_interpreter.h"
#include "formula/tech_records.h"

class CTechLibrary;
struct CTechSummedChoice;

// Columns lent to the column runs of one runner, kept from run to run so
// that their pages stay mapped.
struct CTechColumnPool {
  std::vector<std::vector<double>> values;
  std::vector<std::vector<uint8_t>> flags;
  std::vector<std::vector<double>> slotValues;
  std::vector<std::vector<uint8_t>> slotFlags;
  std::vector<std::vector<uint8_t>> loneFlags;
  std::vector<uint8_t> zeros;
  std::vector<std::vector<uint8_t>> varFlags;
  // Per name made as a mark's conditions: those conditions.
  std::vector<std::vector<uint8_t>> conditions;
  std::vector<double> blocks;
  // The bars of a run bar by bar, lent from program to program.
  std::vector<const CTechBar*> bars;
};

class CTechProgram {
 public:
  // Thrown by a run when a bar needs what only the interpreter does: a
  // defined name read at a bar where it has no value yet (the interpreter
  // then looks for a technique of that name, or fails).
  struct CFallback {};

  // Null when some statement holds what the trees do not cover.
  static std::unique_ptr<CTechProgram> Compile(const std::vector<std::string>& statements, const TechParameters* params,
                                               CTechLibrary& library);

  // Binds the runner's call values and variable series (emptied before),
  // then runs every statement at every bar, oldest first.
  void Run(CTechFormula& owner, const std::vector<CTechBar*>& bars, CTechResult* result);
  // Whether the formula runs column by column: every statement of the
  // trees except the few whose walk back can clear the no-value flag inside
  // another call (a window of period 0 in a call's argument). Each node
  // then gives, for all bars at once, the values and flags a run bar by bar
  // gives, so the records equal it.
  bool RunsByColumns() const { return m_bColumns; }
  // Thrown by a column run that meets what only the run bar by bar does (a
  // window whose period, read from the data, is 0 at some bar).
  struct CRefuseColumns {};
  // The full run column by column over `count` bars; `fields[id - 1]` holds
  // the price field of function id (only those the formula reads are set).
  void RunColumns(CTechFormula& owner, const double* const* fields, size_t count, CTechResult* result);
  // The bars a column run went over, for the last-bar steps after it; the
  // variable series of the lines are filled from their outputs then (the
  // column run writes a line's output only).
  void AttachBars(const std::vector<CTechBar*>& bars);
  // Off, the column runs keep to the narrower registers even where the
  // processor has the wider ones (both roads give the same values; tests
  // run each).
  static void AllowWideRegisters(bool allowed);
  // The price fields the formula reads, a bit per function id.
  uint32_t PriceFields() const { return m_priceFields; }
  // Hands the room of its bars to the pool for the next program.
  void GiveBackRoom(CTechColumnPool& pool) { pool.bars.swap(m_bars); }

  // True when `bar` is the newest bar (replace) or the one after it (add)
  // and the parameters are those of the full run.
  bool CanRunLast(const CTechBar* bar, bool add, const TechParameters* params) const;
  // Runs the statements at that bar only, from the values kept by the runs
  // before: a step equals the full run over the longer series.
  void RunLast(const CTechBar* bar, bool add, CTechResult* result);

 private:
  enum class ENode : uint8_t { kNumber, kPrice, kVariable, kNegate, kBinary, kCall };
  struct CNode {
    ENode op = ENode::kNumber;
    int32_t code = 0;  // the price field, the operator token or the function id
    double number = 0.0;
    int32_t var = -1;
    int32_t arg[3] = {-1, -1, -1};
    int32_t argc = 0;
    int32_t key = -1;      // the call's cache key
    int32_t memo = -1;     // kept values per bar, for calls read at other bars
    int32_t running = -1;  // SUM's running sums, for its period 0
    uint64_t reads = 0;    // the defined names read below this node
  };
  struct CStatement {
    int32_t kind = kTechStmtNew;
    int32_t root = -1;
    int32_t var = -1;
    std::string name;
    std::string text;  // of a text mark
    CTechOutput* out = nullptr;
    int32_t from = 0, to = 0;     // its steps
    size_t first = 0;             // the full run's record of the first bar
    uint8_t* runFlags = nullptr;  // and the flags of its records from there
    // A walk from the first bar outside any call clears the flag: the
    // values of calls before it count where their flags are raised.
    bool clears = false;
  };
  struct CMemo {
    std::vector<double> value;
    std::vector<uint8_t> state;  // 0 none, else 1 + the flag after the call
  };
  // SUM(X,0) from the first bar with a value, kept bar by bar: the values
  // of X (entered without the flag), whether each raised it, and the sum
  // oldest first of each stretch since the last bar that raised it, used
  // only while every value is a whole number small enough that the sum is
  // exact in any order.
  struct CRunning {
    std::vector<double> value, sum, magnitude;
    std::vector<uint8_t> raised, exact;
    size_t filled = 0;
  };
  class CCompiler;

  // ---- the run bar by bar (tech_steps.cpp) ----
  // Every statement's tree laid out as steps, arguments before the node
  // that takes them, over a stack of values, each statement ended by a
  // step that keeps its value; the no-value flag is one register threaded
  // through them in the order the tree is walked. A node's steps are one
  // stretch, so a window, REF or CROSS runs its argument's stretch again at
  // an earlier bar, and a kept node skips its stretch where the bar's value
  // is kept. Numbers (and operators over them) and price fields are read
  // by the step that takes them where no stretch of theirs is run again.
  struct CStep {
    uint8_t op = 0;         // what the step does (tech_steps.cpp)
    uint8_t argc = 0;       // a call's arguments
    uint8_t stackArgs = 0;  // those on the stack, the others being read in place
    uint8_t form[3] = {};   // per argument: on the stack, a number, a price field or a name
    int32_t code = 0;       // the function id of a call
    int32_t index = -1;     // the name, the call's key, the memo or the statement
    // The first argument's stretch (a window, REF, CROSS); for a kept node
    // the end of its stretch.
    int32_t from = 0, to = 0;
    int32_t from2 = 0, to2 = 0;  // CROSS's second argument
    int32_t running = -1;        // SUM's running sums
    double number = 0.0;         // a number; an EMA's weight of a fixed period
    double arg[3] = {};          // the numbers read in place
    // A price field; for a window, its argument's when that is one.
    double CTechBar::*field = nullptr;
    double CTechBar::*argField[3] = {};  // the price fields read in place
    int32_t argVar[3] = {};              // the names read in place
    uint64_t reads = 0;                  // the names read in the stretch (kept) or the argument (a window)
  };
  void LayOutSteps();
  int32_t LayOut(int32_t n, int32_t& depth);
  // Node n as one value at every bar that no step changes: a number, or
  // operators over numbers.
  bool Constant(int32_t n, double& v) const;
  // A statement's value kept: its name's series and its record (kKind: the
  // statement's kind, or -1 to read it from the statement).
  template <int32_t kKind, bool kFull>
  void EndStatement(CStatement& st, int32_t k, double v, int32_t flag);
  // An SMA's (kSma) or EMA's value at bar j of X, period n, weight m (an
  // EMA's: alpha), from its value at the bar before; kept for the next bar.
  template <bool kSma, bool kFull>
  double StepAverage(const CStep& s, int32_t j, double x, double n, double m, double alpha, int32_t flag);
  // Runs steps [from, to) at bar j on the stack from `sp`; gives the value
  // they leave.
  double Exec(int32_t from, int32_t to, int32_t j, int32_t& flag, double* sp);
  // Exec in a full run (kFull, where every bar before the run's holds every
  // value and each name is read back from where the run keeps it; from bar
  // j on to bar `last`) or in a live step.
  template <bool kFull>
  double Steps(int32_t from, int32_t to, int32_t j, int32_t last, int32_t& flag, double* sp);
  // A call's step at bar j, its arguments gathered from `sp` down; gives
  // the stack past its value.
  template <bool kFull>
  double* Call(const CStep& s, const CTechBar& bar, int32_t j, int32_t& flag, double* sp);
  // A stretch run again at bar j: a kept value or a name read straight.
  double Again(int32_t from, int32_t to, int32_t j, int32_t& flag, double* sp);
  double Window(const CStep& s, double x, double n, int32_t j, int32_t& flag, double* sp);
  bool RunningSum(const CStep& s, int32_t j, double x, double& out, double* sp);
  template <bool kFull>
  double ReadVariable(int32_t var, int32_t j, int32_t& flag) const;
  template <bool kFull>
  void PutVariable(int32_t var, int32_t j, double v);
  // No bar, not even the one before the first.
  static constexpr int32_t kNoBar = INT32_MIN;
  // Drops the kept newest values of the names and averages.
  void ForgetNow();
  // The value of bar j into a series: in place where the run made room for
  // the bar, else as the runner grows a series.
  static void PutAt(CTechFormula::CSeries& s, int32_t j, double v, bool replace);
  void SetNoValue(int32_t var, int32_t flag);
  // Runs every statement at bar k, a live step: records are appended, or
  // replace each output's last one.
  void RunBar(int32_t k, CTechResult* result, bool add);
  // The full run's bars first to last: records are written in the room
  // made for them from each output's record `first`; a bar not linked as
  // the steps read them gives the run back.
  void RunBars(int32_t first, int32_t last, CTechResult* result);
  bool Linked(int32_t k) const;
  // The bar's member that holds the price field of function `id`.
  static double CTechBar::*PriceField(int32_t id);
  void Forget(int32_t k);
  // ---- column runs (tech_columns.cpp) ----
  // A column of values and one of flags, for every bar of the run: room
  // to write (a buffer), or what a node gave (which may be a price field,
  // the flags it was entered with or a call kept for the run). A number
  // given as a call's argument has no value column (`v` null).
  struct CBuffer {
    double* v = nullptr;
    uint8_t* f = nullptr;
  };
  struct CColumn {
    const double* v = nullptr;
    const uint8_t* f = nullptr;
  };
  void ClassifyColumns();
  bool ColumnNode(int32_t n, bool inCall) const;
  // Whether call n is made in the blocks of the operators around it (IF and
  // IFN), as an operator is.
  bool BlockCall(int32_t n) const;
  // Whether node n is a REF of fixed reach (`back` bars, fewer than the
  // run's) of a price field or of a name read as it stands.
  bool ShiftedRef(int32_t n, size_t& back) const;
  // Whether node n is a window walked from the first bar with a value.
  bool FromFirst(int32_t n) const;
  // Node n as a number that holds at every bar (a number or its negation).
  bool FixedArg(int32_t n, double& v) const;
  CBuffer TakeColumn();
  // A name's series and flags made room for the run's bars.
  CBuffer NameRoom(size_t var);
  void ReleaseColumn() { --m_nTemp; }
  uint8_t* TakeFlags();
  void ReleaseFlags() { --m_nTempFlags; }
  // Node n at every bar, entered with the flags `fin` (null: none), inside
  // calls entered with `outer` (null: none; what the first values of SMA
  // and EMA are kept with), written to `buf` unless they are elsewhere.
  // A call's values where its flags are raised count nowhere but in a
  // DRAWTEXT's arguments and a walk from the first bar's own bar (the
  // flag is cleared there): `zero` makes them 0 as a run bar by bar does.
  CColumn Col(int32_t n, const uint8_t* fin, const uint8_t* outer, CBuffer buf, bool zero = false);
  CColumn Arithmetic(int32_t n, const uint8_t* fin, const uint8_t* outer, CBuffer buf, bool zero);
  // A call's values and flags entered without the flag: its kept columns,
  // or `buf`.
  CColumn CallColumns(int32_t n, const uint8_t* entered, CBuffer buf);
  // An average left to finish in the blocks of the operators that read it.
  struct CLaterAverage;
  void CallFrom(const CNode& node, const CColumn* args, const uint8_t* entered, CBuffer out, CLaterAverage* later,
                size_t* keptLater);
  // With `later`, an average that can run as a linear recurrence computes
  // its first bars only and leaves the rest to the caller's blocks. With
  // `keptLater`, its values are written to `out` only, the kept ones being
  // made from there when the bars are attached; it is then given the first
  // bar from which no bar is raised and no value is within the mark's
  // reach (when the recurrence found so).
  void Average(const CNode& node, const CColumn* args, const uint8_t* entered, CBuffer out, CLaterAverage* later,
               size_t* keptLater);
  // Whether node n, an average's first argument, can be made where the
  // recurrence of `later` reads it; if so, it is set up there.
  bool BlockArgument(int32_t n, CLaterAverage& later);
  // With `finish`, the raised bars get the mark as the values are made, and
  // a value of its own within the mark's reach is reported there.
  void WindowCall(const CNode& node, const CColumn* args, CBuffer out, bool* finish = nullptr);
  // The flags a window call gives (entered without the flag) into `flags`.
  void WindowFlags(const CNode& node, const CColumn* args, uint8_t* flags);
  // Whether a window call takes the block kernels (MA, SUM, HHV, LLV or STD
  // of a fixed period, its `length` no more than the bars), and its period.
  bool BlockWindow(const CNode& node, size_t& length, double& period) const;
  // The values of such a window over the `m` bars from `j0` (at least its
  // length - 1) into `out`. `mean`: for STD, the column of the MA over the
  // same values and period (its means to the bit), or null.
  static void WindowValues(int32_t id, const double* x, size_t length, double period, size_t j0, size_t m, double* out,
                           bool wide, const double* mean = nullptr);
  // Whether nodes a and b give the same values at every bar of a run: the
  // same tree of numbers, fields, names defined once, operators and calls
  // that keep no values of their own.
  bool SameTree(int32_t a, int32_t b) const;
  // Finds the values that a run can make once and read again (part of
  // ClassifyColumns).
  void ClassifyShared();
  void ShareTrees();
  // For STD node n, the values of an MA over the same argument and period
  // made earlier in this run (a name's statement or a kept call), or null.
  const double* StdMean(int32_t n) const;
  // Whether a statement's root is a window that marks its own values.
  bool WindowFinishesInPlace(const CStatement& st) const;
  CColumn WindowFromFirst(int32_t n, const uint8_t* fin, CBuffer out);
  void Mark(const CStatement& st, CTechOutput* out);
  // A name read only by the next statement, as a side of an IF in a walk
  // from the first bar at its root, is made in that walk's blocks where it
  // is read, not as a column of its own (tech_columns_choose.cpp); its
  // series waits for AttachBars. Only a tree of numbers, price fields,
  // operators, IFs and REFs of fields of fixed reach (`back`: the longest)
  // is made so.
  bool InlineTree(int32_t n, size_t& back) const;
  // Whether the one read of name `var` below node n is a side of an IF made
  // in the operators' blocks.
  bool ReadAsSide(int32_t n, int32_t var) const;
  // Per statement: made where the next one reads it this run (its name's
  // flags: raised below bar `back`), found before the run; else SIZE_MAX.
  void FindInlineNames(std::vector<size_t>& backOf);
  // Statement `index`, a name, by columns into its series.
  void NameByColumns(size_t index);
  void MakeDeferredNames(const std::vector<CTechBar*>& bars);
  std::vector<int32_t> m_inlineVar;     // per name: its statement while it is made in place, or -1
  std::vector<size_t> m_deferredNames;  // statements whose names' series wait for AttachBars
  bool m_bInlineStray = false;          // a name made in place held the mark where it has a value
  // ---- names that are a price field some bars back (tech_columns_shifted.cpp) ----
  // A name whose one statement is REF of a price field at a fixed reach
  // holds the field shifted: its readers take the field itself, and its
  // values are written out only where something reads them whole (else
  // into its series when the bars are attached). Per name: the field's
  // function id (0: not such a name), the reach, and whether its values
  // are written out.
  struct CShiftedName {
    int32_t code = 0;
    size_t back = 0;
    bool made = false;
  };
  std::vector<CShiftedName> m_varShifted;
  // Runs statement `index` so where it is such a name whose values hold no
  // mark of their own; false leaves it to its own run.
  bool RunShiftedName(size_t index);
  // The field such a name reads and its reach, or null.
  const double* ShiftedField(int32_t var, size_t& back) const;
  // A name's values and flags as its statement left them, written out first
  // where they wait.
  CColumn NameColumn(int32_t var);
  // The series of such names whose values were never written out, and of
  // the averages left to the attaching (below).
  void AttachLeftSeries(const std::vector<CTechBar*>& bars);
  // Whether call n is a CROSS of two price fields or names (as they stand)
  // that the blocks of the operators around it make from their columns.
  bool CrossOfColumns(int32_t n) const;
  // Such a CROSS's flags entered with `before` (null: none), from its
  // arguments' flags (x's, then y's entered with x's), into `out`.
  static void CrossFlags(const uint8_t* xf, const uint8_t* yf, const uint8_t* before, uint8_t* out, size_t count);
  // Its values at the `len` bars from b0 into `out`.
  static void CrossBlock(const double* x, const double* y, size_t b0, size_t len, double* out, bool wide);
  // A name's SMA or EMA of a price field that nothing reads shows nothing: a
  // column run leaves it to the attaching of the bars, where the live steps
  // need its kept values. Per such statement: its name, call key, field,
  // and the average's kind and numbers.
  struct CPutOffAverage {
    int32_t var = -1, key = -1, code = 0;
    bool sma = false;
    double n = 0.0, m = 0.0;
  };
  std::vector<CPutOffAverage> m_putOff;
  // Leaves statement `index` so where it is such an average.
  bool PutOffUnreadAverage(size_t index);
  // One step of SMA (`sma`) or EMA from the kept value before it.
  static double AverageStep(bool sma, double x, double n, double m, size_t j, double previous);

  // ---- comparisons, AND and OR as bits (tech_columns_bits.cpp) ----
  // Whether node n is a comparison, AND or OR (its values 0 or 1), which the
  // operators' blocks make as bits.
  bool BitsNode(int32_t n) const;
  // A name whose statement is such a node, read only as the first argument
  // of a shape mark whose price and shape are numbers, is made as that
  // mark's conditions (its 0s and 1s, 0 where its flags are raised) and
  // flags, never as a column of values; its series is made from the mark's
  // records when the bars are attached. Runs statement `index` so where it
  // is such a name, with the such names right after it in the same blocks
  // (what they read is read once from memory).
  bool RunMarkedName(size_t index);
  // The mark statement that makes statement `index` such a name, or SIZE_MAX.
  size_t MarkOf(size_t index) const;
  void AttachMarkedNames();
  // The roots made in the blocks of the one m_pConditionInto is set for,
  // each after it, entered without the flag, into flags and conditions of
  // their own.
  struct CMoreRoot {
    int32_t root = -1;
    uint8_t* flags = nullptr;
    uint8_t* conditions = nullptr;
  };
  const std::vector<CMoreRoot>* m_pMoreRoots = nullptr;
  // Per name: the conditions it is made as this run, or null.
  std::vector<const uint8_t*> m_varCondition;
  // The names so made and their marks' statements.
  std::vector<std::pair<int32_t, size_t>> m_pendingMarks;
  // Set for an operator root made as a mark's conditions into these bytes
  // (the column it gives then has no values).
  uint8_t* m_pConditionInto = nullptr;

  std::vector<CNode> m_nodes;
  std::vector<CStep> m_steps;
  std::vector<double> m_stack;
  std::vector<CStatement> m_statements;
  std::vector<std::string> m_keys;
  // Whether a key's values are read back (by SMA and EMA, at the bar after):
  // the values of the other keys are not kept.
  std::vector<uint8_t> m_keyRead;
  std::vector<std::string> m_varNames;
  std::vector<CMemo> m_memos;  // two per kept node: entered without and with the flag
  std::vector<CRunning> m_running;
  TechParameters m_params;       // the names that read as numbers
  TechParameters m_givenParams;  // the parameters the run was given
  bool m_bColumns = false;
  uint32_t m_priceFields = 0;

  // Bound by a run.
  CTechFormula* m_pOwner = nullptr;
  CTechResult* m_pResult = nullptr;
  std::vector<const CTechBar*> m_bars;
  // A column run: its price fields and bar count, its scratch columns
  // (taken and given back in turn) and the columns of the calls kept for the
  // run (an SMA or EMA, or a call written more than once).
  const double* const* m_pFields = nullptr;
  size_t m_nColumnBars = 0;
  CTechColumnPool* m_pPool = nullptr;
  size_t m_nTemp = 0;
  size_t m_nTempFlags = 0;
  std::vector<int32_t> m_keySlot;     // per key: its kept columns, or -1
  std::vector<CColumn> m_slotColumn;  // per slot: its columns once computed in this run
  std::vector<uint8_t> m_varRead;     // per name: read by some statement
  // Per name, once its statement ran: its values (the mark where it has
  // none), its flags, and whether the flags are just where the values are
  // the mark (no value of its own is within the mark's reach).
  std::vector<CColumn> m_varColumn;
  std::vector<uint8_t> m_varPlain;
  // The lines whose series wait for AttachBars: name and output.
  std::vector<std::pair<int32_t, std::string>> m_pendingLines;
  // The averages whose kept values wait for AttachBars too: the key, and
  // the line output (name, first record) whose values they are.
  struct CPendingCall {
    int32_t key = -1;
    std::string name;
    size_t at = 0;
  };
  std::vector<CPendingCall> m_pendingCalls;
  // Set for a line that is an average read nowhere else: the call writes
  // straight into the line's output, and says so.
  struct CCallInto {
    double* into = nullptr;
    bool used = false;
    size_t clean = SIZE_MAX;  // from here on nothing to mark
  };
  CCallInto* m_pCallInto = nullptr;
  std::vector<uint8_t> m_keyStored;    // per key: its first values kept
  std::vector<uint8_t> m_nodeAverage;  // per node: an SMA or EMA at or below it
  // Per STD node: the name whose statement is just an MA over the same
  // argument and period, and the key of such an MA call (-1: none).
  std::vector<int32_t> m_stdMeanVar, m_stdMeanKey;
  // Per node: the slot (past the calls' ones) where an operator tree
  // written more than once as a call's first argument keeps its columns for
  // the run, or -1.
  std::vector<int32_t> m_treeSlot;
  // Per key: the calls written with it outside the later copies of such
  // trees (which read the first copy's columns).
  std::vector<int32_t> m_keyLiveUses;
  const uint8_t* m_pZeros = nullptr;  // flags never raised
  // Set for a statement's operator or window root: it marks its raised bars
  // block by block and says here whether a bar not raised holds the mark.
  bool* m_pStrayMarks = nullptr;
  // Set for an operator tree that is the argument of MAX or MIN with a
  // number, or of ABS: its blocks end with that call, so that the call's
  // values are made where the operators' are.
  struct CPostCall {
    int32_t code = 0;
    double number = 0.0;
  };
  const CPostCall* m_pPostCall = nullptr;
  // Set for an operator tree whose values a walk from the first bar takes
  // block by block as they are made (bars b0 to b0 + len), instead of
  // their column.
  struct CBlockSink {
    virtual void Take(size_t b0, size_t len, const double* v) = 0;
    // A block whose values are an IF's: the sink may make them in its own
    // loop from the IF's sides (gives whether it did), else they are made
    // and handed to Take. Without `raised`, no flag of the block is.
    virtual bool TakeChoice(size_t b0, size_t len, const CTechSummedChoice& choice, bool raised) {
      (void)b0, (void)len, (void)choice, (void)raised;
      return false;
    }

   protected:
    ~CBlockSink() = default;
  };
  CBlockSink* m_pBlockSink = nullptr;
  // Set for an operator's average leaf: the call may be left to finish
  // there.
  CLaterAverage* m_pLater = nullptr;
  // Statements after an operator statement that read its name (an average
  // of it on a line, or operators over it and the names made before) are
  // made in its blocks while its values are in the cache, not each in a
  // pass of its own over the columns. Set for the operator statement's root.
  struct CFollowers;
  CFollowers* m_pFollowers = nullptr;
  // The followers of statement `lead` (whose values and flags go to `into`),
  // their room made; null when none follows.
  std::unique_ptr<CFollowers> Follow(size_t lead, const std::vector<int32_t>& lineOf,
                                     const std::vector<int32_t>& aliasOf, CBuffer into);
  // Past the first blocks of operator tree n (two averages and an operator,
  // its values and flags to `buf`, the blocks below `next` made), its
  // averages, the average that follows over its values and the operators
  // over both that follow made in one pass. Gives the block the blocks go on
  // from (`next` where the pass met what it does not make), or 0 when it
  // cannot run yet.
  size_t RunChain(int32_t n, CLaterAverage& a, CLaterAverage& b, CFollowers* followers, CBuffer buf, bool* finish,
                  size_t next, size_t block);
  std::vector<int32_t> m_keyUses;  // per key: the calls written with it
  std::vector<CTechFormula::CSeries*> m_keySeries;
  std::vector<CTechFormula::CSeries*> m_varSeries;
  // Each name's value as its statement last put it, and that bar (kNoBar:
  // none), so that a name read at the bar it was defined at skips its series
  // (a full run keeps the bar only: it reads the value where it keeps it).
  std::vector<double> m_varNow;
  // Where a full run keeps each name's values: its series', or a line's
  // output's (copied into the series at the end).
  std::vector<double*> m_varRunValues;
  std::vector<int32_t> m_varNowBar;
  // Likewise each average's newest value kept, which its next bar reads.
  std::vector<double> m_keyNow;
  std::vector<int32_t> m_keyNowBar;
  // Where a full run keeps each average's values (its series', sized).
  std::vector<double*> m_keyRunValues;
  // How the statements being run keep their records (see RunBar), and the
  // bar of a full run (kNoBar in a live step): its series are sized for
  // every bar, each bar before it holding every value.
  bool m_bAdd = false;
  int32_t m_nRunBar = INT32_MIN;
  // The no-value flag of each name's latest definition, and as it stood
  // before the newest bar ran (a replaced bar starts from there).
  std::vector<int32_t> m_noValue;
  std::vector<int32_t> m_noValueBefore;
  uint64_t m_flaggedNames = 0;
  // What the mark call of the statement being run made.
  bool m_bMarkCondition = false;
  int32_t m_nMarkShape = 0;
};
