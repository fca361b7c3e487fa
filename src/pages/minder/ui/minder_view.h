// CCorvantiViewMinder ("Limit Minder"): the price-alert page. Its grid holds
// one alert item per row (the symbol, nine live values, seven limits and a
// remark); under a draggable bar lie the "Sound Alarm" and "Popup Window
// Minder" boxes, the Delete and Save To File buttons and the hit list, one
// line per alert, newest first. Every value of a row's symbol passes
// through CheckAlerts, which shows it and raises an alert when a limit is
// reached: a hit line, a marquee entry, the notice window and the sound.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/view/corvanti_view.h"

class CMindGrid;
class CMinderItem;
class CMinderNoticeWnd;
class CSplitterBar;
class CIconButton;
class CSymbolRecord;
class QCheckBox;
class CStripedModelListBox;
class QPrinter;

// The hit list's lines (bytes), newest first; the striped list box shows
// them.
// New lines reach the view in batches (at most every kBatchMs), so a burst
// of alerts costs one insertion in the view, not one per line. Every
// insertion lays the whole list out again (100,000 lines take some
// milliseconds), so a quarter second is the pace: the newest hit shows
// within it, and a long list costs little.
class CMinderHitModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kBatchMs = 250;
  explicit CMinderHitModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void AddNewest(std::string line);
  // Hands the waiting lines to the view now.
  void Flush();
  // Removes the lines at these rows (of the view).
  void Remove(std::vector<int> rows);
  // Every line, the waiting ones included.
  const std::deque<std::string>& Lines() const { return m_lines; }

 private:
  std::deque<std::string> m_lines;
  size_t m_waiting = 0;
  QTimer* m_timer = nullptr;
};

class CCorvantiViewMinder : public CCorvantiView {
  Q_OBJECT
 public:
  static constexpr const char* kClassName = "CCorvantiViewMinder";
  enum ECommand : int {
    kCmdAddMinder = 569,
    kCmdModifyMinder = 570,
    kCmdRemoveMinder = 571,
    kCmdDeleteRow = 11057,
    kCmdAscending = 11066,
    kCmdDescending = 11067,
    kCmdDashBoard = 11170,
    kCmdFilePrint = 57607,
  };
  enum EControl : int {
    kIdGrid = 1382,
    kIdSplitter = 613,
    kIdHitList = 119,
    kIdSound = 1272,
    kIdPopup = 1333,
    kIdDelete = 1701,
    kIdSaveToFile = 1700,
  };
  static constexpr int kMarqueeKind = 69;

  explicit CCorvantiViewMinder(QWidget* parent = nullptr);
  ~CCorvantiViewMinder() override;

  const char* GetRunTimeClassName() const override { return kClassName; }

  // ---- view slots ----
  void Serialize(CArchive& ar) override;
  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  bool OnViewCommand(int commandId) override;
  // Deleting needs a minder in the current row; sorting two minders or more.
  bool IsViewCommandEnabled(int commandId) const override;
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;

  // ---- the page's own slots ----
  // A complete symbol record for the row with `tag`: its values are watched.
  void SetRowSymbol(int32_t tag, int column, CSymbolRecord* record);
  // A value of a watched field: shown, then tested against the row's limits.
  void CheckAlerts(int32_t tag, int column, const std::string& symbol, int fieldId, int kind, std::string value);

  // ---- grid notices ----
  void OnCellEdited(int row, int col);
  void OnCellRightClick(int row, int col);
  // Header click: sorts with the column's direction flag, then flips it.
  void SortByColumn(int col);
  // 0 ascending, 1 descending; the column's flag becomes the opposite.
  void SortColumn(int col, int direction);

  // ---- hit list and page commands ----
  void DeleteSelectedHits();
  void SaveHitListToFile();
  void OpenDashBoard();
  void DeleteCurrentRow();
  // The page's right-button menu at a global point.
  void ShowMinderMenu(const QPoint& globalPos);
  bool PrintPages(QPrinter& printer);

  // ---- for the tests and the roads ----
  CMindGrid& Grid() { return *m_grid; }
  CStripedModelListBox& HitList() { return *m_hitList; }
  const std::deque<std::string>& HitLines() const { return m_hits->Lines(); }
  CMinderNoticeWnd& Notice() { return *m_notice; }
  QCheckBox& SoundBox() { return *m_soundBox; }
  QCheckBox& PopupBox() { return *m_popupBox; }
  CIconButton& DeleteButton() { return *m_deleteButton; }
  CIconButton& SaveButton() { return *m_saveButton; }
  const std::vector<std::unique_ptr<CMinderItem>>& Items() const { return m_items; }
  bool SoundFlag() const { return m_soundFlag != 0; }
  bool PopupFlag() const { return m_popupFlag != 0; }
  void SetSoundFlag(bool on);
  void SetPopupFlag(bool on);
  int SortFlag(int col) const { return col >= 0 && col <= 17 ? m_sortFlags[col] : 0; }
  // The current cell (row, column) as the commands see it.
  void SetCurrentCell(int row, int col);
  // Rewrites every cell from the items.
  void RefreshGrid();
  // The time stamp of hit lines: the exchange clock unless a test fixes it.
  std::function<std::string()> clock;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsLoggedIn() const;
  void SetCaptions();
  void Layout(int cx, int cy, int gridHeight);
  void OnSplitterMoved(int delta);
  CMinderItem* ItemByTag(int32_t tag) const;
  CMinderItem* ItemByRow(int row) const;
  void RemoveItemOfRow(int row);
  void RewriteCell(int32_t tag, int column);
  void WriteItemCell(const CMinderItem& item, int column);
  void RequestRowSymbol(const std::string& symbol, int32_t tag);
  void SubscribeField(const std::string& symbol, int fieldId, int32_t tag);
  void UnsubscribeField(const std::string& symbol, int fieldId, int32_t tag);
  void UnsubscribeRow(const CMinderItem& item);
  // A new tag, empty values, and the symbol asked for.
  void Resubscribe(CMinderItem& item);
  void RaiseHit(CMinderItem& item, int fieldId, int kind, const std::string& value, int captionId, double limit);
  std::string Now() const;
  std::vector<const CMinderItem*> PrintableItems() const;

  CMindGrid* m_grid = nullptr;
  CSplitterBar* m_splitter = nullptr;
  CStripedModelListBox* m_hitList = nullptr;
  CMinderHitModel* m_hits = nullptr;
  QCheckBox* m_soundBox = nullptr;
  QCheckBox* m_popupBox = nullptr;
  CIconButton* m_deleteButton = nullptr;
  CIconButton* m_saveButton = nullptr;
  std::unique_ptr<CMinderNoticeWnd> m_notice;
  std::vector<std::unique_ptr<CMinderItem>> m_items;
  int32_t m_soundFlag = 0;
  int32_t m_popupFlag = 0;
  bool m_started = false;
  int m_gridHeight = 0;
  QRect m_strip;
  int m_sortFlags[18] = {};
  // The print job's state.
  int m_linesPerPage = 60;
  int m_lineHeight = 1;
  struct CPrintState;
  std::unique_ptr<CPrintState> m_print;
};
