#pragma once

#include <optional>
#include <string_view>
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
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
		QByteArray Target_;
		/** Made from the target when an answer needs it. */
		std::optional<QUrl> Url_;

		// The only headers the server reads.
		QString AcceptEncoding_;
		QString AcceptLanguage_;
		QString Range_;
		/** The client's languages, read from Accept-Language on the first text. */
		std::optional<QStringList> Locales_;

		QByteArray ResponseLine_;
		/** The header lines added so far, each ending with CRLF. */
		QByteArray ResponseHeaderBlock_;
		bool HasLength_ = false;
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
		const QUrl& GetUrl ();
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

		QString Tr (const char *source);
	};
}
