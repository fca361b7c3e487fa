#include "shell/app_fonts.h"

namespace {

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
      {"MS Sans Serif", {kSans, kCjk}},
      {"Microsoft Sans Serif", {kSans, kCjk}},
      {"MS Shell Dlg", {kSans, kCjk}},
      {"MS Shell Dlg 2", {kSans, kCjk}},
      {"Tahoma", {kSans, kCjk}},
      {"Verdana", {kSans, kCjk}},
      {"Arial", {kSans, kCjk}},
      {"Times New Roman", {kSerif, kCjk}},
      {"Courier New", {kMono, kCjkMono}},
      {"Courier", {kMono, kCjkMono}},
      {"Fixedsys", {kMono, kCjkMono}},
      {"Terminal", {kMono, kCjkMono}},
      {"Lucida Console", {kMono, kCjkMono}},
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
