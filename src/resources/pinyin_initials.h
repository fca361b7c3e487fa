// The pinyin initials of the level-2 characters of GB2312, generated at
// build time: 3008 upper-case letters, one per character in code order
// (zone 56 position 1 first); a blank marks a character without a reading.
#pragma once

#include <string_view>

inline constexpr size_t kPinyinLevel2Count = 3008;

std::string_view PinyinLevel2Initials();
