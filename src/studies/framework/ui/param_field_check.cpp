/*
 * Turns the text of a page's number edits into checked numbers and fills combo boxes from
 * comma-separated texts. The three readers each build a CParamCheck and hand it to Read, which
 * runs the common text check. An empty message means the text passed; otherwise Refuse shows the
 * message and takes the user back to the edit. The list filler gets its text through TextOr, so a
 * missing string resource falls back to the caller's literal.
 */
#include "studies/framework/ui/param_field_check.h"

#include <QtCore/QLocale>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <string>

#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "studies/framework/study_params.h"

namespace paramfields {

namespace {

// The result is false in every case, so Read can refuse and fail in one expression. The text is
// selected so that typing replaces it.
bool Refuse(QWidget* page, QLineEdit* edit, const QString& text) {
  GetPromptService().ShowMessage(page, text, EPromptIcon::kWarning);
  edit->setFocus();
  edit->selectAll();
  return false;
}

}  // namespace

namespace {

// The edit's text by the pages' common check; refused with its message.
bool Read(QWidget* page, QLineEdit* edit, const CParamCheck& check, double& value) {
  const std::string message = CheckParamText(UiBytes(edit->text()), check, &value);
  return message.empty() || Refuse(page, edit, UiText(message));
}

}  // namespace

bool ReadInt(QWidget* page, QLineEdit* edit, int64_t& value, std::optional<int64_t> min, std::optional<int64_t> max) {
  CParamCheck check = SignedCheck();
  // One bound is enough to switch the range on; the open side keeps the type's own limit, so min 1
  // without max gives 1 to typeHigh.
  if (min || max) {
    check.ranged = true;
    check.low = min ? static_cast<double>(*min) : check.typeLow;
    check.high = max ? static_cast<double>(*max) : check.typeHigh;
  }
  double number = 0.0;
  if (!Read(page, edit, check, number)) return false;
  // Reached only after the check passed, so a refused text leaves the caller's value unchanged.
  value = static_cast<int64_t>(number);
  return true;
}

bool ReadUnsigned(QWidget* page, QLineEdit* edit, int64_t& value) {
  CParamCheck check = UnsignedCheck();
  check.typeHigh = 2147483647.0;  // the values land in 32-bit ints
  double number = 0.0;
  if (!Read(page, edit, check, number)) return false;
  value = static_cast<int64_t>(number);
  return true;
}

bool ReadDouble(QWidget* page, QLineEdit* edit, double& value) { return Read(page, edit, DoubleCheck(), value); }

void FillListFromString(QComboBox* box, int id, const char* fallback, int maxEntries) {
  const QString list = TextOr(id, fallback);
  box->clear();
  qsizetype start = 0;
  // Text after the last comma is dropped: "a,b,c" gives a and b, while "a,b,c," gives all three. A
  // negative maxEntries means no limit.
  for (qsizetype comma = list.indexOf(QLatin1Char(',')); comma >= 0; comma = list.indexOf(QLatin1Char(','), start)) {
    if (maxEntries >= 0 && box->count() >= maxEntries) break;
    box->addItem(list.mid(start, comma - start));
    start = comma + 1;
  }
}

QString TextOr(int id, const char* fallback) { return HasResString(id) ? ResText(id) : QString::fromUtf8(fallback); }

QString NumberText(int64_t value) { return QString::number(value); }

QString NumberText(double value) {
  // The shortest text that reads back as the value, in the "C" form.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace paramfields
