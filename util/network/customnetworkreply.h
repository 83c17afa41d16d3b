#pragma once

#include <QNetworkReply>
#include "networkconfig.h"

namespace Velnor::Util
{
	/** A reply whose content, headers and error are set by the program.
	 */
	class UTIL_NETWORK_API CustomNetworkReply : public QNetworkReply
	{
		Q_OBJECT

		QByteArray Content_;
		qint64 Offset_ = 0;
	public:
		explicit CustomNetworkReply (const QUrl& url, QObject *parent = nullptr);

		void SetError (NetworkError error, const QString& text);
		void SetHeader (QNetworkRequest::KnownHeaders header, const QVariant& value);
		void SetContentType (const QByteArray& type);

		/** Sets the content and posts readyRead() and finished().
		 */
		void SetContent (const QByteArray& content);
		void SetContent (const QString& content);

		void abort () override;
		qint64 bytesAvailable () const override;
		bool isSequential () const override;
	protected:
		qint64 readData (char *data, qint64 maxSize) override;
	};
}
