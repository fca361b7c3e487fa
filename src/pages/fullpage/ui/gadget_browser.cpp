/*
 * Turns a page's gadgets or layout objects into lines of text for a list dialog, and lets a second
 * dialog change the named properties of one window gadget. The line builders copy what they need
 * into strings, so the list dialog keeps no pointer to a gadget once it is built. The property
 * dialog instead holds a reference and reads and writes the live gadget, which must outlive it.
 * Text is Big5 bytes on the gadget's side and Unicode in the widgets, converted on the way in and
 * out.
 */
#include "pages/fullpage/ui/gadget_browser.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "pages/fullpage/gadget_props.h"
#include "pages/fullpage/layout_object.h"
#include "platform/textconv.h"

namespace {

std::string RectText(const CGadgetRect& r) {
  // Four 32-bit numbers take at most 11 characters each and the punctuation 8, so the longest text
  // has 52 characters and fits with its end mark.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "[%d,%d]->[%d,%d]", r.left, r.top, r.right, r.bottom);
  return buffer;
}

const char* WindowGadgetKindName(int kind) {
  switch (kind) {
    case kWindowGadgetLine: return "LINE";
    case kWindowGadgetBox: return "BOX";
    case kWindowGadgetSymbol: return "SYMBOL";
    case kWindowGadgetItem: return "ITEM";
    case kWindowGadgetPage: return "TEXTPAGE";
    case kWindowGadgetBitmap: return "BITMAP";
    case kWindowGadgetText: return "STATIC";
    default: return "??Unclassified??";
  }
}

const char* LayoutObjectKindName(int kind) {
  switch (kind) {
    case kGadgetKindSymbol: return "SYMBOL";
    case kGadgetKindItem: return "ITEM";
    case kGadgetKindStatic: return "STATIC";
    case kGadgetKindView: return "VIEW";
    case kGadgetKindButton: return "BUTTON";
    case kGadgetKindList: return "LIST";
    default: return "??Unclassified??";
  }
}

QString LineText(const std::string& bytes) { return QString::fromStdString(ToUtf8FromBig5(bytes)); }

}  // namespace

// A null entry gives no line. The properties follow their own gadget's head line, indented by two
// blanks, in the order GetProperties yields them.
std::vector<std::string> GadgetBrowserLines(const std::vector<CGadgetProperties*>& gadgets) {
  std::vector<std::string> lines;
  for (const CGadgetProperties* gadget : gadgets) {
    if (gadget == nullptr) continue;
    lines.push_back(std::string(WindowGadgetKindName(gadget->GetKind())) + " Gadget <" + gadget->GetProperty("Name") +
                    "> " + RectText(gadget->GetDeviceRect()));
    for (const auto& [name, value] : gadget->GetProperties()) lines.push_back("  " + name + " = " + value);
  }
  return lines;
}

std::vector<std::string> LayoutObjectBrowserLines(const std::vector<CGadgetObj*>& objects) {
  std::vector<std::string> lines;
  for (const CGadgetObj* object : objects)
    if (object != nullptr)
      lines.push_back(std::string(LayoutObjectKindName(object->GetKind())) + " Object <" + object->m_name + "> " +
                      RectText(object->GetRect()));
  return lines;
}

CGadgetBrowserDlg::CGadgetBrowserDlg(const std::vector<CGadgetProperties*>& gadgets, QWidget* parent)
    : QDialog(parent) {
  // The wait cursor goes on Qt's stack of override cursors, so the set and the restore must stay
  // paired.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  Build(GadgetBrowserLines(gadgets));
  QGuiApplication::restoreOverrideCursor();
}

CGadgetBrowserDlg::CGadgetBrowserDlg(const std::vector<CGadgetObj*>& objects, QWidget* parent) : QDialog(parent) {
  Build(LayoutObjectBrowserLines(objects));
}

void CGadgetBrowserDlg::Build(const std::vector<std::string>& lines) {
  setWindowTitle(QStringLiteral("Full Page Object Browser"));
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("list%1").arg(kListBox));
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Sorting would part the property lines from the head line they belong to.
  m_list->setSortingEnabled(false);
  for (const std::string& line : lines) m_list->addItem(LineText(line));
  layout->addWidget(m_list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(480, 360);
}

CGadgetPropertyListDlg::CGadgetPropertyListDlg(CGadgetProperties& gadget, QWidget* parent)
    : QDialog(parent), m_gadget(gadget) {
  setWindowTitle(QStringLiteral("Properties"));
  auto* grid = new QGridLayout(this);
  m_names = new QListWidget(this);
  m_names->setObjectName(QStringLiteral("list346"));
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("edit347"));
  m_name->setReadOnly(true);
  m_value = new QLineEdit(this);
  m_value->setObjectName(QStringLiteral("edit348"));
  m_set = new QPushButton(QStringLiteral("&Set"), this);
  m_set->setObjectName(QStringLiteral("button349"));
  grid->addWidget(m_names, 0, 0, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Property"), this), 0, 1);
  grid->addWidget(m_name, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Value"), this), 1, 1);
  grid->addWidget(m_value, 1, 2);
  grid->addWidget(m_set, 2, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  grid->addWidget(buttons, 4, 0, 1, 3);
  for (const auto& entry : m_gadget.GetProperties()) m_names->addItem(LineText(entry.first));
  // Connected after the names are in, so filling the list sets off no lookup.
  connect(m_names, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
  connect(m_set, &QPushButton::clicked, this, [this] { OnSet(); });
}

// With no current row the two edits keep what they show. The name goes back to Big5 for the
// lookup, since LineText turned it into Unicode for the list.
void CGadgetPropertyListDlg::OnSelectionChange() {
  const QListWidgetItem* item = m_names->currentItem();
  if (item == nullptr) return;
  const std::string name = FromUtf8ToBig5(item->text().toStdString());
  m_name->setText(item->text());
  m_value->setText(LineText(m_gadget.GetProperty(name)));
}

// The name comes from the read-only edit that OnSelectionChange fills, so Set does nothing until a
// property has been picked. The value is stored as typed, without a check of its form.
void CGadgetPropertyListDlg::OnSet() {
  const std::string name = FromUtf8ToBig5(m_name->text().toStdString());
  if (name.empty()) return;
  // The gadget's cached members follow the new value; the list stays as it
  // was (a new name shows the next time the dialog opens).
  m_gadget.SetProperty(name, FromUtf8ToBig5(m_value->text().toStdString()));
  m_gadget.InitProperties();
}
