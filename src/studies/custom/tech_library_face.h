// The formula library as the chart's technique commands use it: the names
// for the "Custom Study" menu, the look-up of a chosen name, the study a
// chosen technique puts on a chart, and what the editor changed (replaced
// and deleted records) until the charts have re-pointed their studies and
// the edits are committed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_context_menu.h"

class IChartStudyTarget;
class CStudyCustom;
class CTechLibrary;
class CTechnique;
class IStudyCommandHost;

class CTechLibraryFace : public CChartFormulaLibrary {
 public:
  // Runs the formula editor modally with a technique's name preselected
  // (empty for none); the window layer installs it.
  using EditorRunner = std::function<void(const std::string& initialName)>;

  // `commands` runs the insert sheet (none: nothing is inserted); it
  // outlives the face.
  explicit CTechLibraryFace(CTechLibrary& library, EditorRunner editor = {}, IStudyCommandHost* commands = nullptr)
      : m_library(library), m_editor(std::move(editor)), m_commands(commands) {}

  // The technique names in menu order (ascending bytes).
  std::vector<std::string> GetNames() const override;
  CTechnique* FindTechnique(const std::string& name) const override;
  // The record that took the place of `old` in the editor, or null.
  CTechnique* GetReplacement(const CTechnique* old) const override;
  bool IsDeleted(const CTechnique* technique) const override;
  // Frees the replaced and deleted records and saves "technique.dat"; every
  // study must have been re-pointed or removed first.
  void ClearEditRecords() override;
  bool HasEditor() const override { return static_cast<bool>(m_editor); }
  void RunEditor(const std::string& initialName) override;
  void SetEditor(EditorRunner editor) { m_editor = std::move(editor); }

  // The "Custom Study" item of technique `index` of GetNames: the insert
  // sheet (pane by the technique's placement, its parameters, five line
  // styles), then a user-formula study of it on the chosen pane.
  bool CanInsertStudy() const override { return true; }
  void InsertStudy(IChartStudyTarget& view, int index) override;
  // The study the last InsertStudy attached, or null.
  CStudyCustom* LastInserted() const { return m_lastInserted; }

  // Points every user-formula study of `view` at the library's technique
  // of its name (none: the study shows that it was removed), marks it for
  // a new computation and redraws. Run on every open chart after an edit,
  // before the commit frees the old records.
  static void RepointStudies(IChartStudyTarget& view, const CTechLibrary& library);

 private:
  CTechLibrary& m_library;
  EditorRunner m_editor;
  IStudyCommandHost* m_commands;
  CStudyCustom* m_lastInserted = nullptr;
};
