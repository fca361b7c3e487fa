// The item gadget's property dialog ("Item Object Properties"): name,
// label, justification, border, controlling symbol and the field address in
// one of four styles. Each style keeps its own text while the user switches
// between them.
#pragma once

#include <QDialog>

#include <array>
#include <string>

class CItemGadget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CItemGadgetDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 180;
  enum Style { kLogical = 0, kPhysical = 1, kRelative = 2, kTabled = 3 };
  // The captions of the logical fields 128 to 168.
  static constexpr int kFirstField = 128;
  static constexpr int kFieldCount = 41;

  CItemGadgetDlg(CItemGadget& gadget, QWidget* parent = nullptr);

  // Writes the dialog's values into the gadget (what OK does).
  void ApplyTo(CItemGadget& gadget) const;
  void SetStyle(int style);
  int GetStyle() const { return m_style; }

  QLineEdit* NameEdit() const { return m_name; }
  QComboBox* JustifyList() const { return m_justify; }
  QComboBox* FieldList() const { return m_field; }
  QLineEdit* TypeEdit() const { return m_typeText; }

 private:
  QLineEdit* m_name = nullptr;
  QLineEdit* m_label = nullptr;
  QSpinBox* m_labelOffset = nullptr;
  QComboBox* m_justify = nullptr;
  QCheckBox* m_border = nullptr;
  QLineEdit* m_controlling = nullptr;
  QComboBox* m_field = nullptr;
  QLineEdit* m_typeText = nullptr;
  QButtonGroup* m_styles = nullptr;
  int m_style = kLogical;
  std::array<std::string, 4> m_styleTexts;
};
