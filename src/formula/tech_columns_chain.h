// Two linear recurrences combined by an operator, the recurrence over what
// they combine to and operators over both, made in one pass eight bars a
// step (a column run's MACD and its like): each value in a register as it
// is made, every column written once. Every bar gets the operations of the
// recurrences' own eight-bar steps and of the operators' blocks in their
// order, so the same bits. Inside the column runs only.
#pragma once

#include <cstddef>
#include <cstdint>

// One recurrence of the pass: the coefficients of its eight-bar steps
// (b, a b, a^2 b, a^3 b, a^4, a^8) and its values at the four bars before
// the pass, at the eight before where it stopped afterwards.
struct CTechChainRecurrence {
  const double* c = nullptr;
  double last[8] = {};
};

// Operators over the combined values and the recurrence over them, of one
// of the shapes (x op y), (x op y) op2 z and x op2 (y op z), each of x, y
// and z one of the two or a number.
struct CTechChainTree {
  enum class EOperand : uint8_t { kCombined, kOver, kNumber };
  struct COperand {
    EOperand kind = EOperand::kNumber;
    double number = 0.0;
  };
  COperand x, y, z;
  int32_t op = 0;
  int32_t op2 = 0;                 // 0: none (no z)
  bool right = false;              // x op2 (y op z)
  double* out = nullptr;           // bar k at out[k]
  const uint8_t* flags = nullptr;  // its flags
};
struct CTechChain {
  const double* xa = nullptr;  // the two recurrences' inputs, bar k at x[k]
  const double* xb = nullptr;
  CTechChainRecurrence a, b;
  int32_t combine = 0;  // the operator between them
  // The combined values (bar k at combined[k], the four before the pass
  // given) and their flags.
  double* combined = nullptr;
  const uint8_t* flags = nullptr;
  // The recurrence over the combined values, if any (its values at over[k]).
  bool hasOver = false;
  CTechChainRecurrence c;
  double* over = nullptr;
  CTechChainTree trees[2];
  size_t treeCount = 0;
  // Some flag is raised in the bars of the pass, or some value it made is
  // within the no-value mark's reach (|value - mark| < 1e-6): the bars are
  // then left to the blocks, which give both their due.
  bool raised = false;
};

// The eight-bar steps from bar `from` while a whole one ends by `to`, on
// the wider registers (callers check the route); gives where it stopped.
size_t RunTechChain(CTechChain& chain, size_t from, size_t to);
// Whether the pass makes operator `code`.
bool TechChainOperator(int32_t code);
