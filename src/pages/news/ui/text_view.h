// CCorvantiViewText: a free-text note page. One rich edit fills the page;
// its text and its one default character format are kept with the page.
#pragma once

#include <QtWidgets/QTextEdit>
#include <functional>

#include "pages/news/text_page_file.h"
#include "shell/ui/view/corvanti_view.h"

class QMenu;

// The page's edit with its own right-button menu.
class CTextPageEdit : public QTextEdit {
  Q_OBJECT
 public:
  enum : int {
    kCmdUndo = 301,
    kCmdCut = 302,
    kCmdCopy = 303,
    kCmdPaste = 304,
    kCmdClear = 305,
    kCmdSelectAll = 306,
    kCmdFont = 307,
  };
  // Lives inside `page`, whose host shows the menu.
  explicit CTextPageEdit(CCorvantiView& page);

  // The menu as the right button shows it, its items enabled by the state.
  void BuildMenu(QMenu& menu) const;
  void RunCommand(int id);

  // The default character format the whole text is shown in.
  CCharFormat GetDefaultFormat() const;
  void SetDefaultFormat(const CCharFormat& format);
  // "Selete &Font": the font question; tests replace it. Returns false when
  // the user cancelled.
  using FontChooser = std::function<bool(CTextPageFont& font, QWidget* parent)>;
  static void SetFontChooser(FontChooser chooser);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyFont(const CTextPageFont& font);
  CCorvantiView& m_page;
  CTextPageFont m_font;
};

class CCorvantiViewText : public CCorvantiView {
  Q_OBJECT
 public:
  static constexpr const char* kClassName = "CCorvantiViewText";
  static constexpr int kEditId = 2439;

  explicit CCorvantiViewText(QWidget* parent = nullptr);
  const char* GetRunTimeClassName() const override { return kClassName; }
  CTextPageEdit* Edit() const { return m_edit; }

  // Unlike the other pages, nothing of the base view goes before the text.
  void Serialize(CArchive& ar) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  CTextPageEdit* m_edit;
};
