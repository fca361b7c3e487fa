// Shared pieces of the base view's widget tests: a view that plays any page
// class, the hooks put back after each test, and a tab of splitters.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QTabWidget>
#include <optional>
#include <string>

#include "platform/archive.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace viewtest {

// A page view under any class name; its own data is one word after the
// base block.
class PageView : public CCorvantiView {
 public:
  explicit PageView(std::string className = "CCorvantiViewMonitor", QWidget* parent = nullptr)
      : CCorvantiView(parent), className(std::move(className)) {}
  const char* GetRunTimeClassName() const override { return className.c_str(); }
  void Serialize(CArchive& ar) override {
    CCorvantiView::Serialize(ar);
    if (ar.IsStoring())
      ar.WriteWord(0xBEEF);
    else
      ownWord = ar.ReadWord();
  }
  bool IsPageEditMode() const override { return editMode; }
  std::string GetPageFileName() const override { return pageFileName; }
  void SetPageTitle(const std::string& title) override { pageTitle = title; }
  bool CanZoom() const override { return zooms; }
  bool HasOwnFont() const override { return ownFont; }
  bool CanRetransmit() const override { return retransmits; }

  std::string className;
  bool editMode = false;
  bool zooms = false, ownFont = false, retransmits = false;
  std::string pageFileName;
  std::string pageTitle;
  uint16_t ownWord = 0;
};

// A views' host of the test's own for each test (handed to the views that
// should ask it), and no recorded prompts at the start and end (file
// questions and their answer included).
class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_host.emplace();
    ClearPrompts();
  }
  void TearDown() override {
    m_host.reset();
    ClearPrompts();
  }
  testsupport::ViewHostFake& Host() { return *m_host; }
  static void ClearPrompts() {
    auto& prompts = testsupport::RecordingPrompts::Current();
    prompts.messages.clear();
    prompts.fileQuestions.clear();
    prompts.fileAnswer.clear();
  }
  static std::vector<testsupport::RecordingPrompts::Message>& Messages() {
    return testsupport::RecordingPrompts::Current().messages;
  }

 private:
  std::optional<testsupport::ViewHostFake> m_host;
};

// A tab widget whose one tab is a splitter of `rows` x `columns` views.
struct SplitTab {
  QTabWidget tabs;
  CSplitExWnd* tree = nullptr;
  std::vector<CCorvantiView*> views;

  SplitTab(int rows, int columns, const std::string& title, const std::string& viewClass = "CCorvantiViewMonitor") {
    tabs.resize(400, 240);
    tree = new CSplitExWnd;
    tree->CreateStatic(nullptr, rows, columns);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        auto* view = new PageView(viewClass);
        tree->SetPane(r, c, view);
        views.push_back(view);
      }
    tabs.addTab(tree, QString::fromStdString(title));
    tabs.show();
    QCoreApplication::processEvents();
    for (int r = 0; r < rows; ++r) tree->SetRowInfo(r, tree->height() / rows, 10);
    for (int c = 0; c < columns; ++c) tree->SetColumnInfo(c, tree->width() / columns, 10);
    tree->RecalcLayout();
  }
  std::string Title() const { return tabs.tabText(0).toStdString(); }
  // Every view of the tab asks `host` (which outlives them).
  void SetViewHost(IViewHost& host) {
    for (CCorvantiView* view : views) view->SetViewHost(host);
  }
};

}  // namespace viewtest
