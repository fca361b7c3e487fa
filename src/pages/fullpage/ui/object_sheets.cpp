// The own pages of the view, button and list objects' property sheets.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>

#include "pages/fullpage/gadget_pages.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "pages/fullpage/view_objects.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

// Names the control after its id, 355 becoming "c355", so that findChild can find it, and returns
// it with its own type so that calls can be nested in addRow.
template <class W>
W* KindPageControl(int id, W* widget) {
  widget->setObjectName(QStringLiteral("c%1").arg(id));
  return widget;
}

QLineEdit* KindPageEdit(QWidget* page, int id, const std::string& bytes) {
  return KindPageControl(id, new QLineEdit(UiText(bytes), page));
}

std::string KindPageBytes(const QLineEdit* edit) { return UiBytes(edit->text()); }

// ---- the view object ----

class CGadgetViewPage : public CGadgetSheetPage {
 public:
  // Keeps a reference and the list pointer, not copies, so both must outlive the page. The
  // controls are filled from the primary alone, also when a list is given.
  CGadgetViewPage(CGadgetViewObj& primary, const std::vector<CGadgetObj*>* list) : m_primary(primary), m_list(list) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), m_name = KindPageEdit(this, 355, primary.m_name));
    m_type = KindPageControl(1581, new QComboBox(this));
    m_type->addItems({QStringLiteral("Chart"), QStringLiteral("News")});
    m_type->setCurrentIndex(primary.m_viewType == CGadgetViewObj::kTypeHeadline ? 1 : 0);
    form->addRow(QStringLiteral("View Type"), m_type);
    form->addRow(QStringLiteral("Border Width"), m_border = KindPageControl(1590, new QLineEdit(this)));
    m_border->setText(QString::number(primary.m_borderWidth));
    form->addRow(QStringLiteral("Controlling Symbol"), m_control = KindPageEdit(this, 374, primary.m_controlSymbol));
    form->addRow(QStringLiteral("Default Symbol"), m_default = KindPageEdit(this, 375, primary.m_defaultSymbol));
    form->addRow(QStringLiteral("Switch Button"), m_switch = KindPageEdit(this, 376, primary.m_switchButton));
    m_tickCaption = KindPageControl(1592, new QLabel(QStringLiteral("Tick Number"), this));
    m_tick = KindPageControl(1591, new QLineEdit(this));
    const bool chart = primary.m_viewType != CGadgetViewObj::kTypeHeadline;
    // For a news view the block is not read; 300 stands ready in case the type is switched to
    // Chart.
    m_tick->setText(QString::number(chart ? TickNumber(primary) : 300));
    form->addRow(m_tickCaption, m_tick);
    ShowTick();
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { ShowTick(); });
  }

  // Reads the number low byte first: 44 at 108 and 1 at 109 give 44 + 1 * 256 = 300. OnApply
  // writes it in the same order.
  static uint16_t TickNumber(const CGadgetViewObj& view) {
    return static_cast<uint16_t>(view.m_chartBlock[108] | (view.m_chartBlock[109] << 8));
  }

  // Both numbers are read before the first write, so a refused one returns false with the objects
  // unchanged. The tick number is checked only for Chart, since its edit is hidden for News and
  // the user could not correct it there. Its upper limit of 20000 fits the two bytes it is stored
  // in.
  bool OnApply() override {
    int32_t border = 0, tick = 300;
    if (!ReadInt(m_border, 0, 10, border)) return false;
    const bool chart = m_type->currentIndex() == 0;
    if (chart && !ReadInt(m_tick, 50, 20000, tick)) return false;
    using V = CGadgetViewObj;
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_name, KindPageBytes(m_name));
    ApplyGadgetField<V>(m_primary, m_list, &V::m_controlSymbol, KindPageBytes(m_control));
    ApplyGadgetField<V>(m_primary, m_list, &V::m_defaultSymbol, KindPageBytes(m_default));
    ApplyGadgetField<V>(m_primary, m_list, &V::m_switchButton, KindPageBytes(m_switch));
    const int32_t type = chart ? V::kTypeChart : V::kTypeHeadline;
    // Compared with the primary: if the user left the type alone, views of another type in the
    // list keep theirs.
    if (type != m_primary.m_viewType) {
      for (CGadgetObj* object : Written())
        if (auto* view = AsViewObj(object)) view->SetViewType(type);
    }
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_borderWidth, border);
    // These are bytes inside a block, so they are written straight to each view; objects of other
    // kinds in the list are skipped. The loop comes after the fields above because SetHidden
    // depends on the m_switchButton they set.
    for (CGadgetObj* object : Written()) {
      auto* view = AsViewObj(object);
      if (view == nullptr) continue;
      if (chart) {
        view->m_chartBlock[108] = static_cast<uint8_t>(tick);
        view->m_chartBlock[109] = static_cast<uint8_t>(tick >> 8);
        // The chart settings the view page always puts back.
        view->m_chartBlock[4] = 1;
        view->m_chartBlock[5] = view->m_chartBlock[6] = view->m_chartBlock[7] = 0;
        view->m_chartBlock[12] = 19;
        view->m_chartBlock[13] = 0;
      }
      // A view with a switch button waits hidden until the button shows it.
      view->SetHidden(!view->m_switchButton.empty());
    }
    return true;
  }

 private:
  // The objects an apply reaches: the list as given, or the primary alone.
  std::vector<CGadgetObj*> Written() const {
    if (m_list) return *m_list;
    return {&m_primary};
  }
  void ShowTick() {
    const bool chart = m_type->currentIndex() == 0;
    m_tick->setVisible(chart);
    m_tickCaption->setVisible(chart);
  }

  CGadgetViewObj& m_primary;
  const std::vector<CGadgetObj*>* m_list;
  QLineEdit *m_name, *m_border, *m_control, *m_default, *m_switch, *m_tick;
  QComboBox* m_type;
  QLabel* m_tickCaption;
};

// ---- the button object ----

class CGadgetButtonPage : public CGadgetSheetPage {
 public:
  // The two name lists are copied, and Add and Del change the copies only, so a sheet that is
  // never applied leaves the button's lists alone.
  CGadgetButtonPage(CGadgetButtonObj& primary, const std::vector<CGadgetObj*>* list)
      : m_primary(primary), m_list(list), m_down(primary.m_downList), m_up(primary.m_upList) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    grid->addWidget(m_name = KindPageEdit(this, 355, primary.m_name), 0, 1, 1, 3);
    grid->addWidget(m_downCaption = KindPageControl(1632, new QLabel(QStringLiteral("Press Down"), this)), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Label :"), this), 1, 1);
    grid->addWidget(m_caption = KindPageEdit(this, 1626, primary.m_caption), 1, 2, 1, 2);
    grid->addWidget(m_upCaptionLabel = KindPageControl(1631, new QLabel(QStringLiteral("Press Up"), this)), 2, 0);
    grid->addWidget(m_upCaption = KindPageEdit(this, 361, primary.m_upCaption), 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Type :"), this), 3, 0);
    m_switchType = KindPageControl(1633, new QRadioButton(QStringLiteral("Switch"), this));
    m_pushType = KindPageControl(1010, new QRadioButton(QStringLiteral("Push"), this));
    grid->addWidget(m_switchType, 3, 1);
    grid->addWidget(m_pushType, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("- - - - Show Gadgets - - - -"), this), 4, 0, 1, 4);
    AddNameList(grid, 5, 1398, 358, 1627, 1628, m_down, m_downBox);
    AddNameList(grid, 7, 1399, 369, 1629, 1630, m_up, m_upBox);
    (primary.m_type == CGadgetButtonObj::kTypePush ? m_pushType : m_switchType)->setChecked(true);
    EnableUpCaption();
    // toggled fires when Switch goes on and when it goes off, so this one connection covers both
    // buttons.
    connect(m_switchType, &QRadioButton::toggled, this, [this] { EnableUpCaption(); });
  }

  bool OnApply() override {
    const int32_t type = m_pushType->isChecked() ? CGadgetButtonObj::kTypePush : CGadgetButtonObj::kTypeSwitch;
    using B = CGadgetButtonObj;
    // Without a list, everything on the page goes to the one button. With a list, the two name
    // lists are left out, so each button keeps its own, and the remaining fields go through
    // ApplyGadgetField.
    if (m_list == nullptr) {
      m_primary.m_name = KindPageBytes(m_name);
      m_primary.m_caption = KindPageBytes(m_caption);
      m_primary.m_upCaption = KindPageBytes(m_upCaption);
      m_primary.m_downList = m_down;
      m_primary.m_upList = m_up;
      m_primary.m_type = type;
      return true;
    }
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_name, KindPageBytes(m_name));
    ApplyGadgetField<B>(m_primary, m_list, &B::m_caption, KindPageBytes(m_caption));
    ApplyGadgetField<B>(m_primary, m_list, &B::m_upCaption, KindPageBytes(m_upCaption));
    ApplyGadgetField<B>(m_primary, m_list, &B::m_type, type);
    return true;
  }

 private:
  // Row i of the box stands for names[i], so both lambdas change the two together and the box must
  // not be sorted. names has to be a member such as m_down, because the lambdas hold a reference
  // to it long after this call; a local vector would be gone by the first click.
  void AddNameList(QGridLayout* grid, int row, int listId, int editId, int addId, int delId,
                   std::vector<std::string>& names, QListWidget*& box) {
    box = KindPageControl(listId, new QListWidget(this));
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const auto& name : names) box->addItem(UiText(name));
    auto* entry = KindPageControl(editId, new QLineEdit(this));
    auto* add = KindPageControl(addId, new QPushButton(QStringLiteral("Add"), this));
    auto* del = KindPageControl(delId, new QPushButton(QStringLiteral("Del"), this));
    grid->addWidget(entry, row, 0, 1, 2);
    grid->addWidget(add, row, 2);
    grid->addWidget(del, row, 3);
    grid->addWidget(box, row + 1, 0, 1, 4);
    connect(add, &QPushButton::clicked, this, [entry, box, &names] {
      // The name is trimmed first, so blanks alone add nothing; a name already in the list is
      // added again.
      const std::string text(Trim(UiBytes(entry->text())));
      if (text.empty()) return;
      names.push_back(text);
      box->addItem(UiText(text));
    });
    connect(del, &QPushButton::clicked, this, [box, &names] {
      // The positions are collected before anything is deleted, as the selected item pointers die
      // with their items. With A, B, C, D and rows 1 and 3 selected, 3 goes first, then 1, leaving
      // A and C; the other way round, D would have moved to 2 and been missed.
      std::vector<int> rows;
      for (const QListWidgetItem* item : box->selectedItems()) rows.push_back(box->row(item));
      // From the last to the first, so the positions stay right.
      std::sort(rows.rbegin(), rows.rend());
      for (int row : rows) {
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete box->takeItem(row);
        if (row >= 0 && static_cast<size_t>(row) < names.size()) names.erase(names.begin() + row);
      }
    });
  }
  // m_upCaption can be edited only for Push, but OnApply takes its text for either type.
  void EnableUpCaption() {
    const bool push = m_pushType->isChecked();
    m_downCaption->setEnabled(push);
    m_upCaptionLabel->setEnabled(push);
    m_upCaption->setEnabled(push);
  }

  CGadgetButtonObj& m_primary;
  const std::vector<CGadgetObj*>* m_list;
  std::vector<std::string> m_down;
  std::vector<std::string> m_up;
  QLineEdit *m_name, *m_caption, *m_upCaption;
  QLabel *m_downCaption, *m_upCaptionLabel;
  QRadioButton *m_switchType, *m_pushType;
  QListWidget* m_downBox = nullptr;
  QListWidget* m_upBox = nullptr;
};

// ---- the list object ----

class CGadgetListPage : public CGadgetSheetPage {
 public:
  CGadgetListPage(CGadgetListObj& primary, const std::vector<CGadgetObj*>* list) : m_primary(primary), m_list(list) {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), m_name = KindPageEdit(this, 355, primary.m_name));
    form->addRow(QStringLiteral("Control Symbol"), m_control = KindPageEdit(this, 374, primary.m_controlSymbol));
    form->addRow(QStringLiteral("Unified Type"), m_rows = KindPageEdit(this, 1624, primary.m_itemCode));
    m_links = KindPageControl(1527, new QRadioButton(QStringLiteral("Links Stock"), this));
    m_broker = KindPageControl(1622, new QRadioButton(QStringLiteral("Broker Name"), this));
    (primary.m_mode == CGadgetListObj::kModeBroker ? m_broker : m_links)->setChecked(true);
    form->addRow(QStringLiteral("Item Type"), m_links);
    form->addRow(QString(), m_broker);
  }

  // The row text is checked before any field is written, so a bad one leaves the objects unchanged
  // and puts the user back in the edit.
  bool OnApply() override {
    const std::string rowsText = KindPageBytes(m_rows);
    std::optional<std::vector<std::string>> items;
    // Compared with the primary's text. If it is the same, items stays empty and neither rows nor
    // text are written below, so listed objects with other rows keep them.
    if (rowsText != m_primary.m_itemCode) {
      items = BuildListRows(rowsText);
      if (!items) {
        GetPromptService().ShowMessage(this,
                                       QStringLiteral("Rows are numbers from 0 to 65535, at most %1 of them.")
                                           .arg(static_cast<int>(CGadgetListObj::kMaxRows)),
                                       EPromptIcon::kWarning);
        m_rows->setFocus();
        return false;
      }
    }
    using L = CGadgetListObj;
    ApplyGadgetField<CGadgetObj>(m_primary, m_list, &CGadgetObj::m_name, KindPageBytes(m_name));
    ApplyGadgetField<L>(m_primary, m_list, &L::m_controlSymbol, KindPageBytes(m_control));
    ApplyGadgetField<L>(m_primary, m_list, &L::m_mode, int32_t{m_broker->isChecked() ? 1 : 0});
    if (items) {
      // The text and the rows built from it are stored together, so they keep matching.
      ApplyGadgetField<L>(m_primary, m_list, &L::m_itemCode, rowsText);
      ApplyGadgetField<L>(m_primary, m_list, &L::m_itemList, *items);
    }
    return true;
  }

 private:
  CGadgetListObj& m_primary;
  const std::vector<CGadgetObj*>* m_list;
  QLineEdit *m_name, *m_control, *m_rows;
  QRadioButton *m_links, *m_broker;
};

}  // namespace

// Tries the three kinds in turn and returns null for any other, leaving kind and caption
// untouched. caption is set for a view only; for a button or list the caller's value stands. The
// page is made without a parent, so the caller has to take it over.
CGadgetSheetPage* MakeObjectKindPage(CGadgetObj& primary, const std::vector<CGadgetObj*>* list, const char*& kind,
                                     QString& caption) {
  if (auto* view = dynamic_cast<CGadgetViewObj*>(&primary)) {
    kind = "View";
    caption = QStringLiteral("Genaral");
    return new CGadgetViewPage(*view, list);
  }
  if (auto* button = dynamic_cast<CGadgetButtonObj*>(&primary)) {
    kind = "Button";
    return new CGadgetButtonPage(*button, list);
  }
  if (auto* rows = dynamic_cast<CGadgetListObj*>(&primary)) {
    kind = "List";
    return new CGadgetListPage(*rows, list);
  }
  return nullptr;
}

// Buttons get SplitCaption even when nothing was applied; lists get ResetRows only when applied is
// true. The objects are the ones the page writes to: the list, or the primary alone.
void AfterObjectKindSheet(CGadgetObj& primary, const std::vector<CGadgetObj*>* list, bool applied) {
  std::vector<CGadgetObj*> written = list ? *list : std::vector<CGadgetObj*>{&primary};
  for (CGadgetObj* object : written) {
    if (auto* button = dynamic_cast<CGadgetButtonObj*>(object)) button->SplitCaption();
    if (auto* rows = dynamic_cast<CGadgetListObj*>(object); rows && applied) rows->ResetRows();
  }
}
