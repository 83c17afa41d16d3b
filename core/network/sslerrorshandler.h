#pragma once

#include <memory>
#include <QList>
#include <QObject>
#include <QSslError>

class QNetworkReply;
class QSettings;

namespace Velnor
{
	/** Decides on the SSL errors of a reply: by a remembered decision for the
	 * resource or the host, or by asking the user.
	 *
	 * The work is done in the constructor, which returns once the decision is
	 * applied. The handler deletes itself: at once when it is done, or, when
	 * the reply ended while the user was still deciding, once the dialog is
	 * gone (so that a late answer is still remembered).
	 */
	class SslErrorsHandler : public QObject
	{
		Q_OBJECT

		std::shared_ptr<QSettings> Settings_;
	public:
		SslErrorsHandler (QNetworkReply *reply, const QList<QSslError>& errors, QObject *parent = nullptr);
	private:
		void StoreChoice (int result, int choice, const QString& resource, const QString& host);
	};
}
