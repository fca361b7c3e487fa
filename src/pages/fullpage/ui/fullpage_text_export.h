// The full page's timed text export (Export to Text File): the page's
// cells written to "<page file>.txt" in the program folder, then again at
// the set interval while it runs. Whether it runs is the page's own flag,
// so a page stored with it on starts it again when it goes online.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

class CCorvantiView;
struct CFullPage;
class QTimer;

class CFullPageTextExport : public QObject {
  Q_OBJECT
 public:
  // `view` names the export after its page file, says failures and owns
  // the dialog; `page` and `language` are read at each use (the view
  // replaces its page and changes its language).
  CFullPageTextExport(CCorvantiView& view, const std::unique_ptr<CFullPage>& page, const int& language);

  // Starts the export (a first write, then the timer) or stops it (a last
  // write).
  void OnExportCommand();
  // The export's interval; a running export goes on at the new one.
  void OnOutputTextSettings();
  // One write of the text file; false when the page cannot be exported
  // (the timer then stops). A failed write is said once and counts as done.
  bool Write(const std::filesystem::path& path);
  // Empty when the page has no file to name the export after.
  std::filesystem::path Path() const;
  bool IsRunning() const;
  // A page stored with its export on starts it again.
  void Resume();
  // Null before the export first ran.
  const QTimer* Timer() const { return m_timer; }

 private:
  CCorvantiView& m_view;
  const std::unique_ptr<CFullPage>& m_page;
  const int& m_language;
  QTimer* m_timer = nullptr;
  bool m_failureSaid = false;
};
