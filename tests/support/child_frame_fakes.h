// A child frame's document side and its user in fakes for tests. An answer
// the test fills replaces the frame's; one left empty is as without a
// document (tab files cannot be read or written, closing saves nothing), or
// the desktop's.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/ui/frame/corvanti_frame.h"

namespace testsupport {

class FrameDocumentOpsFake final : public CNullFrameDocumentOps {
 public:
  std::function<bool(CCorvantiDoc& doc, std::string& path, bool askName)> saveWorkspace;
  std::function<void(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar)> writeSplitterTree;
  std::function<bool(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame)> readSplitterTree;

  bool SaveWorkspace(CCorvantiDoc& doc, std::string& path, bool askName) override {
    return saveWorkspace && saveWorkspace(doc, path, askName);
  }
  bool WriteSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar) override {
    if (!writeSplitterTree) return false;
    writeSplitterTree(doc, tree, ar);
    return true;
  }
  bool CanReadSplitterTree() override { return static_cast<bool>(readSplitterTree); }
  bool ReadSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame) override {
    return readSplitterTree && readSplitterTree(doc, tree, ar, frame);
  }
};

class FrameUiFake final : public CDesktopFrameUi {
 public:
  std::function<QAction*(QMenu& menu, const QPoint& globalPos)> execMenu;
  std::function<int(QDialog& dialog)> runDialog;
  std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& proposed)>
      chooseSaveTab;
  std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& folder)>
      chooseLoadTab;

  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override {
    return execMenu ? execMenu(menu, globalPos) : CDesktopFrameUi::ExecMenu(menu, globalPos);
  }
  int RunDialog(QDialog& dialog) override { return runDialog ? runDialog(dialog) : CDesktopFrameUi::RunDialog(dialog); }
  std::optional<std::filesystem::path> ChooseSaveTab(QWidget* parent, const std::filesystem::path& proposed) override {
    return chooseSaveTab ? chooseSaveTab(parent, proposed) : CDesktopFrameUi::ChooseSaveTab(parent, proposed);
  }
  std::optional<std::filesystem::path> ChooseLoadTab(QWidget* parent, const std::filesystem::path& folder) override {
    return chooseLoadTab ? chooseLoadTab(parent, folder) : CDesktopFrameUi::ChooseLoadTab(parent, folder);
  }
};

}  // namespace testsupport
