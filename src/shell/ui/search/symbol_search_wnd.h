// The symbol search popup of the main frame: a list of the instruments
// matching what is typed, the entry field and (Hong Kong mode) a close
// button. The lists and rules live in CSymbolSearchModel; this window shows
// them and forwards the keys.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/search/symbol_search.h"

class QLineEdit;
class QListView;
class QPushButton;

// The matches of the model as list rows (text made when a row is shown, so
// refilling never builds thousands of strings).
class CSymbolMatchListModel : public QAbstractListModel {
 public:
  explicit CSymbolMatchListModel(const CSymbolSearchModel& model, QObject* parent = nullptr)
      : QAbstractListModel(parent), m_model(model) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The matches changed wholesale.
  void Refill();

 private:
  const CSymbolSearchModel& m_model;
};

class CSymbolSearchWnd : public QWidget {
 public:
  enum : int { IDC_LIST = 15300, IDC_EDIT = 15302, IDC_CLOSE = 15304 };
  enum : int { IDS_CLOSE = 33402 };  // "C&lose"

  // Where a chosen code goes: the exchange page of the active tab of the
  // main window's active child frame. The default finds that frame.
  using EnterSymbolHook = std::function<void(const std::string& code)>;
  static void DefaultEnterSymbol(const std::string& code);

  CSymbolSearchWnd();
  ~CSymbolSearchWnd() override;

  // Makes the window and its controls with `parent` as owner; false when
  // the window could not be made.
  bool Create(QWidget* parent);
  // Loads the mode's list when empty, lays the controls out for the mode,
  // clears the entry field, gives it the focus, types `first` into it and
  // shows the window (Hong Kong mode: also raised).
  void Show(int mode, const QString& first);
  // Appends one name file to the current list: 1, or 0 after the message
  // "Read name file error!".
  int LoadNameFile(const std::filesystem::path& path);

  void OnEditChange();
  void OnChoose();
  void OnKillFocus(QWidget* now);
  // Refills the list for `text` (bytes, upper-cased).
  void FillMatches(const std::string& text);

  void SetEnterSymbolHook(EnterSymbolHook hook) { m_enterSymbol = std::move(hook); }
  // Where the name files are read from (the program folder by default).
  void SetFolder(const std::filesystem::path& folder) { m_model.SetFolder(folder); }
  CSymbolSearchModel& Model() { return m_model; }
  int GetMode() const { return m_nMode; }

  QListView* ListBox() const { return m_pListBox; }
  QLineEdit* Edit() const { return m_pEdit; }
  QPushButton* CloseButton() const { return m_pCloseButton; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Key-down handling of the window's controls; true when consumed.
  bool PreTranslateMessage(QKeyEvent* key);
  void LayOut();
  void SyncSelection();
  std::string TypedBytes(const QString& text) const;

  CSymbolSearchModel m_model;
  QPushButton* m_pCloseButton = nullptr;
  QListView* m_pListBox = nullptr;
  QLineEdit* m_pEdit = nullptr;
  QFont m_pFont;
  int m_nMode = kSymbolSearchHongKong;
  CSymbolMatchListModel* m_pRows = nullptr;
  EnterSymbolHook m_enterSymbol = &CSymbolSearchWnd::DefaultEnterSymbol;
  bool m_bCreated = false;
};

// The main frame's show call: makes the popup on first use (owned by
// `frame`), places it 200 by 180 at the bottom right of `clientArea` and
// shows it with the mode and the typed character.
CSymbolSearchWnd* ShowSymbolSearchPopup(CSymbolSearchWnd*& popup, QWidget* frame, QWidget* clientArea, int mode,
                                        const QString& first);

// Adds the popup's texts to the string table (idempotent).
void RegisterSymbolSearchStrings();
