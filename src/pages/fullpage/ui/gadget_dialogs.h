// The property dialogs of the window gadgets that have one: line (176),
// page (177), text (178), box (175), bitmap (181) and symbol entry (179).
// Each is filled from the gadget when it opens and, on OK, stores its
// values as named properties in its own order, then lets the gadget
// refresh what it caches; Cancel changes nothing. Controls are named after
// their numbers ("c355") so tests find them.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class CGadgetProperties;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

struct CGadgetDlgField {
  enum Kind { kText, kInteger, kCheck, kRadio, kList, kDigit };
  Kind kind = kText;
  int id = 0;
  const char* label = "";
  const char* property = "";
  // Radio buttons and list entries; the stored value is `first` plus the
  // chosen index.
  std::vector<const char*> choices = {};
  int first = 0;
};

class CGadgetPropertyDlg : public QDialog {
  Q_OBJECT
 public:
  CGadgetPropertyDlg(QWidget* parent, CGadgetProperties& gadget, const QString& caption,
                     std::vector<CGadgetDlgField> fields);

  QLineEdit* Edit(int id) const;
  QCheckBox* Check(int id) const;
  QComboBox* List(int id) const;
  // The radio button of a choice (radio groups are numbered by their first
  // button).
  QAbstractButton* Radio(int id, int index) const;

  void accept() override;

 protected:
  CGadgetProperties& Gadget() const { return m_gadget; }
  // After the values were stored and the gadget refreshed: false keeps the
  // dialog open.
  virtual bool AfterStore() { return true; }
  QWidget* Control(int id) const;

 private:
  void Fill();
  // Every integer edit holds an integer; the first that does not is said.
  bool CheckIntegers();
  void Store();

  CGadgetProperties& m_gadget;
  std::vector<CGadgetDlgField> m_fields;
  std::vector<QButtonGroup*> m_groups;
};

class CLineGadgetDlg : public CGadgetPropertyDlg {
  Q_OBJECT
 public:
  CLineGadgetDlg(QWidget* parent, CGadgetProperties& gadget);
};

class CPageGadgetDlg : public CGadgetPropertyDlg {
  Q_OBJECT
 public:
  CPageGadgetDlg(QWidget* parent, CGadgetProperties& gadget);
};

class CTextGadgetDlg : public CGadgetPropertyDlg {
  Q_OBJECT
 public:
  CTextGadgetDlg(QWidget* parent, CGadgetProperties& gadget);
};

class CBoxGadgetDlg : public CGadgetPropertyDlg {
  Q_OBJECT
 public:
  CBoxGadgetDlg(QWidget* parent, CGadgetProperties& gadget);
};

class CBitmapGadgetDlg : public CGadgetPropertyDlg {
  Q_OBJECT
 public:
  CBitmapGadgetDlg(QWidget* parent, CGadgetProperties& gadget);
  // "&Browse...": the chosen picture's full path goes into the file edit.
  void OnBrowse();

 protected:
  bool AfterStore() override;

 private:
  std::string m_reported;
};

class CSymbolGadgetDlg : public CGadgetPropertyDlg {
  Q_OBJECT
 public:
  CSymbolGadgetDlg(QWidget* parent, CGadgetProperties& gadget);
};

// The dialog of a gadget's kind, run modally over `parent`; false when the
// kind has none.
bool RunGadgetPropertyDialog(QWidget* parent, CGadgetProperties& gadget);
