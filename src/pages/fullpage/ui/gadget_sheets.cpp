/*
 * Builds the modal property sheets of page objects and of the page itself, and carries their
 * values from object to controls and back. The run functions at the end pick a page for the
 * object's class, put it in a tabbed sheet, add the style page and run the sheet. A page fills its
 * controls in its constructor from the primary object, and its OnApply checks the input first and
 * then writes through ApplyGadgetField. The pages hold plain references to the objects they edit,
 * so those must outlive the sheet. The page-wide sheet edits a working copy instead, copied back
 * only on OK.
 */
#include "pages/fullpage/ui/gadget_sheets.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "pages/fullpage/gadget_pages.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/monitor/monitor_columns.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/ui/app.h"

namespace {

// Controls are named by their numbers, so a test or a script finds them.
template <class W>
W* SheetControl(QWidget* page, int id, W* widget) {
  // Numbers are unique within one page but not across a sheet: 1528 is the background button of
  // the style page and also the "Broker Name" radio of the item page, which share a sheet. Search
  // from the page, not from the sheet.
  widget->setObjectName(QStringLiteral("c%1").arg(id));
  (void)page;
  // Handing the widget back lets callers create, name and keep a control in one expression.
  return widget;
}

// Stored strings are bytes and pass through UiText to be shown; SheetBytes is the way back.
QLineEdit* SheetEdit(QWidget* page, int id, const std::string& bytes) {
  auto* edit = SheetControl(page, id, new QLineEdit(UiText(bytes), page));
  return edit;
}

// Sets no validator, so any text can be typed; the number is checked only on OK, by ReadInt or
// ReadUnsigned.
QLineEdit* SheetNumber(QWidget* page, int id, long value) {
  return SheetControl(page, id, new QLineEdit(QString::number(value), page));
}

// The state is set before the caller can connect to the box, so a handler for toggled misses the
// initial value and the caller must apply that itself.
QCheckBox* SheetCheck(QWidget* page, int id, const char* text, bool on) {
  auto* box = SheetControl(page, id, new QCheckBox(QString::fromLatin1(text), page));
  box->setChecked(on);
  return box;
}

// Converts with UiBytes, the counterpart of the UiText call in SheetEdit; no trimming happens
// here, so callers that need it do it themselves.
std::string SheetBytes(const QLineEdit* edit) { return UiBytes(edit->text()); }

// ---- Style: colours and font of any kind ----

class CGadgetStylePage : public CGadgetSheetPage {
 public:
  CGadgetStylePage(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) : m_primary(primary), m_list(list) {
    // A private copy: font choices change only this copy and the preview until OnApply stores it,
    // so Cancel drops them.
    m_font = primary.m_font;
    auto* form = new QFormLayout(this);
    m_background = ColourButton(1528, primary.m_clrBackground);
    m_foreground = ColourButton(1530, primary.m_clrForeground);
    m_label = ColourButton(1531, primary.m_clrLabel);
    form->addRow(QStringLiteral("Background:"), m_background);
    form->addRow(QStringLiteral("Foreground:"), m_foreground);
    form->addRow(QStringLiteral("Label text:"), m_label);
    auto* select = SheetControl(this, 1422, new QPushButton(QStringLiteral("Select..."), this));
    m_preview = SheetControl(this, 1545, new QLabel(QStringLiteral("Corvanti"), this));
    form->addRow(select, m_preview);
    connect(select, &QPushButton::clicked, this, [this] {
      bool ok = false;
      const QFont chosen = QFontDialog::getFont(&ok, CQtGadgetDC::ToQFont(m_font), this);
      if (ok) SetFont(chosen);
      // Set from the record rather than from the chosen font, so the preview shows what the stored
      // form can hold.
      m_preview->setFont(CQtGadgetDC::ToQFont(m_font));
    });
    m_preview->setFont(CQtGadgetDC::ToQFont(m_font));
  }

  // The font dialog's choice as the stored font record.
  void SetFont(const QFont& font) {
    m_font.SetFaceName(UiBytes(font.family()));
    // A negative height in a font record means character height rather than cell height. A font
    // sized in points reports no pixel size (-1), so points are converted at 96 dots per inch: 12
    // points give 12 * 4 / 3 = 16, stored as -16. The lower bound of 1 keeps the height from
    // becoming 0, which would mean a default size.
    m_font.lfHeight = -std::max(1, font.pixelSize() > 0 ? font.pixelSize() : font.pointSize() * 4 / 3);
    // Weight is reduced to two steps, 400 and 700, so a light or semi-bold choice is not kept as
    // such.
    m_font.lfWeight = font.bold() ? 700 : 400;
    m_font.lfItalic = font.italic() ? 1 : 0;
    m_font.lfUnderline = font.underline() ? 1 : 0;
    m_font.lfStrikeOut = font.strikeOut() ? 1 : 0;
  }

  // Has no input to refuse, so it returns true whatever was chosen and cannot hold the sheet open.
  bool OnApply() override {
    const GadgetColor background = m_background->GetColor(), foreground = m_foreground->GetColor(),
                      label = m_label->GetColor();
    ApplyGadgetField(m_primary, m_list, &CGadgetObj::m_clrBackground, background);
    ApplyGadgetField(m_primary, m_list, &CGadgetObj::m_clrForeground, foreground);
    ApplyGadgetField(m_primary, m_list, &CGadgetObj::m_clrLabel, label);
    ApplyGadgetField(m_primary, m_list, &CGadgetObj::m_font, m_font);
    // Comes after the colour writes because it is given the primary object, not the values read
    // above.
    RememberGadgetColours(m_primary);
    return true;
  }

 private:
  // The number serves twice, as the control's object name and as the picker's own constructor
  // argument.
  CColorPickerButton* ColourButton(int id, GadgetColor color) {
    auto* button = SheetControl(this, id, new CColorPickerButton(this, id));
    button->SetColor(color);
    return button;
  }

  CGadgetObj& m_primary;
  // Null in Single mode; otherwise the selected objects. Not owned, as with the primary, whose
  // values are the ones shown in both modes.
  const std::vector<CGadgetObj*>* m_list;
  LogFont m_font;
  CColorPickerButton* m_background;
  CColorPickerButton* m_foreground;
  CColorPickerButton* m_label;
  QLabel* m_preview;
};

// ---- the static object ----

class CGadgetTextPage : public CGadgetSheetPage {
 public:
  CGadgetTextPage(CGadgetStaticObj& primary, const std::vector<CGadgetObj*>* list) : m_primary(primary), m_list(list) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), m_name = SheetEdit(this, 355, primary.m_name));
    form->addRow(QStringLiteral("Label"), m_label = SheetEdit(this, 356, primary.m_label));
    form->addRow(QStringLiteral("Border Width"), m_border = SheetNumber(this, 1590, primary.m_borderWidth));
  }
  bool OnApply() override {
    int32_t border = 0;
    // Checked before the first write, so a refused border width leaves the name and label
    // untouched too.
    if (!ReadInt(m_border, 0, 10, border)) return false;
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_name, SheetBytes(m_name));
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_label, SheetBytes(m_label));
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_borderWidth, border);
    return true;
  }

 private:
  CGadgetStaticObj& m_primary;
  const std::vector<CGadgetObj*>* m_list;
  QLineEdit *m_name, *m_label, *m_border;
};

// ---- the symbol object ----

class CGadgetSymbolPage : public CGadgetSheetPage {
 public:
  CGadgetSymbolPage(CGadgetSymbolObj& primary, const std::vector<CGadgetObj*>* list)
      : m_primary(primary), m_list(list) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Name"), m_name = SheetEdit(this, 355, primary.m_name));
    form->addRow(QStringLiteral("&Label"), m_label = SheetEdit(this, 356, primary.m_label));
    form->addRow(QStringLiteral("Border Width"), m_border = SheetNumber(this, 1590, primary.m_borderWidth));
    m_input = SheetControl(this, 1070, new QComboBox(this));
    m_input->addItems({QStringLiteral("Alphabetic"), QStringLiteral("Numeric")});
    // A stored type other than numeric shows as "Alphabetic".
    m_input->setCurrentIndex(primary.m_inputType == CGadgetSymbolObj::kInputNumeric ? 1 : 0);
    form->addRow(QStringLiteral("&Input Type"), m_input);
    form->addRow(QStringLiteral("Action Mask"), m_mask = SheetEdit(this, 371, primary.m_actionMask));
    form->addRow(QStringLiteral("Action Symbol"), m_action = SheetEdit(this, 372, primary.m_actionSymbol));
    form->addRow(QStringLiteral("Master Symbol"), m_master = SheetEdit(this, 373, primary.m_masterSymbol));
    form->addRow(m_autoRun = SheetCheck(this, 374, "&Auto Run", primary.m_autoRun != 0));
    form->addRow(m_hide = SheetCheck(this, 370, "&Hide Symbol", primary.m_hideSymbol != 0));
    form->addRow(m_future = SheetCheck(this, 1346, "Auto Future Symbol", primary.m_autoFutureSymbol != 0));
    form->addRow(QStringLiteral("Repeat"), m_repeat = SheetNumber(this, 375, primary.m_repeat));
    form->addRow(m_autoPage = SheetCheck(this, 1347, "Auto Fullpage", primary.m_autoPage != 0));
  }
  bool OnApply() override {
    int32_t border = 0, repeat = 0;
    // Both numbers are read before anything is written. The short circuit stops at the first bad
    // one, so a single message appears and the focus stays on that control. Repeat may be any
    // 32-bit value, negative ones included.
    if (!ReadInt(m_border, 0, 10, border) || !ReadInt(m_repeat, INT32_MIN, INT32_MAX, repeat)) return false;
    using O = CGadgetSymbolObj;
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_name, SheetBytes(m_name));
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_label, SheetBytes(m_label));
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_borderWidth, border);
    // The list position itself is stored, so the order of the two entries is part of the data and
    // must not change.
    ApplyGadgetField<O>(m_primary, m_list, &O::m_inputType, int32_t{m_input->currentIndex()});
    ApplyGadgetField<O>(m_primary, m_list, &O::m_actionMask, SheetBytes(m_mask));
    ApplyGadgetField<O>(m_primary, m_list, &O::m_actionSymbol, SheetBytes(m_action));
    ApplyGadgetField<O>(m_primary, m_list, &O::m_masterSymbol, SheetBytes(m_master));
    // Flags are loaded as "not zero" and stored as exactly 0 or 1.
    ApplyGadgetField<O>(m_primary, m_list, &O::m_autoRun, int32_t{m_autoRun->isChecked()});
    ApplyGadgetField<O>(m_primary, m_list, &O::m_hideSymbol, int32_t{m_hide->isChecked()});
    ApplyGadgetField<O>(m_primary, m_list, &O::m_autoFutureSymbol, int32_t{m_future->isChecked()});
    ApplyGadgetField<O>(m_primary, m_list, &O::m_repeat, repeat);
    ApplyGadgetField<O>(m_primary, m_list, &O::m_autoPage, int32_t{m_autoPage->isChecked()});
    return true;
  }

 private:
  CGadgetSymbolObj& m_primary;
  const std::vector<CGadgetObj*>* m_list;
  QLineEdit *m_name, *m_label, *m_border, *m_mask, *m_action, *m_master, *m_repeat;
  QComboBox* m_input;
  QCheckBox *m_autoRun, *m_hide, *m_future, *m_autoPage;
};

// ---- the item object ----

class CGadgetItemPage : public CGadgetSheetPage {
 public:
  // Indexed by unification style, in the order of the style radio buttons: an item code is one of
  // these characters followed by the style's text, so "P12" is Physical with "12". The order also
  // fixes the slots of m_remembered.
  static constexpr const char kPrefixes[4] = {'L', 'P', '+', '#'};

  CGadgetItemPage(CGadgetItemObj& primary, const std::vector<CGadgetObj*>* list, int language)
      : m_primary(primary), m_list(list), m_language(language) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), m_name = SheetEdit(this, 355, primary.m_name));
    form->addRow(QStringLiteral("Calculated By"), m_calc = SheetEdit(this, 1540, primary.m_label));
    form->addRow(QStringLiteral("Control Symbol"), m_control = SheetEdit(this, 374, primary.m_controlSymbol));
    m_align = SheetControl(this, 1076, new QComboBox(this));
    m_align->addItems(
        {QStringLiteral("NONO"), QStringLiteral("CENTRE"), QStringLiteral("LEFT"), QStringLiteral("RIGHT")});
    // Keeps a stored value outside the list from leaving the combo box without a selection, which
    // OnApply would then store as -1. A stored 7, for example, shows as entry 3, "RIGHT".
    m_align->setCurrentIndex(std::clamp(primary.m_align, 0, 3));
    form->addRow(QStringLiteral("Align"), m_align);
    form->addRow(QStringLiteral("Border"), m_border = SheetNumber(this, 1590, primary.m_borderWidth));
    form->addRow(m_multi = SheetCheck(this, 1546, "&MultiLine", primary.m_multiLine != 0));
    // Item type: General, Links Stock, Broker Name, Symbol.
    m_types = new QButtonGroup(this);
    auto* typeRow = new QHBoxLayout;
    const struct {
      int id;
      const char* text;
      int type;
    } kTypes[] = {{1527, "General", CGadgetItemObj::kTypeGeneral},
                  {1529, "Links Stock", CGadgetItemObj::kTypeLinksStock},
                  {1528, "Broker Name", CGadgetItemObj::kTypeBrokerName},
                  {1532, "Symbol", CGadgetItemObj::kTypeSymbol}};
    for (const auto& t : kTypes) {
      auto* radio = SheetControl(this, t.id, new QRadioButton(QString::fromLatin1(t.text), this));
      // The button's id is the item type, so checkedId gives the value to store without a lookup.
      m_types->addButton(radio, t.type);
      // A stored type that matches none of the four leaves the whole group unchecked; OnApply
      // handles that case.
      radio->setChecked(primary.m_itemType == t.type);
      typeRow->addWidget(radio);
    }
    form->addRow(typeRow);
    form->addRow(m_history = SheetCheck(this, 1651, "Request Historical Data", primary.m_requestHistory != 0));
    form->addRow(QStringLiteral("Symbol"), m_historySymbol = SheetEdit(this, 1652, primary.m_historySymbol));
    form->addRow(QStringLiteral("Tick"), m_ticks = SheetNumber(this, 991, primary.m_historyCount));
    connect(m_history, &QCheckBox::toggled, this, [this](bool on) {
      m_historySymbol->setEnabled(on);
      m_ticks->setEnabled(on);
    });
    // The toggled signal fires only on later changes, so the initial state of the two dependent
    // edits is set by hand.
    m_historySymbol->setEnabled(m_history->isChecked());
    m_ticks->setEnabled(m_history->isChecked());

    // Unification style and the field entry.
    m_styles = new QButtonGroup(this);
    auto* styleRow = new QHBoxLayout;
    const char* kStyleTexts[4] = {"Logical", "Physical", "Absolute Relative", "Absolute Tabled"};
    for (int s = 0; s < 4; ++s) {
      // The four buttons take the consecutive numbers 376 to 379, while their ids in the group are
      // the styles 0 to 3.
      auto* radio = SheetControl(this, 376 + s, new QRadioButton(QString::fromLatin1(kStyleTexts[s]), this));
      m_styles->addButton(radio, s);
      styleRow->addWidget(radio);
    }
    form->addRow(QStringLiteral("Unification Style"), styleRow);
    m_fieldNames = SheetControl(this, 375, new QComboBox(this));
    m_fieldNames->setEditable(true);
    m_number = SheetControl(this, 1053, new QLineEdit(this));
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(m_fieldNames);
    entryRow->addWidget(m_number);
    form->addRow(QStringLiteral("Unified Type"), entryRow);
    // The names must be loaded first, since LoadItemCode looks for the item's field among the
    // combo box entries.
    LoadFieldNames();
    LoadItemCode();
    // idClicked comes from user clicks only, so the setChecked call in LoadItemCode would not
    // trigger it in any case.
    connect(m_styles, &QButtonGroup::idClicked, this, [this](int style) { ShowStyle(style); });
  }

  // Gathers and checks the border, tick count, item code and history symbol before the first
  // write, so a refusal at any of these steps leaves the objects as they were.
  bool OnApply() override {
    int32_t border = 0, ticks = 0;
    if (!ReadInt(m_border, 0, 10, border) || !ReadUnsigned(m_ticks, ticks)) return false;
    // ShowStyle files the number edit's text only when the style changes, so the text of the style
    // now showing has to be filed here. Logical keeps its slot for the moment and gets it from the
    // combo box below.
    m_remembered[m_style] = m_style == 0 ? m_remembered[0] : SheetBytes(m_number);
    if (m_style == 0) {
      std::optional<uint16_t> field = ChosenField();
      if (!field) return false;
      // The stored digits are those of StoredLogicalField for the page's language, not of the
      // chosen field directly.
      m_remembered[0] = std::to_string(StoredLogicalField(*field, m_language));
    }
    // Only the current style's text goes into the code; what was typed under the other styles is
    // dropped. Style 3 with "12" gives "#12".
    const std::string code = std::string(1, kPrefixes[m_style]) + m_remembered[m_style];
    std::string historySymbol = SheetBytes(m_historySymbol);
    // The symbol is trimmed and required only while history is requested. With the box off it is
    // stored as it stands, even when empty.
    if (m_history->isChecked()) {
      historySymbol = std::string(Trim(historySymbol));
      if (historySymbol.empty()) {
        GetPromptService().ShowMessage(this, QStringLiteral("Invalid symbol of historical!"), EPromptIcon::kWarning);
        m_historySymbol->setFocus();
        return false;
      }
    }
    using O = CGadgetItemObj;
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_name, SheetBytes(m_name), true);
    // The calculation text is the Label and the item's working copy of it.
    const std::string calc = SheetBytes(m_calc);
    // Compared once, against the label alone and before either write, so that the two copies are
    // written together or not at all.
    if (GadgetFieldDiffers(calc, m_primary.m_label, true)) {
      ApplyGadgetField<O>(m_primary, m_list, &O::m_computedText, calc);
      ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_label, calc);
    }
    ApplyGadgetField<O>(m_primary, m_list, &O::m_controlSymbol, SheetBytes(m_control), true);
    ApplyGadgetField<O>(m_primary, m_list, &O::m_align, int32_t{m_align->currentIndex()});
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_borderWidth, border);
    ApplyGadgetField<O>(m_primary, m_list, &O::m_multiLine, int32_t{m_multi->isChecked()});
    // checkedId is -1 when no radio is checked, which happens for a stored type outside the four;
    // such an item becomes General on OK.
    const int32_t type = m_types->checkedId() < 0 ? CGadgetItemObj::kTypeGeneral : m_types->checkedId();
    // The type goes through SetItemType instead of a plain field write, so the Single and Multi
    // cases are spelled out here. Objects in the list that are not items are skipped by the cast.
    if (GadgetFieldDiffers(type, m_primary.m_itemType)) {
      if (m_list == nullptr) {
        m_primary.SetItemType(type);
      } else {
        for (CGadgetObj* object : *m_list)
          if (auto* item = dynamic_cast<O*>(object)) item->SetItemType(type);
      }
    }
    ApplyGadgetField<O>(m_primary, m_list, &O::m_requestHistory, int32_t{m_history->isChecked()});
    ApplyGadgetField<O>(m_primary, m_list, &O::m_historySymbol, historySymbol, true);
    ApplyGadgetField<O>(m_primary, m_list, &O::m_historyCount, ticks);
    ApplyGadgetField<O>(m_primary, m_list, &O::m_itemCode, code);
    return true;
  }

 private:
  // Null when there is no application object; the pointer is then handed on as it is to the
  // catalogue and mapping calls.
  const CMonitorDBItemTable* Fields() const {
    CCorvantiApp* app = CCorvantiApp::Instance();
    return app ? app->GetFieldTable() : nullptr;
  }

  // The catalogue's names; the combo box offers them without the hidden
  // positions, each remembering its catalogue position.
  void LoadFieldNames() {
    // Hidden positions make the combo box index differ from the catalogue position, so the
    // position travels as item data. Code that needs a field must read that data, never the index.
    m_catalogue = BuildColumnCatalogue(Fields(), m_language);
    for (int p = 0; p < static_cast<int>(m_catalogue.size()); ++p)
      if (IsOfferedColumnPosition(p)) m_fieldNames->addItem(UiText(m_catalogue[static_cast<size_t>(p)]), p);
  }

  // Splits the stored code into style and text and sets up the matching entry control. "P42"
  // selects style 1 and puts "42" in the number edit; an "L" code is looked up among the field
  // names instead.
  void LoadItemCode() {
    const std::string& code = m_primary.m_itemCode;
    int style = 0;
    for (int s = 0; s < 4; ++s)
      if (!code.empty() && code[0] == kPrefixes[s]) style = s;
    // With no known prefix the search above leaves style at 0, whose "L" does not match either, so
    // this test catches empty and unknown codes alike. They open as Logical with the first name
    // selected.
    if (code.empty() || code[0] != kPrefixes[style]) {
      m_remembered[0].clear();
      m_fieldNames->setCurrentIndex(0);
    } else if (style == 0) {
      m_remembered[0] = code.substr(1);
      const auto field = static_cast<uint16_t>(GadgetTextToLong(m_remembered[0]));
      int at = -1;
      // Runs the same mapping as ChosenField, position + 128 through MapColumnCode, and stops at
      // the first entry that gives the stored field. Position 5, for example, is looked up as 133.
      for (int i = 0; i < m_fieldNames->count() && at < 0; ++i)
        if (MapColumnCode(static_cast<uint16_t>(m_fieldNames->itemData(i).toInt() + 128), Fields()) == field) at = i;
      if (at >= 0)
        m_fieldNames->setCurrentIndex(at);
      else
        m_fieldNames->setEditText(UiText(m_remembered[0]));
    } else {
      m_remembered[style] = code.substr(1);
    }
    m_style = style;
    m_styles->button(style)->setChecked(true);
    m_number->setText(UiText(m_remembered[style]));
    m_number->setVisible(style != 0);
    m_fieldNames->setVisible(style == 0);
  }

  // Only one of the number edit and the name list is visible at a time, and the three non-logical
  // styles share the one edit. Switching therefore has to swap its text.
  void ShowStyle(int style) {
    if (style == m_style) return;
    // m_style still names the style being left, so this must run before the assignment below or
    // the text would be filed under the wrong style. Logical needs no filing, since its combo box
    // keeps its own text.
    if (m_style != 0) m_remembered[m_style] = SheetBytes(m_number);
    m_style = style;
    m_number->setVisible(style != 0);
    m_fieldNames->setVisible(style == 0);
    if (style != 0) m_number->setText(UiText(m_remembered[style]));
  }

  // The logical field of the Logical entry: a chosen name, or a typed
  // number; nullopt (with the message for a typed one) when refused.
  std::optional<uint16_t> ChosenField() {
    // The text decides, not the current index, because the box is editable and its index can lag
    // behind what was typed.
    const QString typed = m_fieldNames->currentText();
    const int index = m_fieldNames->findText(typed);
    if (index >= 0) {
      const uint16_t field =
          MapColumnCode(static_cast<uint16_t>(m_fieldNames->itemData(index).toInt() + 128), Fields());
      if (field == 0) return std::nullopt;
      return field;
    }
    const std::string text(Trim(UiBytes(typed)));
    // The limit of five digits keeps the conversion small, and the test below then cuts at 16
    // bits: "65535" passes, "65536" is refused. A sign or an inner space also fails, as only
    // digits are let through.
    bool digits = !text.empty() && text.size() <= 5;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (!digits || GadgetTextToLong(text) > 0xFFFF) {
      GetPromptService().ShowMessage(this, QStringLiteral("Invalid unified type, please input again!"),
                                     EPromptIcon::kWarning);
      m_fieldNames->setFocus();
      return std::nullopt;
    }
    return static_cast<uint16_t>(GadgetTextToLong(text));
  }

  CGadgetItemObj& m_primary;
  const std::vector<CGadgetObj*>* m_list;
  int m_language;
  QLineEdit *m_name, *m_calc, *m_control, *m_border, *m_historySymbol, *m_ticks, *m_number;
  QComboBox *m_align, *m_fieldNames;
  QCheckBox *m_multi, *m_history;
  QButtonGroup *m_types, *m_styles;
  std::vector<std::string> m_catalogue;
  // One text per style, without its prefix, so that going back to a style brings back what was
  // typed there.
  std::string m_remembered[4];
  // The style whose control is visible now; ShowStyle relies on it to know where the edit's text
  // belongs.
  int m_style = 0;
};

// ---- the page ----

class CGadgetFpageProp : public CGadgetSheetPage {
 public:
  explicit CGadgetFpageProp(CPageSheetValues& values) : m_values(values) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Title:"), m_title = SheetEdit(this, 1324, values.title));
    form->addRow(QStringLiteral("Market:"), m_market = SheetEdit(this, 1526, values.market));
    form->addRow(QStringLiteral("Description:"), m_description = SheetEdit(this, 1530, values.description));
    m_presets = SheetControl(this, 1529, new QComboBox(this));
    // The pieces before each comma of the preset list.
    const QString kPresetList =
        QStringLiteral("whole page(1024X768),whole page(800X600),1/4 page(1024X768),1/4 page(800X600),Custom page,");
    QStringList pieces = kPresetList.split(QLatin1Char(','));
    // The list ends in a comma, so the split yields an empty sixth piece. Dropping it leaves five
    // entries, 0 to 4, with "Custom page" last.
    pieces.removeLast();
    m_presets->addItems(pieces);
    form->addRow(QStringLiteral("Preset Sizes:"), m_presets);
    form->addRow(QStringLiteral("Width:"), m_width = SheetNumber(this, 1325, static_cast<long>(values.width)));
    form->addRow(QStringLiteral("Height:"), m_height = SheetNumber(this, 1326, static_cast<long>(values.height)));
    m_color = SheetControl(this, 1258, new CColorPickerButton(this, 1258));
    m_color->SetColor(values.color);
    form->addRow(QStringLiteral("Color:"), m_color);
    form->addRow(m_broker = SheetCheck(this, 1540, "Show broker name when start", values.showBroker));
    // A preset outside 0 to 4 selects nothing, which OnPreset treats like the custom entry.
    m_presets->setCurrentIndex(values.preset >= 0 && values.preset < 5 ? values.preset : -1);
    // Called directly because the signal is connected only afterwards. A fixed preset replaces the
    // stored size at once: with the default values, 1020 by 624 and preset 0, the edits open
    // showing 1016 and 602.
    OnPreset(m_presets->currentIndex());
    connect(m_presets, &QComboBox::currentIndexChanged, this, [this](int index) { OnPreset(index); });
  }

  // Entries 0 to 3 have a fixed size, which is filled in and locked; entry 2 gives 508 by 291.
  // Custom (4) and no selection (-1) keep the numbers in the edits and unlock them.
  void OnPreset(int index) {
    static constexpr int kSizes[4][2] = {{1016, 602}, {796, 426}, {508, 291}, {390, 210}};
    const bool fixed = index >= 0 && index < 4;
    if (fixed) {
      m_width->setText(QString::number(kSizes[index][0]));
      m_height->setText(QString::number(kSizes[index][1]));
    }
    m_width->setEnabled(!fixed);
    m_height->setEnabled(!fixed);
  }

  bool OnApply() override {
    int32_t width = 0, height = 0;
    // Disabled edits still return their text, so a fixed preset's size is read by the same path as
    // a typed one.
    if (!ReadUnsigned(m_width, width) || !ReadUnsigned(m_height, height)) return false;
    m_values.title = SheetBytes(m_title);
    m_values.market = SheetBytes(m_market);
    m_values.description = SheetBytes(m_description);
    m_values.width = static_cast<uint32_t>(width);
    m_values.height = static_cast<uint32_t>(height);
    m_values.preset = m_presets->currentIndex();
    m_values.color = m_color->GetColor();
    m_values.showBroker = m_broker->isChecked();
    return true;
  }

 private:
  // The caller's working copy, written only by OnApply.
  CPageSheetValues& m_values;
  QLineEdit *m_title, *m_market, *m_description, *m_width, *m_height;
  QComboBox* m_presets;
  CColorPickerButton* m_color;
  QCheckBox* m_broker;
};

}  // namespace

// Leaves out untouched on refusal. The limits must lie within 32 bits, because the accepted value
// is narrowed without a further check.
bool CGadgetSheetPage::ReadInt(QLineEdit* edit, long low, long high, int32_t& out) {
  const CGadgetIntCheck check = CheckGadgetInt(UiBytes(edit->text()), low, high);
  if (!check.value) {
    GetPromptService().ShowMessage(this, QString::fromStdString(check.message), EPromptIcon::kWarning);
    edit->setFocus();
    return false;
  }
  out = static_cast<int32_t>(*check.value);
  return true;
}

bool CGadgetSheetPage::ReadUnsigned(QLineEdit* edit, int32_t& out) {
  const CGadgetIntCheck check = CheckGadgetUnsigned(UiBytes(edit->text()));
  // The result goes into a signed 32-bit value, so anything above 2147483647 is refused here
  // rather than wrapping to a negative number.
  if (!check.value || *check.value > INT32_MAX) {
    GetPromptService().ShowMessage(this, QStringLiteral("Please enter a positive integer."), EPromptIcon::kWarning);
    edit->setFocus();
    return false;
  }
  out = static_cast<int32_t>(*check.value);
  return true;
}

CGadgetPropertySheet::CGadgetPropertySheet(QWidget* parent, const QString& title) : QDialog(parent) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  layout->addWidget(m_tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    // Marks a page as seen. Switching back to a tab changes nothing, since a mark is never
    // cleared.
    if (index >= 0 && static_cast<size_t>(index) < m_shown.size()) m_shown[static_cast<size_t>(index)] = true;
  });
}

void CGadgetPropertySheet::AddPage(CGadgetSheetPage* page, const QString& caption) {
  // Must come before addTab, which makes the first tab current and so fires the handler above; the
  // flag has to exist by then. The first page starts as shown, later ones when they are opened.
  m_shown.push_back(m_tabs->count() == 0);
  m_tabs->addTab(page, caption);
}

void CGadgetPropertySheet::accept() {
  for (int i = 0; i < m_tabs->count(); ++i) {
    // A tab that was never opened cannot have been edited, so its values are not written. In Multi
    // mode this keeps the primary's style from being considered for the other objects.
    if (!m_shown[static_cast<size_t>(i)]) continue;
    // The cast relies on tabs being added through AddPage, which takes sheet pages only.
    auto* page = static_cast<CGadgetSheetPage*>(m_tabs->widget(i));
    // Pages before a refusing one have already written their values and run again on the next OK,
    // so OnApply must give the same result when repeated.
    if (!page->OnApply()) {
      m_tabs->setCurrentIndex(i);
      return;
    }
  }
  QDialog::accept();
}

bool RunGadgetPropertySheet(QWidget* parent, CGadgetObj& primary, const std::vector<CGadgetObj*>* list, int language) {
  const char* kind = nullptr;
  CGadgetSheetPage* own = nullptr;
  QString caption = QStringLiteral("General");
  // The casts are tried in order and the first match decides both the page and the title word.
  // Kinds that match none are left to MakeObjectKindPage, which fills in kind and caption itself.
  if (auto* item = dynamic_cast<CGadgetItemObj*>(&primary)) {
    kind = "Item";
    own = new CGadgetItemPage(*item, list, language);
  } else if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(&primary)) {
    kind = "Symbol";
    own = new CGadgetSymbolPage(*symbol, list);
  } else if (auto* text = dynamic_cast<CGadgetStaticObj*>(&primary)) {
    kind = "Static";
    own = new CGadgetTextPage(*text, list);
    caption = QStringLiteral("Genaral");
  } else {
    // A one-object selection of buttons is edited as a single button.
    if (list && list->size() <= 1 && primary.GetKind() == kGadgetKindButton) list = nullptr;
    own = MakeObjectKindPage(primary, list, kind, caption);
  }
  // Nothing has been shown or changed at this point; the object's kind simply has no sheet.
  if (own == nullptr) return false;
  CGadgetPropertySheet sheet(parent, QStringLiteral("%1 %2 Properties")
                                         .arg(list ? QStringLiteral("Multi") : QStringLiteral("Single"))
                                         .arg(QString::fromLatin1(kind)));
  // The page was made without a parent; adding it as a tab hands it to the sheet, which deletes it
  // on leaving this function.
  sheet.AddPage(own, caption);
  sheet.AddPage(new CGadgetStylePage(primary, list), QStringLiteral("Style"));
  const bool applied = sheet.exec() == QDialog::Accepted;
  // Runs after Cancel as well, with applied telling the two apart. It gets the list as adjusted
  // above, so a lone button arrives with null.
  AfterObjectKindSheet(primary, list, applied);
  primary.Invalidate();
  return applied;
}

bool RunPagePropertySheet(QWidget* parent, CPageSheetValues& values) {
  // Starts as a full copy and is declared before the sheet, so it outlives the page that refers to
  // it. A cancelled sheet leaves the caller's values alone.
  CPageSheetValues working = values;
  CGadgetPropertySheet sheet(parent, QStringLiteral("Page Property"));
  sheet.AddPage(new CGadgetFpageProp(working), QStringLiteral("General"));
  if (sheet.exec() != QDialog::Accepted) return false;
  values = working;
  return true;
}
