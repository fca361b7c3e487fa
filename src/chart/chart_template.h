// The chart template: the make-up of a chart page without its data (chart
// type, scheme, colours, grid, pane kinds, studies, trade signals, margin
// and bar count), saved to and applied from "*.tpl" files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/chart_template_host.h"

// The template file's first value.
constexpr uint32_t kTemplateMagic = 0x97abcdef;
// Templates larger than this are not templates.
constexpr size_t kTemplateMaxBytes = 16u << 20;
