/*
 * Fetches one address with a GET and answers through the callback with a status and a body. Fetch
 * first turns down unusable addresses; for the others the reply's downloadProgress signal watches
 * the size, and its finished signal reads the body, gives the answer and releases the reply.
 */
#include "link/ui/host_map_fetcher.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <memory>

namespace {

// The desktop's proxy settings apply, as they do to the user's browser.
class CSystemProxies : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

}  // namespace

CHostMapHttpsFetcher::CHostMapHttpsFetcher(QObject* parent)
    : QObject(parent), m_pManager(new QNetworkAccessManager(this)) {
  // The manager takes ownership of the factory.
  m_pManager->setProxyFactory(new CSystemProxies);
}

CHostMapHttpsFetcher::~CHostMapHttpsFetcher() = default;

void CHostMapHttpsFetcher::Fetch(const std::string& url, Done done) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || address.scheme() != QStringLiteral("https") || address.host().isEmpty()) {
    // Tied to this object: if it is destroyed first, the answer does not come.
    QTimer::singleShot(0, this, [done = std::move(done)] { done(0, std::string()); });
    return;
  }
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kTimeoutMs);
  QNetworkReply* reply = m_pManager->get(request);
  auto answer = std::make_shared<Done>(std::move(done));
  // A map is a few lines: a larger body is cut off and refused.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > static_cast<qint64>(hostmap::kMaxBytes)) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [reply, answer] {
    reply->deleteLater();
    int status = 0;
    std::string body;
    // An aborted transfer or a reply such as 404 counts as an error, so it is answered with status
    // 0 and an empty body.
    if (reply->error() == QNetworkReply::NoError) {
      status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // One byte more than the limit is read, so that a longer body can be told from one of
      // exactly kMaxBytes.
      const QByteArray bytes = reply->read(static_cast<qint64>(hostmap::kMaxBytes) + 1);
      body.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    (*answer)(status, std::move(body));
  });
}
