/*
 * Holds the program's open documents in one list shared by every CWorkspaceWindows, and gives the
 * workspace loader a window to read into. NewDocument makes a document with its frame and must
 * come before ReadWorkspace, which throws without one. The list owns the documents, while the
 * frames delete themselves on closing; a frame's destruction queues a pass that drops its document
 * from the list.
 */
#include "shell/ui/doc/workspace_windows.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <algorithm>

#include "platform/files.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"

namespace {

struct OpenDocument {
  std::unique_ptr<CCorvantiDoc> document;
  // Turns null by itself when the frame is destroyed, which is how the list learns that a document
  // can go.
  QPointer<CCorvantiFrame> frame;
  bool hadFrame = false;
};

std::vector<OpenDocument>& Documents() {
  static std::vector<OpenDocument> documents;
  return documents;
}

}  // namespace

CWorkspaceWindows::CWorkspaceWindows(QMdiArea* area, IFramePageHost* pages) : m_pArea(area), m_pPages(pages) {}

std::vector<CCorvantiDoc*> CWorkspaceWindows::OpenDocuments() {
  std::vector<CCorvantiDoc*> out;
  // A document whose frame is gone may still wait in the list for its collection, so it is passed
  // over here.
  for (const OpenDocument& d : Documents())
    if (d.frame) out.push_back(d.document.get());
  return out;
}

void CWorkspaceWindows::CollectClosedDocuments() {
  auto& docs = Documents();
  docs.erase(std::remove_if(docs.begin(), docs.end(), [](const OpenDocument& d) { return d.hadFrame && !d.frame; }),
             docs.end());
}

bool CWorkspaceWindows::NewDocument() {
  CollectClosedDocuments();
  auto document = std::make_unique<CCorvantiDoc>();
  auto* frame = new CCorvantiFrame(document.get(), nullptr, nullptr, nullptr, m_pPages);
  document->SetFrame(frame);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  // The document outlives its views: it goes after the frame and everything
  // in it is gone.
  QObject::connect(frame, &QObject::destroyed, [] { QTimer::singleShot(0, &CollectClosedDocuments); });
  if (m_pArea) {
    QMdiSubWindow* sub = m_pArea->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Without this an empty subwindow would stay behind when the frame is destroyed on its own.
    // With the subwindow as receiver, the connection ends if that goes first.
    QObject::connect(frame, &QObject::destroyed, sub, &QWidget::close);
    sub->showMaximized();
  } else {
    frame->show();
  }
  // Taken before the next line moves the document into the list, which leaves the local pointer
  // null.
  m_pDocument = document.get();
  Documents().push_back({std::move(document), frame, true});
  return true;
}

CCorvantiFrame* CWorkspaceWindows::GetFrame() const { return m_pDocument ? m_pDocument->GetFrame() : nullptr; }

CWorkspaceReadOutcome CWorkspaceWindows::ReadWorkspace(CArchive& ar) {
  if (!m_pDocument) throw CArchiveException(CArchiveException::kGeneric, "workspace: no document to read into");
  // Every document of the program is marked clean, as a new one is.
  for (CCorvantiDoc* doc : OpenDocuments()) doc->SetModifiedFlag(false);
  m_pDocument->ReadWorkspace(ar);
  // The outcome is fetched only after a read that returned; an exception from the read goes
  // straight to the caller.
  return m_pDocument->GetReadOutcome();
}

void CWorkspaceWindows::SetWorkspacePath(const std::string& path) {
  if (CCorvantiFrame* frame = GetFrame()) frame->SetWorkspacePath(path);
}

void CWorkspaceWindows::ProtectFile(const std::string& path) {
  if (m_pDocument) m_pDocument->ProtectFile(path);
}

void CWorkspaceWindows::DiscardDocument() {
  CCorvantiFrame* frame = GetFrame();
  if (!frame) return;
  // The half-built frame closes without saving over the file.
  frame->SetSaveOnClose(false);
  m_pDocument->SetModifiedFlag(false);
  // In the document area the frame's parent is the subwindow, which has to close as well. Deletion
  // on close is deferred to the event loop, so the frame can still be used on the next line.
  if (QWidget* sub = frame->parentWidget(); sub && m_pArea) sub->close();
  frame->close();
  // Only the pointer is dropped here: the list still owns the document until the frame is
  // destroyed and collected. A second call finds no frame and returns.
  m_pDocument = nullptr;
}

bool CWorkspaceWindows::HasActiveFrame() const { return GetFrame() != nullptr; }

void CWorkspaceWindows::ShowMessage(const std::string& text) {
  GetPromptService().ShowMessage(nullptr, UiText(text), EPromptIcon::kWarning);
}

bool LoadWorkspaceWindows(QMdiArea* area, IFramePageHost* pages, const std::string& name) {
  // Both objects last only for this call; the document lives on in the shared list and the frame
  // until it is closed.
  CWorkspaceWindows windows(area, pages);
  CWorkspaceLoader loader(windows, GetProgramFolder());
  return loader.LoadWorkspace(name);
}

std::string SaveAllWorkspaces() {
  std::string last;
  for (CCorvantiDoc* doc : CWorkspaceWindows::OpenDocuments()) {
    CCorvantiFrame* frame = doc->GetFrame();
    if (!frame) continue;
    std::string path = frame->GetWorkspacePath();
    // A failed save does not stop the others. If the first two of three documents are saved and
    // the third fails, the second one's path is returned.
    if (doc->SaveWorkspace(path, false) && !path.empty()) {
      frame->SetWorkspacePath(path);
      last = path;
    }
  }
  return last;
}
