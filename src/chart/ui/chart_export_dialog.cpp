/*
 * Asks where to save a chart export, reports its errors and supplies the login's access flags. The
 * caller's filter string is parsed into entries and rebuilt as Qt filters in the same order, so
 * the filter picked in the dialog leads back to its original pattern.
 */
#include "chart/ui/chart_export_dialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include "chart/chart_export.h"
#include "link/client/data_managers.h"
#include "platform/ui/ui_text.h"

std::optional<std::string> CChartExportDialogs::ChooseExportFile(const std::string& filter, const std::string& name) {
  QWidget* parent = m_parent;
  const std::vector<CDialogFilter> entries = ParseDialogFilter(filter);
  QStringList qtFilters;
  for (const CDialogFilter& e : entries) {
    // Qt reads the patterns from the parentheses: "*.*" would ask for a dot.
    const QString pattern = e.pattern == "*.*" ? QStringLiteral("*") : UiText(e.pattern);
    // The description is cut at its first parenthesis and the pattern appended: "Text (all)" with
    // "*.txt" becomes "Text (*.txt)".
    qtFilters << UiText(e.description).section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + pattern +
                     QLatin1Char(')');
  }
  QString selected = qtFilters.isEmpty() ? QString() : qtFilters.front();
  // The dialog asks before it overwrites an existing file.
  const QString chosen = QFileDialog::getSaveFileName(parent, QString(), QDir::home().filePath(UiText(name)),
                                                      qtFilters.join(QStringLiteral(";;")), &selected);
  if (chosen.isEmpty()) return std::nullopt;
  // Positions in qtFilters match those in entries. A selection not found in the list gives -1, and
  // the path is then returned without an extension step.
  const qsizetype index = qtFilters.indexOf(selected);
  const std::string path = QFile::encodeName(chosen).toStdString();
  return index >= 0 ? WithFilterExtension(path, entries[static_cast<size_t>(index)].pattern) : path;
}

std::string CChartExportDialogs::ExportAccessFlags() const { return GetLoginAccessFlags(); }

void CChartExportDialogs::ShowExportError(const std::string& text) {
  QMessageBox::warning(m_parent, QString(), QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}
