// CHeadLineBar: the strip across the top of the headline page: one toggle
// button per news group met in the headlines, the symbol search, the
// keyword search, the date picker and the news-language box. It holds no
// news: every action is a call of its page.
#pragma once

#include <QtWidgets/QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "history/core/timekey.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class CCorvantiViewHeadLine;

// The two sets of group buttons (English records, Chinese records) that
// share the bar's twelve slots.
class CHeadLineBarSets {
 public:
  static constexpr int kSlots = 12;
  struct Set {
    std::array<uint16_t, kSlots> groups{};
    std::array<std::string, kSlots> captions;
    std::array<std::string, kSlots> tooltips;
    int count = 0;
  };
  // 'E' is the English set, any other letter the Chinese one.
  static int SetOf(char letter) { return letter == 'E' ? 0 : 1; }
  bool Has(uint16_t group, char letter) const;
  // The slot of the set holding the group, -1 when none.
  int SlotOf(uint16_t group, char letter) const;
  // Slot k of the set gets the group; -1 when the set is full.
  int Add(char letter, const std::string& caption, const std::string& tooltip, uint16_t group);
  void Clear();
  const Set& Get(int set) const { return m_sets[static_cast<size_t>(set)]; }

 private:
  std::array<Set, 2> m_sets;
};

class CHeadLineBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  enum : int {
    kIdSymbolCheck = 33418,
    kIdFind = 33419,
    kIdSymbolEdit = 33420,
    kIdKeywordEdit = 33481,
    kIdKeywordFind = 33482,
    kIdKeywordCheck = 33483,
    kIdFirstGroup = 33406,
  };

  explicit CHeadLineBar(CCorvantiViewHeadLine* page);

  void SetLanguage(int language);
  bool HasGroupButton(uint16_t group, char letter) const { return m_sets.Has(group, letter); }
  void EnableGroupButton(char letter, uint16_t group);
  void DisableGroupButtons();
  bool AddGroupButton(char letter, const std::string& caption, const std::string& tooltip, uint16_t group,
                      bool enabled);
  void ShowControls();
  void HideControls();
  void EnableDatePicker(bool enable);
  void SetDate(const CTimeKey& day);
  const CTimeKey& GetDate() const { return m_date; }

  // The commands as the buttons run them (tests click through these too).
  void OnSearchCommand(int id);
  void OnEditEnter(QLineEdit* edit);
  void OnDateChange();
  void OnLanguageChange(int index);

  QToolButton* GroupButton(int slot) const { return m_groups[static_cast<size_t>(slot)]; }
  int GroupButtonCount() const;
  QToolButton* SymbolCheck() const { return m_symbolCheck; }
  QToolButton* KeywordCheck() const { return m_keywordCheck; }
  QLineEdit* SymbolEdit() const { return m_symbolEdit; }
  QLineEdit* KeywordEdit() const { return m_keywordEdit; }
  QPushButton* FindButton() const { return m_find; }
  QPushButton* KeywordFindButton() const { return m_keywordFind; }
  QDateEdit* DatePicker() const { return m_date_edit; }
  QComboBox* LanguageBox() const { return m_languageBox; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int NewsLanguage() const;
  void FillLanguageBox();
  void LoadTexts();
  void LayoutControls();
  void SetGroupButtonsEnabled(bool enabled);
  void SendGroupStates();
  QWidget* FixedControl(int i) const;

  CCorvantiViewHeadLine* m_page;
  CHeadLineBarSets m_sets;
  std::array<QToolButton*, CHeadLineBarSets::kSlots> m_groups{};
  QToolButton* m_symbolCheck;
  QLineEdit* m_symbolEdit;
  QPushButton* m_find;
  QToolButton* m_keywordCheck;
  QLineEdit* m_keywordEdit;
  QPushButton* m_keywordFind;
  QDateEdit* m_date_edit;
  QLabel* m_languageLabel;
  QComboBox* m_languageBox;
  CTimeKey m_date;
  int m_nLanguage = 0;
  int m_nButtonWidth = 60;
  int m_nGap = 10;
};
