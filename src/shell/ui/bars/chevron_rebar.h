// The frame's rebar: the bands are tool bars in the main window's top area,
// in rows; a band can be shown or hidden and all of them locked in place,
// and a band cut off by the window's width lists its hidden buttons in a
// drop-down from its chevron (the bar's extension button).
#pragma once

#include <QtWidgets/QMenu>
#include <vector>

class CCVToolBar;
class QMainWindow;
class QToolButton;

// The drop-down of a band's hidden buttons: each entry shows the button's
// image and the command's text, and sends the button's command.
class CChevronMenu : public QMenu {
  Q_OBJECT

 public:
  CChevronMenu(CCVToolBar& bar, QWidget* parent = nullptr);
  CCVToolBar& GetToolBar() const { return m_bar; }

 private:
  CCVToolBar& m_bar;
};

class CChevronReBar {
 public:
  explicit CChevronReBar(QMainWindow& frame) : m_frame(frame) {}

  // Adds the next band (its id is its position); `newRow` starts a row.
  void AddBand(CCVToolBar* bar, bool newRow);
  int GetBandCount() const { return static_cast<int>(m_bands.size()); }
  CCVToolBar* GetBand(int id) const;
  bool StartsRow(int id) const;
  // The frame moved the band to (or away from) a row start itself.
  void SetStartsRow(int id, bool start) {
    if (id >= 0 && id < GetBandCount()) m_rowStart[static_cast<size_t>(id)] = start;
  }

  // Locks (no grippers, bands stay put) or unlocks every band; the band count.
  int LockBands(bool lock);
  bool AreBandsLocked() const { return m_bLocked; }
  // Hides the band when `currentlyShown`, else shows it. When it starts a
  // row, the next band takes the row start while it is hidden. False for an
  // unknown id.
  bool ShowBand(int id, bool currentlyShown);

  // The context menu may offer the bar menu.
  void SetContextMenuAllowed(bool allowed) { m_bContextMenu = allowed; }
  bool IsContextMenuAllowed() const { return m_bContextMenu; }

  // The drop-down of band `id`'s hidden buttons, or null when every button
  // shows. The caller owns it.
  CChevronMenu* MakeChevronMenu(int id, QWidget* parent = nullptr) const;
  // The chevron of band `id` was pushed: the drop-down pops up below it.
  void OnChevronPushed(int id);

 private:
  // Takes over the bar's extension button, so that it opens our drop-down.
  void HookChevron(int id);

  QMainWindow& m_frame;
  std::vector<CCVToolBar*> m_bands;
  std::vector<bool> m_rowStart;
  bool m_bLocked = false;
  bool m_bContextMenu = true;
};
