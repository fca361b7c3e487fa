/*
 * Writes a child frame's workspace as one binary stream and reads it back. The sections have a
 * fixed order: embedded item count, magic and version, main window block, frame block, optional
 * currency map, then the tabs with their splitter trees; Serialize and ReadWorkspace must change
 * together. The three save calls differ in how they choose a path and then share WriteWorkspace,
 * which builds the file in memory before touching the disk. A protected path keeps a partly read
 * file from being written over, and m_readOutcome records embedded items or a view class that
 * could not be made.
 */
#include "shell/ui/doc/corvanti_doc.h"

#include <QtWidgets/QMessageBox>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/doc/app_workspace_data.h"
#include "shell/doc/main_frame_block.h"
#include "shell/doc/workspace_format.h"
#include "shell/ui/app.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/corvanti_view_message.h"

namespace {

enum : int {
  IDS_REPLACE_WORKSPACE = 33800,  // "WARNING: File %s  already exists. Do you want replace it?"
  IDS_SAVE_WORKSPACE_DONE = 33801,
};

// The static initialiser registers the texts once per run, however many documents are made.
void RegisterDocStrings() {
  static const bool done = [] {
    static const CResString kTexts[] = {
        {IDS_REPLACE_WORKSPACE, "WARNING: File %s  already exists. Do you want replace it?",
         "\xc4\xb5\xa7\x69\x3a\x20\xa4\xe5\xa5\xf3\x25\x73\xa4\x77\xa6\x73\xa6\x62\xa1\x41\xac\x4f\xa7\x5f\xa8\xfa"
         "\xa5\x4e\x3f",
         "\xbe\xaf\xb8\xe6\x3a\x20\xce\xc4\xbc\xfe\x25\x73\xd2\xd1\xb4\xe6\xd4\xda\xa3\xac\xca\xc7\xb7\xf1\xc8\xa1"
         "\xb4\xfa\x3f"},
        {IDS_SAVE_WORKSPACE_DONE, "Save workspace done.", "\xab\x4f\xa6\x73\xa4\x75\xa7\x40\xb6\xa1\xa7\xb9\xb2\xa6.",
         "\xb1\xa3\xb4\xe6\xb9\xa4\xd7\xf7\xbc\xe4\xcd\xea\xb1\xcf."},
    };
    RegisterStrings(kTexts);
    return true;
  }();
  (void)done;
}

// The string with its one "%s" replaced by the path.
std::string FormatWithPath(const std::string& format, const std::string& path) {
  std::string text = format;
  const size_t at = text.find("%s");
  // A text without the mark comes back unchanged. The path is put in by plain replacement, so
  // percent signs inside it have no special meaning.
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

void ShowError(const std::string& text) { GetPromptService().ShowMessage(nullptr, UiText(text), EPromptIcon::kError); }

// A tab's shortest form: an empty name, the root's class name and shape, and
// one pane with its class name and sizes.
constexpr size_t kMinTabBytes = 1 + 12 + 8 + 1 + 8;

}  // namespace

std::string CCorvantiDoc::CDesktopDialogs::ChooseSaveName(const std::string& folder) {
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = QString::fromStdString(folder);
  question.filters = {QStringLiteral("Work Spaces(.wsp) (*.wsp)")};
  const QStringList names = GetPromptService().AskFiles(nullptr, question);
  // A cancelled dialog must return here, before the extension is added, or the empty name would
  // turn into ".wsp".
  if (names.isEmpty() || names.front().isEmpty()) return {};
  std::string chosen = names.front().toStdString();
  if (!workspace::HasWorkspaceExtension(chosen)) chosen += ".wsp";
  return chosen;
}

CCorvantiDoc::EReplaceAnswer CCorvantiDoc::CDesktopDialogs::AskReplace(const std::string& text) {
  const auto answer =
      QMessageBox::warning(nullptr, QString(), UiText(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) return CCorvantiDoc::kReplaceYes;
  if (answer == QMessageBox::No) return CCorvantiDoc::kReplaceNo;
  // Any answer other than Yes or No counts as Cancel, which saves nothing.
  return CCorvantiDoc::kReplaceCancel;
}

namespace {
CCorvantiDoc::IDialogs* g_dialogs = nullptr;
}  // namespace

CCorvantiDoc::IDialogs* CCorvantiDoc::SetDialogs(IDialogs* dialogs) { return std::exchange(g_dialogs, dialogs); }

CCorvantiDoc::IDialogs& CCorvantiDoc::Dialogs() {
  static CDesktopDialogs desktop;
  return g_dialogs ? *g_dialogs : desktop;
}

namespace {
const CViewClassRegistry* g_defaultRegistry = nullptr;
}  // namespace

// Each document copies this pointer when it is constructed, so a change reaches only documents
// made afterwards.
void CCorvantiDoc::SetDefaultViewRegistry(const CViewClassRegistry* registry) { g_defaultRegistry = registry; }

namespace {

class CWorkspaceDocumentOps final : public IFrameDocumentOps {
 public:
  bool SaveWorkspace(CCorvantiDoc& doc, std::string& path, bool askName) override {
    return doc.SaveWorkspace(path, askName);
  }
  bool WriteSplitterTree(CCorvantiDoc*, CSplitExWnd* tree, CArchive& ar) override {
    ::WriteSplitterTree(tree, ar);
    return true;
  }
  bool CanReadSplitterTree() override { return true; }
  bool ReadSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame) override {
    CCorvantiDoc scratch;  // a frame without a document still reads its file
    CCorvantiDoc& reader = doc ? *doc : scratch;
    // The document reports a class it cannot make by returning false. Here that becomes an
    // exception naming the class, so this method either returns true or throws.
    if (!reader.ReadSplitterTree(tree, ar, frame))
      throw CArchiveException(CArchiveException::kBadClass, "it holds a page of a kind this program cannot show (" +
                                                                reader.GetReadOutcome().detail + ")");
    return true;
  }
};

}  // namespace

IFrameDocumentOps& WorkspaceDocumentOps() {
  static CWorkspaceDocumentOps ops;  // holds nothing
  return ops;
}

CCorvantiDoc::CCorvantiDoc() : m_pRegistry(g_defaultRegistry) { RegisterDocStrings(); }
CCorvantiDoc::~CCorvantiDoc() = default;

void CCorvantiDoc::SetFrame(CCorvantiFrame* frame) { m_pFrame = frame; }
// The QPointer turns null when the frame is destroyed, so callers have to check the result.
CCorvantiFrame* CCorvantiDoc::GetFrame() const { return m_pFrame.data(); }

bool CCorvantiDoc::GetViewClass(const std::string& className) { return IsKnownViewClass(className); }

CCorvantiView* CCorvantiDoc::FindViewByKey(const std::string& key) const {
  auto it = m_viewMap.find(key);
  // Null means either an unknown key or a view that has since been destroyed, since the map does
  // not keep its views alive.
  return it != m_viewMap.end() ? it->second.data() : nullptr;
}

// ---- writing

void CCorvantiDoc::SerializeMainFrame(CArchive& ar) {
  // The block of the program's one main window.
  CCorvantiApp* app = CCorvantiApp::Instance();
  if (auto* mainFrame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr) {
    mainFrame->Serialize(ar);
    return;
  }
  // Without a main window the block still passes: the records travel on.
  CMainFrameBlock block;
  // Records are put into the block before storing and taken out after loading, so a load followed
  // by a save writes them back.
  if (ar.IsStoring()) block.m_records = GetAppWorkspaceData().mainFrameRecords;
  block.Serialize(ar);
  if (ar.IsLoading()) GetAppWorkspaceData().mainFrameRecords = block.m_records;
}

void CCorvantiDoc::WriteSplitterTree(CSplitExWnd* splitter, CArchive& ar) { ::WriteSplitterTree(splitter, ar); }

void CCorvantiDoc::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    // Embedded items cannot be read here; ReadWorkspace reports them.
    return;
  }
  ar.WriteGuid(workspace::kWorkspaceTag);
  ar.WriteInt(0);  // embedded items: none are ever written
  ar.WriteDword(workspace::kMagic);
  ar.WriteInt(workspace::kVersion);
  SerializeMainFrame(ar);
  CCorvantiFrame* frame = GetFrame();
  // Without a frame the body ends here, with no tab count.
  if (!frame) return;
  ar.WriteGuid(workspace::kFrameTag);
  frame->Serialize(ar);
  const auto& currency = GetAppWorkspaceData().currencyDifferences;
  // The section is left out when the map is empty; the reader recognises it by its tag and goes
  // straight on to the tab count when the tag is absent.
  if (!currency.empty()) {
    ar.WriteGuid(workspace::kCurrencyTag);
    ar.WriteCount(static_cast<uint32_t>(currency.size()));
    for (const auto& [key, value] : currency) {
      ar.WriteString(key);
      ar.WriteString(value);
    }
  }
  const int tabs = frame->GetTabCount();
  ar.WriteInt(tabs);
  for (int i = 0; i < tabs; ++i) {
    CSplitExWnd* tree = frame->GetTabTree(i);
    ar.WriteString(frame->GetTabName(i));
    ar.WriteGuid(workspace::kWarrantTag);
    ar.WriteInt(tree && tree->IsWarrantTab() ? 1 : 0);
    if (tree) {
      ::WriteSplitterTree(tree, ar);
    } else {
      // The tab count is already written and the reader expects a tree for each tab, so a tab
      // without one is stored as a single empty pane.
      CSplitExWnd empty;
      empty.CreateStatic(nullptr, 1, 1);
      ::WriteSplitterTree(&empty, ar);
    }
  }
}

std::string CCorvantiDoc::BuildWorkspaceFile() {
  CArchive ar;
  Serialize(ar);
  return workspace::AppendTrailer(ar.TakeBuffer());
}

bool CCorvantiDoc::WriteWorkspace(const std::string& path) {
  std::string file;
  // Called only to clear what earlier writes may have counted, such as a direct
  // BuildWorkspaceFile, so that the second call below tells about this save alone.
  TakeLeftOutViewCount();
  try {
    // The file is built completely before the disk is touched, so an exception here cannot damage
    // an existing workspace.
    file = BuildWorkspaceFile();
  } catch (const std::exception& e) {
    ShowError("The workspace " + path + " could not be saved: " + e.what());
    return false;
  }
  const int leftOut = TakeLeftOutViewCount();
  std::string error;
  if (!AtomicWriteFile(path, file, &error)) {
    ShowError("The workspace " + path + " could not be saved: " + error + ". The file on disk was left as it was.");
    return false;
  }
  // ---- pages made but not yet saved: told once per save ----
  if (leftOut > 0)
    GetPromptService().ShowMessage(
        nullptr,
        UiText("The workspace " + path + " was saved without its " + std::to_string(leftOut) +
               " chart pane(s): chart pages cannot be kept in a workspace yet."),
        EPromptIcon::kWarning);
  return true;
}

std::string CCorvantiDoc::Resolve(const std::string& path) {
  return workspace::ResolveInFolder(GetProgramFolder(), path);
}

std::string CCorvantiDoc::AskSaveName() {
  // The desktop's dialogs keep no folders of ours to forget.
  const std::string folder = GetProgramFolder().string();
  std::string chosen = Dialogs().ChooseSaveName(folder);
  chosen = Resolve(chosen);
  // The paths are compared as plain strings, so ProtectFile has to be given the path in the form
  // Resolve produces. Choosing the protected file again ends the save with an empty name instead
  // of asking once more.
  if (!chosen.empty() && chosen == m_strProtectedPath) {
    ShowError("The workspace " + chosen + " was not read wholly and is not saved over. Choose another name.");
    return {};
  }
  return chosen;
}

// `path` is both input and result: it comes back resolved, or replaced by the default or chosen
// name, and is empty when no name was given. A caller cannot count on its old value after a false
// return.
bool CCorvantiDoc::SaveWorkspace(std::string& path, bool askName) {
  path = Resolve(path);
  const bool protectedPath = !path.empty() && path == m_strProtectedPath;
  if (protectedPath) {
    // The file was not read wholly: only a name the user gives is written.
    path = AskSaveName();
  } else if (askName || path.empty()) {
    std::error_code ec;
    const std::string defaultPath = Resolve(workspace::kDefaultName);
    // The default file is taken without a question as long as it does not exist; once it does, the
    // user has to choose a name. The error_code form keeps a failed lookup from throwing and
    // counts it as not existing.
    if (!std::filesystem::exists(defaultPath, ec) && defaultPath != m_strProtectedPath)
      path = defaultPath;
    else
      path = AskSaveName();
  }
  if (path.empty()) return false;
  if (!WriteWorkspace(path)) return false;
  // Cleared only after a successful write, so a failed save leaves the document marked as
  // modified.
  SetModifiedFlag(false);
  return true;
}

bool CCorvantiDoc::SaveWorkspaceTo(std::string path) {
  // Trimming comes before the empty test, so a path of blanks also falls back to the default name.
  path = std::string(Trim(path));
  if (path.empty()) path = workspace::kDefaultName;
  path = Resolve(path);
  std::error_code ec;
  // Tested before the replace question; otherwise a Yes there could write over the file that was
  // not read wholly.
  if (path == m_strProtectedPath) {
    path = AskSaveName();
  } else if (std::filesystem::exists(path, ec)) {
    const std::string question = FormatWithPath(LoadResString(IDS_REPLACE_WORKSPACE), path);
    const EReplaceAnswer answer = Dialogs().AskReplace(question);
    if (answer == kReplaceCancel) return false;
    if (answer == kReplaceNo) path = AskSaveName();
  }
  if (path.empty()) return false;
  if (!WriteWorkspace(path)) return false;
  SetModifiedFlag(false);
  GetPromptService().ShowMessage(nullptr, ResText(IDS_SAVE_WORKSPACE_DONE), EPromptIcon::kInformation);
  return true;
}

// The caller's path is not used: the name comes from the dialog each time.
bool CCorvantiDoc::SaveWorkspaceAs(std::string) {
  const std::string path = AskSaveName();
  if (path.empty()) return false;
  if (!WriteWorkspace(path)) return false;
  SetModifiedFlag(false);
  GetPromptService().ShowMessage(nullptr, ResText(IDS_SAVE_WORKSPACE_DONE), EPromptIcon::kInformation);
  return true;
}

// ---- reading

bool CCorvantiDoc::ReadSplitterTree(CSplitExWnd* splitter, CArchive& ar, CCorvantiFrame* frame) {
  CSplitterTreeReader reader;
  reader.registry = m_pRegistry;
  reader.document = this;
  reader.onView = [this, frame](CCorvantiView* view) {
    if (frame) view->SetFrameLink(frame);
    // A later view with the same key takes the earlier one's place in the map.
    m_viewMap[view->GetViewKey()] = view;
  };
  if (reader.ReadPanes(splitter, ar)) return true;
  m_readOutcome.kind = CWorkspaceReadOutcome::kMissingViewClass;
  m_readOutcome.detail = reader.missingClass;
  return false;
}

void CCorvantiDoc::ReadCurrencyMap(CArchive& ar) {
  const uint32_t count = ar.ReadCount(2);
  if (count > workspace::kMaxCurrencyEntries)
    throw CArchiveException(CArchiveException::kBadCount, "workspace: too many currency entries");
  // Entries are collected here first, so an exception halfway leaves the application's map
  // untouched. The merge below overwrites equal keys and keeps keys the file does not mention; of
  // duplicates in the file the last one counts.
  std::map<std::string, std::string> read;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key = workspace::ReadBoundedString(ar, 256, "workspace: currency code");
    read[key] = workspace::ReadBoundedString(ar, 1024, "workspace: currency difference");
  }
  for (auto& [key, value] : read) GetAppWorkspaceData().currencyDifferences[key] = std::move(value);
}

// The archive must already stand behind the workspace tag that Serialize writes first; reading
// starts at the embedded item count.
void CCorvantiDoc::ReadWorkspace(CArchive& ar) {
  m_readOutcome = {};
  // Taken before the count is read, because the check for embedded items gets the bytes from the
  // count on.
  const size_t itemsAt = ar.GetPosition();
  const int32_t embedded = ar.ReadInt();
  if (embedded != 0) {
    // Items of the desktop's object linking cannot be read here; a file that
    // holds them and a workspace after them is reported and left as it is.
    // Anything else is no workspace at all.
    if (!workspace::HoldsWorkspaceAfterEmbeddedItems(std::string_view(ar.GetBuffer()).substr(itemsAt)))
      throw CArchiveException(CArchiveException::kBadCount, "workspace: not a workspace");
    m_readOutcome.kind = CWorkspaceReadOutcome::kEmbeddedItems;
    return;
  }
  CCorvantiFrame* frame = GetFrame();
  const uint32_t magic = ar.ReadDword();
  // The value is not used, but it has to be consumed so that the main window's block is read from
  // the right place.
  ar.ReadInt();  // version
  SerializeMainFrame(ar);
  // Tested only after the main window's block, so a file with another magic still delivers that
  // block but no tabs.
  if (magic != workspace::kMagic) return;
  if (ReadSectionTag(ar, workspace::kFrameTag)) {
    if (frame) {
      frame->Serialize(ar);
    } else {
      // The 16 bytes are the tag just consumed; pushing them back leaves the archive at the start
      // of the frame's section.
      ar.PushBack(16);  // nothing to read the frame's block into
      return;
    }
  }
  if (ReadSectionTag(ar, workspace::kCurrencyTag)) ReadCurrencyMap(ar);

  // The smallest tab takes 1 + 12 + 8 + 1 + 8 = 30 bytes, so three tabs need at least 90. The
  // warrant tag is not in that sum because the loop below accepts tabs without it.
  const int32_t tabs = workspace::ReadBoundedCount(ar, workspace::kMaxTabs, kMinTabBytes, "workspace: bad tab count");
  // Placed after the count, so a bad count throws even when there is no frame to fill.
  if (!frame) return;

  // An older file without the frame's colours: one default colour per tab.
  for (int k = 0; static_cast<int32_t>(frame->GetTabColors().size()) < tabs; ++k)
    frame->InsertTabColor(k, CCorvantiFrame::DefaultTabColor());

  // Counted before the file's tabs are added. With one placeholder and three tabs read, 4 > 1
  // holds and the first tab is removed; if no tab could be read, 1 > 1 fails and the placeholder
  // stays, so the frame is not left empty.
  const int placeholders = frame->GetTabCount();
  for (int32_t i = 0; i < tabs; ++i) {
    const std::string name = workspace::ReadBoundedString(ar, workspace::kMaxTabNameLength, "workspace: tab name");
    // Owned here until the tree has been read wholly, so an exception or the break below destroys
    // a half-read tree instead of leaving it behind.
    auto tree = std::make_unique<CSplitExWnd>();
    if (ReadSectionTag(ar, workspace::kWarrantTag)) tree->SetWarrantTab(ar.ReadInt() != 0);
    // Only the shape is read with this one: CreateStatic needs the rows and columns before
    // ReadSplitterTree can fill the panes.
    CSplitterTreeReader header;
    int rows = 0, columns = 0;
    header.ReadHeader(ar, rows, columns);
    if (!tree->CreateStatic(frame->TabWindow(), rows, columns))
      throw CArchiveException(CArchiveException::kBadCount, "workspace: bad splitter shape");
    if (!ReadSplitterTree(tree.get(), ar, frame)) break;  // the tabs before it stay
    CSplitExWnd* raw = tree.release();
    // The tab has to be attached before the steps below, which work on a tab the frame already
    // holds.
    frame->AttachTab(raw, name);
    frame->ActivateTab(raw);
    raw->RecalcLayout();
    frame->ApplyTabColor(i);
    if (raw->IsWarrantTab()) frame->LinkWarrantViews(raw);
  }
  // The placeholder tab the new frame was made with goes once the file gave
  // tabs of its own.
  if (frame->GetTabCount() > placeholders && placeholders > 0) {
    frame->SelectTab(0);
    frame->RemoveTab(frame->GetTabTree(0));
  }
  frame->SelectTab(0);
  frame->ActivateFirstPane(0, 0);
}

// ---- message views

void CCorvantiDoc::AddMessageView(CCorvantiViewMessage* view) {
  // Null and repeated views are ignored, so a message reaches each view once. The list holds plain
  // pointers: a view must be removed from it before it is destroyed.
  if (view && std::find(m_messageViews.begin(), m_messageViews.end(), view) == m_messageViews.end())
    m_messageViews.push_back(view);
}

void CCorvantiDoc::RemoveMessageView(CCorvantiViewMessage* view) {
  m_messageViews.erase(std::remove(m_messageViews.begin(), m_messageViews.end(), view), m_messageViews.end());
}

void CCorvantiDoc::PostSystemMessage(char kind, const std::string& text) {
  // A view may leave the list while it takes the message.
  const std::vector<CCorvantiViewMessage*> views = m_messageViews;
  // The loop runs over the copy, and each view is looked up in the live list before it is called,
  // since an earlier call may have removed it. A view added meanwhile does not get this message.
  for (CCorvantiViewMessage* view : views)
    if (std::find(m_messageViews.begin(), m_messageViews.end(), view) != m_messageViews.end())
      view->AddMessage(kind, text);
}

void CCorvantiDoc::OnFileClose() {
  // Does nothing once the frame is gone.
  if (CCorvantiFrame* frame = GetFrame()) frame->close();
}
