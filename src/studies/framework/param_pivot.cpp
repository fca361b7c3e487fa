/*
 * Moves the six pivot point values between the caller's variables, the fields a page edits and one
 * default string in the settings. Loading takes either the string or the variables, depending on
 * m_useDefaults; applying writes both. SetParameters has to run first for the variables to take
 * part, since they are reached only through the pointers it keeps. Count and interval are brought
 * into range in both directions.
 */
#include "studies/framework/param_pivot.h"

#include <string_view>

#include "platform/format.h"
#include "settings/app_settings.h"

namespace {

constexpr const char* kStem = "PP";

int32_t Flag(int32_t value) { return value != 0 ? 1 : 0; }

}  // namespace

CStdPivotalPointParaData::CStdPivotalPointParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdPivotalPointParaData::SetParameters(uint16_t* interval, uint16_t* notRescaled, uint16_t* limit,
                                             uint16_t* limitCount, uint16_t* showR3S3, uint16_t* showLabel) {
  m_pInterval = interval;
  m_pNotRescaled = notRescaled;
  m_pLimit = limit;
  m_pLimitCount = limitCount;
  m_pShowR3S3 = showR3S3;
  m_pShowLabel = showLabel;
}

// The upper bound is the largest value a uint16_t holds, so the narrowing in ApplyValues cannot
// change a count.
int32_t CStdPivotalPointParaData::NormaliseCount(int32_t count) {
  return count <= 0 || count > kMaxCount ? kDefaultCount : count;
}

void CStdPivotalPointParaData::ReadDefaultString(const std::string& text) {
  const std::string_view s(text);
  size_t comma = s.find(',');
  // A value counts only with a comma behind it and at least one character before that comma, so
  // "2" and ",1," both give Daily and the fallbacks.
  bool taken = comma != std::string_view::npos && comma > 0;
  m_interval = taken ? ParamToInt(s.substr(0, comma)) : kDaily;
  // The values after the interval with the defaults they fall back to.
  struct Next {
    int32_t* field;
    int32_t fallback;
  } next[] = {{&m_notRescaled, 0}, {&m_limit, 0}, {&m_limitCount, 3}, {&m_showR3S3, 0}, {&m_showLabel, 0}};
  // Once a value is missing, taken stays false and the rest fall back: "2,1,,7,1,1," gives
  // interval 2 and first flag 1, then 0, 3, 0, 0, and the 7 is not read.
  for (Next& value : next) {
    if (taken) {
      const size_t end = s.find(',', comma + 1);
      taken = end != std::string_view::npos && end > comma + 1;
      if (taken) {
        *value.field = ParamToInt(s.substr(comma + 1, end - comma - 1));
        comma = end;
      }
    }
    if (!taken) *value.field = value.fallback;
  }
  m_notRescaled = Flag(m_notRescaled);
  m_limit = Flag(m_limit);
  m_showR3S3 = Flag(m_showR3S3);
  m_showLabel = Flag(m_showLabel);
  m_limitCount = NormaliseCount(m_limitCount);
}

void CStdPivotalPointParaData::LoadValues(const CAppSettings& settings) {
  if (m_useDefaults) {
    const std::string* text = FindStudyParamString(settings, kStem);
    ReadDefaultString(text ? *text : std::string());
  } else {
    m_interval = m_pInterval ? *m_pInterval : kDaily;
    m_notRescaled = m_pNotRescaled ? Flag(*m_pNotRescaled) : 0;
    m_limit = m_pLimit ? Flag(*m_pLimit) : 0;
    m_limitCount = m_pLimitCount ? NormaliseCount(*m_pLimitCount) : kDefaultCount;
    m_showR3S3 = m_pShowR3S3 ? Flag(*m_pShowR3S3) : 0;
    m_showLabel = m_pShowLabel ? Flag(*m_pShowLabel) : 0;
  }
  if (m_interval < 0 || m_interval >= kIntervals) m_interval = kDaily;
}

std::string CStdPivotalPointParaData::FormatDefaultString() const {
  // The comma after the last value is needed: ReadDefaultString drops a value that no comma
  // follows.
  return FormatC("%d,%d,%d,%d,%d,%d,", m_interval, m_notRescaled, m_limit, m_limitCount, m_showR3S3, m_showLabel);
}

void CStdPivotalPointParaData::ApplyValues(CAppSettings& settings) {
  m_limitCount = NormaliseCount(m_limitCount);
  if (m_interval < 0 || m_interval >= kIntervals) m_interval = kDaily;
  const auto write = [](uint16_t* target, int32_t value) {
    if (target) *target = static_cast<uint16_t>(value);
  };
  write(m_pInterval, m_interval);
  write(m_pNotRescaled, Flag(m_notRescaled));
  write(m_pLimit, Flag(m_limit));
  write(m_pLimitCount, m_limitCount);
  write(m_pShowR3S3, Flag(m_showR3S3));
  write(m_pShowLabel, Flag(m_showLabel));
  // Written in either mode, but only when the lookup finds a string for the stem.
  if (std::string* text = FindStudyParamString(settings, kStem)) *text = FormatDefaultString();
}
