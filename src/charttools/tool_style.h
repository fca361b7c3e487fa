// The look the drawing tools of one kind start with, kept in the settings
// per tool kind and written back when the user changes a tool's look.
#pragma once

#include <cstdint>
#include <initializer_list>

struct CToolStyle {
  int32_t color = 23;
  int32_t width = 1;
  int32_t style = 0;
};

// The stored look of `styleId`. A colour outside the palette becomes 23,
// and is repaired in the settings for every kind of `family` (the kinds
// that share the broken entry's look).
CToolStyle LoadToolStyle(int styleId, std::initializer_list<int> family);
// Keeps the look for the next tool of the kind (written at once).
void StoreToolStyle(int styleId, const CToolStyle& look);
