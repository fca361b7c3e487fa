// CCorvantiViewHeadLine: the headline page. The widget owns the page's
// rules (CHeadlinePage), its list, its search bar and its news windows, and
// forwards the news services' replies, the bar's actions and the commands
// to the rules.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <memory>
#include <string>

#include "pages/news/headline_page.h"
#include "shell/ui/news/news_windows.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/gadget_hosted_view.h"

class QListView;
class CHeadLineBar;

// The rows of the page for the list view.
class CHeadlineListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit CHeadlineListModel(const CHeadlinePage& page, QObject* parent) : QAbstractListModel(parent), m_page(page) {}
  int rowCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Reset();
  void Inserted(int row);
  // The row text as drawn: "&&" shows one "&".
  static QString DisplayText(const std::string& itemText);

 private:
  const CHeadlinePage& m_page;
  int m_nRows = 0;
};

class CCorvantiViewHeadLine : public CCorvantiView,
                              public CNewsSearchOwner,
                              public CGadgetHostedView,
                              private IHeadlineHost {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewHeadLine";
  static constexpr int16_t kViewKind = 1670;
  enum : int {
    kCmdHideToolbar = 33827,
    kCmdNewsAlarm = 33828,
    kCmdRelatedNews = 33829,
    kCmdNewsSearch = 33831,
  };

  explicit CCorvantiViewHeadLine(QWidget* parent = nullptr);
  ~CCorvantiViewHeadLine() override;

  const char* GetRunTimeClassName() const override { return kClassName; }
  CHeadlinePage& Page() { return *m_page; }
  QListView* List() const { return m_list; }
  CHeadLineBar* Bar() const { return m_bar; }
  CNewsStoryWnd* StoryWindow() const { return m_story; }
  CNewsSearchDlg* SearchDialog() const { return m_searchDlg; }

  // ---- what other parts of the program ask of the page ----
  void SetRelatedSymbol(bool on, const std::string& code) { m_page->SetRelatedSymbol(on, code); }
  void ShowSearchBar(bool show);
  // Inside a full page's view object: no search bar; all news until the
  // page gives a symbol.
  void SetupAsGadget() override {
    ShowSearchBar(false);
    SetRelatedSymbol(true, {});
  }
  void ShowGadgetSymbols(const std::string& main, const std::string&) override { SetRelatedSymbol(true, main); }
  void ShowHeadlines(const std::string& keywords) { m_page->ShowHeadlines(keywords); }
  void ResetToAllNews(bool locked) { m_page->ResetToAllNews(locked); }

  // ---- CNewsSearchOwner ----
  bool IsConnected() const override { return IsOnline(); }
  void RequestNewsSearch(const CNewsSearchCriteria& criteria) override;
  void OpenStory(const CNewsRecord& record) override { m_page->OpenStory(record); }

  // ---- the base view ----
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  // A page shown before the server's time came starts with it.
  void OnServerTime() override;
  void ResetDisplay() override { m_page->ResetDisplay(); }
  // Refused while the day's pages are still loading.
  bool CanRetransmit() const override { return !m_page->IsLoading(); }
  void IncreaseFont() override;
  void DecreaseFont() override;
  bool HasOwnFont() const override { return true; }
  void ApplyLanguage() override;
  void GetCaption() override;
  void OnNewsUpdate(const CNewsRecord* record) override { m_page->OnNewsUpdate(record); }
  void OnNewsText(const std::string& key, const std::string& text) override { m_page->OnNewsText(key, text); }
  void OnRecordList(const CNewsList* list, const std::string& text) override { m_page->OnRecordList(list, text); }
  void Serialize(CArchive& ar) override;
  bool OnViewCommand(int commandId) override;
  void OnSymbolLockChanged(bool locked) override { ResetToAllNews(locked); }
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;

  // The right-button menu of the page at a global point.
  void ShowPageMenu(const QPoint& globalPos);
  // The lines a print of the page holds for a width in characters.
  std::vector<std::string> BuildPrintLines(int widthChars) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // ---- IHeadlineHost ----
  bool IsOnline() const override;
  bool IsHosted() const override { return CCorvantiView::IsHosted(); }
  bool IsSymbolLocked() const override { return CCorvantiView::IsSymbolLocked(); }
  CTimeKey Today() const override;
  void RequestAllNews(int32_t languageIndex, const CTimeKey& day) override;
  void RequestSearch(const std::string& text, char scope, char match, char letter, int32_t fromTime, int32_t toTime,
                     int16_t limit) override;
  void RequestStory(const CNewsRecord& record) override;
  void StartLive() override;
  void StopLive() override;
  void ForgetPages(const CTimeKey& day) override;
  void RowsReset() override;
  void RowInserted(int index) override;
  void BarSetDate(const CTimeKey& day) override;
  void BarEnableDatePicker() override;
  void BarShowControls() override;
  void BarHideControls() override;
  void BarSetLanguage() override;
  bool BarHasGroupButton(uint16_t group, char letter) const override;
  void BarEnableGroupButton(char letter, uint16_t group) override;
  void BarDisableGroupButtons() override;
  bool BarAddGroupButton(char letter, const std::string& caption, const std::string& tooltip, uint16_t group,
                         bool enabled) override;
  const std::string* GroupName(uint16_t group, bool chinese) const override;
  void ShowWaitNotice() override;
  void CloseWaitNotice() override;
  void ShowStory(char letter, const std::string& title, const std::string& text) override;
  void TellOfflineStory() override;
  void TellWrongFile() override;
  void PlayAlert() override { PlayAlertSound(0); }
  void SearchDialogReply(const CNewsList* list, const std::string& text) override;
  void FocusFirstRow() override;

  void ApplyListFont();
  void LayoutChildren();
  void OpenCurrentStory();
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<CHeadlinePage> m_page;
  CHeadlineListModel* m_model = nullptr;
  QListView* m_list = nullptr;
  QWidget* m_rowsViewport = nullptr;
  CHeadLineBar* m_bar = nullptr;
  CNewsStoryWnd* m_story = nullptr;
  CNewsSearchDlg* m_searchDlg = nullptr;
  QPointer<CNewsLoadingDlg> m_wait;
};
