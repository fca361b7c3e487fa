/*
 * Lays out the link's status values as read-only fields and copies the model's texts into them.
 * Build makes the fields through MakeField, which files each one in m_fields under its value, and
 * ShowValues later walks that array. Toggle opens or closes the window that g_pStatusWindow points
 * to; done, closeEvent and the destructor clear that pointer through Forget. Construction leaves
 * the fields empty, so Refresh or ShowValues has to follow.
 */
#include "link/ui/connection_status_window.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "platform/ui/dialog_units.h"
#include "platform/ui/ui_text.h"

namespace {

using V = CConnectionStatusDialog;

// Set by the constructor and cleared by Forget; it does not own the window, which deletes itself
// on close.
ConnectionStatusWindow* g_pStatusWindow = nullptr;

// Field widths in dialog units.
constexpr int kNarrow = 36;
constexpr int kWide = 60;

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

ConnectionStatusWindow::ConnectionStatusWindow(QWidget* parent)
    : ConnectionStatusWindow(std::make_unique<CConnectionStatusDialog>(), parent) {}

ConnectionStatusWindow::ConnectionStatusWindow(std::unique_ptr<CConnectionStatusDialog> model, QWidget* parent)
    : QDialog(parent), m_pModel(std::move(model)) {
  // The window must be made with new, since closing it deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(QStringLiteral("Status Page"));
  // Set before Build, whose widths DialogUnits works out from this window.
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  Build();
  g_pStatusWindow = this;
}

ConnectionStatusWindow::~ConnectionStatusWindow() { Forget(); }

void ConnectionStatusWindow::Forget() {
  // Closing only schedules the deletion, so Toggle may have opened another window before this
  // destructor runs; the comparison keeps the old window from clearing the new one's pointer.
  if (g_pStatusWindow == this) g_pStatusWindow = nullptr;
}

// accept and reject both end here, so OK, Cancel and Escape clear the pointer at once rather than
// at deletion.
void ConnectionStatusWindow::done(int result) {
  Forget();
  QDialog::done(result);
}

// Also covers the close() in Toggle. The base class may go on to reject and so to done, where a
// second Forget changes nothing.
void ConnectionStatusWindow::closeEvent(QCloseEvent* event) {
  Forget();
  QDialog::closeEvent(event);
}

ConnectionStatusWindow* ConnectionStatusWindow::Instance() { return g_pStatusWindow; }

ConnectionStatusWindow* ConnectionStatusWindow::Toggle(QWidget* parent) {
  if (g_pStatusWindow) {
    // Deletes itself on close.
    g_pStatusWindow->close();
    return nullptr;
  }
  auto* window = new ConnectionStatusWindow(parent);
  window->show();
  return window;
}

// Meant for one call per value: a second call for the same value would replace the entry in
// m_fields and leave the first field without updates.
QLineEdit* ConnectionStatusWindow::MakeField(V::EValue value, int widthUnits) {
  auto* field = new QLineEdit(this);
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::ClickFocus);
  field->setFixedWidth(DialogUnits(*this, widthUnits, 0).width());
  m_fields[value] = field;
  return field;
}

void ConnectionStatusWindow::AddRow(QGridLayout* grid, int row, int column, const char* caption, V::EValue value) {
  grid->addWidget(Caption(caption, this), row, column, Qt::AlignRight);
  grid->addWidget(MakeField(value, kWide), row, column + 1);
}

void ConnectionStatusWindow::Build() {
  // Left: the welcome texts.
  auto* hhi = new QGroupBox(QStringLiteral("HHI"), this);
  auto* hhiGrid = new QGridLayout(hhi);
  const struct {
    const char* caption;
    V::EValue value;
  } welcome[] = {{"Host:", V::kHost},       {"Port:", V::kPort},       {"Caps:", V::kCaps}, {"Handler:", V::kHandler},
                 {"Version:", V::kVersion}, {"Loading:", V::kLoading}, {"Type:", V::kType}};
  int row = 0;
  for (const auto& w : welcome) {
    hhiGrid->addWidget(Caption(w.caption, hhi), row, 0, Qt::AlignRight);
    // MakeField gives the field this window as its parent; the grid then moves it into the group
    // box.
    hhiGrid->addWidget(MakeField(w.value, kWide), row++, 1);
  }
  // The inner layouts are made without a parent; each gets its owner when addLayout nests it, in
  // the end under the window's own layout.
  auto* limits = new QGridLayout;
  AddRow(limits, 0, 0, "TLimit:", V::kTLimit);
  AddRow(limits, 1, 0, "rpmc:", V::kRpmc);
  AddRow(limits, 2, 0, "rpmi:", V::kRpmi);
  AddRow(limits, 3, 0, "rpmo:", V::kRpmo);
  auto* left = new QVBoxLayout;
  left->addWidget(hhi);
  left->addLayout(limits);
  left->addStretch(1);

  // Right: the link, received and sent side by side.
  auto* link = new QGridLayout;
  const struct {
    const char* caption;
    V::EValue in;
    V::EValue out;
  } pairs[] = {{"Packets:", V::kPacketsIn, V::kPacketsOut},
               {"Bytes:", V::kBytesIn, V::kBytesOut},
               {"Cmp Saved:", V::kSavedIn, V::kSavedOut}};
  row = 0;
  for (const auto& p : pairs) {
    link->addWidget(Caption(p.caption, this), row, 0, Qt::AlignRight);
    link->addWidget(MakeField(p.in, kWide), row, 1);
    // row moves on only with the last cell, so all three cells share one row.
    link->addWidget(MakeField(p.out, kWide), row++, 2);
  }
  link->addWidget(Caption("Speed:", this), row, 0, Qt::AlignRight);
  link->addWidget(MakeField(V::kSpeed, kWide), row++, 1);
  link->addWidget(Caption("Link In/Out Bufs:", this), row, 0, Qt::AlignRight);
  link->addWidget(MakeField(V::kBufsIn, kWide), row, 1);
  link->addWidget(MakeField(V::kBufsOut, kWide), row++, 2);

  auto* errors = new QHBoxLayout;
  const struct {
    const char* caption;
    V::EValue value;
  } errorFields[] = {
      {"Errors   CRC:", V::kErrorsCrc}, {"Seq:", V::kErrorsSeq}, {"Cmp:", V::kErrorsCmp}, {"Byte:", V::kErrorsByte}};
  for (const auto& e : errorFields) {
    errors->addWidget(Caption(e.caption, this));
    errors->addWidget(MakeField(e.value, kNarrow));
  }
  errors->addStretch(1);

  // The item table's two lists.
  auto* lists = new QGridLayout;
  const char* heads[] = {"Used", "Recycle", "Total", "Watcher"};
  // Column 0 is kept for the row captions, so entry c of the heads and of both value arrays goes
  // to column c + 1.
  for (int c = 0; c < 4; ++c) lists->addWidget(Caption(heads[c], this), 0, c + 1, Qt::AlignHCenter);
  const V::EValue items[] = {V::kItemUsed, V::kItemRecycle, V::kItemTotal, V::kItemWatcher};
  const V::EValue pseudo[] = {V::kPseudoUsed, V::kPseudoRecycle, V::kPseudoTotal, V::kPseudoWatcher};
  lists->addWidget(Caption("Item List:", this), 1, 0, Qt::AlignRight);
  lists->addWidget(Caption("Pseudo List:", this), 2, 0, Qt::AlignRight);
  for (int c = 0; c < 4; ++c) {
    lists->addWidget(MakeField(items[c], kNarrow), 1, c + 1);
    lists->addWidget(MakeField(pseudo[c], kNarrow), 2, c + 1);
  }

  // History and symbol stores.
  auto* stores = new QGridLayout;
  stores->addWidget(Caption("Historical Data", this), 0, 1, 1, 2, Qt::AlignHCenter);
  stores->addWidget(Caption("Symbols", this), 0, 3, 1, 2, Qt::AlignHCenter);
  AddRow(stores, 1, 1, "Store Size:", V::kHistoryStoreSize);
  AddRow(stores, 2, 1, "Oustanding:", V::kHistoryOutstanding);
  AddRow(stores, 1, 3, "Store Size:", V::kSymbolStoreSize);
  AddRow(stores, 2, 3, "Oustanding:", V::kSymbolOutstanding);
  // AddRow made these fields 60 units wide; here they are narrowed to 36. This must follow the
  // AddRow calls, which fill the m_fields entries used.
  for (V::EValue v : {V::kHistoryStoreSize, V::kHistoryOutstanding, V::kSymbolStoreSize, V::kSymbolOutstanding})
    m_fields[v]->setFixedWidth(DialogUnits(*this, kNarrow, 0).width());

  auto* right = new QVBoxLayout;
  right->addLayout(link);
  right->addLayout(errors);
  right->addSpacing(DialogUnits(*this, 0, 4).height());
  right->addLayout(lists);
  right->addSpacing(DialogUnits(*this, 0, 4).height());
  right->addLayout(stores);
  right->addStretch(1);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addSpacing(DialogUnits(*this, 8, 0).width());
  columns->addLayout(right, 1);

  auto* status = new QHBoxLayout;
  status->addWidget(Caption("Status:", this));
  status->addWidget(MakeField(V::kStatus, kWide * 2));
  status->addStretch(1);

  QLineEdit* message = MakeField(V::kMessage, kWide);
  // MakeField fixed the width by setting minimum and maximum alike; both are released so that the
  // line can fill the window's width.
  message->setMinimumWidth(0);
  message->setMaximumWidth(QWIDGETSIZE_MAX);

  // OK and Cancel close the window; Help does nothing.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(status);
  layout->addWidget(message);
  layout->addWidget(buttons);
}

void ConnectionStatusWindow::Refresh() {
  m_pModel->Refresh();
  ShowValues();
}

void ConnectionStatusWindow::ShowValues() {
  for (int v = 0; v < V::kValueCount; ++v) {
    QLineEdit* field = m_fields[v];
    const QString text = UiText(m_pModel->GetValue(static_cast<V::EValue>(v)));
    // Writing only changed texts spares the user's selection and cursor in the fields that stay
    // the same. The null test allows for a value that has no field.
    if (field && field->text() != text) field->setText(text);
  }
}
