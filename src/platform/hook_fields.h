// Names the members of a hook table (a plain struct of std::function
// members) that are still empty, e.g. "CCorvantiDoc::Hooks::askReplace",
// with no list of names kept by hand: the members are reached through
// structured bindings and named by the compiler's own spelling of a pointer
// to each of them. Only the composition check and its tests call this; it
// costs nothing at run time elsewhere.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace hookfields {

// CountMembers stops counting just past this limit, UnsetHooks refuses a larger table, and the
// last branch of MemberPointers handles exactly this many members. Raising it needs one new branch
// there for each added count.
inline constexpr std::size_t kMaxMembers = 48;

// Converts to any member type: counts the members of an aggregate.
struct AnyMember {
  // U is deduced from the member being initialised, so the same type stands in for a
  // std::function, a bool or a nested struct. A conversion cannot produce an array, so an array
  // member takes one initialiser per element; with two or more elements the count then exceeds the
  // number of names a binding may have, and the table does not compile.
  template <class U>
  operator U() const;  // never defined: only in unevaluated requires-expressions
};

// True when T can be brace-initialised from sizeof...(I) values. An aggregate accepts fewer values
// than it has members and gives the rest their defaults, so for a table of three members the
// answer is true for 1, 2 and 3 values and false from 4 on. CountMembers relies on that single
// change.
template <class T, std::size_t... I>
constexpr bool TakesInitializers(std::index_sequence<I...>) {
  // The comma expression drops the index and leaves one AnyMember for each: I = 0, 1, 2 becomes
  // T{AnyMember{}, AnyMember{}, AnyMember{}}. The cast to void keeps the unused index from drawing
  // a warning. Since T is a template parameter, a list with too many values makes the
  // requires-expression false instead of stopping the build.
  return requires { T{(void(I), AnyMember{})...}; };
}

// Finds the member count by trying one more initialiser at each step; N is the number known to fit
// so far. For three members, N = 0, 1 and 2 succeed with 1, 2 and 3 values, then N = 3 fails with
// 4 and is the answer. A struct without members gives 0 at the first step. Only the type is
// examined; no T is created.
template <class T, std::size_t N = 0>
constexpr std::size_t CountMembers() {
  // Tested before the trial below, so the recursion ends at N = 49 even for a type that would take
  // more values.
  if constexpr (N > kMaxMembers) {
    // 49 therefore means "more than 48" and is not an exact count; a caller has to compare it with
    // kMaxMembers before using it.
    return N;
  } else if constexpr (!TakesInitializers<T>(std::make_index_sequence<N + 1>{})) {
    return N;
  } else {
    // Instantiated only while the values still fit, because if constexpr discards this branch
    // otherwise. A plain if would instantiate the next N each time, whatever the tests say.
    return CountMembers<T, N + 1>();
  }
}

// A table's members as a tuple of pointers (N members).
template <std::size_t N, class T>
constexpr auto MemberPointers(T& t) {
  // A structured binding needs exactly as many names as the struct has members, written out in the
  // source, so each count has a branch of its own. With if constexpr the branches for other counts
  // are discarded uninstantiated; under a plain if they would be compiled against T as well and
  // fail. N has to equal CountMembers<T>().
  if constexpr (N == 0) {
    // A binding list cannot be empty, so a table without members gets its empty tuple directly.
    return std::tuple<>{};
  } else if constexpr (N == 1) {
    // auto& binds to the caller's object, so m0 names the member itself. With plain auto the names
    // would refer to a local copy and the returned pointers would dangle.
    auto& [m0] = t;
    return std::make_tuple(&m0);
  } else if constexpr (N == 2) {
    // The further branches repeat this pattern with one more name each. When adding one, check the
    // pointer list closely: a pointer left out fails to compile at std::get, but one written twice
    // compiles and leaves another member unchecked.
    auto& [m0, m1] = t;
    return std::make_tuple(&m0, &m1);
  } else if constexpr (N == 3) {
    auto& [m0, m1, m2] = t;
    return std::make_tuple(&m0, &m1, &m2);
  } else if constexpr (N == 4) {
    auto& [m0, m1, m2, m3] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3);
  } else if constexpr (N == 5) {
    auto& [m0, m1, m2, m3, m4] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4);
  } else if constexpr (N == 6) {
    auto& [m0, m1, m2, m3, m4, m5] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5);
  } else if constexpr (N == 7) {
    auto& [m0, m1, m2, m3, m4, m5, m6] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6);
  } else if constexpr (N == 8) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7);
  } else if constexpr (N == 9) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8);
  } else if constexpr (N == 10) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9);
  } else if constexpr (N == 11) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10);
  } else if constexpr (N == 12) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11);
  } else if constexpr (N == 13) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12);
  } else if constexpr (N == 14) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13);
  } else if constexpr (N == 15) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14);
  } else if constexpr (N == 16) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15);
  } else if constexpr (N == 17) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16);
  } else if constexpr (N == 18) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17);
  } else if constexpr (N == 19) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18);
  } else if constexpr (N == 20) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19);
  } else if constexpr (N == 21) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20);
  } else if constexpr (N == 22) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21);
  } else if constexpr (N == 23) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22);
  } else if constexpr (N == 24) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22,
           m23] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23);
  } else if constexpr (N == 25) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24);
  } else if constexpr (N == 26) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25);
  } else if constexpr (N == 27) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26);
  } else if constexpr (N == 28) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27);
  } else if constexpr (N == 29) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28);
  } else if constexpr (N == 30) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29);
  } else if constexpr (N == 31) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30);
  } else if constexpr (N == 32) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31);
  } else if constexpr (N == 33) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32);
  } else if constexpr (N == 34) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33);
  } else if constexpr (N == 35) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34);
  } else if constexpr (N == 36) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35);
  } else if constexpr (N == 37) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36);
  } else if constexpr (N == 38) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37);
  } else if constexpr (N == 39) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38);
  } else if constexpr (N == 40) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39);
  } else if constexpr (N == 41) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40);
  } else if constexpr (N == 42) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41);
  } else if constexpr (N == 43) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41, &m42);
  } else if constexpr (N == 44) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42, m43] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41, &m42, &m43);
  } else if constexpr (N == 45) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42, m43, m44] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41, &m42, &m43, &m44);
  } else if constexpr (N == 46) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42, m43, m44,
           m45] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41, &m42, &m43, &m44, &m45);
  } else if constexpr (N == 47) {
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42, m43, m44, m45,
           m46] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41, &m42, &m43, &m44, &m45, &m46);
  } else if constexpr (N == 48) {
    // The last branch, for N equal to kMaxMembers. No else follows: for a larger N the function
    // would have no return statement, its type would be void, and std::get on the result would not
    // compile.
    auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23,
           m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42, m43, m44, m45,
           m46, m47] = t;
    return std::make_tuple(&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9, &m10, &m11, &m12, &m13, &m14, &m15, &m16,
                           &m17, &m18, &m19, &m20, &m21, &m22, &m23, &m24, &m25, &m26, &m27, &m28, &m29, &m30, &m31,
                           &m32, &m33, &m34, &m35, &m36, &m37, &m38, &m39, &m40, &m41, &m42, &m43, &m44, &m45, &m46,
                           &m47);
  }
}

// Never defined: only its members' addresses are taken, at compile time.
template <class T>
extern T g_table;

// Carries an address as a template argument, so that the compiler writes it into the function's
// own signature text. P must be a constant that points to or into an object with static storage,
// which is why g_table exists. Each P has its own instantiation and so its own text.
template <auto P>
consteval std::string_view SpelledPointer() {
  // A GCC and Clang extension that includes the template arguments; the standard __func__ does not
  // promise them. The text is an array with static storage, so the returned view stays valid until
  // the program ends.
  return __PRETTY_FUNCTION__;
}

// "Table::member" from the compiler's "(& g_table<Table>.Table::member)".
constexpr std::string_view QualifiedName(std::string_view spelled) {
  // Skips the signature of SpelledPointer that precedes the pointer. If the mark is absent, the
  // whole text is returned, so a compiler with another spelling gives a longer name but no error.
  const std::size_t open = spelled.find("g_table<");
  if (open == std::string_view::npos) return spelled;
  // Searching from `open` keeps an earlier ">." in the text from matching. In "(&
  // g_table<Table>.Table::member)" `open` is 3, `dot` is 16 and `end` is 31.
  const std::size_t dot = spelled.find(">.", open);
  // When `dot` is npos this search starts past the end and gives npos too, so both failures can be
  // tested together afterwards, before any arithmetic on the positions.
  std::size_t end = spelled.find(')', dot);
  if (dot == std::string_view::npos || end == std::string_view::npos) return spelled;
  // The 2 skips the ">." pair itself. With the positions above, 31 - 16 - 2 = 13 characters
  // remain: "Table::member".
  return spelled.substr(dot + 2, end - dot - 2);
}

template <class T, std::size_t I>
consteval std::string_view MemberName() {
  // The pointer is taken from g_table and not from the table being checked, because a template
  // argument must be known at compile time and the address of a function's parameter is not. The
  // names depend on the type alone, so they hold for every object of T.
  return QualifiedName(SpelledPointer<std::get<I>(MemberPointers<CountMembers<T>()>(g_table<T>))>());
}

// Tells the hooks of a table from its other data; this primary template answers for a type the
// specialisation below does not match.
template <class M>
struct IsFunction : std::false_type {};
// Matches std::function with any signature S, but not a const or reference form of it;
// CollectUnset strips those before asking.
template <class S>
struct IsFunction<std::function<S>> : std::true_type {};

// Appends to `out` without clearing it. The pack has to be 0 to count - 1, since its length also
// selects the MemberPointers branch. The fold in the last statement calls `check` for the indices
// from left to right, which puts the names in declaration order.
template <class T, std::size_t... I>
void CollectUnset(const T& table, std::vector<std::string>& out, std::index_sequence<I...>) {
  // Without const, T is deduced as in MemberName, so the same instantiation gives both the
  // pointers and the names, and index K means the same member in both. Nothing is written through
  // these pointers.
  const auto pointers = MemberPointers<sizeof...(I)>(const_cast<T&>(table));
  // The index arrives as a type, because std::get and MemberName need K as a constant and the
  // value of an ordinary parameter is not one.
  auto check = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    // Points into the caller's table, so the live member is tested and no function object is
    // copied.
    const auto* member = std::get<K>(pointers);
    using M = std::remove_cvref_t<decltype(*member)>;
    // Has to be if constexpr: for a member such as a nested struct the test inside would not
    // compile, and an int holding 0 would be reported as an empty hook.
    if constexpr (IsFunction<M>::value) {
      // A std::function without a target converts to false. emplace_back builds the string from
      // the view by an explicit constructor, which push_back would not use, and so copies the
      // text.
      if (!*member) out.emplace_back(MemberName<T, K>());
    }
  };
  (check(std::integral_constant<std::size_t, I>{}), ...);
}

}  // namespace hookfields

// The names of the table's empty std::function members, in declaration
// order. The table is a struct of public members without base classes.
template <class T>
std::vector<std::string> UnsetHooks(const T& table) {
  // Depends on T alone, so it is a constant and can size the index sequence below.
  constexpr std::size_t count = hookfields::CountMembers<T>();
  // Refuses a struct without members and one with 49 or more, for which the count stops at 49,
  // with a readable message.
  static_assert(count > 0 && count <= hookfields::kMaxMembers, "not a hook table this helper can read");
  std::vector<std::string> out;
  // One index per member: a count of 3 gives the sequence 0, 1, 2.
  hookfields::CollectUnset(table, out, std::make_index_sequence<count>{});
  // Empty when every hook is set; members of other types are never listed.
  return out;
}

// How many std::function members the table has (set or not).
template <class T>
constexpr std::size_t HookCount() {
  // Counts members of any type, so a plain data member adds to the result too. There is no limit
  // check here: a table with 49 or more members gives 49.
  return hookfields::CountMembers<T>();
}
