// The property sheets of an object page: one tab for the object kind's own
// page and one for its style (colours and font), in Single mode (one
// object) or Multi mode (the selected objects of the primary's class);
// and the page's own "Page Property" sheet.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "pages/fullpage/layout_object.h"

class QTabWidget;
class QLineEdit;

// A page of a sheet: loads its controls when made, applies on OK.
class CGadgetSheetPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Reads the controls and writes what changed; false keeps the sheet open
  // on this page (a message has been shown).
  virtual bool OnApply() = 0;

 protected:
  // An integer control: false (with the message, focus on the control)
  // when the text is refused.
  bool ReadInt(QLineEdit* edit, long low, long high, int32_t& out);
  bool ReadUnsigned(QLineEdit* edit, int32_t& out);
};

class CGadgetPropertySheet : public QDialog {
  Q_OBJECT

 public:
  CGadgetPropertySheet(QWidget* parent, const QString& title);
  void AddPage(CGadgetSheetPage* page, const QString& caption);
  QTabWidget* Tabs() const { return m_tabs; }
  // OK: every page shown so far applies, in order; one that refuses keeps
  // the sheet open on it.
  void accept() override;

 private:
  QTabWidget* m_tabs;
  std::vector<bool> m_shown;
};

// The own page of a view, button or list object (null for other kinds),
// with the kind's word for the title and the tab's caption; and what the
// sheet does to those objects once closed.
CGadgetSheetPage* MakeObjectKindPage(CGadgetObj& primary, const std::vector<CGadgetObj*>* list, const char*& kind,
                                     QString& caption);
void AfterObjectKindSheet(CGadgetObj& primary, const std::vector<CGadgetObj*>* list, bool applied);

// Runs the sheet of the object's kind; true when OK applied it.
bool RunGadgetPropertySheet(QWidget* parent, CGadgetObj& primary, const std::vector<CGadgetObj*>* list, int language);

// The page-wide settings of "Page Property".
struct CPageSheetValues {
  std::string title;
  std::string market;
  std::string description;
  uint32_t width = 1020;
  uint32_t height = 624;
  int32_t preset = 0;
  GadgetColor color = 0xFFFFFF;
  bool showBroker = true;
};
bool RunPagePropertySheet(QWidget* parent, CPageSheetValues& values);
