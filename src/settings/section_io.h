// Small helpers shared by the chart sections' loads and saves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CRegSettings;
class CRegistryStore;

namespace section_io {

// A double kept as a "%f" text. A missing value gives `def` (through its
// "%f" text, as CRegSettings::ReadDouble does); a text with no number at
// the start, or not a finite one, is a hand-edit gone wrong and also gives
// `def` rather than 0.0. A number followed by other characters counts.
int ReadNumber(CRegSettings& reg, std::string_view name, double* value, double def);

// A byte kept as a 16-bit value: the low byte of what was read.
int ReadByte(CRegSettings& reg, std::string_view name, uint8_t* value, uint8_t def);

// Keys that older versions read under one name but wrote under another:
// the name written (`name`) wins, `oldName` is the fallback. `def` is a
// copy, as it is often the member being read.
int ReadStringEither(CRegSettings& reg, std::string_view name, std::string_view oldName, std::string* value,
                     std::string def);
int ReadLongEither(CRegSettings& reg, std::string_view name, std::string_view oldName, int32_t* value, int32_t def);

// Writes the section's changes to disk; false with the reason in `status`
// (cleared first) when the file could not be written.
bool FinishSave(CRegSettings& reg, CRegistryStore& store, std::string& status);

}  // namespace section_io
