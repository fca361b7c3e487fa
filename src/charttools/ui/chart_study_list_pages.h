// The chart's pane list pages, each alone in a sheet and acting on the view
// at once while it is open: "Remove Study" (one study or all studies of a
// pane), "Change Study Parameter" (a study's own sheet or its built-in
// defaults) and "Remove Chart" (a pane's chart element, the last removal
// undone by Cancel).
#pragma once

#include <array>
#include <string>

#include "chart/chart_study.h"
#include "chart/chart_view_types.h"
#include "settings/ui/settings_sheet.h"

class IChartPaneEditor;
class QComboBox;
class QListWidget;
class QPushButton;

// What the pages ask of the study framework, which sits above them.
class IChartStudyListHost {
 public:
  virtual ~IChartStudyListHost() = default;
  // The study's list text.
  virtual std::string StudyTitle(const CChartStudy& study) const = 0;
  // Its modal property sheet; true after OK.
  virtual bool RunStudyProperties(CChartStudy& study) = 0;
  // Its parameters back to their built-in values.
  virtual void FillStudyDefaults(CChartStudy& study) = 0;
};
// No study framework: studies list without a title and keep their values.
class CNullChartStudyListHost : public IChartStudyListHost {
 public:
  std::string StudyTitle(const CChartStudy&) const override { return {}; }
  bool RunStudyProperties(CChartStudy&) override { return false; }
  void FillStudyDefaults(CChartStudy&) override {}
};

using CChartStudyLists = std::array<CChartStudyList*, kChartPanes>;

// The view's six study lists.
CChartStudyLists ViewStudyLists(IChartPaneEditor& view);

// What both study pages share: the pane list, the study list and the pane
// and study chosen.
class CChartStudyListPageBase : public CSettingsPage {
  Q_OBJECT

 public:
  CChartStudyListPageBase(IChartStudyListHost& hooks, int paneListId, QWidget* parent);

  void SetStudyLists(IChartPaneEditor* view, const CChartStudyLists& lists);
  bool Apply() override { return true; }

  QComboBox* PaneList() const { return m_paneList; }
  QListWidget* StudyList() const { return m_studyList; }
  int GetPane() const { return m_pane; }
  int GetSelectedStudy() const { return m_selected; }

 protected:
  // Empties the study list and fills it with the pane's studies; the first
  // is selected.
  virtual void FillStudyList();
  CChartStudyList* PaneStudies() const;
  CChartStudy* SelectedStudy() const;
  void showEvent(QShowEvent* event) override;

  IChartStudyListHost& m_hooks;
  QComboBox* m_paneList = nullptr;
  QListWidget* m_studyList = nullptr;
  IChartPaneEditor* m_view = nullptr;
  CChartStudyLists m_lists{};
  int m_pane = 0;
  int m_selected = 0;

 private:
  bool m_filled = false;
};

class CChartStudyNonePage : public CChartStudyListPageBase {
  Q_OBJECT

 public:
  CChartStudyNonePage(IChartStudyListHost& hooks, QWidget* parent = nullptr);
  QString Caption() const override;

  QPushButton* RemoveButton() const { return m_remove; }
  QPushButton* RemoveAllButton() const { return m_removeAll; }
  void OnRemove();
  void OnRemoveAll();

 protected:
  void FillStudyList() override;

 private:
  // A study-only pane left without studies goes with its element.
  void DropEmptyStudyPane();

  QPushButton* m_remove = nullptr;
  QPushButton* m_removeAll = nullptr;
};

class CChartStudyPage : public CChartStudyListPageBase {
  Q_OBJECT

 public:
  CChartStudyPage(IChartStudyListHost& hooks, QWidget* parent = nullptr);
  QString Caption() const override;

  QPushButton* ChangeButton() const { return m_change; }
  QPushButton* DefaultButton() const { return m_default; }
  void OnChange();
  void OnDefault();

 private:
  // Redraws and lists the studies again, the same one chosen.
  void AfterStudyChange();

  QPushButton* m_change = nullptr;
  QPushButton* m_default = nullptr;
};

class CChartNonePage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CChartNonePage(QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override { return true; }

  // Set by the page's creator before the sheet shows.
  IChartPaneEditor* m_view = nullptr;

  QListWidget* PaneList() const { return m_paneList; }
  QPushButton* RemoveButton() const { return m_remove; }
  void OnRemove();
  // The sheet did not end with OK: the last removed element comes back.
  void UndoRemove();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillPaneList();

  QListWidget* m_paneList = nullptr;
  QPushButton* m_remove = nullptr;
  int m_removedKind = -1;
  int m_removedPane = -1;
  bool m_removedWholePane = false;
  bool m_filled = false;
};

// The sheets, modal over `parent`; true when closed with OK (or Close).
bool RunRemoveStudySheet(IChartPaneEditor& view, IChartStudyListHost& hooks, QWidget* parent);
bool RunChangeStudySheet(IChartPaneEditor& view, IChartStudyListHost& hooks, QWidget* parent);
bool RunRemoveChartSheet(IChartPaneEditor& view, QWidget* parent);
