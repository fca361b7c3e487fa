// Cell styles of the shared grid. A style only says what it sets; the look
// of a cell is composed from the grid's standard style, the header base
// styles, the column and row styles and the cell's own style, later ones
// overriding earlier ones field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An RGB colour (0x00RRGGBB, as the pages store their colour settings).
struct CGridColor {
  uint8_t r = 0, g = 0, b = 0;
  static constexpr CGridColor FromRgb(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
  }
  friend bool operator==(const CGridColor&, const CGridColor&) = default;
};

struct CGridFont {
  std::string family = "Arial";  // the shell's font table maps it to an installed family
  double pointSize = 9;
  int weight = 400;  // 400 normal, 700 bold
  bool italic = false;
  friend bool operator==(const CGridFont&, const CGridFont&) = default;
};

enum class EGridHAlign { Left, Centre, Right };
enum class EGridVAlign { Top, Centre, Bottom };
enum class EGridFrame { None, Raised, Sunken };

// What a cell shows and how it is edited.
enum class EGridControl {
  Static,        // text only, never edited
  Edit,          // single-line edit
  DropDownList,  // pick one of the style's choices (header field chooser on row 0)
  ArrowEdit,     // text with a rise/fall arrow at the right edge; the text keeps clear of it
  SortFlag,      // header cell that shows the grid's sort arrow
  Picture,       // a picture (the style's picture id) above a band with the cell's text
};

// Arrow of an ArrowEdit cell: which way the value moved at its last change.
enum class EGridArrow { None, Rise, Fall };

struct CGridStyle {
  std::optional<EGridControl> control;
  std::optional<CGridColor> interior;
  std::optional<CGridColor> textColor;
  std::optional<CGridFont> font;
  std::optional<EGridHAlign> hAlign;
  std::optional<EGridVAlign> vAlign;
  std::optional<EGridFrame> frame;
  std::optional<bool> readOnly;
  std::optional<bool> enabled;
  std::optional<bool> wrapText;
  std::optional<EGridArrow> arrow;
  // Choices of a DropDownList cell, one per line ("\n"-terminated, as the
  // pages build them); empty lines are skipped.
  std::optional<std::string> choices;
  // Picture id of a Picture cell (see shell/ui/grid/grid_pictures.h).
  std::optional<int> picture;

  // Fields `over` sets replace ours.
  void Merge(const CGridStyle& over);
  bool IsEmpty() const;
  friend bool operator==(const CGridStyle&, const CGridStyle&) = default;
};

// A style with every field set: what a cell draws with.
struct CGridLook {
  EGridControl control = EGridControl::Static;
  CGridColor interior{255, 255, 255};
  CGridColor textColor{0, 0, 0};
  CGridFont font;
  EGridHAlign hAlign = EGridHAlign::Left;
  EGridVAlign vAlign = EGridVAlign::Centre;
  EGridFrame frame = EGridFrame::None;
  bool readOnly = false;
  bool enabled = true;
  bool wrapText = false;
  EGridArrow arrow = EGridArrow::None;
  std::string choices;
  int picture = -1;
  // Arrow edit cells take typing only in grids that allow it (the grid's
  // setting, not a style).
  bool arrowEditWritable = false;

  void Apply(const CGridStyle& style);
  // True when a user may type into the cell.
  bool Editable() const {
    return enabled && !readOnly &&
           (control == EGridControl::Edit || control == EGridControl::DropDownList ||
            (control == EGridControl::ArrowEdit && arrowEditWritable));
  }
};

// The choices of a "\n"-separated list, without empty entries; CR before LF
// is dropped so lists from Windows text files read the same.
std::vector<std::string> SplitGridChoices(const std::string& choices);
