// The two browsing dialogs of an edited full page: the object browser,
// which lists the page's gadgets with their rectangles and named
// properties, and the property list, which sets any named property of one
// window gadget by name.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class CGadgetObj;
class CGadgetProperties;
class QLineEdit;
class QListWidget;
class QPushButton;

// The browser's lines for window gadgets: a head line per gadget (kind,
// name, device rectangle), then one line per named property.
std::vector<std::string> GadgetBrowserLines(const std::vector<CGadgetProperties*>& gadgets);
// The same head lines for the layout objects of an object page (they have
// no named properties).
std::vector<std::string> LayoutObjectBrowserLines(const std::vector<CGadgetObj*>& objects);

class CGadgetBrowserDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 174;
  static constexpr int kListBox = 354;
  CGadgetBrowserDlg(const std::vector<CGadgetProperties*>& gadgets, QWidget* parent);
  CGadgetBrowserDlg(const std::vector<CGadgetObj*>& objects, QWidget* parent);
  QListWidget* List() const { return m_list; }

 private:
  void Build(const std::vector<std::string>& lines);
  QListWidget* m_list = nullptr;
};

class CGadgetPropertyListDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 172;
  CGadgetPropertyListDlg(CGadgetProperties& gadget, QWidget* parent);
  QListWidget* Names() const { return m_names; }
  QLineEdit* NameEdit() const { return m_name; }
  QLineEdit* ValueEdit() const { return m_value; }
  QPushButton* SetButton() const { return m_set; }

 private:
  void OnSelectionChange();
  void OnSet();

  CGadgetProperties& m_gadget;
  QListWidget* m_names = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_value = nullptr;
  QPushButton* m_set = nullptr;
};
