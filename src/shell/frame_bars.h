// The rules of the main frame's small windows, without a window: which
// buttons a rebar band's chevron lists, which tool bar image a menu command
// shows, and when the frame's tooltip moves and where it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framebars {

// A tool bar button as the chevron sees it: its command (0 for a
// separator), its left and right edges in the bar, and whether the command
// is enabled.
struct BarButton {
  int command = 0;
  int left = 0;
  int right = 0;
  bool enabled = true;
  bool IsSeparator() const { return command == 0; }
};

// One entry of the chevron's drop-down: a command or a separator (0).
struct ChevronItem {
  int command = 0;
  bool enabled = true;
  bool operator==(const ChevronItem&) const = default;
};

// The buttons not wholly inside [0, visibleWidth), in bar order; a
// separator only between two listed buttons. Empty when every button shows
// (the drop-down then does not open).
std::vector<ChevronItem> ChevronItems(const std::vector<BarButton>& buttons, int visibleWidth);

// The image of `command` in the menu: its position among the non-separator
// buttons of `bars`, counted across the bars in order; -1 when no bar has it.
int ImageIndexOf(int command, const std::vector<std::vector<int>>& bars);

// The upper-case letter after the first single '&' ("&&" is a literal
// ampersand); 0 when there is none.
char MnemonicOf(const std::string& text);

// The tooltip's state: where it is anchored, what it shows, and whether its
// layout timer must run.
class CToolTipState {
 public:
  struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
  };
  // Asks to show `text` at `at`. At the point it is already anchored to,
  // nothing changes (another text included). Elsewhere the tip moves; when
  // it was showing another text (compared without regard to case) it is
  // hidden first. Returns true when the caller must (re)start the 100 ms
  // layout timer; `hideFirst` says whether to hide the window first.
  bool Show(Point at, const std::string& text, bool bold, bool utf8, bool& hideFirst);
  // True when the tip was shown (the caller stops its timer and hides it).
  bool Hide();

  // Where a tip of `width` x `height` goes in a client area of
  // `clientWidth` x `clientHeight`: right of and 30 below the anchor, or left
  // of / above it where it would pass the right / bottom edge.
  Point Place(int width, int height, int clientWidth, int clientHeight) const;

  bool IsShown() const { return m_bShown; }
  bool IsBold() const { return m_bBold; }
  bool IsUtf8() const { return m_bUtf8; }
  const std::string& GetText() const { return m_strText; }
  Point GetAnchor() const { return m_anchor; }

  // The text's lines, split at carriage returns and line feeds (a CR LF pair
  // ends one line).
  static std::vector<std::string> SplitLines(const std::string& text);

 private:
  Point m_anchor{-1, -1};
  std::string m_strText;
  bool m_bShown = false;
  bool m_bBold = false;
  bool m_bUtf8 = false;
};

}  // namespace framebars
