// The formula library as the chart's technique commands use it: the names
// for the "Custom Study" menu, the look-up of a chosen name, and what the
// editor changed (replaced and deleted records) until the chart has
// re-pointed its studies and the edits are committed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CTechLibrary;
class CTechnique;

class CTechLibraryFace {
 public:
  // Runs the formula editor modally with a technique's name preselected
  // (empty for none); the window layer installs it.
  using EditorRunner = std::function<void(const std::string& initialName)>;

  explicit CTechLibraryFace(CTechLibrary& library, EditorRunner editor = {})
      : m_library(library), m_editor(std::move(editor)) {}

  // The technique names in menu order (ascending bytes).
  std::vector<std::string> GetNames() const;
  CTechnique* FindTechnique(std::string_view name) const;
  // The record that took the place of `old` in the editor, or null.
  CTechnique* GetReplacement(const CTechnique* old) const;
  bool IsDeleted(const CTechnique* technique) const;
  // Frees the replaced and deleted records and saves "technique.dat"; every
  // study must have been re-pointed or removed first.
  void ClearEditRecords();
  // False when no editor is installed.
  bool RunEditor(const std::string& initialName) const;
  void SetEditor(EditorRunner editor) { m_editor = std::move(editor); }

 private:
  CTechLibrary& m_library;
  EditorRunner m_editor;
};
