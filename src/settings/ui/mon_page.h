// The settings pages of the grid pages: CMonPage edits the sixteen grid
// colours of one monitor, futures or forex page (on a working copy until
// Apply), CMonitorGeneralProp what opening a chart from a monitor row does.
// The monitor and futures pages show both in one sheet, whose OK also makes
// the colours the defaults of new pages; the forex page shows the colour
// page alone.
#pragma once

#include <functional>
#include <optional>

#include "settings/grid_color_set.h"
#include "settings/ui/settings_sheet.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CAppSettings;

class CMonPage : public CSettingsPage {
  Q_OBJECT

 public:
  // `captionId`: the string of the page's tab caption, or 0 for the page's
  // own caption (the page shown alone).
  explicit CMonPage(int captionId = 0, QWidget* parent = nullptr);

  // Sets the view's set and the view; the page reads them as it opens
  // (call before it is shown) and writes them on Apply.
  void SetTarget(GridColorSet* colors, CGridStyleTarget* view);

  QString Caption() const override;
  bool Apply() override;
  void Cancel() override;

  // The colour dialog: the chosen colour, or nothing for Cancel. Replaced
  // by the tests; null puts the desktop's colour dialog back.
  using ColorChooser = std::function<std::optional<uint32_t>(QWidget* parent, uint32_t initial)>;
  static void SetColorChooser(ColorChooser chooser);

  CMonPageData& Data() { return m_data; }

  QComboBox* ItemCombo() const { return m_pItems; }
  QPushButton* ChangeColorButton() const { return m_pChange; }
  QPushButton* DefaultButton() const { return m_pDefault; }
  QLineEdit* XEdit() const { return m_pX; }
  QLabel* XLabel() const { return m_pXLabel; }
  QWidget* Sample() const { return m_pSample; }

 public slots:
  void OnChangeColor();
  void OnDefault();

 protected:
  void RetranslateUi() override;

 private:
  void FillItems();
  void OnSelectItem(int item);
  void ShowX();

  int m_nCaptionId = 0;
  CMonPageData m_data;
  QGroupBox* m_pGroup = nullptr;
  QComboBox* m_pItems = nullptr;
  QPushButton* m_pChange = nullptr;
  QPushButton* m_pDefault = nullptr;
  QLabel* m_pXLabel = nullptr;
  QLineEdit* m_pX = nullptr;
  QWidget* m_pSample = nullptr;
};

class CMonitorGeneralProp : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CMonitorGeneralProp(QWidget* parent = nullptr);
  explicit CMonitorGeneralProp(CAppSettings& settings, QWidget* parent = nullptr);

  QString Caption() const override;
  // Stores the choice in "Open Related Chart(Monitor)" (the General save
  // writes it).
  bool Apply() override;
  void Cancel() override;

  QComboBox* ChartCombo() const { return m_pCombo; }
  QLabel* Label() const { return m_pLabel; }

 protected:
  void RetranslateUi() override;

 private:
  CAppSettings& m_settings;
  QLabel* m_pLabel = nullptr;
  QComboBox* m_pCombo = nullptr;
};

// The sheet of a grid page.
enum class EGridPageKind { kMonitor, kFutures, kForex };

class CMonitorPropertySheet : public CSettingsSheet {
  Q_OBJECT

 public:
  CMonitorPropertySheet(EGridPageKind kind, GridColorSet& colors, CGridStyleTarget* view, CAppSettings& settings,
                        QWidget* parent = nullptr);

  CMonPage* ColorPage() const { return m_pColorPage; }
  CMonitorGeneralProp* GeneralPage() const { return m_pGeneral; }

  void done(int result) override;

 private:
  EGridPageKind m_kind;
  GridColorSet& m_colors;
  CAppSettings& m_settings;
  CMonPage* m_pColorPage = nullptr;
  CMonitorGeneralProp* m_pGeneral = nullptr;
};
