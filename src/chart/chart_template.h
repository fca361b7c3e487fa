// The chart template: the make-up of a chart page without its data (chart
// type, scheme, colours, grid, pane kinds, studies, trade signals, margin
// and bar count), saved to and applied from "*.tpl" files.
#pragma once

#include <functional>
#include <string>

// The template file's first value.
constexpr uint32_t kTemplateMagic = 0x97abcdef;
// Templates larger than this are not templates.
constexpr size_t kTemplateMaxBytes = 16u << 20;

// What the template commands ask of the window side. Without a hook the
// command says it is not available.
struct CChartTemplateHooks {
  // A file to save to or to apply (the program folder, "default.tpl",
  // "Chart Template(*.tpl)"); empty when the user cancelled.
  std::function<std::string()> askSavePath;
  std::function<std::string()> askApplyPath;
  // A question with Yes and No.
  std::function<bool(const std::string& text)> askYesNo;
  // A message with one OK button.
  std::function<void(const std::string& text)> tell;
  // Whether the program is logged in to the quote network.
  std::function<bool()> isOnline;
};
