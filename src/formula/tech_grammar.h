// The formula language's expression grammar, written once for both of its
// readers: the interpreter computes each level's value as it reads the text
// (it keeps no tree, and the built-in functions re-read their arguments),
// and the compiler adds a node where the interpreter would compute. What the
// two do at a level is the reader's; the levels, their order, where the
// recursion is counted and which tokens end an operand are the grammar's,
// so the two cannot drift apart.
//
// A reader R gives:
//   Value                        what a level yields (a double, a node index)
//   int32_t Token() const        the current token
//   int32_t Next()               reads the next token and returns it
//   auto Nest()                  a guard counting one level of recursion
//   Value CombineOr/And(l, r), CombineCompare/Add/Mul(op, l, r)
//                                a binary operator's result at its level
//   Value Negate(v)              a unary minus
//   Value Number()               the current number token
//   Value Comment()              a comment token where an operand starts
//   Value Name()                 a name (definition, function, variable...)
//   void Expect(int32_t token)   the current token must be this one
//   [[noreturn]] void Syntax()   the text is not the language
#pragma once

#include <cstdint>

#include "formula/tech_interpreter.h"

namespace techgrammar {

// Each level reads the one below it; a parenthesis goes back to the top.
template <class R>
typename R::Value Or(R& r);
template <class R>
typename R::Value And(R& r);
template <class R>
typename R::Value Compare(R& r);
template <class R>
typename R::Value Add(R& r);
template <class R>
typename R::Value Mul(R& r);
template <class R>
typename R::Value Operand(R& r);
template <class R>
typename R::Value Primary(R& r);

// Or and And group from the right; both sides are always read.
template <class R>
typename R::Value Or(R& r) {
  const typename R::Value left = And(r);
  if (r.Token() != kTokOr) return left;
  const auto nest = r.Nest();
  const typename R::Value right = Or(r);
  return r.CombineOr(left, right);
}

template <class R>
typename R::Value And(R& r) {
  const typename R::Value left = Compare(r);
  if (r.Token() != kTokAnd) return left;
  const auto nest = r.Nest();
  const typename R::Value right = And(r);
  return r.CombineAnd(left, right);
}

inline bool IsCompare(int32_t op) {
  return op == kTokGreater || op == kTokLess || op == kTokGreaterEqual || op == kTokLessEqual || op == kTokEqual;
}
inline bool IsAdd(int32_t op) { return op == kTokPlus || op == kTokMinus; }
inline bool IsMul(int32_t op) { return op == kTokMul || op == kTokDiv; }

// A level whose operators chain from the left: value, then each operator
// with the next value of the level below.
template <class R, class Below, class Combine>
typename R::Value LeftChain(R& r, bool (*is)(int32_t), Below below, Combine combine) {
  typename R::Value v = below(r);
  while (is(r.Token())) {
    const int32_t op = r.Token();
    const typename R::Value right = below(r);
    v = combine(r, op, v, right);
  }
  return v;
}

// Comparisons chain from the left too: A<B<C compares the truth of A<B
// with C.
template <class R>
typename R::Value Compare(R& r) {
  return LeftChain(r, IsCompare, Add<R>,
                   [](R& w, int32_t op, auto v, auto right) { return w.CombineCompare(op, v, right); });
}

template <class R>
typename R::Value Add(R& r) {
  return LeftChain(r, IsAdd, Mul<R>, [](R& w, int32_t op, auto v, auto right) { return w.CombineAdd(op, v, right); });
}

template <class R>
typename R::Value Mul(R& r) {
  return LeftChain(r, IsMul, Operand<R>,
                   [](R& w, int32_t op, auto v, auto right) { return w.CombineMul(op, v, right); });
}

// A number primary leaves its own token current; numbers written straight
// after an operand are read past and ignored.
template <class R>
typename R::Value Operand(R& r) {
  const typename R::Value v = Primary(r);
  while (r.Token() == kTokNumber) r.Next();
  return v;
}

// Leading '+' and '>' signs are read past; a parenthesis may not be
// followed straight by a name or a number.
template <class R>
typename R::Value Primary(R& r) {
  const auto nest = r.Nest();
  int32_t t = r.Next();
  while (t == kTokPlus || t == kTokGreater) t = r.Next();
  switch (t) {
    case kTokComment: return r.Comment();
    case kTokNumber: return r.Number();
    case kTokMinus: return r.Negate(Primary(r));
    case kTokOpen: {
      const typename R::Value v = Or(r);
      r.Expect(kTokClose);
      const int32_t after = r.Next();
      if (after == kTokName || after == kTokNumber) r.Syntax();
      return v;
    }
    case kTokName: return r.Name();
    default: r.Syntax();
  }
}

}  // namespace techgrammar
