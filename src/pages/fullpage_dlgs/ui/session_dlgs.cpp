/*
 * Shows feed values in two tool windows that can exist as objects before their widgets do. A page
 * constructs a dialog, may call OnFieldUpdate at once, and calls Create when the window is wanted;
 * m_bInitialised separates the two phases. The odd-lot dialog buffers what arrives early and
 * replays it in Create, while the auction dialog has no edits to write to until then. Visibility
 * is a separate matter, decided by the enabled flag and the view passed to ShowForGadget.
 */
#include "pages/fullpage_dlgs/ui/session_dlgs.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "pages/fullpage_dlgs/fullpage_dlg_texts.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/striped_lists.h"

// ---------------------------------------------------------------- shared

CPageSessionDlg::CPageSessionDlg(QWidget* owner) : QDialog(owner, Qt::Tool), m_owner(owner) {
  RegisterFullPageDlgStrings();
  setModal(false);
}

void CPageSessionDlg::ShowForGadget(QWidget* view) {
  if (!m_bInitialised) return;
  setVisible(view == m_owner && m_bEnabled);
}

// Replaces QDialog::done without calling it, so the finished, accepted and rejected signals are
// not emitted. Clearing the flag keeps a later ShowForGadget from bringing the window back.
void CPageSessionDlg::done(int result) {
  m_bEnabled = false;
  hide();
  setResult(result);
}

// ---------------------------------------------------------------- odd lots

COddLotDlg::COddLotDlg(QWidget* owner) : CPageSessionDlg(owner) {
  setObjectName(QStringLiteral("oddLotDlg"));
  // These placeholders have fieldId 0, by which Fill tells them from parsed entries. If no odd-lot
  // value arrives before Create, the blank rows stay as they are.
  m_bids.resize(kBufferedRows);
  m_asks.resize(kBufferedRows);
}

void COddLotDlg::Create() {
  if (m_bInitialised) return;
  const int language = AppSettings().m_nLanguage;
  // An id of 0 means that the language has no entry of its own here, and the English literals
  // below are used.
  int bidId = 0, askId = 0;
  if (language == 2) bidId = kIdsOddLotBidTc, askId = kIdsOddLotAskTc;
  if (language == 3) bidId = kIdsOddLotBidSc, askId = kIdsOddLotAskSc;
  setWindowTitle(language == 2 || language == 3 ? UiText(LoadResString(kIdsOddLotTitle)) : QStringLiteral("Odd Lots"));
  m_bidLabel = new QLabel(bidId ? UiText(LoadResString(bidId)) : QStringLiteral("Bid"), this);
  m_askLabel = new QLabel(askId ? UiText(LoadResString(askId)) : QStringLiteral("Ask"), this);
  m_bidHeader = new QLabel(UiText(m_bidText), this);
  m_askHeader = new QLabel(UiText(m_askText), this);
  m_bidList = new CCVListCtrl(this);
  m_bidList->setObjectName(QStringLiteral("oddLotBids"));
  m_askList = new CCVListCtrl(this);
  m_askList->setObjectName(QStringLiteral("oddLotAsks"));
  // The flag is still false, so resizeEvent does not place the children. Layout is called by hand,
  // and it must come before the column widths, which are taken from the list's width.
  resize(std::max(width(), 360), std::max(height(), 420));
  Layout();
  // The caption text ends in a comma. Skipping empty parts leaves three captions for the three
  // columns.
  const QStringList captions = UiText(LoadResString(kIdsOddLotColumns)).split(QLatin1Char(','), Qt::SkipEmptyParts);
  // At a dialog width of 360 each list is 173 wide, so w is 57 and the columns get 57, 47 and 82.
  const int w = m_bidList->width() / 3;
  for (CCVListCtrl* list : {m_bidList, m_askList}) {
    list->setColumnCount(3);
    list->setHeaderLabels(captions);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    list->setColumnWidth(0, w);
    list->setColumnWidth(1, w - 10);
    list->setColumnWidth(2, w + 25);
    for (int row = 0; row < kBlankRows; ++row) list->AddRow(QStringList(3, QString::fromLatin1(kOddLotBlank)));
  }
  // Replays what came in before the window existed. Only the 17 blank rows can be overwritten, so
  // entries beyond them are not shown.
  Fill(m_bidList, m_bids);
  Fill(m_askList, m_asks);
  // Set last, because from here on OnFieldUpdate and resizeEvent use the widgets made above.
  m_bInitialised = true;
}

// Buffered entries overwrite the rows that exist, then the buffer empties.
void COddLotDlg::Fill(CCVListCtrl* list, std::vector<COddLotEntry>& entries) {
  for (size_t i = 0; i < entries.size() && static_cast<int>(i) < list->topLevelItemCount(); ++i) {
    if (entries[i].fieldId == 0) continue;  // a blank entry of the constructor
    QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(i));
    item->setText(0, UiText(entries[i].price));
    item->setText(1, UiText(entries[i].orders));
    item->setText(2, UiText(entries[i].shares));
  }
  entries.clear();
}

// Returns both lists to 17 blank rows. The best bid and ask texts are kept, and before Create
// nothing happens, so buffered entries survive.
void COddLotDlg::ResetLists() {
  if (!m_bInitialised) return;
  m_bids.clear();
  m_asks.clear();
  for (CCVListCtrl* list : {m_bidList, m_askList}) {
    list->clear();
    for (int row = 0; row < kBlankRows; ++row) list->AddRow(QStringList(3, QString::fromLatin1(kOddLotBlank)));
  }
}

void COddLotDlg::OnFieldUpdate(const std::string& value, int fieldId, int kind) {
  if (fieldId == kFieldBestBid || fieldId == kFieldBestBidShort) {
    // Stored even without a window, since Create builds the header label from this text.
    m_bidText = value;
    if (m_bInitialised) m_bidHeader->setText(UiText(value));
    return;
  }
  if (fieldId == kFieldBestAsk || fieldId == kFieldBestAskShort) {
    m_askText = value;
    if (m_bInitialised) m_askHeader->setText(UiText(value));
    return;
  }
  if (fieldId != kFieldOddLotBid && fieldId != kFieldOddLotAsk) return;
  const bool bid = fieldId == kFieldOddLotBid;
  std::vector<COddLotEntry>& entries = bid ? m_bids : m_asks;
  CCVListCtrl* list = bid ? m_bidList : m_askList;
  // A value replaces its whole side and is not merged with the previous one. An empty value
  // therefore clears that side.
  entries = ParseOddLots(value, static_cast<uint16_t>(fieldId), kind);
  if (!m_bInitialised) return;  // kept for the window's initialisation
  // The list now has exactly as many rows as the value has entries; the blank rows return only
  // through ResetLists.
  list->clear();
  for (const COddLotEntry& e : entries) list->AddRow({UiText(e.price), UiText(e.orders), UiText(e.shares)});
  entries.clear();
}

// Two equal columns, bid on the left and ask on the right. At 360 by 420 each is 173 wide,
// starting at 6 and 181, and the lists run from 42 down to 412.
void COddLotDlg::Layout() {
  const int cw = width(), ch = height();
  const int t = (cw - 14) / 2;
  m_bidLabel->setGeometry(6, 6, t, 16);
  m_askLabel->setGeometry(cw / 2 + 1, 6, t, 16);
  m_bidHeader->setGeometry(6, 24, t, 16);
  m_askHeader->setGeometry(cw / 2 + 1, 24, t, 16);
  m_bidList->setGeometry(6, 42, t, ch - 50);
  m_askList->setGeometry(cw / 2 + 1, 42, t, ch - 50);
}

void COddLotDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Qt can send a resize before Create, when the labels and lists are still null.
  if (m_bInitialised) Layout();
}

// ---------------------------------------------------------------- auction

namespace {

// One caption and edit pair. The id must be one that AuctionControlOf returns, since it is the
// only link between a feed field and its edit.
struct CAuctionControl {
  int id;
  const char* label;
};
const CAuctionControl kTop[] = {{1742, "IEP:"}, {1743, "IEV:"}, {1744, "Short Sell Turnover:"}};
const CAuctionControl kCas[] = {
    {1736, "CAS:"},           {1737, "CAS Ref:"},           {1738, "CAS Upper Limit:"}, {1739, "CAS Lower Limit:"},
    {1740, "ORD IMBALANCE:"}, {1741, "ORD IMBALANCE SIDE:"}};
const CAuctionControl kVcm[] = {{1730, "VCM:"},
                                {1731, "VCM Ref:"},
                                {1732, "VCM Cool Off Start:"},
                                {1733, "VCM Cool Off End:"},
                                {1734, "VCM Upper Limit:"},
                                {1735, "VCM Lower Limit:"}};
const CAuctionControl kPos[] = {
    {1830, "POS:"},           {1831, "POS Ref:"},           {1832, "POS Upper Limit:"}, {1833, "POS Lower Limit:"},
    {1834, "ORD IMBALANCE:"}, {1835, "ORD IMBALANCE SIDE:"}};

}  // namespace

CAuctionSessionDlg::CAuctionSessionDlg(QWidget* owner) : CPageSessionDlg(owner) {
  setObjectName(QStringLiteral("auctionSessionDlg"));
}

void CAuctionSessionDlg::Create() {
  if (m_bInitialised) return;
  auto* outer = new QVBoxLayout(this);
  // Adds one row per table entry and records the edit under its id. Qt's parent tree owns the
  // edits; m_edits only points to them. Adding a widget to a group box's grid also moves it under
  // that box.
  auto addRows = [this](QGridLayout* grid, const auto& controls) {
    int row = 0;
    for (const CAuctionControl& c : controls) {
      auto* edit = new QLineEdit(this);
      edit->setReadOnly(true);
      edit->setObjectName(QStringLiteral("auction%1").arg(c.id));
      m_edits[c.id] = edit;
      grid->addWidget(new QLabel(QString::fromLatin1(c.label), this), row, 0);
      grid->addWidget(edit, row++, 1);
    }
  };
  auto* top = new QGridLayout;
  addRows(top, kTop);
  outer->addLayout(top);
  for (const auto& [title, group] : {std::pair{"CAS", &kCas}, std::pair{"VCM", &kVcm}, std::pair{"POS", &kPos}}) {
    auto* box = new QGroupBox(QString::fromLatin1(title), this);
    auto* grid = new QGridLayout(box);
    addRows(grid, *group);
    outer->addWidget(box);
  }
  m_bInitialised = true;
}

QLineEdit* CAuctionSessionDlg::Control(int id) const {
  const auto it = m_edits.find(id);
  return it == m_edits.end() ? nullptr : it->second;
}

void CAuctionSessionDlg::ClearFields() {
  // Covers the VCM ids 1730 to 1735 and the CAS ids 1736 to 1741. Before Create each lookup gives
  // null and nothing is done.
  for (int id = 1730; id <= 1741; ++id)
    if (QLineEdit* edit = Control(id)) edit->clear();
}

void CAuctionSessionDlg::OnFieldUpdate(const std::string& value, int fieldId, int) {
  // A field that maps to -1 finds no edit and is ignored. The same happens to any field before
  // Create, as m_edits is still empty. Field 303 maps to 1730 and so fills the "VCM:" edit.
  if (QLineEdit* edit = Control(AuctionControlOf(fieldId))) edit->setText(UiText(value));
}
