// Stands in for the frame's services while alive: records what views send
// to the status bar, the marquee, the tool tip and the symbol entry.
#pragma once

#include <QPoint>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "shell/ui/view/corvanti_view.h"

namespace testsupport {

class RecordingFrameServices : public CViewFrameServices {
 public:
  RecordingFrameServices() : m_previous(GetViewFrameServices()) { SetViewFrameServices(this); }
  ~RecordingFrameServices() override { SetViewFrameServices(m_previous); }
  RecordingFrameServices(const RecordingFrameServices&) = delete;
  RecordingFrameServices& operator=(const RecordingFrameServices&) = delete;

  void SetStatusText(const QString& text) override { texts.push_back(text.toStdString()); }
  void SetStatusTextById(int) override {}
  void AddMarqueeNews(int kind, const std::string& text, int) override { marquee.emplace_back(kind, text); }
  void PlayAlertSound(int) override {}
  void ShowToolTip(const QPoint&, const QString& text, bool fullPage) override {
    tips.push_back(text.toStdString());
    fullPageTip = fullPage;
  }
  void HideToolTip() override {}
  void ShowSymbolEntry(int mode, const QString& text) override { symbolEntries.emplace_back(mode, text); }
  void HideSymbolEntry() override {}
  void HidePopups(bool) override {}

  std::vector<std::string> texts;  // status bar texts
  std::vector<std::pair<int, std::string>> marquee;
  std::vector<std::string> tips;
  bool fullPageTip = false;
  std::vector<std::pair<int, QString>> symbolEntries;  // typed characters and their mode

 private:
  CViewFrameServices* m_previous;
};

}  // namespace testsupport
