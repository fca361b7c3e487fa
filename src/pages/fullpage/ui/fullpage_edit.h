// What the full page's editing shares with the view: the clipboard's type
// and the mouse flags the editing tools read.
#pragma once

#include <Qt>

#include <cstddef>

#include "pages/fullpage/gadget_editor.h"

// The clipboard's type for layout objects, and the most it reads.
inline constexpr const char* kGadgetClipboardType = "application/x-corvanti-cvgadget";
inline constexpr size_t kGadgetClipboardLimit = size_t{16} << 20;

// Shift and Ctrl as the editing tools read them.
unsigned GadgetMouseFlags(Qt::KeyboardModifiers modifiers);
