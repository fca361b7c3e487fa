/*
 * Shows the model's server rows in a grid and runs the latency test without blocking the window.
 * The start timer or the Begin button enters RunTest, which starts the model's test and then the
 * poll timer. OnPoll asks the model for news, redraws the rows and stops polling once the test is
 * over. The rows and their order belong to the model; the grid holds a copy that ShowRows rewrites
 * from scratch.
 */
#include "shell/ui/settings/server_latency_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/settings/network_strings.h"
#include "shell/ui/grid/grid_widget.h"

namespace {

constexpr CGridColor kFast{0, 255, 0};
constexpr CGridColor kSlow{255, 255, 0};
constexpr CGridColor kFailed{255, 0, 0};

}  // namespace

ServerLatencyDialog::ServerLatencyDialog(CAppSettings& settings, CNetworkDeployment deployment, QWidget* parent)
    : QDialog(parent), m_model(settings, std::move(deployment)) {
  RegisterNetworkStrings();
  setWindowTitle(LanguageText("Network Speed Test", "\xba\xf4\xb5\xb8\xb3\x74\xab\xd7\xb4\xfa\xb8\xd5",
                              "\xcd\xf8\xc2\xe7\xcb\xd9\xb6\xc8\xb2\xe2\xca\xd4"));
  // Must come before the grid is made, because the grid takes its row count from Rows().
  m_model.OnInitDialog();

  m_pResultLabel = new QLabel(QStringLiteral("Test result"), this);
  m_pGrid = new CGridWidget(this, static_cast<int>(m_model.Rows().size()), 2);
  m_pBegin = new QPushButton(QStringLiteral("&Begin test"), this);
  m_pSave = new QPushButton(QStringLiteral("&Save"), this);
  m_pCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  m_pSave->setDefault(true);

  CGridCore& core = m_pGrid->Core();
  // Column 0 is the narrow heading column, so server and time sit in columns 1 and 2. The widths
  // add up to 295, which fits the fixed width of 305 set below while the horizontal scroll bar is
  // off.
  core.SetColWidth(0, 15);
  core.SetColWidth(1, 130);
  core.SetColWidth(2, 150);
  core.SetRowHeight(0, 20);
  core.SetDefaultRowHeight(18);
  core.SetValue(0, 1, LoadResString(IDS_LATENCY_SERVER));
  core.SetValue(0, 2, LoadResString(IDS_LATENCY_ELAPSED));
  CGridStyle readOnly;
  readOnly.readOnly = true;
  readOnly.control = EGridControl::Static;
  core.SetStandardStyle(readOnly);
  m_pGrid->SetScrollBarMode(Qt::Horizontal, EGridScrollBar::AlwaysOff);
  // The grid's place: (15, 30) to (320, 120).
  m_pGrid->setFixedSize(305, 90);
  ShowRows();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_pBegin);
  buttons->addStretch(1);
  buttons->addWidget(m_pSave);
  buttons->addWidget(m_pCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pResultLabel);
  layout->addWidget(m_pGrid);
  layout->addLayout(buttons);

  connect(m_pBegin, &QPushButton::clicked, this, &ServerLatencyDialog::RunTest);
  connect(m_pSave, &QPushButton::clicked, this, &ServerLatencyDialog::Save);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Fires once, counted from construction rather than from the moment the window is shown.
  m_startTimer.setSingleShot(true);
  m_startTimer.setInterval(kStartDelayMs);
  connect(&m_startTimer, &QTimer::timeout, this, &ServerLatencyDialog::RunTest);
  m_startTimer.start();
  m_pollTimer.setInterval(kPollMs);
  connect(&m_pollTimer, &QTimer::timeout, this, &ServerLatencyDialog::OnPoll);
}

ServerLatencyDialog::~ServerLatencyDialog() = default;

void ServerLatencyDialog::RunTest() {
  // A click on Begin at 50 ms cancels the automatic start due at 100 ms, which would otherwise
  // enter here a second time.
  m_startTimer.stop();
  // When the model declines to start, the button stays enabled and no polling begins.
  if (!m_model.RunTest()) return;
  m_pBegin->setEnabled(false);
  ShowRows();
  m_pollTimer.start();
}

void ServerLatencyDialog::OnPoll() {
  // False means there is nothing to redraw; the timer keeps running and asks again 20 ms later.
  if (!m_model.OnTimer()) return;
  // Drawn before the running check, so the last results reach the grid before polling stops.
  ShowRows();
  if (!m_model.IsRunning()) {
    m_pollTimer.stop();
    m_pBegin->setEnabled(true);
  }
}

void ServerLatencyDialog::ShowRows() {
  CGridCore& core = m_pGrid->Core();
  CGridUpdateLock lock(core);
  const auto& rows = m_model.Rows();
  core.SetRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    // Grid row 0 holds the headings, so rows[0] goes to grid row 1.
    const int r = static_cast<int>(i) + 1;
    const CServerLatencyDialog::CRow& row = rows[i];
    core.SetValue(r, 1, row.server);
    // A fresh style per row, so no colour carries over from the row before. Waiting rows are set
    // to white explicitly, which clears the colours of an earlier test.
    CGridStyle look;
    switch (row.state) {
      case CServerLatencyDialog::EState::kWaiting:
        core.SetValue(r, 2, "-");
        look.interior = CGridColor{255, 255, 255};
        break;
      case CServerLatencyDialog::EState::kAnswered:
        core.SetValue(r, 2, std::to_string(row.ms));
        // The limit itself counts as slow: with 200 ms, 199 is green and 200 is yellow.
        look.interior = row.ms < CServerLatencyDialog::kSlowMs ? kFast : kSlow;
        break;
      case CServerLatencyDialog::EState::kFailed:
        core.SetValue(r, 2, LoadResString(IDS_LATENCY_TIMEOUT));
        look.interior = kFailed;
        break;
    }
    core.SetCellStyle(r, 2, look, false);
  }
}

void ServerLatencyDialog::Save() {
  // Stored before the dialog ends, so a caller that sees the accepted result can read the new
  // order at once. Cancel goes to reject and skips this.
  m_model.OnOK();
  accept();
}
