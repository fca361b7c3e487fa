#include "shell/app_fonts.h"

namespace {

// Of the widths of the faces asked for, letter by letter (Arial, Courier
// New, Times New Roman): the pages' pixel widths hold their texts.
const char* const kMetricSans = "Liberation Sans";
const char* const kMetricMono = "Liberation Mono";
const char* const kMetricSerif = "Liberation Serif";
// Where no face of the same widths exists, and where Liberation is not
// installed.
const char* const kSans = "DejaVu Sans";
const char* const kMono = "DejaVu Sans Mono";
const char* const kSerif = "DejaVu Serif";
const char* const kCjk = "WenQuanYi Micro Hei";
const char* const kCjkMono = "WenQuanYi Micro Hei Mono";

}  // namespace

const std::vector<FontSubstitution>& FontSubstitutionTable() {
  // Chinese faces put the CJK font first so that both scripts come from one
  // face; Latin faces fall back to it for any Chinese text they show.
  static const std::vector<FontSubstitution> table = {
      {"MS Sans Serif", {kMetricSans, kSans, kCjk}},
      {"Microsoft Sans Serif", {kMetricSans, kSans, kCjk}},
      {"MS Shell Dlg", {kMetricSans, kSans, kCjk}},
      {"MS Shell Dlg 2", {kMetricSans, kSans, kCjk}},
      {"Tahoma", {kSans, kCjk}},
      {"Verdana", {kSans, kCjk}},
      {"Arial", {kMetricSans, kSans, kCjk}},
      {"Times New Roman", {kMetricSerif, kSerif, kCjk}},
      {"Courier New", {kMetricMono, kMono, kCjkMono}},
      {"Courier", {kMetricMono, kMono, kCjkMono}},
      {"Fixedsys", {kMono, kCjkMono}},
      {"Terminal", {kMono, kCjkMono}},
      {"Lucida Console", {kMetricMono, kMono, kCjkMono}},
      {"SimSun", {kCjk, kSans}},
      {"NSimSun", {kCjkMono, kMono}},
      {"SimHei", {kCjk, kSans}},
      {"MingLiU", {kCjk, kSans}},
      {"PMingLiU", {kCjk, kSans}},
      {"Microsoft YaHei", {kCjk, kSans}},
      {"Microsoft JhengHei", {kCjk, kSans}},
      // The Chinese names the page files carry for the same faces.
      {"\xE5\xAE\x8B\xE4\xBD\x93", {kCjk, kSans}},                          // SimSun
      {"\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", {kCjk, kSans}},  // PMingLiU
      {"\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", {kCjk, kSans}},              // MingLiU
  };
  return table;
}
