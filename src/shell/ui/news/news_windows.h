// The news windows of the headline page: the word-search dialog, the notice
// shown while news loads, and the window showing one story.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <functional>
#include <string>

#include "history/news/news_search.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class CRichTextBox;
class CNewsList;
class CNewsRecord;

// What the search dialog needs of the headline page that owns it.
class CNewsSearchOwner {
 public:
  virtual ~CNewsSearchOwner() = default;
  virtual bool IsConnected() const = 0;
  // Starts the search; the replies come back through
  // CNewsSearchDlg::OnSearchResult.
  virtual void RequestNewsSearch(const CNewsSearchCriteria& criteria) = 0;
  // Asks for the story of a result (the dialog keeps the record).
  virtual void OpenStory(const CNewsRecord& record) = 0;
};

class CNewsSearchDlg : public QDialog {
  Q_OBJECT
 public:
  // The owner is borrowed and outlives the dialog (it owns it).
  CNewsSearchDlg(CNewsSearchOwner* owner, QWidget* parent);
  ~CNewsSearchDlg() override;

  // Defaults taken when the dialog opens; -1 leaves one as it is.
  void SetSearchDefaults(const std::string& keyword, int targetIndex, int monthsBack, int limitIndex);
  // Every search reply the owner receives (null list: nothing found or a
  // failure).
  void OnSearchResult(const CNewsList* list, const std::string& status);

  // The current exchange day at 00:00 as a C time; the server's by default.
  using DayClock = std::function<int32_t()>;
  void SetDayClock(DayClock clock) { m_dayClock = std::move(clock); }
  // Fills the boxes and the dates (what opening the dialog does).
  void InitDialog();

  void OnSearch();
  void OnTimerTick();
  const CNewsSearchState& GetState() const { return m_state; }

  QLineEdit* KeywordEdit() const { return m_pKeyword; }
  QComboBox* TargetBox() const { return m_pTarget; }
  QComboBox* LogicBox() const { return m_pLogic; }
  QComboBox* LimitBox() const { return m_pLimit; }
  QDateEdit* FromDate() const { return m_pFrom; }
  QDateEdit* ToDate() const { return m_pTo; }
  QListWidget* ResultList() const { return m_pList; }
  QLabel* StatusLabel() const { return m_pStatus; }
  QPushButton* SearchButton() const { return m_pSearch; }
  QTimer& Timer() { return m_timer; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void OnResultActivated(int row);

  CNewsSearchOwner* m_pOwner;
  CNewsSearchState m_state;
  DayClock m_dayClock;
  std::string m_defaultKeyword;
  int m_nDefaultTarget = -1;
  int m_nDefaultMonths = -1;
  int m_nDefaultLimit = -1;
  QLineEdit* m_pKeyword;
  QComboBox* m_pTarget;
  QComboBox* m_pLogic;
  QComboBox* m_pLimit;
  QDateEdit* m_pFrom;
  QDateEdit* m_pTo;
  QListWidget* m_pList;
  QLabel* m_pStatus;
  QPushButton* m_pSearch;
  QPushButton* m_pClose;
  QTimer m_timer;
};

// The notice "Please wait, news is loading..." (caption "HeadLine").
class CNewsLoadingDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CNewsLoadingDlg(QWidget* parent, const QString& text = QString());
  QLabel* TextLabel() const { return m_pText; }

 private:
  QLabel* m_pText;
};

// One story in a read-only text box that fills the window. It goes out of
// sight with its owner page (another tab) and comes back with it.
class CNewsStoryWnd : public QWidget {
  Q_OBJECT
 public:
  CNewsStoryWnd(QWidget* owner, QWidget* parent);
  // `text` is bytes as the server sent them; `language` 'C', 'E' or 'S'.
  void SetStoryText(const std::string& text, char language);
  // Centres on the owner's main window, shows and raises the window.
  void ShowStory();
  CRichTextBox* TextBox() const { return m_pText; }

 protected:
  // Escape closes the story, as it closes a dialog.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CRichTextBox* m_pText;
  QPointer<QWidget> m_owner;
  bool m_hiddenWithOwner = false;
};

// The C time of 00:00 of a date at UTC+8, and back.
int32_t ExchangeDayStart(int year, int month, int day);
