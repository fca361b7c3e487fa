/*
 * Translates between Qt's model interface and a grid core that counts its header row and column as
 * 0. Reads from data and headerData meet in CellData, and edits from setData and setHeaderData
 * meet in EditCell, both in grid coordinates. In the other direction the core calls the model as
 * its listener, and the model turns those calls into Qt signals. Fonts are built for the current
 * zoom and shared through a small cache.
 */
#include "shell/ui/grid/grid_model.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <algorithm>
#include <array>

#include "platform/ui/ui_text.h"

QColor GridQColor(const CGridColor& color) { return QColor(color.r, color.g, color.b); }

namespace {

// The fonts of the cells drawn last. Every cell drawn asks for its font; the
// few a grid uses are kept, so a repaint shares their resolved font engines
// instead of building a font per cell.
struct CKeptFont {
  // Keeps an empty slot from being taken for a match.
  bool used = false;
  CGridFont font;
  int zoom = 0;
  QFont made;
};
std::array<CKeptFont, 8> g_keptFonts;
size_t g_nextKeptFont = 0;
bool g_keptFontsRoutine = false;

// Kept fonts hold font engines: they are let go with the application, while
// the font system is still there.
void ForgetKeptFonts() {
  g_keptFonts = {};
  g_nextKeptFont = 0;
  // Lets a later application in the same process register the clean-up again.
  g_keptFontsRoutine = false;
}

}  // namespace

QFont GridQFont(const CGridFont& font, int zoomPercent) {
  // Only the user-interface thread, while the application is there, keeps fonts.
  const QCoreApplication* app = QCoreApplication::instance();
  // The cache has no lock, so a call from another thread neither reads nor fills it and builds its
  // own font.
  const bool keep = app != nullptr && QThread::currentThread() == app->thread();
  if (keep)
    for (const CKeptFont& k : g_keptFonts)
      if (k.used && k.zoom == zoomPercent && k.font == font) return k.made;
  QFont f(QString::fromStdString(font.family));
  // 10 points at 150 percent give 15; very small results are raised to 1, as Qt accepts only sizes
  // above 0.
  f.setPointSizeF(std::max(1.0, font.pointSize * zoomPercent / 100.0));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight / 1, 100, 900)));
  f.setItalic(font.italic);
  if (!keep) return f;
  if (!g_keptFontsRoutine) {
    qAddPostRoutine(ForgetKeptFonts);
    g_keptFontsRoutine = true;
  }
  g_keptFonts[g_nextKeptFont] = {true, font, zoomPercent, f};
  // The slots are reused in turn: the ninth different pair of font and zoom replaces the first,
  // however often that one was used.
  g_nextKeptFont = (g_nextKeptFont + 1) % g_keptFonts.size();
  return f;
}

Qt::Alignment GridQAlignment(const CGridLook& look) {
  Qt::Alignment a;
  switch (look.hAlign) {
    case EGridHAlign::Left: a |= Qt::AlignLeft; break;
    case EGridHAlign::Centre: a |= Qt::AlignHCenter; break;
    case EGridHAlign::Right: a |= Qt::AlignRight; break;
  }
  switch (look.vAlign) {
    case EGridVAlign::Top: a |= Qt::AlignTop; break;
    case EGridVAlign::Centre: a |= Qt::AlignVCenter; break;
    case EGridVAlign::Bottom: a |= Qt::AlignBottom; break;
  }
  return a;
}

CGridTableModel::CGridTableModel(CGridCore& core, QObject* parent) : QAbstractTableModel(parent), m_core(core) {
  // The model holds the core by reference and calls it again in the destructor, so the core must
  // outlive the model.
  m_core.SetListener(this);
}

CGridTableModel::~CGridTableModel() { m_core.SetListener(nullptr); }

void CGridTableModel::SetZoom(int percent) {
  // A request for 5 becomes 10 and one for 1000 becomes 400. The comparison comes after this, so
  // asking for 1000 twice signals once.
  percent = std::clamp(percent, 10, 400);
  if (percent == m_zoom) return;
  m_zoom = percent;
  emit layoutChanged();  // fonts change size everywhere
  emit gridLayoutChanged();
}

// Cells have no children, so a valid parent has no rows; the count leaves out the header row.
int CGridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_core.RowCount(); }

int CGridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_core.ColCount(); }

QVariant CGridTableModel::CellData(int row, int col, int role) const {
  if (!m_core.IsCell(row, col)) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return UiText(m_core.Value(row, col));
    default: break;
  }
  // Text was answered above, so reading a value does not pay for composing the look.
  const CGridLook look = m_core.Look(row, col);
  switch (role) {
    case Qt::BackgroundRole: return GridQColor(look.interior);
    case Qt::ForegroundRole: return GridQColor(look.textColor);
    case Qt::FontRole: return GridQFont(look.font, m_zoom);
    case Qt::TextAlignmentRole: return QVariant::fromValue(GridQAlignment(look));
    case kGridControlRole: return static_cast<int>(look.control);
    case kGridFrameRole: return static_cast<int>(look.frame);
    case kGridArrowRole: return static_cast<int>(look.arrow);
    case kGridEnabledRole: return look.enabled;
    case kGridChoicesRole: {
      QStringList list;
      for (const std::string& choice : SplitGridChoices(look.choices)) list << UiText(choice);
      return list;
    }
    default: return {};
  }
}

QVariant CGridTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Model index (0, 0) is grid cell (1, 1); horizontal header section 0 is grid cell (0, 1).
  return CellData(index.row() + 1, index.column() + 1, role);
}

QVariant CGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) return CellData(0, section + 1, role);
  return CellData(section + 1, 0, role);
}

bool CGridTableModel::EditCell(int row, int col, const QString& text) {
  if (!m_core.IsCell(row, col)) return false;
  const std::string bytes = UiBytes(text);
  // The validator sees the same bytes that would be stored, and it runs first, so a refusal leaves
  // the core untouched and emits no cellEdited.
  if (validateEdit && !validateEdit(row, col, bytes)) return false;
  m_core.SetValue(row, col, bytes);
  // Sent after the store, so receivers can read the new value from the core.
  emit cellEdited(row, col);
  return true;
}

bool CGridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  return EditCell(index.row() + 1, index.column() + 1, value.toString());
}

bool CGridTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  return orientation == Qt::Horizontal ? EditCell(0, section + 1, value.toString())
                                       : EditCell(section + 1, 0, value.toString());
}

Qt::ItemFlags CGridTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const CGridLook look = m_core.Look(index.row() + 1, index.column() + 1);
  Qt::ItemFlags f = Qt::ItemIsSelectable;
  // Enabled and editable are separate answers of the look, so each sets its own flag.
  if (look.enabled) f |= Qt::ItemIsEnabled;
  if (look.Editable()) f |= Qt::ItemIsEditable;
  return f;
}

void CGridTableModel::OnGridCellsChanged(const CGridRange& cells) {
  // A range may span headers and body, and each part needs its own signal. Rows 0 to 2 and columns
  // 0 to 3 report horizontal sections 0 to 2, vertical sections 0 to 1, and body cells from model
  // (0, 0) to (1, 2).
  if (cells.top == 0 || cells.left == 0) {
    if (cells.top == 0 && cells.right >= 1)
      emit headerDataChanged(Qt::Horizontal, std::max(0, cells.left - 1), cells.right - 1);
    if (cells.left == 0 && cells.bottom >= 1)
      emit headerDataChanged(Qt::Vertical, std::max(0, cells.top - 1), cells.bottom - 1);
  }
  const int top = std::max(1, cells.top), left = std::max(1, cells.left);
  // Nothing is left for the body when the range lies wholly in a header: with bottom 0, top is
  // raised to 1 and passes it.
  if (top > cells.bottom || left > cells.right) return;
  emit dataChanged(index(top - 1, left - 1), index(cells.bottom - 1, cells.right - 1));
}

void CGridTableModel::OnGridLayoutChanged() {
  // Row and column counts may differ now, so views must drop their indexes. gridLayoutChanged
  // follows the reset, so its receivers already find the new counts.
  beginResetModel();
  endResetModel();
  emit gridLayoutChanged();
}

void CGridTableModel::OnGridSizesChanged() {
  // Held back while the widget stores a size the user dragged.
  if (!m_quietSizes) emit gridLayoutChanged();
}
