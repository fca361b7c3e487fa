/*
 * Builds the browser page's bar and sends every address chosen in it to the page. CreateBar makes
 * the buttons, the box and the menu; until it has run, the box is null and the methods that test
 * for it do nothing. Typed addresses, history picks, favourites and SetAddress all end in
 * NavigateTo, while the buttons act on the page's browser control directly. m_history is the
 * master list and FillBox copies it into the box, so a row number there is also an index into
 * Entries().
 */
#include "pages/browser/ui/browser_address_bar.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainterPath>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <cmath>

#include "pages/browser/ui/browser_view.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/icon_button.h"

namespace {

// Row i of the table describes m_buttons[i]; CreateBar fills the array in this order and Button()
// searches by it.
struct ButtonLayout {
  int id;
  int left;
  int tipId;
};
// Left to right: back, forward, stop, refresh, favourites; each 20 x 30.
constexpr ButtonLayout kButtons[] = {
    {CBrowserAddressBar::kCmdBack, 2, CBrowserAddressBar::kIdsBackward},
    {CBrowserAddressBar::kCmdForward, 24, CBrowserAddressBar::kIdsForward},
    {CBrowserAddressBar::kCmdStop, 46, CBrowserAddressBar::kIdsStop},
    {CBrowserAddressBar::kCmdRefresh, 68, CBrowserAddressBar::kIdsRefresh},
    {CBrowserAddressBar::kCmdFavorites, 90, CBrowserAddressBar::kIdsFavorite},
};

// The buttons' pictures, drawn at 20 x 20.
QIcon DrawIcon(int id) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 60, 140), 2));
  p.setBrush(QColor(40, 110, 200));
  QPainterPath path;
  switch (id) {
    case CBrowserAddressBar::kCmdBack: p.drawPolygon(QPolygonF({{4, 10}, {14, 3}, {14, 17}})); break;
    case CBrowserAddressBar::kCmdForward: p.drawPolygon(QPolygonF({{16, 10}, {6, 3}, {6, 17}})); break;
    case CBrowserAddressBar::kCmdStop:
      p.setPen(QPen(QColor(190, 30, 30), 3));
      p.drawLine(5, 5, 15, 15);
      p.drawLine(15, 5, 5, 15);
      break;
    case CBrowserAddressBar::kCmdRefresh:
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(30, 130, 50), 2));
      // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the arc
      // starts at 60 degrees and spans 280, leaving a gap of 80 on the right. The triangle below
      // sits on its starting end.
      p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 280 * 16);
      p.setBrush(QColor(30, 130, 50));
      p.drawPolygon(QPolygonF({{13, 2}, {17, 6}, {12, 7}}));
      break;
    default: {
      p.setPen(QPen(QColor(170, 120, 0), 1));
      p.setBrush(QColor(250, 200, 40));
      QPolygonF star;
      // Ten points 36 degrees apart, starting at the top, alternate between the outer radius 8.5
      // and the inner 3.8, which gives a five-pointed star. The first one lies at (10, 2).
      for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 3.8 : 8.5;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(10 + r * std::cos(a), 10.5 + r * std::sin(a));
      }
      p.drawPolygon(star);
      break;
    }
  }
  return QIcon(pixmap);
}

// One question shared by all bars, created on first use. While it is empty, AskName shows the
// dialog.
CBrowserAddressBar::NameQuestion& NameQuestionSlot() {
  static CBrowserAddressBar::NameQuestion question;
  return question;
}

// `name` goes in as the suggestion; the dialog replaces it only when it is accepted.
bool AskName(QWidget* parent, const QString& caption, QString& name) {
  if (const auto& question = NameQuestionSlot()) return question(parent, caption, name);
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, caption, QStringLiteral("Name:"), QLineEdit::Normal, name, &ok);
  if (ok) name = answer;
  return ok;
}

// Addresses and the names of favourite files are UTF-8, as file names are.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

bool CBrowserAddressBar::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the address box's edit field is the bar's, and the box's own
  // handling of it (which would act on it too) is skipped.
  if (m_box && watched == m_box->lineEdit() && event->type() == QEvent::KeyPress) {
    // Return is the main key and Enter the one on the number pad.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnAddressEnter();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Passing an empty function brings the dialog back.
void CBrowserAddressBar::SetNameQuestion(NameQuestion question) { NameQuestionSlot() = std::move(question); }

void CBrowserAddressBar::RegisterStrings() {
  static const CResString kTexts[] = {
      {kIdsBackward, "Backward", "\xAB\xE1\xB0\x68", "\xBA\xF3\xCD\xCB"},
      {kIdsForward, "Forward", "\xAB\x65\xB6\x69", "\xC7\xB0\xBD\xF8"},
      {kIdsStop, "Stop", "\xB0\xB1\xA4\xEE", "\xCD\xA3\xD6\xB9"},
      {kIdsRefresh, "Refresh", "\xAD\xAB\xB7\x73\xBE\xE3\xB2\x7A", "\xCB\xA2\xD0\xC2"},
      {kIdsFavorite, "Favorite", "\xA7\xDA\xAA\xBA\xB3\xCC\xB7\x52", "\xCA\xD5\xB2\xD8\xBC\xD0"},
      {kIdsAddToFavorite, "Add to Favorite...", "\xA5\x5B\xA8\xEC\xA7\xDA\xAA\xBA\xB3\xCC\xB7\x52...",
       "\xCC\xED\xBC\xD3\xB5\xBD\xCA\xD5\xB2\xD8\xBC\xD0..."},
  };
  RegisterMissingStrings(kTexts);
}

CBrowserAddressBar::CBrowserAddressBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("browserAddressBar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void CBrowserAddressBar::CreateBar(CCorvantiViewBrowser* page, const std::vector<std::string>& saved,
                                   const std::filesystem::path& favorites) {
  // Comes first because the tooltips and the menu below look up their texts by these ids.
  RegisterStrings();
  m_page = page;
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonLayout& layout = kButtons[i];
    auto* button = new CIconButton(this);
    button->setObjectName(QStringLiteral("browserButton%1").arg(layout.id));
    button->setGeometry(layout.left, 2, 20, 30);
    button->SetIcon(DrawIcon(layout.id), QSize(20, 20));
    button->AdjustColor(CIconButton::kBkActive, 30);
    button->SetTipText(ResText(layout.tipId));
    button->SetFlat(true);
    button->SetPushStyle(1);
    button->setFocusPolicy(Qt::TabFocus);
    // Captured by value, as the click comes long after the loop has ended.
    const int id = layout.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnBrowseCommand(id); });
    m_buttons[i] = button;
  }
  m_box = new QComboBox(this);
  m_box->setObjectName(QStringLiteral("browserAddressBox"));
  m_box->setEditable(true);
  // Otherwise Qt would add typed text as a row of its own, and rows would no longer match
  // m_history.
  m_box->setInsertPolicy(QComboBox::NoInsert);
  // The default completer could extend typed text to an older entry, and Enter would then open
  // that one.
  m_box->setCompleter(nullptr);
  // Turns the drop-down's height into a number of rows, each the font's height plus 4: a font 16
  // high counts as 20 per row.
  m_box->setMaxVisibleItems(kBoxDropHeight / std::max(1, m_box->fontMetrics().height() + 4));
  m_box->move(kBoxLeft, kBoxTop);
  // The edit field exists only after setEditable(true), so the filter can't be installed earlier.
  m_box->lineEdit()->installEventFilter(this);
  // activated is emitted for the user's picks only, so selecting row 0 below shows the newest
  // entry without opening it.
  connect(m_box, qOverload<int>(&QComboBox::activated), this, &CBrowserAddressBar::OnHistorySelected);
  // Restore appends, hence the Clear before it.
  m_history.Clear();
  m_history.Restore(saved);
  FillBox();
  if (m_box->count() > 0) {
    m_box->setCurrentIndex(0);
  } else {
    m_box->setEditText(QString::fromLatin1(kBlankPage));
  }
  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("browserFavorites"));
  m_folder = favorites;
  // Needs both m_menu and m_folder, so it follows their assignment.
  BuildFavorites();
  // Only the web view goes back, forward, stops and reloads; the desktop's
  // browser keeps its own history.
  const bool history = page && page->Browser() && page->Browser()->HasHistory();
  // The favourites button is not in the list: its menu works without a browser history.
  for (int id : {kCmdBack, kCmdForward, kCmdStop, kCmdRefresh}) Button(id)->setEnabled(history);
}

CIconButton* CBrowserAddressBar::Button(int id) const {
  for (size_t i = 0; i < std::size(kButtons); ++i)
    if (kButtons[i].id == id) return m_buttons[i];
  return nullptr;
}

void CBrowserAddressBar::FillBox() {
  if (!m_box) return;
  // Clearing the box also empties its edit field, so the text is kept and put back. Signals are
  // blocked meanwhile, so listeners don't see the refill.
  const QString edit = m_box->currentText();
  QSignalBlocker block(m_box);
  m_box->clear();
  for (const std::string& entry : m_history.Entries()) m_box->addItem(Utf8(entry));
  m_box->setEditText(edit);
}

// The menu and the address table are emptied together, because each menu action holds an index
// into that table. An empty folder path leaves just the command for adding.
void CBrowserAddressBar::BuildFavorites() {
  if (!m_menu) return;
  m_menu->clear();
  m_favorites.Clear();
  CFavoriteMenu tree;
  if (!m_folder.empty()) m_favorites.BuildFavoritesMenu(m_folder, 0, tree);
  QAction* add = m_menu->addAction(ResText(kIdsAddToFavorite));
  connect(add, &QAction::triggered, this, &CBrowserAddressBar::OnAddToFavorites);
  m_menu->addSeparator();
  FillMenu(m_menu, tree);
}

// Adds the subfolders above the shortcuts and calls itself for each of them. The captured index is
// valid until the next BuildFavorites.
void CBrowserAddressBar::FillMenu(QMenu* menu, const CFavoriteMenu& level) {
  for (const auto& [name, sub] : level.folders) FillMenu(menu->addMenu(Utf8(name)), sub);
  for (const CFavoriteMenu::Item& item : level.shortcuts) {
    const int index = item.index;
    QAction* action = menu->addAction(Utf8(item.text));
    action->setData(index);
    connect(action, &QAction::triggered, this, [this, index] { OnFavorite(index); });
  }
}

void CBrowserAddressBar::NavigateTo(const std::string& address) {
  if (m_page) m_page->NavigateControl(address);
}

// Shows the text as it was given but lists and opens its normalised form.
void CBrowserAddressBar::SetAddress(const std::string& text) {
  if (text.empty() || !m_box) return;
  m_box->setEditText(Utf8(text));
  const std::string address = NormaliseAddress(text);
  // The test decides only whether the address is listed; NavigateTo runs either way.
  if (IsNavigableAddress(address) && m_history.InsertUnlessListed(text, address)) FillBox();
  NavigateTo(address);
}

void CBrowserAddressBar::OnAddressEnter() {
  if (!m_box) return;
  m_box->setFocus();
  const std::string address = NormaliseAddress(m_box->currentText().toUtf8().toStdString());
  // Set before FillBox, which carries the current edit text over the refill.
  m_box->setEditText(Utf8(address));
  if (IsNavigableAddress(address) && m_history.InsertUnlessListed(address, address)) FillBox();
  NavigateTo(address);
}

void CBrowserAddressBar::OnHistorySelected(int index) {
  if (index < 0 || index >= static_cast<int>(m_history.Entries().size())) return;
  // substr makes a copy, so the address stays intact if the history changes during navigation.
  NavigateTo(m_history.Entries()[index].substr(0, CBrowserHistory::kMaxEntryChars));
}

void CBrowserAddressBar::OnFavorite(int index) {
  // An unknown index gives an empty address, which is not listed.
  const std::string address = m_favorites.AddressAt(index);
  if (IsNavigableAddress(address) && m_history.InsertUnlessListed(address, address)) {
    FillBox();
    // Reached only for a newly listed address; one already in the history leaves the edit text as
    // it is.
    m_box->setEditText(Utf8(address));
  }
  NavigateTo(address);
}

void CBrowserAddressBar::OnBrowseCommand(int id) {
  CWebBrowserCtrl* browser = m_page ? m_page->Browser() : nullptr;
  switch (id) {
    case kCmdForward:
      if (browser) browser->GoForward();
      break;
    case kCmdBack:
      if (browser) browser->GoBack();
      break;
    case kCmdStop:
      if (browser) browser->Stop();
      break;
    case kCmdRefresh:
      if (browser) browser->Refresh();
      break;
    case kCmdFavorites:
      // Opens the menu at the button's lower left corner.
      if (CIconButton* button = Button(kCmdFavorites)) m_menu->popup(button->mapToGlobal(QPoint(0, button->height())));
      break;
    default: break;
  }
}

void CBrowserAddressBar::OnAddToFavorites() {
  if (!m_page || !m_page->Browser()) return;
  // Address and title are read before the dialog opens, so they belong to the page shown at that
  // moment even if the browser moves on while the user types.
  const std::string url = m_page->Browser()->GetLocationURL();
  QString name = QString::fromStdString(m_page->Browser()->GetLocationName());
  CPromptService& prompts = GetPromptService();
  if (!AskName(this, ResText(kIdsAddToFavorite).remove(QStringLiteral("...")), name)) return;
  // Needed only for the question about replacing. A name that is refused comes out empty, skips
  // the question and gets its message from AddFavorite.
  const std::string checked = CFavorites::CheckName(name.toUtf8().toStdString());
  std::error_code ec;
  if (!checked.empty() && std::filesystem::exists(m_folder / (checked + ".url"), ec) &&
      !prompts.AskYesNo(this, ResText(kIdsFavorite),
                        QStringLiteral("A favorite named \"%1\" exists. Replace it?").arg(Utf8(checked))))
    return;
  std::string error;
  if (!CFavorites::AddFavorite(m_folder, name.toUtf8().toStdString(), url, &error)) {
    prompts.ShowMessage(this, QString::fromStdString(error), EPromptIcon::kWarning);
    return;
  }
  // The new shortcut can sort anywhere, which shifts the indices after it, so the whole menu is
  // read again.
  BuildFavorites();
}

void CBrowserAddressBar::ResizeAddressBox(int pageWidth) {
  if (!m_box) return;
  // At the limit the box would be 10 pixels wide, as 10 are kept free on the right; anything
  // narrower is hidden.
  if (pageWidth < kBoxLeft + 20) {
    m_box->hide();
    return;
  }
  m_box->setGeometry(kBoxLeft, kBoxTop, pageWidth - kBoxLeft - 10, m_box->sizeHint().height());
  m_box->show();
}
