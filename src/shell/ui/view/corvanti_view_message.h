// The system message view: the quote network's announcements, system
// alerts and information texts with their times, newest on top, at most
// 100 rows, kept in the workspace.
#pragma once

#include <QtGui/QIcon>
#include <string>

#include "shell/ui/view/corvanti_view.h"
#include "shell/view/system_message_list.h"

class QTreeWidget;

class CCorvantiViewMessage : public CCorvantiView {
  Q_OBJECT

 public:
  static constexpr int kListId = 675;

  explicit CCorvantiViewMessage(QWidget* parent = nullptr);
  ~CCorvantiViewMessage() override;

  const char* GetRunTimeClassName() const override { return "CCorvantiViewMessage"; }

  // Makes the list and greets the user.
  void OnInitialUpdate();
  // A new message at the top, stamped with the current time.
  void AddMessage(char kind, const std::string& text);
  // A row at the bottom with its time text (loading).
  void AppendMessage(char kind, const std::string& text, const std::string& time);
  // The row count and each row's caption, message and time (no base block).
  void Serialize(CArchive& ar) override;
  // Shows the captions and column titles in the current language.
  void ApplyLanguage() override;

  const CSystemMessageList& GetMessages() const { return m_messages; }
  QTreeWidget* GetList() const { return m_list; }
  // The kind's picture in the list (drawn, 16 pixels).
  static QIcon KindIcon(char kind);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateList();
  void FitList();
  void ShowRow(int index, const CSystemMessageList::Row& row, bool insert);
  void ShowListMenu(const QPoint& globalPos);

  CSystemMessageList m_messages;
  QTreeWidget* m_list = nullptr;
  bool m_bColumnsSized = false;
  bool m_bRegistered = false;
};
