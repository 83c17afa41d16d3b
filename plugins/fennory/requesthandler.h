#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include "connection.h"
#include "requestparse.h"

namespace Velnor::Fennory
{
	/** Answers the one request of a connection: a status page, a listing or a file.
	 */
	class RequestHandler
	{
		const Connection_ptr Conn_;
		QUrl Url_;
		QMap<QString, QString> Headers_;

		QByteArray ResponseLine_;
		QList<QPair<QByteArray, QByteArray>> ResponseHeaders_;
		QByteArray ResponseHeaderBlock_;
		QByteArray ResponseBody_;
	public:
		enum class Verb
		{
			Get,
			Head
		};

		explicit RequestHandler (Connection_ptr);

		void HandleRequest (const QByteArray& head);
	private:
		void AddHeader (const QByteArray& name, const QByteArray& value);
		void HandleVerb (Verb);
		void WriteError (int code, const QByteArray& reason, const QString& extra = {});
		void WritePage (Verb, const QByteArray& line, const QString& body);

		/** The status line, header block and, for GET, the body. */
		QByteArray MakeResponse (Verb);
		void DefaultWrite (Verb);

		void WriteDir (const QString& path, const QFileInfo& info, Verb);
		QByteArray MakeDirListing (const QFileInfo& info, const QString& path, const QUrl& url);
		/** Answers with the file open at fd, of the given size; fd is owned from now on. */
		void WriteFile (const QString& path, int fd, qint64 size, Verb);

		QString Tr (const char *source) const;
	};
}
