/*
 * Forwards technique lookups and the commit of edits to m_library, and requests for the editor to
 * the m_editor callback.
 */
#include "formula/study/tech_library_face.h"

#include "formula/tech_library.h"

std::vector<std::string> CTechLibraryFace::GetNames() const {
  std::vector<std::string> names;
  m_library.GetTechniqueNames(names);
  return names;
}

CTechnique* CTechLibraryFace::FindTechnique(std::string_view name) const { return m_library.FindTechnique(name); }

CTechnique* CTechLibraryFace::GetReplacement(const CTechnique* old) const { return m_library.GetReplacement(old); }

bool CTechLibraryFace::IsDeleted(const CTechnique* technique) const { return m_library.IsRemoved(technique); }

void CTechLibraryFace::ClearEditRecords() { m_library.CommitEdits(); }

// False means no editor callback is set. True says only that it was called, not that a technique
// was changed.
bool CTechLibraryFace::RunEditor(const std::string& initialName) const {
  if (!m_editor) return false;
  m_editor(initialName);
  return true;
}
