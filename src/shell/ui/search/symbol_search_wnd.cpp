/*
 * Runs the popup in which the user types and picks an instrument. The field upper-cases the text,
 * which is turned into GB or Big5 bytes and given to the search model; the model's answer decides
 * whether the list is refilled, a code is chosen or nothing happens. The model holds the matches
 * and the selection, and the list widget mirrors them, with signals blocked while it is brought
 * into line. Enter, a double click and a choice by the model all end in the same hook, which
 * receives the code. Show does nothing until Create has run.
 */
#include "shell/ui/search/symbol_search_wnd.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame_host.h"

namespace {

// The entry field takes what is typed in upper case (Latin letters only:
// Chinese characters have no case).
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Changes the text in place and accepts it, and the line edit takes the changed string as its
  // content: 'h' becomes 104 - 97 + 65 = 72, 'H'.
  State validate(QString& input, int&) const override {
    for (QChar& c : input)
      if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return Acceptable;
  }
};

// A widget counts as inside itself, and null is inside nothing. The walk crosses window borders,
// so a dialog whose parent is the popup counts as inside too.
bool IsInside(const QWidget* w, const QWidget* ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

}  // namespace

void RegisterSymbolSearchStrings() {
  static const CResString kTexts[] = {
      {CSymbolSearchWnd::IDS_CLOSE, "C&lose", "\xC3\xF6\xB3\xAC", "\xB9\xD8\xB1\xD5"},
  };
  RegisterStrings(kTexts);
}

// ---- CSymbolMatchListModel ----

int CSymbolMatchListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_model.GetMatches().size());
}

QVariant CSymbolMatchListModel::data(const QModelIndex& index, int role) const {
  // The matches change in the search model first and the view hears of it only at Refill, so a row
  // left over from a longer list is turned away here.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const std::string& line = m_model.GetMatchLine(static_cast<size_t>(index.row()));
  // Lines are GB bytes for code page kind 2 and Big5 for the rest; TypedBytes makes the same split
  // in the other direction.
  if (m_model.GetCodePageKind() == 2) return QString::fromUtf8(ToUtf8FromGB(line));
  return QString::fromUtf8(ToUtf8FromBig5(line));
}

// The rows live in the search model and have already changed by now; the empty reset only makes
// the view forget its indexes and ask again.
void CSymbolMatchListModel::Refill() {
  beginResetModel();
  endResetModel();
}

// ---- CSymbolSearchWnd ----

CSymbolSearchWnd::CSymbolSearchWnd() : QWidget(nullptr) {
  m_model.SetFolder(GetProgramFolder());
  m_model.SetCodePageKind(GetSystemCodePageKind());
}

// The application object may already be gone when this runs, hence the test.
CSymbolSearchWnd::~CSymbolSearchWnd() {
  // Deleting the controls moves the focus; no focus call may reach a
  // half-destroyed window.
  if (qApp) qApp->disconnect(this);
}

// Goes from the application to the main window's MDI area and its current sub-window. If a step
// finds nothing, or the sub-window holds no CCorvantiFrame, the code is dropped without a message.
void CSymbolSearchWnd::DefaultEnterSymbol(const std::string& code) {
  CCorvantiApp* app = CCorvantiApp::Instance();
  CMainFrameHost* host = app ? app->GetMainFrame() : nullptr;
  QMainWindow* window = host ? host->Window() : nullptr;
  QMdiArea* area = window ? window->findChild<QMdiArea*>() : nullptr;
  // The current sub-window stays known while the popup has the focus.
  QMdiSubWindow* sub = area ? area->currentSubWindow() : nullptr;
  if (auto* frame = sub ? dynamic_cast<CCorvantiFrame*>(sub->widget()) : nullptr) frame->EnterSymbol(code);
}

bool CSymbolSearchWnd::Create(QWidget* parent) {
  // A second call keeps the first owner and ignores the new `parent`.
  if (m_bCreated) return true;
  RegisterSymbolSearchStrings();
  // A small window of its own over the main frame, without a frame of its
  // own; the focus rules are ours (the mainland mode hides on focus loss).
  setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("SymbolSearch"));

  m_pFont = m_model.GetCodePageKind() == 2 ? QFont(QStringLiteral("Simsun")) : QFont(QStringLiteral("Courier New"));
  m_pFont.setPixelSize(m_model.GetCodePageKind() == 2 ? 12 : 13);
  m_pFont.setWeight(QFont::Normal);
  // If the named font is missing, the hint makes Qt prefer a fixed-pitch replacement.
  m_pFont.setStyleHint(QFont::TypeWriter);

  m_pListBox = new QListView(this);
  m_pListBox->setObjectName(QStringLiteral("SymbolSearchList"));
  m_pListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pListBox->setUniformItemSizes(true);
  m_pListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pRows = new CSymbolMatchListModel(m_model, m_pListBox);
  m_pListBox->setModel(m_pRows);
  m_pListBox->setFont(m_pFont);

  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName(QStringLiteral("SymbolSearchEdit"));
  m_pEdit->setValidator(new UpperCaseValidator(m_pEdit));
  m_pEdit->setMaxLength(static_cast<int>(CSymbolSearchModel::kMaxTextBytes));
  m_pEdit->setFont(m_pFont);

  m_pCloseButton = new QPushButton(QStringLiteral("Close"), this);
  m_pCloseButton->setObjectName(QStringLiteral("SymbolSearchClose"));
  m_pCloseButton->setFont(m_pFont);
  // The focus stays in the field or the list. Only those two have the event filter, so on the
  // button Enter and the arrows would bypass PreTranslateMessage.
  m_pCloseButton->setFocusPolicy(Qt::NoFocus);

  connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnEditChange(); });
  connect(m_pListBox, &QListView::doubleClicked, this, [this] { OnChoose(); });
  // The way back from widget to model: a click on a row moves the model's selection, with -1 for
  // no row.
  connect(m_pListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { m_model.SetSelection(current.isValid() ? current.row() : -1); });
  connect(m_pCloseButton, &QPushButton::clicked, this, [this] { hide(); });
  // Qt reports focus moves of the whole application, so only those that start inside the popup are
  // passed on. `now` is null when the focus leaves the application.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (old && IsInside(old, this)) OnKillFocus(now);
  });
  m_pEdit->installEventFilter(this);
  m_pListBox->installEventFilter(this);

  resize(200, 180);
  // LayOut returns at once while this flag is down, so it is raised before the first call.
  m_bCreated = true;
  LayOut();
  return true;
}

void CSymbolSearchWnd::LayOut() {
  if (!m_bCreated) return;
  const CSymbolSearchLayout l = SymbolSearchLayout(m_nMode, width(), height());
  m_pListBox->setGeometry(l.list.x, l.list.y, l.list.width, l.list.height);
  m_pEdit->setGeometry(l.edit.x, l.edit.y, l.edit.width, l.edit.height);
  m_pCloseButton->setGeometry(l.closeButton.x, l.closeButton.y, l.closeButton.width, l.closeButton.height);
  // A zero width is how the layout leaves the button out of a mode.
  m_pCloseButton->setVisible(l.closeButton.width > 0);
}

void CSymbolSearchWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void CSymbolSearchWnd::Show(int mode, const QString& first) {
  if (!m_bCreated) return;
  // Anything but the mainland value counts as Hong Kong.
  m_nMode = mode == kSymbolSearchMainland ? kSymbolSearchMainland : kSymbolSearchHongKong;
  // The mode can change while the size stays the same, and then no resize event would rearrange
  // the controls.
  LayOut();
  // One message for each name file that failed; what was read stays.
  const size_t failed = m_model.Show(m_nMode).size();
  for (size_t i = 0; i < failed; ++i)
    GetPromptService().ShowMessage(this, QStringLiteral("Read name file error!"), EPromptIcon::kError);
  m_pRows->Refill();

  {
    const QSignalBlocker quiet(m_pEdit);  // clearing is no change to match
    m_pEdit->clear();
  }
  m_pCloseButton->setText(ResText(IDS_CLOSE));
  show();
  if (m_nMode == kSymbolSearchHongKong) raise();
  activateWindow();
  // The text is inserted last because its first match may already choose a code and hide the
  // window; inserted before show(), that hide would be undone.
  m_pEdit->setFocus(Qt::OtherFocusReason);
  // The typed character goes in as typed text: upper-cased by the field,
  // and its change starts the first match.
  if (!first.isEmpty()) m_pEdit->insert(first);
}

int CSymbolSearchWnd::LoadNameFile(const std::filesystem::path& path) {
  // The names go to the list of the mode last shown, which is Hong Kong before the first Show.
  if (m_model.GetList(m_nMode).LoadNameFile(path, m_model.GetCodePageKind())) return 1;
  GetPromptService().ShowMessage(this, QStringLiteral("Read name file error!"), EPromptIcon::kError);
  return 0;
}

std::string CSymbolSearchWnd::TypedBytes(const QString& text) const {
  const std::string utf8 = text.toUtf8().toStdString();
  return m_model.GetCodePageKind() == 2 ? FromUtf8ToGB(utf8) : FromUtf8ToBig5(utf8);
}

void CSymbolSearchWnd::OnEditChange() { FillMatches(TypedBytes(m_pEdit->text())); }

void CSymbolSearchWnd::FillMatches(const std::string& text) {
  switch (m_model.OnEditChange(text, AppSettings().m_nLanguage)) {
    case CSymbolSearchModel::EEditAction::kNone: break;
    case CSymbolSearchModel::EEditAction::kRefilled:
      m_pRows->Refill();
      // Must follow Refill: the reset drops the view's current row, so a selection set earlier
      // would be lost.
      SyncSelection();
      break;
    case CSymbolSearchModel::EEditAction::kChoose:
      // OnChoose hides too, but only when it gets a code; hiding here closes the popup even if it
      // gets none.
      if (m_model.HidesOnChoice()) hide();
      OnChoose();
      break;
  }
}

void CSymbolSearchWnd::SyncSelection() {
  const int row = m_model.GetSelection();
  // Keeps the currentChanged handler from writing the row straight back into the model.
  const QSignalBlocker quiet(m_pListBox->selectionModel());
  if (row < 0) {
    m_pListBox->selectionModel()->clear();
    return;
  }
  const QModelIndex index = m_pRows->index(row);
  m_pListBox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  // The blocked signals also keep the view from following the new current row by itself, so it is
  // scrolled explicitly.
  m_pListBox->scrollTo(index);
}

void CSymbolSearchWnd::OnChoose() {
  const std::optional<std::string> code = m_model.GetChosenCode();
  // On Enter or a double click with nothing chosen, the popup stays open and the hook is not
  // called.
  if (!code) return;
  if (m_model.HidesOnChoice()) hide();
  if (m_enterSymbol) m_enterSymbol(*code);
}

void CSymbolSearchWnd::OnKillFocus(QWidget* now) {
  if (IsInside(now, this)) return;  // between the list and the field
  if (m_model.HidesOnFocusLoss()) hide();
}

bool CSymbolSearchWnd::PreTranslateMessage(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OnChoose(); return true;
    case Qt::Key_Escape: hide(); return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
      // When the model reports no move, the key is not consumed and goes on to the control with
      // the focus.
      if (!m_model.MoveSelection(key->key() == Qt::Key_Down ? 1 : -1)) return false;
      SyncSelection();
      return true;
    default: return false;
  }
}

// The filter sees a key before the control does, so Up and Down pressed in the entry field move
// the list's selection.
bool CSymbolSearchWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == m_pEdit || watched == m_pListBox))
    if (PreTranslateMessage(static_cast<QKeyEvent*>(event))) return true;
  return QWidget::eventFilter(watched, event);
}

CSymbolSearchWnd* ShowSymbolSearchPopup(CSymbolSearchWnd*& popup, QWidget* frame, QWidget* clientArea, int mode,
                                        const QString& first) {
  if (!popup) {
    auto* made = new CSymbolSearchWnd;
    if (!made->Create(frame)) {
      delete made;
      return nullptr;
    }
    // Set only after Create has succeeded, so a failure leaves the caller's pointer null and the
    // next call tries again.
    popup = made;
  }
  QWidget* area = clientArea ? clientArea : frame;
  if (area) {
    // The popup is a window of its own, so its place is reckoned in screen coordinates, not in
    // those of the client area.
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    const CSymbolSearchPlace place = SymbolSearchPlace(origin.x(), origin.y(), area->width(), area->height());
    popup->setGeometry(place.x, place.y, place.width, place.height);
  }
  popup->Show(mode, first);
  return popup;
}
