// The chart's comments: typing one in the in-place editor, numbered
// comments, dragging, their property sheet, the mark property sheet and
// drawing the comments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_comments.h"

#include "chart/chart_command_host.h"
#include "chart/chart_comment_editor.h"
#include "chart/chart_comment_texts.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_element.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_tools.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"

namespace {

// Creates, edits, drags and draws the chart's comments, which live in the shared CChartViewTools
// beside the selection, mode and drag state. OnButtonDown opens the in-place editor, places a
// numbered comment or starts a drag; TakeEditorComment, PlaceNumbered and EndDrag then turn the
// resulting rectangle into a bar, a value and a time through m_coords. EditComment and EditMark
// give the command host a copy, write the accepted fields back and keep the look as the default
// for new objects. Draw puts anchored comments back on their bar and value, so for these the
// anchor and not the rectangle decides the place.
constexpr const char* kNoSheet = "not available in this version";

// Also rejects -1, which stands for no selection or no hit throughout this code.
bool ValidIndex(int i, size_t size) { return i >= 0 && i < static_cast<int>(size); }

std::string NumberText(int number) { return std::to_string(number); }

// English month and weekday names whatever the locale.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The order must match the result of Weekday, where 0 is Sunday.
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Sakamoto's weekday of a Gregorian date, 0 Sunday.
int Weekday(int y, int m, int d) {
  // One offset per month. January and February count as part of the year before, which puts the
  // leap day at the end of the counted year.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  // For 29 February 2024, y is 2023 and the sum is 2023 + 505 - 20 + 5 + 3 + 29 = 2545, which
  // leaves 4, a Thursday.
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

// A new comment takes its look from the comment defaults of the settings.
CChartComment CommentFromDefaults(const CAppSettings& s) {
  CChartComment c;
  c.anchorToData = s.m_bCommentAnchorToData;
  c.font = s.m_lfComment;
  c.textColor = s.m_clrComment;
  c.frameColorIndex = static_cast<int32_t>(s.m_nCommentFrameColor);
  c.frameStyle = s.m_nCommentFrameStyle;
  c.frameWidth = s.m_nCommentFrameWidth;
  c.fillColorIndex = static_cast<int32_t>(s.m_nCommentFillColor);
  // The shape sits in the top byte: shape 2 gives 0x02000000. The lower 24 bits stay zero until
  // PlaceNumbered puts its flag and number there.
  c.markWord = static_cast<uint32_t>(s.m_nCommentShape & 0xFF) << 24;
  return c;
}

void RegisterCommentStrings() {
  // The static's initialiser runs on the first call only, so later calls cost a check and register
  // nothing again.
  static const bool done = [] {
    static const CResString kTexts[] = {
        {33394, "Width", "\xBC\x65\xAB\xD7", "\xBF\xED\xB6\xC8"},
        {33396, "Color", "\xC3\x43\xA6\xE2", "\xD1\xD5\xC9\xAB"},
        {33605, "Mark", "\xBC\xD0\xB0O", "\xB1\xEA\xBC\xC7"},
        {33606, "Comment Property", "\xB5\xF9\xB8\xD1\xC4\xDD\xA9\xCA", "\xD7\xA2\xCA\xCD\xCA\xF4\xD0\xD4"},
        {33607, "Text", "\xA4\xE5\xA6r", "\xCE\xC4\xD7\xD6"},
        {33608, "Frame", "\xA5~\xAE\xD8", "\xCD\xE2\xBF\xF2"},
        {33609, "Anchor to Data", "\xA9T\xA9w\xA9\xF3\xB8\xEA\xAE\xC6", "\xB9\xCC\xB6\xA8\xD3\xDA\xCA\xFD\xBE\xDD"},
        {33610, "&Defaults", "\xB9w\xB3]\xAD\xC8(&D)", "\xC4\xAC\xC8\xCF\xD6\xB5(&D)"},
        {33611, "Style", "\xBC\xCB\xA6\xA1", "\xD1\xF9\xCA\xBD"},
        {33612, "Fill Color", "\xB6\xF1\xBA\xA1\xC3\x43\xA6\xE2", "\xCC\xEE\xB3\xE4\xD1\xD5\xC9\xAB"},
        {33613, "Font...", "\xA6r\xAB\xAC...", "\xD7\xD6\xCC\xE5..."},
        {33614, "Color/Style", "\xC3\x43\xA6\xE2/\xBC\xCB\xA6\xA1", "\xD1\xD5\xC9\xAB/\xD1\xF9\xCA\xBD"},
        {33615, "Fill", "\xB6\xF1\xBA\xA1", "\xCC\xEE\xB3\xE4"},
        {33616, "Rectangle", "\xAFx\xA7\xCE", "\xBE\xD8\xD0\xCE"},
        {33617, "Round", "\xB6\xEA\xA7\xCE", "\xD4\xB2\xD0\xCE"},
        {33618, "Ellipse", "\xBE\xF2\xB6\xEA", "\xCD\xD6\xD4\xB2"},
        {33619, "Mark Property", "\xBC\xD0\xB0O\xC4\xDD\xA9\xCA", "\xB1\xEA\xBC\xC7\xCA\xF4\xD0\xD4"},
        {33620, "Border Color", "\xC3\xE4\xAE\xD8\xC3\x43\xA6\xE2", "\xB1\xDF\xBF\xF2\xD1\xD5\xC9\xAB"},
        {33621, "Head Size", "\xBD\x62\xC0Y\xA4j\xA4p", "\xBC\xFD\xCD\xB7\xB4\xF3\xD0\xA1"},
        {33622, "Tail Height", "\xBD\x62\xA7\xC0\xAA\xF8\xAB\xD7", "\xBC\xFD\xCE\xB2\xB3\xA4\xB6\xC8"},
        {33623, "Tail Width", "\xBD\x62\xA7\xC0\xBC\x65\xAB\xD7", "\xBC\xFD\xCE\xB2\xBF\xED\xB6\xC8"},
        {33624, "Mark Setting", "\xBC\xD0\xB0O\xB3]\xA9w", "\xB1\xEA\xBC\xC7\xC9\xE8\xD6\xC3"},
        {34450, "Input date out of chart's date range.",
         "\xBF\xE9\xA4J\xAA\xBA\xA4\xE9\xB4\xC1\xB6W\xA5X\xB9\xCF\xAA\xED\xAA\xBA\xA4\xE9\xB4\xC1\xBD\x64\xB3\xF2\xA1"
         "\x43",
         "\xCA\xE4\xC8\xEB\xB5\xC4\xC8\xD5\xC6\xDA\xB3\xAC\xB3\xF6\xCD\xBC\xB1\xED\xB5\xC4\xC8\xD5\xC6\xDA\xB7\xB6\xCE"
         "\xA7\xA1\xA3"},
    };
    RegisterMissingStrings(kTexts);
    return true;
  }();
  (void)done;
}

CChartComments::CChartComments(CChartViewTools& objects, IChartToolView& coords, IChartToolSite& site,
                               std::unique_ptr<IChartCommentView> view)
    : m_objects(objects), m_coords(coords), m_site(site), m_view(std::move(view)) {}

// Null is allowed: MeasureBox then estimates the size, and no typed comment can be opened or
// taken.
void CChartComments::SetEditor(CChartCommentEditor* editor) { m_objects.editor = editor; }

CChartRect CChartComments::MeasureBox(const CChartComment& comment, const std::string& text,
                                      CChartPoint topLeft) const {
  CChartCommentEditor* editor = m_objects.editor;
  // Without an editor the box is estimated at 8 pixels per byte plus 4, and 18 high, so "12" gets
  // 20 by 18. Bytes are counted, so characters outside ASCII come out wider.
  if (!editor) return {topLeft.x, topLeft.y, topLeft.x + 8 * static_cast<int32_t>(text.size()) + 4, topLeft.y + 18};
  // The hidden editor measures: the open one is never disturbed.
  if (m_objects.editing) return comment.rect;
  // Font and text must be set before FitToText, which sizes the editor to them. This overwrites
  // what the hidden editor held, so OnButtonDown sets both again before showing it.
  editor->SetFont(comment.font);
  editor->SetText(text);
  editor->MoveTo(topLeft);
  editor->FitToText();
  return editor->GetRect();
}

int CChartComments::SelectAt(CChartPoint point) {
  CChartViewTools& t = m_objects;
  const int mark = t.HitTestMark(point);
  m_view->SetMarkUnderClick(mark);
  t.selectedMark = mark;
  // A mark wins over a comment at the same point, so at most one of the two is selected.
  t.commentUnderClick = mark >= 0 ? -1 : t.HitTestComment(point);
  t.selectedComment = t.commentUnderClick;
  t.selectionRect = ValidIndex(t.selectedComment, t.comments.size())
                        ? t.comments[static_cast<size_t>(t.selectedComment)].rect
                        : CChartRect{};
  if (mark >= 0 || t.commentUnderClick >= 0) m_site.Redraw(0);
  // 1 for a mark, 2 for a comment, 0 for neither.
  return mark >= 0 ? 1 : t.commentUnderClick >= 0 ? 2 : 0;
}

// ---- typing a comment ----

int CChartComments::TakeEditorComment(bool evenEmpty) {
  // Closes the editor and appends its text as a new comment. Returns the index of that comment, or
  // -1 when there is no editor or the text is empty and evenEmpty is false.
  CChartViewTools& tools = m_objects;
  CChartCommentEditor* editor = tools.editor;
  if (!editor) return -1;
  // Fitted first, so that the rectangle read next belongs to the final text.
  editor->FitToText();
  const CChartRect rect = editor->GetRect();
  const std::string text = CleanCommentText(editor->GetText());
  // The modes end and the editor is hidden before the test for empty text, so a discarded edit
  // leaves comment mode as well.
  tools.editing = false;
  tools.commentMode = 0;
  editor->Show(false);
  if (text.empty() && !evenEmpty) return -1;
  CChartComment comment = CommentFromDefaults(AppSettings());
  comment.rect = rect;
  comment.text = text;
  m_coords.XToBar(rect.left, comment.bar);
  m_coords.YToValue(rect.top, 0, comment.value);
  // The time is looked up from the bar, so it has to follow XToBar.
  comment.time = m_coords.GetBarTime(comment.bar);
  tools.comments.push_back(comment);
  return static_cast<int>(tools.comments.size()) - 1;
}

void CChartComments::EndEdit() {
  // An empty text is dropped here, whereas OnEditDone keeps it.
  TakeEditorComment(false);
  m_site.Redraw(0);
}

int CChartComments::OnEditDone() {
  CChartViewTools& t = m_objects;
  if (!t.editor || !t.editor->IsVisible()) return 0;
  // Even an empty comment is kept, because the property sheet opened below can still supply its
  // text.
  const int i = TakeEditorComment(true);
  // EditComment takes the selected comment, so the new one has to be selected before that call.
  t.selectedComment = i;
  t.commentUnderClick = i;
  if (ValidIndex(i, t.comments.size())) t.selectionRect = t.comments[static_cast<size_t>(i)].rect;
  m_site.Redraw(0);
  EditComment();
  return 0;
}

void CChartComments::PlaceNumbered(CChartPoint point) {
  CChartComment comment = CommentFromDefaults(AppSettings());
  // The number has 16 bits to fit the low half of markWord.
  const uint16_t number = m_objects.nextNumber++;
  comment.text = NumberText(number);
  // Top byte shape, bit 16 the numbered flag, low half the number: shape 2 with number 5 gives
  // 0x02010005.
  comment.markWord = (comment.markWord & 0xFF000000u) | (1u << 16) | number;
  comment.rect = MeasureBox(comment, comment.text, point);
  m_coords.XToBar(comment.rect.left, comment.bar);
  m_coords.YToValue(comment.rect.top, 0, comment.value);
  comment.time = m_coords.GetBarTime(comment.bar);
  m_objects.comments.push_back(comment);
  m_site.Redraw(0);
}

bool CChartComments::OnButtonDown(CChartPoint point) {
  CChartViewTools& t = m_objects;
  // The selection follows every press, whatever mode is on. The result tells whether the click was
  // used up; starting a drag still returns false.
  t.commentUnderClick = t.HitTestComment(point);
  t.selectedComment = t.commentUnderClick;
  if (ValidIndex(t.selectedComment, t.comments.size()))
    t.selectionRect = t.comments[static_cast<size_t>(t.selectedComment)].rect;
  else
    t.selectionRect = {};
  // In comment mode a click closes an open editor, opens one on a free spot, or, on a comment or
  // without an editor, just leaves the mode.
  if (t.commentMode) {
    CChartCommentEditor* editor = t.editor;
    if (editor && editor->IsVisible()) {
      EndEdit();
    } else if (t.commentUnderClick < 0 && editor) {
      // A click beside a price offers that price as the text.
      editor->SetFont(AppSettings().m_lfComment);
      editor->SetText(std::string());
      // Starts at the click and is handed to PrepareValueLabel; whatever value it holds afterwards
      // becomes the editor's top.
      int32_t y = point.y;
      m_view->PrepareValueLabel(point, y);
      editor->MoveTo({point.x, y});
      editor->Show(true);
      // From here on MeasureBox leaves the editor alone and returns a comment's present rectangle.
      t.editing = true;
    } else {
      t.commentMode = 0;
    }
    return true;
  }
  if (t.numberMode) {
    // Good for one click only. A click on an existing comment places no number and falls through
    // to dragging that comment.
    t.numberMode = 0;
    if (t.commentUnderClick < 0) {
      PlaceNumbered(point);
      return true;
    }
  }
  if (ValidIndex(t.commentUnderClick, t.comments.size())) {
    // Both rectangles start from the comment's own, so a release without any movement still gives
    // EndDrag a valid box.
    t.commentStart = t.commentMoved = t.comments[static_cast<size_t>(t.commentUnderClick)].rect;
    t.commentDrag = true;
    t.commentDown = point;
  }
  return false;
}

void CChartComments::EndDrag() {
  CChartViewTools& t = m_objects;
  t.commentDrag = false;
  if (!ValidIndex(t.commentUnderClick, t.comments.size())) return;
  CChartComment& c = t.comments[static_cast<size_t>(t.commentUnderClick)];
  CChartRect r = t.commentMoved;
  const int32_t width = r.Width();
  // The anchor bar is the one under the middle of the box, matching Draw, which centres the box on
  // its bar.
  m_coords.XToBar(r.left + width / 2, c.bar);
  m_coords.YToValue(r.top, 0, c.value);
  c.time = m_coords.GetBarTime(c.bar);
  // Back onto the anchor: centred on its bar, the top at its value.
  int32_t x = r.left + width / 2;
  int32_t y = r.top;
  m_coords.BarToX(0, c.bar, x);
  m_coords.ValueToY(0, c.value, y);
  // Taken before r.top changes, so the bottom moves by the same amount and the height is kept. A
  // box of 100 to 140 by 50 to 68 whose bar lies at 123 and value at 52 becomes 103 to 143 by 52
  // to 70.
  const int32_t dy = y - r.top;
  r.left = x - width / 2;
  r.right = r.left + width;
  r.top = y;
  r.bottom += dy;
  c.rect = r;
  if (t.selectedComment == t.commentUnderClick) t.selectionRect = r;
  m_site.Redraw(0);
}

// Gives the text, date and weekday of the numbered comment under the point, and an empty string
// for a plain comment or none.
std::string CChartComments::NumberedTip(CChartPoint point) const {
  const int i = m_objects.HitTestComment(point);
  if (!ValidIndex(i, m_objects.comments.size())) return {};
  const CChartComment& c = m_objects.comments[static_cast<size_t>(i)];
  if (!c.IsNumbered()) return {};
  std::string text = c.text.empty() ? std::string(10, ' ') : c.text;
  const CTimeKey& k = c.time;
  const int month = k.GetMonth();
  // Without a usable date the tip is the text alone; this check also keeps the index into kMonths
  // within its range.
  if (month < 1 || month > 12 || k.GetDay() < 1 || k.GetYear() < 1) return text;
  const int hour = k.GetHour() < 0 ? 0 : k.GetHour();
  // Hours 0 and 12 both show as 12, and 13 shows as 1; AM or PM below comes from the 24-hour
  // value. Negative time fields count as 0.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char date[96];
  std::snprintf(date, sizeof date, "%02d %s %04d %02d:%02d:%02d %s", k.GetDay(), kMonths[month - 1], k.GetYear(),
                hour12, k.GetMinute() < 0 ? 0 : k.GetMinute(), k.GetSecond() < 0 ? 0 : k.GetSecond(),
                hour < 12 ? "AM" : "PM");
  text += "\n\r";
  text += date;
  text += "\n\r";
  text += kWeekdays[Weekday(k.GetYear(), month, k.GetDay())];
  return text;
}

// ---- property sheets ----

void CChartComments::EditComment() {
  CChartViewTools& t = m_objects;
  // The selected comment comes first; the one last clicked serves only when nothing is selected.
  const int i = t.selectedComment >= 0 ? t.selectedComment : t.commentUnderClick;
  if (!ValidIndex(i, t.comments.size())) return;
  IChartCommandHost& h = m_site.CommandHost();
  if (!h.Serves(EChartCommandCall::kEditComment)) {
    m_site.SayCommand(kMenuCmdObjectProperties, kNoSheet);
    return;
  }
  // The sheet works on a copy, so cancelling leaves the comment as it was.
  CChartComment edited = t.comments[static_cast<size_t>(i)];
  if (!h.EditComment(edited)) return;
  // The sheet may have run anything: look the comment up again.
  if (!ValidIndex(i, t.comments.size())) return;
  CChartComment& c = t.comments[static_cast<size_t>(i)];
  // Copied field by field, so that the rectangle and the anchor of the stored comment are not
  // replaced by those of the copy.
  c.text = CleanCommentText(edited.text);
  c.anchorToData = edited.anchorToData;
  c.textColor = edited.textColor;
  c.font = edited.font;
  c.frameColorIndex = edited.frameColorIndex;
  c.frameStyle = edited.frameStyle;
  c.frameWidth = edited.frameWidth;
  c.fillColorIndex = edited.fillColorIndex;
  // Only the shape byte is taken over; the numbered flag stays, and the number is handled below.
  c.markWord = (c.markWord & 0x00FFFFFFu) | (edited.markWord & 0xFF000000u);
  // The look becomes the default of new comments.
  CAppSettings& s = AppSettings();
  s.m_bCommentAnchorToData = c.anchorToData;
  s.m_clrComment = c.textColor;
  s.m_lfComment = c.font;
  s.m_nCommentFrameColor = static_cast<uint32_t>(c.frameColorIndex);
  s.m_nCommentFrameStyle = c.frameStyle;
  s.m_nCommentFrameWidth = c.frameWidth;
  s.m_nCommentFillColor = static_cast<uint32_t>(c.fillColorIndex);
  s.m_nCommentShape = c.GetShape();
  s.SaveCommentShape();
  const CChartPoint topLeft{c.rect.left, c.rect.top};
  if (c.IsNumbered()) {
    const uint16_t number = static_cast<uint16_t>(edited.markWord & 0xFFFF);
    c.markWord = (c.markWord & 0xFFFF0000u) | number;
    // Numbering goes on from the edited number: after 7 the next comment gets 8, and after 65535
    // it starts again at 0.
    t.nextNumber = static_cast<uint16_t>(number + 1);
    c.rect = MeasureBox(c, NumberText(number), topLeft);
    c.time = edited.time;
    // The bar is found again from the edited time, so the anchor follows a changed date. With a
    // negative bar Draw would leave the box where it is.
    c.bar = m_coords.FindBar(0, c.time);
  } else {
    c.rect = MeasureBox(c, c.text, topLeft);
  }
  if (t.selectedComment == i) t.selectionRect = c.rect;
  m_site.Redraw(0);
}

void CChartComments::EditMark() {
  CChartViewTools& t = m_objects;
  const int i = t.selectedMark;
  if (!ValidIndex(i, t.marks.size())) return;
  IChartCommandHost& h = m_site.CommandHost();
  if (!h.Serves(EChartCommandCall::kEditMark)) {
    m_site.SayCommand(kMenuCmdObjectProperties, kNoSheet);
    return;
  }
  CChartMark edited = t.marks[static_cast<size_t>(i)];
  // The index is checked again after the sheet closes, since the marks may have changed while it
  // was open.
  if (!h.EditMark(edited) || !ValidIndex(i, t.marks.size())) return;
  CChartMark& m = t.marks[static_cast<size_t>(i)];
  m.arrowLength = edited.arrowLength;
  m.arrowHeight = edited.arrowHeight;
  m.arrowWidth = edited.arrowWidth;
  m.anchored = edited.anchored;
  m.borderIndex = edited.borderIndex;
  m.fillIndex = edited.fillIndex;
  // Has to come after both colour indexes are written, as it works from them.
  m.ApplyColorIndexes();
  // The look becomes the default of new marks of the same kind.
  CAppSettings& s = AppSettings();
  s.m_bMarkAnchor = m.anchored ? 1 : 0;
  // Kind 1 stores into the up-arrow defaults; a mark of any other kind stores into the down-arrow
  // ones.
  const bool up = m.kind == 1;
  (up ? s.m_nMarkUpArrowLong : s.m_nMarkDownArrowLong) = m.arrowLength;
  (up ? s.m_nMarkUpArrowHeight : s.m_nMarkDownArrowHeight) = m.arrowHeight;
  (up ? s.m_nMarkUpArrowWidth : s.m_nMarkDownArrowWidth) = m.arrowWidth;
  (up ? s.m_nMarkUpBorderColor : s.m_nMarkDownBorderColor) = static_cast<uint32_t>(m.borderIndex);
  (up ? s.m_nMarkUpFillColor : s.m_nMarkDownFillColor) = static_cast<uint32_t>(m.fillIndex);
  s.SaveMarks();
  m_site.Redraw(0);
}

// ---- drawing ----

void CChartComments::Draw(CChartDC& dc) {
  CChartViewTools& t = m_objects;
  if (t.comments.empty()) return;
  const bool printing = dc.IsPrinting();
  for (size_t i = 0; i < t.comments.size(); ++i) {
    // Not a copy: the rectangle worked out below is stored in the comment, so code that reads it
    // later sees the place last drawn.
    CChartComment& c = t.comments[i];
    const bool selected = static_cast<int>(i) == t.selectedComment;
    // An anchored comment follows its bar and value; a comment whose bar
    // went keeps its place.
    if (c.anchorToData && c.bar >= 0) {
      int32_t x = 0;
      int32_t y = 0;
      if (m_coords.BarToX(0, c.bar, x) && m_coords.ValueToY(0, c.value, y)) {
        const int32_t w = c.rect.Width();
        const int32_t h = c.rect.Height();
        c.rect = {x - w / 2, y, x - w / 2 + w, y + h};
        // During a drag the selection rectangle is left alone, and the dragged box is drawn from
        // commentMoved instead.
        if (!t.commentDrag && selected) t.selectionRect = c.rect;
      }
    }
    // The dragged rectangle wins over the selection rectangle, and that one over the comment's
    // own.
    CChartRect box = c.rect;
    if (selected && t.commentDrag)
      box = t.commentMoved;
    else if (selected && !t.selectionRect.IsEmpty())
      box = t.selectionRect;
    int style = c.frameStyle;
    const EChartPenStyle pen = PenStyleOf(LineStyleFromIndex(style));
    int frameIndex = c.frameColorIndex;
    const ChartColor frame = ColorFromIndex(frameIndex);
    // A negative fill index means no fill, so what lies behind the comment shows through.
    const bool filled = c.fillColorIndex >= 0;
    int fillIndex = c.fillColorIndex;
    const ChartColor fill = filled ? ColorFromIndex(fillIndex) : 0;
    dc.Save();
    dc.SetPen(frame, std::max(1, c.frameWidth), pen);
    CChartFont font;
    // A negative lfHeight is a normal way to give a font's character height, so its size is used;
    // 0 falls back to 12.
    font.height = c.font.lfHeight == 0 ? 12 : std::abs(c.font.lfHeight);
    font.weight = c.font.lfWeight >= 700 ? 700 : 0;
    font.italic = c.font.lfItalic != 0;
    // A face name without its terminating NUL (a damaged record) is not read past its field.
    font.face = c.font.FaceName().size() < LogFont::kFaceSize ? c.font.lfFaceName : "Arial";
    dc.SetFont(font);
    dc.SetTextColor(c.textColor);
    dc.SetTransparentText();
    // A numbered comment shows its number, even when its text says something else; that text
    // appears in NumberedTip.
    const std::string text = c.IsNumbered() ? NumberText(c.GetNumber()) : c.text;
    if (c.GetShape() == kCommentRectangle) {
      if (printing) {
        // The box was measured for the screen, so for printing it is widened to the text size on
        // the printing device. It only grows, to the right and downwards, before the one-pixel
        // margin.
        const CChartSize size = dc.GetUtf8TextExtent(text);
        box.right = std::max(box.right, box.left + size.cx);
        box.bottom = std::max(box.bottom, box.top + size.cy);
        box.Inflate(1, 1);
      }
      if (filled) dc.FillRect(box, fill);
      dc.DrawUtf8Text(box, text);
      if (pen != EChartPenStyle::kNone) {
        dc.DrawLine(box.left, box.top, box.right, box.top);
        dc.DrawLine(box.right, box.top, box.right, box.bottom);
        dc.DrawLine(box.right, box.bottom, box.left, box.bottom);
        dc.DrawLine(box.left, box.bottom, box.left, box.top);
      }
    } else {
      // A copy carries the box being drawn, so ShapeRect works from the dragged or selected place
      // without changing the stored comment.
      CChartComment shaped = c;
      shaped.rect = box;
      if (filled)
        dc.SetBrush(fill);
      else
        dc.SetNullBrush();
      // Every shape but the rectangle is drawn as an ellipse; the difference between them comes
      // from ShapeRect.
      dc.Ellipse(shaped.ShapeRect());
      dc.DrawUtf8Text(box, text);
    }
    if (selected) {
      const CChartRect& handles = box;
      const ChartColor grey = ChartRgb(127, 127, 127);
      // Four grey squares, 4 pixels a side and centred on the corners, mark the selected comment.
      dc.FillRect({handles.left - 2, handles.top - 2, handles.left + 2, handles.top + 2}, grey);
      dc.FillRect({handles.right - 2, handles.top - 2, handles.right + 2, handles.top + 2}, grey);
      dc.FillRect({handles.left - 2, handles.bottom - 2, handles.left + 2, handles.bottom + 2}, grey);
      dc.FillRect({handles.right - 2, handles.bottom - 2, handles.right + 2, handles.bottom + 2}, grey);
    }
    // Pairs with the Save of this pass, so pen, font and brush do not carry over to the next
    // comment.
    dc.Restore();
  }
}
