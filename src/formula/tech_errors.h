// Faults in a formula travel as exceptions: a kind, a message already in
// the interface language, the position within the statement and the
// statement's number.
#pragma once

#include <cstdint>
#include <string>

enum ETechErrorKind : int32_t {
  kTechErrSyntax = 0,
  kTechErrFunctionUnknown = 1,
  kTechErrVariableUnknown = 2,
  kTechErrVariableDuplicate = 3,
  kTechErrLineDuplicate = 4,
};

class CTechniqueException {
 public:
  CTechniqueException(int32_t kind, std::string message, int32_t position, int32_t line);
  virtual ~CTechniqueException() = default;
  std::string GetMessage() const { return m_strMessage; }

  int32_t m_nKind;
  std::string m_strMessage;
  int32_t m_nPosition;
  int32_t m_nLine;
};

class CTESyntax : public CTechniqueException {
 public:
  CTESyntax(int32_t position, int32_t line);
};
class CTEFunctionUnknown : public CTechniqueException {
 public:
  CTEFunctionUnknown(const std::string& name, int32_t position, int32_t line);
};
class CTEVaribleUnknown : public CTechniqueException {
 public:
  CTEVaribleUnknown(const std::string& name, int32_t position, int32_t line);
};
class CTEVaribleDuplicate : public CTechniqueException {
 public:
  CTEVaribleDuplicate(const std::string& name, int32_t position, int32_t line);
};
class CTELineDuplicate : public CTechniqueException {
 public:
  CTELineDuplicate(const std::string& name, int32_t position, int32_t line);
};

// The interface language (1 English, else Chinese) and whether the system
// shows GB text, as the messages are built. Tests set them; by default the
// settings' language and the shell's code-page kind are read.
void SetTechMessageLanguage(int32_t language, int32_t codePageKind);
void ResetTechMessageLanguage();
