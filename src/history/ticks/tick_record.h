// One intraday transaction ("tick"): its time, price, volume and the display
// texts the intraday pages show, made from values or from a transaction line.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

class CArchive;

class CTickRecord {
 public:
  // Empty texts, for loading from an archive.
  CTickRecord() = default;
  CTickRecord(const CTickRecord&) = default;
  CTickRecord& operator=(const CTickRecord&) = default;
  // From values; a volume that is not above 0 is kept as 1.
  CTickRecord(double price, double volume, std::time_t time, char suffix, char type);
  // From a transaction line "HH:MM[:SS][suffix] volume price[type]" of today.
  explicit CTickRecord(std::string_view line);
  // The same with the date taken from `day` (local time).
  CTickRecord(std::string_view line, std::time_t day);

  std::time_t GetTime() const { return m_time; }
  double GetPrice() const { return m_price; }
  double GetVolume() const { return m_volume; }
  char GetType() const { return m_type; }
  char GetSuffix() const { return m_suffix; }
  const std::string& GetDateTimeText() const { return m_dateTimeText; }
  const std::string& GetTimeText() const { return m_timeText; }
  const std::string& GetVolumeText() const { return m_volumeText; }
  const std::string& GetPriceText() const { return m_priceText; }

  // Type character (1 byte), price and volume (doubles), the date-time,
  // price, time and volume texts (archive strings), the time as a signed
  // 32-bit value. Storing a time that does not fit 32 bits throws
  // CArchiveException rather than writing a wrong time.
  void Serialize(CArchive& ar);

  // The volume text of the values constructor: right-aligned in 10
  // characters, from 10000 up in thousands with "K".
  static std::string FormatVolumeText(double volume);

 private:
  void ParseLine(std::string_view line, std::time_t day);

  std::string m_dateTimeText;
  double m_price = 0;
  double m_volume = 0;
  std::time_t m_time = 0;
  std::string m_timeText;
  std::string m_volumeText;
  std::string m_priceText;
  char m_type = ' ';
  char m_suffix = ' ';
};

// The value as text with n (1-10) significant digits: "%.*f" with the
// decimals that keep n digits, then trailing zeros cut while more than two
// decimals remain. 0 gives "0.00"; n outside 1-10 gives an empty text.
std::string FormatSignificantDigits(double value, int n);
