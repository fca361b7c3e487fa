#include "studies/framework/param_formula.h"

#include <charconv>
#include <cmath>

namespace {

// The page has no name id and no default string of its own.
constexpr int kNoNameId = 0;

}  // namespace

CStdCustomParaData::CStdCustomParaData() : CStudyParamData(nullptr, kNoNameId, false) {}

void CStdCustomParaData::SetFormula(const CFormulaTechnique* technique, const CFormulaInputMap* values) {
  m_pTechnique = technique;
  if (values)
    for (const auto& [name, text] : *values) m_inputValues[name] = text;
}

std::vector<CStdCustomParaData::Input> CStdCustomParaData::GetInputs() const {
  std::vector<Input> inputs;
  if (!m_pTechnique) return inputs;
  const int count = m_pTechnique->GetInputCount();
  for (int k = 0; k < count; ++k) {
    Input input;
    input.name = m_pTechnique->GetInputName(k);
    const auto stored = m_inputValues.find(input.name);
    input.text = stored != m_inputValues.end() ? stored->second : FormatDefault(m_pTechnique->GetInputDefault(k));
    inputs.push_back(std::move(input));
  }
  return inputs;
}

std::string CStdCustomParaData::FormatDefault(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0.0) value = 0.0;  // no "-0"
  // Plain decimals for the values a formula input has; the exponent form
  // only for magnitudes a fixed text would spell out digit by digit.
  char text[64];
  const auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, format);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}
