/*
 * Builds the exceptions that report a fault in a formula, with the message text fixed at the
 * moment of the throw. Each derived constructor picks its kind and its pair of English and Big5
 * texts, has Message choose and finish one of them, and hands the result to the base class, which
 * just stores it. A later change of language therefore leaves an exception already made as it was.
 */
#include "formula/tech_errors.h"

#include <optional>
#include <utility>

#include "platform/textconv.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"

namespace {

// Language and code-page kind, held as one pair so that an override replaces both; while empty,
// Message asks the settings and the shell afresh for each text.
std::optional<std::pair<int32_t, int32_t>> g_language;

// The English text, or the Big5 one (made GB on a GB system).
std::string Message(const char* english, const char* big5, const std::string& name, bool withName) {
  const int32_t language = g_language ? g_language->first : AppSettings().m_nLanguage;
  const int32_t codePage = g_language ? g_language->second : GetSystemCodePageKind();
  std::string text = language == 1 ? english : big5;
  // The fixed texts that take a name end with an open parenthesis, which is closed here: "Unknown
  // Function (" with FOO gives "Unknown Function (FOO)".
  if (withName) text += name + ")";
  // Converted last, so the name goes through the conversion together with the Big5 text around it.
  if (language != 1 && codePage == 2) text = Big5ToGB(text);
  return text;
}

}  // namespace

void SetTechMessageLanguage(int32_t language, int32_t codePageKind) {
  g_language = std::make_pair(language, codePageKind);
}
void ResetTechMessageLanguage() { g_language.reset(); }

CTechniqueException::CTechniqueException(int32_t kind, std::string message, int32_t position, int32_t line)
    : m_nKind(kind), m_strMessage(std::move(message)), m_nPosition(position), m_nLine(line) {}

// 語法錯誤
CTESyntax::CTESyntax(int32_t position, int32_t line)
    : CTechniqueException(kTechErrSyntax, Message("Syntax Error", "\xBBy\xAAk\xBF\xF9\xBB~", "", false), position,
                          line) {}
// 未知函數 (
CTEFunctionUnknown::CTEFunctionUnknown(const std::string& name, int32_t position, int32_t line)
    : CTechniqueException(kTechErrFunctionUnknown,
                          Message("Unknown Function (", "\xA5\xBC\xAA\xBE\xA8\xE7\xBC\xC6 (", name, true), position,
                          line) {}
// 未知變量 (
CTEVaribleUnknown::CTEVaribleUnknown(const std::string& name, int32_t position, int32_t line)
    : CTechniqueException(kTechErrVariableUnknown,
                          Message("Unknown Varible (", "\xA5\xBC\xAA\xBE\xC5\xDC\xB6q (", name, true), position, line) {
}
// 重複變量定義 (
CTEVaribleDuplicate::CTEVaribleDuplicate(const std::string& name, int32_t position, int32_t line)
    : CTechniqueException(kTechErrVariableDuplicate,
                          Message("Redefinition Varible (", "\xAD\xAB\xBD\xC6\xC5\xDC\xB6q\xA9w\xB8q (", name, true),
                          position, line) {}
// 重複線名定義 (
CTELineDuplicate::CTELineDuplicate(const std::string& name, int32_t position, int32_t line)
    : CTechniqueException(kTechErrLineDuplicate,
                          Message("Redefinition Line (", "\xAD\xAB\xBD\xC6\xBDu\xA6W\xA9w\xB8q (", name, true),
                          position, line) {}
