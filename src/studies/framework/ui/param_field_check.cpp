#include "studies/framework/ui/param_field_check.h"

#include <QtCore/QLocale>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <string>

#include "platform/format.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace paramfields {

namespace {

bool Refuse(QWidget* page, QLineEdit* edit, const QString& text) {
  GetPromptService().ShowMessage(page, text, EPromptIcon::kWarning);
  edit->setFocus();
  edit->selectAll();
  return false;
}

}  // namespace

bool ReadInt(QWidget* page, QLineEdit* edit, int64_t& value, std::optional<int64_t> min, std::optional<int64_t> max) {
  const std::string text = UiBytes(edit->text().trimmed());
  int32_t number = 0;
  size_t used = 0;
  if (!ParseInt(text, number, &used) || used != text.size())
    return Refuse(page, edit, QStringLiteral("Please enter an integer."));
  if ((min && number < *min) || (max && number > *max))
    return Refuse(
        page, edit,
        QStringLiteral("Please enter an integer between %1 and %2.").arg(min.value_or(0)).arg(max.value_or(0)));
  value = number;
  return true;
}

bool ReadUnsigned(QWidget* page, QLineEdit* edit, int64_t& value) {
  const std::string text = UiBytes(edit->text().trimmed());
  int32_t number = 0;
  size_t used = 0;
  if (!ParseInt(text, number, &used) || used != text.size() || number < 0)
    return Refuse(page, edit, QStringLiteral("Please enter a positive integer."));
  value = number;
  return true;
}

bool ReadDouble(QWidget* page, QLineEdit* edit, double& value) {
  const std::string text = UiBytes(edit->text().trimmed());
  double number = 0.0;
  size_t used = 0;
  if (!ParseDouble(text, number, &used) || used != text.size())
    return Refuse(page, edit, QStringLiteral("Please enter a number."));
  value = number;
  return true;
}

void FillListFromString(QComboBox* box, int id, const char* fallback, int maxEntries) {
  const QString list = TextOr(id, fallback);
  box->clear();
  qsizetype start = 0;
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
