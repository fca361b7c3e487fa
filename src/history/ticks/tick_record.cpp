/*
 * Builds the values and display texts of one transaction, from numbers or by cutting up a
 * transaction line, and moves a finished record to and from an archive. Both line constructors go
 * through ParseLine, which reads the clock at fixed positions, then the volume word, then takes
 * the rest of the line as the price. The texts are made once, at construction, and are stored and
 * loaded as they stand, not rebuilt. On both construction paths a volume that is not above 0
 * becomes 1, in the value and in its text.
 */
#include "history/ticks/tick_record.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "history/core/timekey.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "store/common/exchange_clock.h"

namespace {

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Two decimal digits at `at`; a missing or non-digit character counts as 0.
int TwoDigits(std::string_view s, size_t at) {
  int v = 0;
  for (size_t i = at; i < at + 2; ++i) {
    // A short string reads as if it were padded with zeros: "09:3" read at 3 gives 30.
    const char c = i < s.size() ? s[i] : '0';
    v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return v;
}

std::string LocalText(std::time_t t, const char* format) {
  std::tm tm{};
  // A time that cannot be converted gives an empty text, so the callers' texts then hold just the
  // suffix they append.
  if (!localtime_r(&t, &tm)) return std::string();
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

std::string PadLeft(std::string_view s, size_t width) {
  std::string out;
  if (s.size() < width) out.assign(width - s.size(), ' ');
  out.append(s);
  return out;
}

// Decimals that keep n significant digits of x (x not 0).
int SignificantDecimals(double x, int n) {
  // Counts the digits before the point and leaves the rest of n for decimals: 123.45 with n = 7
  // gives k = 3 and 4 decimals. With k at n or above there are no decimals, and every whole digit
  // is still shown. Below 0.1 the zeros after the point are added, as they are not significant:
  // 0.05 gives z = 1 and 8 decimals. The limits of 400 keep both loops finite.
  double a = std::fabs(x);
  int k = 0;
  while (a >= 1.0 && k < 400) {
    a /= 10.0;
    ++k;
  }
  if (k > 0) return n - k > 0 ? n - k : 0;
  a = std::fabs(x);
  int z = 0;
  while (a < 0.1 && z < 400) {
    a *= 10.0;
    ++z;
  }
  return n + z;
}

}  // namespace

std::string FormatSignificantDigits(double value, int n) {
  if (n < 1 || n > 10) return std::string();
  // This must come before SignificantDecimals, which expects a value other than 0; infinities and
  // NaN share the text of 0.
  if (value == 0.0 || !std::isfinite(value)) return "0.00";
  int decimals = SignificantDecimals(value, n);
  if (decimals > 60) decimals = 60;  // below any price the network sends
  std::string text = FormatC("%.*f", decimals, value);
  // 12.5 with n = 7 is first "12.50000" and is cut to "12.50". A text without a point is a whole
  // number, whose zeros must stay.
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    while (text.size() - point - 1 > 2 && text.back() == '0') text.pop_back();
  }
  return text;
}

std::string CTickRecord::FormatVolumeText(double volume) {
  if (volume >= 10000.0) {
    const double thousands = volume / 1000.0;
    // The small tolerance keeps a rounding residue of the division from forcing a decimal. 12000
    // becomes "12K" and 12500 becomes "12.5K", each padded to 9 characters before the K.
    const double fraction = thousands - std::floor(thousands);
    return FormatDouble(fraction > 1e-7 ? "%9.1f" : "%9.0f", thousands) + "K";
  }
  return FormatDouble("%10.0f", volume);
}

CTickRecord::CTickRecord(double price, double volume, std::time_t time, char suffix, char type)
    : m_price(price), m_volume(volume > 0 ? volume : 1), m_time(time), m_type(type), m_suffix(suffix) {
  m_dateTimeText = LocalText(time, "%d/%m %H:%M:%S");
  m_dateTimeText.push_back(suffix);
  m_timeText = LocalText(time, "%H:%M");
  m_timeText.push_back(suffix);
  // Uses the member, not the parameter, so that a volume raised to 1 also shows as 1.
  m_volumeText = FormatVolumeText(m_volume);
  m_priceText = FormatSignificantDigits(price, 7);
}

CTickRecord::CTickRecord(std::string_view line) { ParseLine(line, ExchangeNowTime()); }

CTickRecord::CTickRecord(std::string_view line, std::time_t day) { ParseLine(line, day); }

void CTickRecord::ParseLine(std::string_view line, std::time_t day) {
  // Trimming first makes the last character of the line the last one of the price word, where the
  // type is looked for below.
  line = TrimRight(line);
  int hour, minute, second;
  // A colon at index 5 means seconds follow: "09:31:07A" has its suffix at index 8, "09:31A" at
  // index 5. The time text keeps the suffix in both forms.
  if (line.size() > 5 && line[5] == ':') {
    hour = TwoDigits(line, 0);
    minute = TwoDigits(line, 3);
    second = TwoDigits(line, 6);
    m_timeText = std::string(line.substr(0, 9));
    m_suffix = line.size() > 8 ? line[8] : ' ';
  } else {
    hour = TwoDigits(line, 0);
    minute = TwoDigits(line, 3);
    second = 0;
    m_timeText = std::string(line.substr(0, 6));
    m_suffix = line.size() > 5 ? line[5] : ' ';
  }

  CTimeKey at = CTimeKey::FromTime(day);
  // The day gives the date and the line gives the clock. When the day yields no usable year,
  // m_time stays 0.
  if (at.year != CTimeKey::kWild) {
    at.hour = hour;
    at.minute = minute;
    at.second = second;
    m_time = at.GetTime(0);
  }
  m_dateTimeText = LocalText(m_time, "%d/%m %H:%M:%S");
  m_dateTimeText.push_back(m_suffix);
  m_dateTimeText = std::string(TrimRight(m_dateTimeText));

  // Volume: the word after the first blank.
  size_t pos = line.find(' ');
  std::string_view volumeToken;
  if (pos != std::string_view::npos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t end = line.find(' ', pos);
    volumeToken = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // When the line ends with the volume, pos becomes npos here and the price word stays empty.
    pos = end;
  }
  double volume = 0;
  if (!volumeToken.empty()) {
    // The last character sets the scale: "2K" is 2000 and "3M" is 3000000. Any other ending leaves
    // the volume at 0, which is turned into 1 below.
    const char last = volumeToken.back();
    const double lead = AtofC(volumeToken);
    if (last >= '0' && last <= '9') {
      volume = lead;
    } else if (last == 'K') {
      volume = lead * 1000.0;
    } else if (last == 'M') {
      volume = lead * 1000000.0;
    }
  }
  if (volume > 0) {
    m_volume = volume;
    // The text keeps the form in which the word was sent, "2K" and not "2000"; a word longer than
    // 10 characters is not cut.
    m_volumeText = PadLeft(volumeToken, 10);
  } else {
    m_volume = 1;
    m_volumeText = std::string(9, ' ') + "1";
  }

  // Price: the rest after the blank that ends the volume word.
  std::string_view priceToken;
  if (pos != std::string_view::npos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    priceToken = line.substr(pos);
  }
  m_price = AtofC(priceToken);
  m_type = ' ';
  if (!priceToken.empty()) {
    const char last = priceToken.back();
    // A price word ending in a digit carries no type and keeps the blank; "12.5B" gives type B.
    if (last < '0' || last > '9') m_type = last;
  }
  m_priceText = FormatSignificantDigits(m_price, 7);
}

void CTickRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Checked before the first write, so a refused record leaves nothing half written in the
    // archive.
    if (m_time < std::numeric_limits<int32_t>::min() || m_time > std::numeric_limits<int32_t>::max())
      throw CArchiveException(CArchiveException::kGeneric, "tick time does not fit 32 bits");
    ar << m_type << m_price << m_volume << m_dateTimeText << m_priceText << m_timeText << m_volumeText;
    ar << static_cast<int32_t>(m_time);
  } else {
    int32_t t = 0;
    // The order must match the storing branch field by field. The time goes through a 32-bit
    // variable, so the stored size does not depend on the width of time_t.
    ar >> m_type >> m_price >> m_volume >> m_dateTimeText >> m_priceText >> m_timeText >> m_volumeText;
    ar >> t;
    m_time = static_cast<std::time_t>(t);
  }
}
