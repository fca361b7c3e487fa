// The values of the user-formula parameter page: the technique of the
// formula library a user-formula study runs declares named inputs with
// default values; the page edits a copy of the study's map from input name
// to value text, which the sheet's creator copies back after OK.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "studies/framework/study_params.h"

// What the page needs of a formula-library technique. The formula
// interpreter implements it; the page never owns one.
class CFormulaTechnique {
 public:
  virtual ~CFormulaTechnique() = default;
  // The technique's name (the caption of its study's sheet).
  virtual std::string GetName() const = 0;
  virtual int GetInputCount() const = 0;
  // Name of input k (may be empty) and its default value.
  virtual std::string GetInputName(int input) const = 0;
  virtual double GetInputDefault(int input) const = 0;
};

using CFormulaInputMap = std::map<std::string, std::string>;

class CStdCustomParaData : public CStudyParamData {
 public:
  // One row of the page: an input's name and the text its edit starts with.
  struct Input {
    std::string name;
    std::string text;
  };

  CStdCustomParaData();

  const char* GetPageClassName() const override { return "CStdCustomParaPage"; }
  // Remembers the technique and, when a map is given, copies its entries.
  void SetFormula(const CFormulaTechnique* technique, const CFormulaInputMap* values);
  // The page keeps no default string: its values come from the map only.
  void LoadValues(const CAppSettings&) override {}
  void ApplyValues(CAppSettings&) override {}

  // The technique's inputs in its order: the stored text, else the
  // default value at full precision. Empty without a technique.
  std::vector<Input> GetInputs() const;
  // Apply: the text typed for an input, kept as typed.
  void SetInputText(const std::string& name, const std::string& text) { m_inputValues[name] = text; }
  // A default value as the page shows it: the shortest text that reads
  // back as the same number ("2.75", "14").
  static std::string FormatDefault(double value);

  const CFormulaTechnique* m_pTechnique = nullptr;  // not owned
  CFormulaInputMap m_inputValues;
};
