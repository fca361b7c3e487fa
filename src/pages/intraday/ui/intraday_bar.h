// The 30-pixel request bar at the top of the intraday page: the symbol, the
// range of days, the request button, the display chooser and the block
// filter. It holds the request values the page reads when it fetches.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <ctime>
#include <string>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class CColorStatic;
class CShadeButton;
class CIconButton;
class CDelayedClipboardText;
class CCorvantiViewIntraDay;

// The block-volume question: "Volume > =" and a text the caller parses.
class CBlockVolumeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CBlockVolumeDlg(QWidget* parent = nullptr);
  std::string VolumeText() const;
  void SetVolumeText(const std::string& text);
  QLineEdit* Edit() const { return m_edit; }

 private:
  QLineEdit* m_edit;
};

class CIntraDayBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  // The displays the chooser offers, in its order, as the page's modes.
  static constexpr int kModes[] = {0, 1, 2, 3, 4};

  explicit CIntraDayBar(CCorvantiViewIntraDay* page, QWidget* parent);
  ~CIntraDayBar() override;

  // Puts a symbol into the edit (trimmed, its first characters selected).
  void SetSymbol(const std::string& symbol);
  // The request that is being made: symbol and end date.
  void SetRequestInfo(const std::string& symbol, std::time_t date);
  void SetEndDateTime(std::time_t t);
  std::time_t GetStartDateTime() const;
  std::time_t GetEndDateTime() const;
  // The by-days date (picker 3992).
  std::time_t GetDate() const { return GetEndDateTime(); }
  int GetDayCount() const;
  bool IsByDays() const;
  // The page's display mode the chooser shows, and choosing one.
  int GetViewMode() const;
  void SetViewMode(int mode);
  const std::string& GetSymbolText() const { return m_strSymbolText; }
  const std::string& GetAppliedSymbol() const { return m_strAppliedSymbol; }
  void UpdateTexts();

  // The commands, as the controls run them.
  void OnRequest();
  void OnSymbolChange();
  void OnSymbolKillFocus();
  void OnDateTimeChange();
  void OnDaysChange();
  void OnViewModeChange();
  void OnByDays();
  void OnBlock();
  // Offers the shown table on the clipboard; it is rendered by the page when
  // a program asks for it (the tick list in "List", else the price table).
  void OnCopy();
  // The page is going away: a text still offered is rendered now and kept.
  void KeepClipboardText();
  int GetCopyKind() const { return m_nCopyKind; }
  // Lays the controls out for a number of days up to a date (true) or for a
  // start and end date-time.
  void SetByDaysMode(bool byDays);
  // The market profile's controls.
  void LayoutMarketProfile();
  void OnBracketChange();
  void OnFormatChange();
  void OnSetStep();
  void OnResetStep();
  void OnDetail();
  // The profile's Brief/Detail button: shown from the next time the profile
  // is chosen (true), or hidden.
  void ShowDetailButton(bool show);
  // The profile's price step (0 or less: automatic, the edit empty).
  void ShowPriceStep(double value);
  QComboBox* BracketBox() const { return m_bracket; }
  QComboBox* FormatBox() const { return m_format; }
  QLineEdit* StepEdit() const { return m_stepEdit; }
  CShadeButton* SetButton() const { return m_set; }
  CShadeButton* ResetButton() const { return m_reset; }
  CShadeButton* DetailButton() const { return m_detail; }

  QLineEdit* SymbolEdit() const { return m_symbolEdit; }
  CShadeButton* RequestButton() const { return m_request; }
  CShadeButton* ByDaysButton() const { return m_byDays; }
  CShadeButton* BlockButton() const { return m_block; }
  CIconButton* CopyButton() const { return m_copy; }
  QComboBox* DaysBox() const { return m_days; }
  QComboBox* ViewSelector() const { return m_view; }
  QDateTimeEdit* Picker(int index) const { return m_pickers[index]; }

 private:
  void LayOut();
  void ShowProfileControls(bool show);
  void FollowServerDate();
  static QDateTime ToQt(std::time_t t);
  static std::time_t FromQt(const QDateTime& t);

  CCorvantiViewIntraDay* m_page;
  CColorStatic* m_symbolLabel;
  QLineEdit* m_symbolEdit;
  CShadeButton* m_byDays;
  // 3990 start date, 3991 start time, 3992 end date, 3993 end time.
  QDateTimeEdit* m_pickers[4];
  QComboBox* m_days;
  CShadeButton* m_request;
  CIconButton* m_copy;
  int m_nCopyKind = 1;
  QPointer<CDelayedClipboardText> m_offered;
  CColorStatic* m_typeLabel;
  QComboBox* m_view;
  CShadeButton* m_block;
  CColorStatic* m_periodLabel;
  QComboBox* m_bracket;
  CColorStatic* m_commentLabel;
  QComboBox* m_format;
  CColorStatic* m_stepLabel;
  QLineEdit* m_stepEdit;
  CShadeButton* m_set;
  CShadeButton* m_reset;
  CShadeButton* m_detail;
  int m_bProfileLayout = 0;
  int m_bDetailFlag = 0;
  int m_bDetailPending = 0;
  std::string m_strAppliedSymbol;
  std::string m_strSymbolText;
  std::time_t m_requestStart = 0;
  std::time_t m_requestEnd = 0;
  int m_nDayCount = 1;
  bool m_bByDaysLayout = true;
  // Until the user picks a date the bar asks for the server's current day
  // (the page may be made before the server's clock is known).
  bool m_bDateChosen = false;
};
