// What the interpreter works on and gives back: one bar as the formula
// language sees it, and the record of one statement at one bar.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

// The formula language's "no value" mark (compared within 1e-6).
inline constexpr double kTechNoValue = -999999.9;
// What a reference to another technique gives when it yields no record.
inline constexpr double kTechNoRecord = -999999.0;

struct CTechBar {
  double open = 0.0;
  double close = 0.0;
  double high = 0.0;
  double low = 0.0;
  double volume = 0.0;
  double turnover = 0.0;
  CTechBar* prev = nullptr;
  CTechBar* next = nullptr;
  int32_t index = 0;  // 0 for the oldest bar
};

// Statement kinds.
enum ETechStatementKind : int32_t {
  kTechStmtNew = -1,  // also a statement that is a bare expression
  kTechStmtEmpty = 0,
  kTechStmtComment = 1,
  kTechStmtInput = 2,
  kTechStmtVariable = 3,
  kTechStmtLine = 4,
  kTechStmtText = 5,
  kTechStmtShape = 6,
};

class CTechStatement {
 public:
  CTechStatement() = default;
  CTechStatement(const CTechStatement&) = default;
  virtual ~CTechStatement() = default;
  virtual CTechStatement& operator=(const CTechStatement& other) {
    m_nNoValue = other.m_nNoValue;
    m_nKind = other.m_nKind;
    m_strName = other.m_strName;
    m_dValue = other.m_dValue;
    return *this;
  }

  int32_t m_nNoValue = 0;
  int32_t m_nKind = kTechStmtNew;
  // The variable or line name; "Drawtext <n>" / "Drawshape <n>" for marks.
  std::string m_strName;
  double m_dValue = kTechNoValue;
};

class CTechTextRecord : public CTechStatement {
 public:
  CTechTextRecord& operator=(const CTechStatement& other) override {
    CTechStatement::operator=(other);
    if (const auto* t = dynamic_cast<const CTechTextRecord*>(&other)) {
      m_bCondition = t->m_bCondition;
      m_strText = t->m_strText;
    }
    return *this;
  }
  bool m_bCondition = false;
  std::string m_strText;
};

// Shape types: 1 up arrow, 2 down arrow, 3 up triangle, 4 down triangle.
class CTechShapeRecord : public CTechStatement {
 public:
  CTechShapeRecord& operator=(const CTechStatement& other) override {
    CTechStatement::operator=(other);
    if (const auto* s = dynamic_cast<const CTechShapeRecord*>(&other)) {
      m_bCondition = s->m_bCondition;
      m_nShape = s->m_nShape;
    }
    return *this;
  }
  bool m_bCondition = false;
  int32_t m_nShape = 0;
};

inline bool IsTechNoValue(double v) { return std::fabs(v - kTechNoValue) < 1e-6; }
