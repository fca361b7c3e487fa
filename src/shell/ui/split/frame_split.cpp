/*
 * Puts a frame's fixed grid of views into one splitter. The constructor only records the grid;
 * Create() must follow to make the splitter, and the shared view factory then fills its cells.
 * From then on the frame just keeps the splitter as large as itself, and the splitter places the
 * views.
 */
#include "shell/ui/split/frame_split.h"

#include <QtGui/QResizeEvent>

#include "shell/ui/split/split_ex_wnd.h"

CFrameSplit::CFrameSplit(int rows, int columns, QWidget* parent) : QWidget(parent), m_rows(rows), m_columns(columns) {}

CFrameSplit::~CFrameSplit() = default;

// One factory is shared by all frames. It is returned by reference, so assigning to it changes the
// views of frames created afterwards, not those already filled.
CFrameSplit::ViewFactory& CFrameSplit::GetViewFactory() {
  static ViewFactory factory = [](QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("CCorvantiView"));
    view->setBackgroundRole(QPalette::Base);
    view->setAutoFillBackground(true);
    return view;
  };
  return factory;
}

bool CFrameSplit::Create() { return OnCreateClient(); }

bool CFrameSplit::OnCreateClient() {
  // Without a grid there is nothing to make and that counts as success; a second call on a frame
  // that has its splitter returns false.
  if (m_rows <= 0 || m_columns <= 0 || m_splitter != nullptr) return m_rows <= 0 || m_columns <= 0;
  auto* splitter = new CSplitExWnd(this);
  if (!splitter->CreateStatic(this, m_rows, m_columns, 0, 0)) {
    delete splitter;
    return false;
  }
  m_splitter = splitter;
  splitter->setGeometry(rect());
  // One view per cell of the single column (row), each a full width
  // (height) and an equal share of the other direction.
  const int cells = m_rows * m_columns;
  // Only the divided direction is shared out, by integer division: a 2x1 frame of 300 by 200 asks
  // for two cells of 300 by 100.
  const int cellWidth = m_columns > 1 ? width() / cells : width();
  const int cellHeight = m_rows > 1 ? height() / cells : height();
  const ViewFactory& factory = GetViewFactory();
  for (int i = 0; i < cells; ++i) {
    QWidget* view = factory ? factory(splitter) : nullptr;
    // An empty factory or a null view leaves the cell empty, and the remaining cells are still
    // filled.
    if (view == nullptr) continue;
    splitter->PlaceExistingPane(view, m_rows > 1 ? i : 0, m_columns > 1 ? i : 0, cellWidth, cellHeight);
  }
  splitter->RecalcLayout();
  return true;
}

// No Qt layout manages the splitter, so it has to be resized by hand here.
void CFrameSplit::resizeEvent(QResizeEvent*) {
  if (m_splitter != nullptr) m_splitter->setGeometry(rect());
}

// The name must match exactly. The frame comes back without its views: the caller still has to
// call Create().
std::unique_ptr<CFrameSplit> CreateFrameSplitByName(const std::string& name, QWidget* parent) {
  if (name == "CFrameSplit") return std::make_unique<CFrameSplit>(parent);
  if (name == "CFrameSplit2X1") return std::make_unique<CFrameSplit2X1>(parent);
  if (name == "CFrameSplit3X1") return std::make_unique<CFrameSplit3X1>(parent);
  if (name == "CFrameSplit4X1") return std::make_unique<CFrameSplit4X1>(parent);
  if (name == "CFrameSplit1X2") return std::make_unique<CFrameSplit1X2>(parent);
  if (name == "CFrameSplit1X3") return std::make_unique<CFrameSplit1X3>(parent);
  if (name == "CFrameSplit1X4") return std::make_unique<CFrameSplit1X4>(parent);
  return nullptr;
}
