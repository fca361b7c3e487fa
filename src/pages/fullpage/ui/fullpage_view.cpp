#include "pages/fullpage/ui/fullpage_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <ctime>
#include <utility>

#include "link/client/file_updates.h"
#include "link/client/quote_client.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_list_updates.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_files.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/fullpage_run_mouse.h"
#include "pages/fullpage/ui/fullpage_text_export.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "pages/fullpage/ui/item_gadget_mouse.h"
#include "pages/fullpage/view_objects.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_host.h"
#include "shell/view/view_archive_block.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

namespace {

constexpr GadgetColor kSilver = 0xC0C0C0;

std::string UpperTrimmed(std::string_view text) { return GadgetUpper(Trim(text)); }

CFuturesDate ExchangeDate() {
  const CTimeKey now = ExchangeNow();
  return {now.GetMonth(), now.GetYear()};
}

}  // namespace

CCorvantiViewFullpage::CCorvantiViewFullpage(QWidget* parent, IFullPageHost* host)
    : CCorvantiView(parent),
      m_site(std::make_unique<CFullPageGadgetSite>(*this, static_cast<IFullPageGadgetOwner&>(*this), m_page,
                                                   m_nLanguage, m_bEditMode)),
      m_zoom(m_site->Zoom()),
      m_host(host != nullptr ? *host : CNullFullPageHost::Instance()),
      m_page(std::make_unique<CFullPage>()),
      m_nLanguage(GetUiLanguage()) {
  m_editing = std::make_unique<CFullPageEditing>(*this, *m_site, m_page, m_bEditMode);
  m_runMouse = std::make_unique<CFullPageRunMouse>(*this, *m_site, m_page);
  m_files = std::make_unique<CFullPageFiles>(*this, *m_site, m_page, m_nLanguage, m_bEditMode);
  m_textExport = std::make_unique<CFullPageTextExport>(*this, m_page, m_nLanguage);
  m_dialogs = std::make_unique<CFullPageSessionDialogs>(*this, m_page);
  m_menu = std::make_unique<CFullPageMenu>(*this, static_cast<IFullPageMenuOwner&>(*this), *m_site, *m_textExport,
                                           m_page, m_relatedPages, m_bEditMode, m_strPageSymbol, m_strSymbol);
  m_live = std::make_unique<CFullPageLiveValues>(*this, static_cast<IFullPageLiveOwner&>(*this), *m_site, *m_dialogs,
                                                 m_page, m_bEditMode, m_strPageSymbol, m_strSymbol);
  RegisterGadgetObjClasses();
  SetPageKind(static_cast<int16_t>(kObjectPageKind));
  m_nViewMode = 0;
  setFocusPolicy(Qt::StrongFocus);
  // Item objects show tips under the mouse without a button held.
  setMouseTracking(true);
}

CCorvantiViewFullpage::~CCorvantiViewFullpage() {
  UnsubscribePage();
  // The gadgets' windows are children of this widget: they go before it.
  for (auto& list : m_page->gadgets)
    for (auto& gadget : list) {
      gadget->DestroyGadgetWindow();
      gadget->SetOwnerView(nullptr);
    }
}

// ---- the stored forms ----

void CCorvantiViewFullpage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    WritePageSection(ar, *m_page, m_files->MakeContext({}, nullptr));
    return;
  }
  auto page = std::make_unique<CFullPage>();
  ReadPageSection(ar, *page, m_files->MakeContext({}, nullptr));
  InstallPage(std::move(page), {});
}

void CCorvantiViewFullpage::InstallPage(std::unique_ptr<CFullPage> page, const std::string& startSymbol,
                                        bool workOutSymbols) {
  // The history and the selection belong to the page being replaced.
  if (m_editing->Editor()) {
    m_editing->Editor()->EndEditing();
    m_editing->Editor()->SetObjects(nullptr);
  }
  if (m_bEditMode) OnCommandEditMode();
  UnsubscribePage();
  HideHelperWindows(0);
  m_site->SetEntryObject(nullptr);
  m_site->SetSymbolEntryGadget(nullptr);
  m_menu->ForgetHitGadget();
  m_menu->ForgetContextObject();
  m_page = std::move(page);
  SetPageKind(static_cast<int16_t>(m_page->IsObjectPage() ? kObjectPageKind : kGadgetPageSingle));
  m_bStarted = false;
  if (m_page->IsObjectPage()) {
    PrepareObjectPage(startSymbol);
  } else {
    for (auto& list : m_page->gadgets)
      for (auto& gadget : list) {
        gadget->SetOwnerView(m_site.get());
        auto* symbol = dynamic_cast<CSymbolGadget*>(gadget.get());
        if (symbol == nullptr || !workOutSymbols) continue;
        const std::string shown = ExtractMaskedSymbol(*symbol);
        if (!shown.empty()) {
          symbol->SetValue(shown);
          ApplyActionMask(*symbol, {}, false);
        }
      }
    if (!m_page->currentSymbol.empty()) m_strSymbol = m_page->currentSymbol;
  }
  BuildRelatedPages();
  HideHelperWindows(1);
  m_files->ReportPictureErrors();
  m_site->InvalidateView();
  if (IsConnected()) OnOnline();
}

void CCorvantiViewFullpage::BuildRelatedPages() {
  const std::string& own = m_page->pageFileName;
  if (own.empty()) return;
  CPageTexts texts = m_page->texts[CurrentLayout()];
  if (texts.description.empty() && texts.market.empty())
    if (auto path = ProgramFile(own)) texts = ReadPageHeader(*path, m_nLanguage);
  if (texts.description.empty()) return;
  m_relatedPages = FindRelatedPages(GetProgramFolder(), own, texts.description, m_nLanguage);
}

void CCorvantiViewFullpage::PrepareObjectPage(const std::string& startSymbol) {
  for (int layout : {kLayoutEnglish, kLayoutChinese}) {
    const bool shown = layout == CurrentLayout();
    for (auto& object : m_page->objects[layout]) {
      object->SetOwner(m_site.get());
      auto* symbol = dynamic_cast<CGadgetSymbolObj*>(object.get());
      if (symbol == nullptr) continue;
      if (m_page->racingKind > 0 && EqualNoCase(symbol->m_name, "percent")) continue;
      if (shown && symbol->m_autoPage != 0 && !startSymbol.empty()) {
        symbol->m_actionSymbol = startSymbol;
        symbol->SetText(ExtractObjectMaskedSymbol(*symbol));
      }
      if (!symbol->m_masterSymbol.empty() || startSymbol.empty()) symbol->SetText(ExtractObjectMaskedSymbol(*symbol));
      ApplyObjectActionMask(*symbol, {}, false);
    }
  }
  m_runMouse->Forget();
  m_site->MakeHostedViews();
}

bool CCorvantiViewFullpage::LoadObjectPageBytes(const std::string& bytes, const std::string& fileName,
                                                const std::string& startSymbol) {
  auto page = std::make_unique<CFullPage>();
  try {
    CArchive ar(bytes);
    ReadObjectPageFile(ar, *page, m_files->MakeContext(fileName, nullptr));
  } catch (const std::exception&) {
    SetStatusText("Cannot read the full page " + BarePageName(fileName) + ": the file is damaged or not a page.");
    return false;
  }
  InstallPage(std::move(page), startSymbol);
  m_files->CheckPageRevision(fileName, true);
  return true;
}

bool CCorvantiViewFullpage::OpenObjectPage(const std::filesystem::path& file, bool clearSymbol) {
  const std::string name = file.filename().string();
  const auto bytes = ReadFileBounded(file, 16u << 20);
  if (!bytes) {
    m_files->CheckPageRevision(name, false);
    SetStatusText("Cannot open the full page " + name + ".");
    return false;
  }
  std::string start;
  if (!clearSymbol)
    for (auto& object : CurrentObjects())
      if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(object.get()); symbol && symbol->m_hideSymbol == 0) {
        start = symbol->m_actionSymbol;
        break;
      }
  return LoadObjectPageBytes(*bytes, name, start);
}

void CCorvantiViewFullpage::TakeFileName(const std::string& path) {
  const std::string name = BarePageName(path);
  const auto ends = [&](std::string_view end) {
    return name.size() >= end.size() && EqualNoCase(std::string_view(name).substr(name.size() - end.size()), end);
  };
  if (name.empty() || ends(".wsp") || ends(".tab")) return;
  m_page->pageFileName = name;
  ClassifyPageName(*m_page, name);
  BuildRelatedPages();
  m_files->CheckTakenFileName(name);
}

// ---- painting ----

QImage CCorvantiViewFullpage::RenderPage() {
  const CGadgetSize size = m_site->GetPageSize();
  QImage image(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
  QPainter painter(&image);
  DrawObjectPage(painter, image.rect());
  return image;
}

void CCorvantiViewFullpage::DrawObjectPage(QPainter& painter, const QRect& clip, const QRegion& parts,
                                           const CObjectPageMapping& mapping) {
  const CGadgetSize size = m_site->GetPageSize();
  const int layout = CurrentLayout();
  painter.fillRect(clip, CQtGadgetDC::ToQColor(kSilver));
  const CGadgetRect shownPage = mapping.ToDevice(CGadgetRect{0, 0, size.cx, size.cy});
  const QRect pageRect(shownPage.left, shownPage.top, shownPage.Width(), shownPage.Height());
  const GadgetColor back =
      m_page->IsObjectPage() ? m_page->backColor[layout] : m_page->pageColor[m_page->twoLayouts ? layout : 0];
  // Window gadgets are placed over the whole window: its background is the
  // page's.
  painter.fillRect(m_page->IsObjectPage() ? clip & pageRect : clip, CQtGadgetDC::ToQColor(back));
  // The grid and the objects are drawn in page coordinates.
  painter.save();
  if (m_page->IsObjectPage() && !mapping.IsIdentity()) {
    painter.translate(-mapping.scroll.x, -mapping.scroll.y);
    painter.scale(mapping.ScaleX(), mapping.ScaleY());
  }
  if (m_bEditMode && m_page->showGrid && m_page->gridStep > 0) {
    QPen grid(CQtGadgetDC::ToQColor(kSilver), 1);
    grid.setDashPattern({1, 1});
    painter.setPen(grid);
    for (int x = m_page->gridStep; x < size.cx; x += m_page->gridStep) painter.drawLine(x, 0, x, size.cy);
    for (int y = m_page->gridStep; y < size.cy; y += m_page->gridStep) painter.drawLine(0, y, size.cx, y);
    painter.setPen(QPen(Qt::black, 1));
    const QPoint frame[] = {{0, 0}, {size.cx, 0}, {size.cx, size.cy}, {0, size.cy}, {0, 0}};
    painter.drawPolyline(frame, 5);
  }
  if (!m_textCache) m_textCache = std::make_unique<CGadgetTextCache>();
  CQtGadgetDC dc(painter, m_nLanguage, *m_textCache);
  // Only what meets the part being painted is drawn (outlines reach a
  // little outside a rectangle).
  const int reach = OutlineReach(mapping);
  const auto meets = [&clip, &parts, reach](const CGadgetRect& r) {
    const QRect area = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).adjusted(-reach, -reach, reach, reach);
    return parts.isEmpty() ? area.intersects(clip) : parts.intersects(area);
  };
  if (m_page->IsObjectPage()) {
    // Each object asks whether a view covers it: only the view objects are
    // looked at, not the whole page for every object.
    std::vector<CGadgetObj*> views;
    for (auto& object : CurrentObjects())
      if (AsViewObj(object.get())) views.push_back(object.get());
    struct Lookup {
      CFullPageGadgetSite& site;
      const std::vector<CGadgetObj*>* outer;
      ~Lookup() { site.SetDrawnViews(outer); }
    } lookup{*m_site, m_site->SetDrawnViews(&views)};
    for (auto& object : CurrentObjects())
      if (meets(mapping.ToDevice(object->GetRect().Normalized()))) object->Draw(dc);
    painter.restore();
  } else {
    painter.restore();
    for (auto& gadget : CurrentGadgets())
      if (meets(gadget->GetDeviceRect().Normalized())) gadget->Draw(dc);
  }
}

void CCorvantiViewFullpage::OnDraw(QPainter& painter) {
  if (!m_bGadgetWindowsMade) HideHelperWindows(1);
  const QRect clip = rect().adjusted(-5, -5, 5, 5);
  // The page is drawn into a picture kept between paints, then put on the
  // window at once: the many small objects do not flicker. A repaint of a
  // part (one gadget's new value) redraws that part of the picture only, and
  // a paint that only moves the editing outlines puts the picture back as it
  // is.
  QRegion dirty(clip);
  const bool resized = m_picture.size() != clip.size();
  if (resized)
    m_picture = QImage(clip.size(), QImage::Format_RGB32);
  else if (!m_paintRegion.isEmpty())
    dirty = m_paintRegion & clip;
  const bool overlayOnly = !resized && !m_site->IsPictureDirty() && !m_editing->OverlayRegion().isEmpty() &&
                           m_editing->OverlayRegion().contains(m_paintRegion.boundingRect());
  if (!overlayOnly) {
    QPainter into(&m_picture);
    into.translate(-clip.topLeft());
    into.setClipRegion(dirty);
    DrawObjectPage(into, dirty.boundingRect(), dirty, m_zoom.ObjectPageMapping());
  }
  m_site->TakePictureDirty();
  m_editing->ClearOverlayRegion();
  for (const QRect& part : dirty) painter.drawImage(part.topLeft(), m_picture, part.translated(-clip.topLeft()));
  if (m_bEditMode && m_editing->Editor()) m_editing->DrawEditOverlay(painter);
  CCorvantiView::OnDraw(painter);
}

void CCorvantiViewFullpage::paintEvent(QPaintEvent* event) {
  m_paintRegion = event->region();
  CCorvantiView::paintEvent(event);
  m_paintRegion = QRegion();
}

void CCorvantiViewFullpage::HideHelperWindows(int show) {
  if ((show != 0) == m_bGadgetWindowsMade) return;
  m_bGadgetWindowsMade = show != 0;
  if (m_page->IsObjectPage()) return;
  const CGadgetRect pageRect = m_page->pageRect[m_page->twoLayouts ? CurrentLayout() : 0];
  for (auto& gadget : CurrentGadgets()) {
    if (!show) {
      gadget->DestroyGadgetWindow();
      continue;
    }
    gadget->Place(m_site.get(), gadget->GetDesignRect());
    gadget->SetReferenceRect(pageRect);
    gadget->InitProperties();
    gadget->SetZoomPercent(m_page->zoomPercent);
    if (GetViewMode() != 0)
      gadget->ApplyZoom();
    else
      gadget->FitToView();
  }
}

void CCorvantiViewFullpage::SetEditMode(bool on) {
  m_bEditMode = on;
  if (on)
    m_live->StopLiveTimers();
  else if (m_bStarted)
    m_live->StartLiveTimers();
  m_site->InvalidateView();
}

// ---- input ----

void CCorvantiViewFullpage::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (HasEditingLayoutObjects() && m_editing->Editor()) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
      m_editing->Editor()->OnLButtonDown(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    else if (event->button() == Qt::RightButton)
      ShowEditMenu(at, event->globalPosition().toPoint());
    event->accept();
    return;
  }
  if (event->button() == Qt::RightButton && !m_bEditMode) {
    m_menu->ShowRunMenu(event->position().toPoint(), event->globalPosition().toPoint());
    event->accept();
    return;
  }
  if (m_page->IsObjectPage() && !m_bEditMode && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    m_runMouse->OnLButtonDown(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    m_site->InvalidateView();
    event->accept();
    return;
  }
  CCorvantiView::mousePressEvent(event);
}

void CCorvantiViewFullpage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_E && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
    OnCommandEditMode();
    return;
  }
  if (m_menu->OnPageKey(event)) return;
  if (HasEditingLayoutObjects() && m_editing->OnEditKey(event)) return;
  if (m_page->IsObjectPage() && !m_bEditMode) {
    CGadgetSymbolObj* entry = m_site->EntryObject() ? m_site->EntryObject() : FindSymbolObject();
    if (entry != nullptr) {
      const int key = GadgetVirtualKey(event->key());
      const QByteArray text = event->text().toLatin1();
      if (key == 13 || key == 8) {
        entry->OnChar(key);
      } else if (key != 0) {
        entry->OnKeyDown(key);
      } else if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20) {
        entry->OnChar(static_cast<unsigned char>(text[0]));
      } else {
        CCorvantiView::keyPressEvent(event);
        return;
      }
      m_site->InvalidateView();
      return;
    }
  }
  CCorvantiView::keyPressEvent(event);
}

void CCorvantiViewFullpage::keyReleaseEvent(QKeyEvent* event) {
  // Page Up and Page Down step the item history lists back and forth.
  if (!m_bEditMode && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
    PageHistoryLists(event->key() == Qt::Key_PageUp);
    return;
  }
  CCorvantiView::keyReleaseEvent(event);
}

// ---- symbol entry ----

CGadgetSymbolObj* CCorvantiViewFullpage::FindSymbolObject() {
  if (CGadgetSymbolObj* known = m_site->EntryObject()) return known;
  for (auto& object : CurrentObjects())
    if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(object.get()); symbol && !symbol->IsHidden()) {
      m_site->SetEntryObject(symbol);
      return symbol;
    }
  return nullptr;
}

CSymbolGadget* CCorvantiViewFullpage::FindSymbolGadget() {
  if (auto* known = dynamic_cast<CSymbolGadget*>(m_site->EntryGadget())) return known;
  for (auto& gadget : CurrentGadgets())
    if (auto* symbol = dynamic_cast<CSymbolGadget*>(gadget.get()); symbol && !symbol->IsHidden()) {
      m_site->SetSymbolEntryGadget(symbol);
      return symbol;
    }
  return nullptr;
}

CGadgetObj* CCorvantiViewFullpage::GetObjectAt(size_t index) const {
  const auto& list = m_page->objects[CurrentLayout()];
  return index < list.size() ? list[index].get() : nullptr;
}

void CCorvantiViewFullpage::EnterSymbol(const std::string& text) {
  m_bEntering = true;
  if (m_page->IsObjectPage()) {
    if (CGadgetSymbolObj* entry = FindSymbolObject()) {
      entry->SetText(text);
      entry->m_fresh = 0;
      entry->OnChar(13);
    }
  } else if (CSymbolGadget* gadget = FindSymbolGadget()) {
    gadget->SetValue(text);
    gadget->SetText(text);
    if (CGadgetWindow* window = gadget->GetWindow(); window && window->Exists()) window->Invalidate(true);
    OnSymbolEntered(*gadget);
  }
  m_bEntering = false;
  m_site->InvalidateView();
}

bool CCorvantiViewFullpage::IsConnected() const { return GetViewHost().IsConnected(); }

std::string CCorvantiViewFullpage::ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input,
                                                         bool roll) {
  CSymbolEntry entry;
  entry.mask = object.m_actionMask;
  entry.value = object.GetText();
  entry.actionSymbol = object.m_actionSymbol;
  entry.autoFuture = object.m_autoFutureSymbol != 0;
  entry.hideSymbol = object.m_hideSymbol;
  const std::string action = ::ApplyActionMask(EEntryForm::kObject, entry, input, roll, nullptr, ExchangeDate());
  if (entry.value != object.GetText()) object.SetText(entry.value);
  object.m_actionSymbol = entry.actionSymbol;
  object.m_autoPageTried = 0;
  if (!roll) object.m_retries = 0;
  return action;
}

std::string CCorvantiViewFullpage::ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const {
  CSymbolEntry entry;
  entry.mask = object.m_actionMask;
  entry.actionSymbol = object.m_actionSymbol;
  entry.autoFuture = object.m_autoFutureSymbol != 0;
  return ::ExtractMaskedSymbol(EEntryForm::kObject, entry, nullptr);
}

namespace {

CSymbolEntry GadgetEntry(const CSymbolGadget& gadget) {
  CSymbolEntry entry;
  entry.mask = gadget.GetProperty("ActionMask");
  entry.value = gadget.GetProperty("Value");
  entry.actionSymbol = gadget.GetProperty("ActionSymbol");
  entry.autoFuture = gadget.GetIntProperty("AutoFutureSym") != 0;
  entry.hideSymbol = static_cast<int>(gadget.GetIntProperty("HideSymbol"));
  entry.retries = gadget.m_retries;
  return entry;
}

}  // namespace

std::string CCorvantiViewFullpage::ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll) {
  CSymbolEntry entry = GadgetEntry(gadget);
  gadget.m_autoPage = 0;
  std::string master;
  const std::string masterName = gadget.GetProperty("MasterSymbol");
  CGadgetProperties* masterGadget =
      !masterName.empty() && entry.hideSymbol == 0 ? FindGadgetByName(masterName) : nullptr;
  if (masterGadget != nullptr) master = masterGadget->GetProperty("ActionSymbol");
  const std::string action =
      ::ApplyActionMask(EEntryForm::kGadget, entry, input, roll, masterGadget ? &master : nullptr, ServerFuturesDate());
  gadget.SetProperty("ActionSymbol", entry.actionSymbol);
  gadget.m_retries = static_cast<uint16_t>(entry.retries);
  return action;
}

std::string CCorvantiViewFullpage::ExtractMaskedSymbol(const CSymbolGadget& gadget) const {
  const CSymbolEntry entry = GadgetEntry(gadget);
  const std::string masterName = gadget.GetProperty("MasterSymbol");
  const CGadgetProperties* masterGadget =
      !masterName.empty() && entry.hideSymbol == 0 ? FindGadgetByName(masterName) : nullptr;
  const std::string master = masterGadget ? masterGadget->GetProperty("ActionSymbol") : std::string();
  return ::ExtractMaskedSymbol(EEntryForm::kGadget, entry, masterGadget ? &master : nullptr);
}

void CCorvantiViewFullpage::TakeEntrySymbol(const std::string& action) {
  const std::string symbol = UpperTrimmed(action);
  SetTextSymbol(symbol);
  const std::string padded = PadSymbol(symbol, true);
  m_strPageSymbol = padded;
  m_strDataSymbol = padded;
  m_strSymbol = m_strPageSymbol;
  if (IsSinglePane()) SetTabTitle(symbol);
}

void CCorvantiViewFullpage::OnObjectSymbolEntered(CGadgetSymbolObj& object) {
  if (m_page->racingKind > 0 && EqualNoCase(object.m_name, "percent")) return;
  if (!IsConnected()) {
    // The same code may be confirmed again once the connection is up.
    object.m_lastSubmitted.clear();
    GetPromptService().ShowMessage(this, QStringLiteral("Please connect first !"), EPromptIcon::kWarning);
    return;
  }
  auto& list = CurrentObjects();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &object) m_host.ClearControlled(*this, i);
  for (auto& item : list)
    if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(item.get()); symbol && symbol->m_masterSymbol.empty())
      ApplyObjectActionMask(*symbol, {}, false);
  TakeEntrySymbol(object.m_actionSymbol);
  RunSymbolObject(object);
  if (IsLinked() && !m_bEntering) GetViewHost().SetQuickBarSymbol(UpperTrimmed(object.m_actionSymbol));
}

void CCorvantiViewFullpage::OnSymbolEntered(CSymbolGadget& gadget) {
  if (!IsConnected()) {
    GetPromptService().ShowMessage(this, QStringLiteral("Please connect first !"), EPromptIcon::kWarning);
    return;
  }
  if (EqualNoCase(gadget.GetProperty("Name"), "percent")) return;
  auto& list = CurrentGadgets();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &gadget) m_host.ClearControlled(*this, i);
  for (auto& item : list)
    if (auto* symbol = dynamic_cast<CSymbolGadget*>(item.get()); symbol && symbol->GetProperty("MasterSymbol").empty())
      ApplyActionMask(*symbol, {}, false);
  TakeEntrySymbol(gadget.GetProperty("ActionSymbol"));
  RunSymbolGadget(gadget);
  if (IsLinked() && !m_bEntering) GetViewHost().SetQuickBarSymbol(UpperTrimmed(gadget.GetProperty("ActionSymbol")));
}

bool CCorvantiViewFullpage::RunSymbolObject(CGadgetObj& object) {
  auto& list = CurrentObjects();
  size_t index = 0;
  while (index < list.size() && list[index].get() != &object) ++index;
  if (index == list.size()) return false;
  if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(&object)) {
    symbol->m_lastSubmitted.clear();
    if (symbol->m_autoRun == 0 && symbol->GetText().empty() && !symbol->m_masterSymbol.empty()) return false;
    ApplyObjectActionMask(*symbol, {}, false);
    const std::string padded = PadSymbol(symbol->m_actionSymbol, false);
    if (padded.empty() || !IsConnected()) return false;
    RequestSymbol(padded, static_cast<uint16_t>(index), 0);
    return true;
  }
  if (auto* item = dynamic_cast<CGadgetItemObj*>(&object); item && item->m_itemCode.rfind('#', 0) == 0) {
    if (!IsConnected()) return false;
    SubscribeItemId(ParseInteger(std::string_view(item->m_itemCode).substr(1)), static_cast<uint16_t>(index), 0);
    return true;
  }
  return false;
}

bool CCorvantiViewFullpage::RunSymbolGadget(CGadgetProperties& gadget) {
  auto& list = CurrentGadgets();
  size_t index = 0;
  while (index < list.size() && list[index].get() != &gadget) ++index;
  if (index == list.size()) return false;
  if (auto* symbol = dynamic_cast<CSymbolGadget*>(&gadget)) {
    symbol->m_waitingForMaster = 0;
    if (symbol->GetIntProperty("AutoRun") == 0 && symbol->GetProperty("Value").empty() &&
        !symbol->GetProperty("MasterSymbol").empty())
      return false;
    ApplyActionMask(*symbol, {}, false);
    const std::string padded = PadSymbol(symbol->GetProperty("ActionSymbol"), false);
    if (padded.empty() || !IsConnected()) return false;
    RequestSymbol(padded, static_cast<uint16_t>(index), 0);
    return true;
  }
  const std::string code = gadget.GetProperty("UnifiedType");
  if (gadget.GetKind() == kWindowGadgetItem && code.rfind('#', 0) == 0 && IsConnected()) {
    SubscribeItemId(ParseInteger(std::string_view(code).substr(1)), static_cast<uint16_t>(index), 0);
    return true;
  }
  return false;
}

// ---- data ----

void CCorvantiViewFullpage::OnOnline() {
  if (m_bEditMode || m_bStarted) return;
  m_bStarted = true;
  m_textExport->Resume();
  ResetDeferredQueue();
  m_live->StartLiveTimers();
  m_live->SetSubscribing(true);
  SubscribePage();
  m_live->SetSubscribing(false);
}

void CCorvantiViewFullpage::OnOffline() {
  m_bStarted = false;
  m_live->StopLiveTimers();
}

void CCorvantiViewFullpage::SubscribePage() {
  if (!IsConnected()) return;
  if (m_page->IsObjectPage()) {
    auto& list = CurrentObjects();
    for (size_t i = 0; i < list.size(); ++i) {
      // A view that follows no symbol shows its default one.
      if (auto* view = AsViewObj(list[i].get()); view && view->m_controlSymbol.empty()) ShowInViewObject(*view, {});
      auto* symbol = dynamic_cast<CGadgetSymbolObj*>(list[i].get());
      if (symbol == nullptr) continue;
      symbol->m_lastSubmitted.clear();
      if (symbol->m_autoRun == 0 || symbol->GetText().empty() || !symbol->m_masterSymbol.empty()) continue;
      const std::string padded = PadSymbol(symbol->m_actionSymbol, false);
      if (padded.empty()) continue;
      RequestSymbol(padded, static_cast<uint16_t>(i), 0);
      if (symbol->m_hideSymbol == 0 && m_strPageSymbol.empty()) {
        m_strPageSymbol = PadSymbol(ExtractObjectMaskedSymbol(*symbol), false);
        if (m_strSymbol.empty()) m_strSymbol = m_strPageSymbol;
      }
    }
    return;
  }
  auto& list = CurrentGadgets();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* symbol = dynamic_cast<CSymbolGadget*>(list[i].get());
    if (symbol == nullptr || symbol->GetIntProperty("AutoRun") == 0 || symbol->GetProperty("Value").empty() ||
        !symbol->GetProperty("MasterSymbol").empty())
      continue;
    symbol->m_waitingForMaster = 0;
    const std::string padded = PadSymbol(symbol->GetProperty("ActionSymbol"), false);
    if (!padded.empty()) RequestSymbol(padded, static_cast<uint16_t>(i), 0);
  }
}

void CCorvantiViewFullpage::UnsubscribePage() {
  if (IsConnected()) UnsubscribeAll();
}

void CCorvantiViewFullpage::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  m_host.OnEntryRecord(*this, tag1, tag2, record);
}

void CCorvantiViewFullpage::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId,
                                         int kind, const std::string& value) {
  if (RouteIntradayValue(tag1, tag2, fieldId, kind, value)) return;
  m_host.OnGadgetValue(*this, tag1, tag2, key, fieldId, kind, value);
}

// ---- live data ----

void CCorvantiViewFullpage::OnObjectItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId,
                                               int kind, const std::string& value) {
  m_live->OnObjectItemUpdate(tag1, tag2, key, fieldId, kind, value);
}

void CCorvantiViewFullpage::OnItemValue(int index, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                        const std::string& value) {
  m_live->OnItemValue(index, tag2, symbol, fieldId, kind, value);
}

void CCorvantiViewFullpage::OnObjectRecord(uint32_t tag1, uint16_t tag2, CSymbolRecord* record) {
  m_live->OnObjectRecord(tag1, tag2, record);
}

void CCorvantiViewFullpage::UnsubscribeObject(CGadgetSymbolObj& symbol) { m_live->ReleaseControlled(symbol, false); }

void CCorvantiViewFullpage::ClearSymbolObject(CGadgetSymbolObj& symbol) { m_live->ReleaseControlled(symbol, true); }

void CCorvantiViewFullpage::UnsubscribeGadget(CSymbolGadget& symbol) { m_live->ReleaseControlled(symbol, false); }

void CCorvantiViewFullpage::ClearSymbolGadget(CSymbolGadget& symbol) { m_live->ReleaseControlled(symbol, true); }

void CCorvantiViewFullpage::UpdateRacingValue(int tag1, int kind, const std::string& value) {
  m_live->UpdateRacingValue(tag1, kind, value);
}

void CCorvantiViewFullpage::FlushDeferredUpdates() { m_live->FlushDeferredUpdates(); }

void CCorvantiViewFullpage::ResetDeferredQueue() { m_live->ResetDeferredQueue(); }

void CCorvantiViewFullpage::PageHistoryLists(bool pageUp) { m_live->PageHistoryLists(pageUp); }

void CCorvantiViewFullpage::OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) {
  m_live->OnHistoryData(tag1, tag2, series);
}

// ---- the run menu's item ----

CGadgetProperties* CCorvantiViewFullpage::HitGadget(int x, int y) { return m_menu->HitGadget(x, y); }

void CCorvantiViewFullpage::ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText,
                                                CGadgetPoint viewPoint) {
  m_menu->ShowItemContextMenu(gadget, symbolText, viewPoint);
}
