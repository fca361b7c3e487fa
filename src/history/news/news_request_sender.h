// The send operations the news cache and the news watchers need of the
// message session. The link plugs in the session of the current connection;
// tests plug in a recorder. Texts are bytes and pass through unchanged.
#pragma once

#include <cstdint>
#include <string>

class CNewsRequestSender {
 public:
  virtual ~CNewsRequestSender() = default;
  // Each returns 0 when the link refused the record, nonzero otherwise.
  // A headline page from `startTime` on: "RQRR" start letter "G" group.
  virtual int SendRQRR(uint16_t id, int group, char letter, int32_t startTime) = 0;
  // The story of one record: "RQRM" language time group source.
  virtual int SendRQRM(uint16_t id, char language, int32_t time, uint16_t group, const std::string& source) = 0;
  // A word search: "RQRE" from to letter limit logic target text.
  virtual int SendRQRE(uint16_t id, int32_t fromTime, int32_t toTime, char letter, int16_t limit, char logic,
                       char target, const std::string& text) = 0;
  // Start pushing new records of pages: "RARN" count keys.
  virtual int SendRARN(uint16_t id, int count, const std::string& pageKey) = 0;
};

// The sender of the current connection, or null while there is none
// (borrowed; the owner clears it before it goes).
CNewsRequestSender* GetNewsRequestSender();
void SetNewsRequestSender(CNewsRequestSender* sender);
