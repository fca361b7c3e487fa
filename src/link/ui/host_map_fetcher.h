// The host map's web client: an HTTPS GET through Qt's network access,
// which runs the transfer off the user-interface thread and answers on it.
// Certificates are checked (errors are never ignored), redirects may not
// leave HTTPS, the body is bounded, and a transfer that stalls is ended.
#pragma once

#include <QtCore/QObject>

#include "link/client/host_map.h"

class QNetworkAccessManager;

class CHostMapHttpsFetcher : public QObject, public CHostMapFetcher {
  Q_OBJECT

 public:
  explicit CHostMapHttpsFetcher(QObject* parent = nullptr);
  ~CHostMapHttpsFetcher() override;

  // Only "https:" addresses are fetched; anything else is answered with
  // status 0 (on a later turn of the event loop, like every answer).
  void Fetch(const std::string& url, Done done) override;

  static constexpr int kTimeoutMs = 30000;

 private:
  QNetworkAccessManager* m_pManager;
};
