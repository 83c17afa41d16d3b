/*
 * Answers one request head with a file, a directory listing or an error page. HandleRequest()
 * collects the target and three headers; HandleVerb() maps the target, opens it once and picks
 * WriteDir(), WriteFile() or a 403 or 404 page. These fill ResponseLine_, the header block and,
 * for pages, ResponseBody_; MakeResponse() joins them, and FileSender sends the result and closes
 * the connection. The header block only grows, so one object serves one request, and headers must
 * be added before MakeResponse() is called.
 */
#include "requesthandler.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QUuid>
#include <util/sys/mimedetector.h>
#include <util/util/signature.h>
#include <util/util/util.h>
#include "filesender.h"
#include "iconresolver.h"
#include "pathmapping.h"
#include "trmanager.h"

namespace Velnor::Fennory
{
	namespace
	{
		const QString ErrorTemplate = "<html>\n\t\t\t\t<head><title>%1 %2</title></head>\n\t\t\t\t<body>\n"
				"\t\t\t\t\t<h1>%1 %2</h1>\n\t\t\t\t\t%3\n\t\t\t\t</body>\n\t\t\t</html>\n\t\t\t";
		const QString NotFoundTemplate = "<html>\n\t\t\t\t\t<head><title>%1</title></head>\n\t\t\t\t\t<body>\n"
				"\t\t\t\t\t\t%2\n\t\t\t\t\t</body>\n\t\t\t\t</html>\n\t\t\t\t";
		// Here the title is %2 and the text %1, the reverse of NotFoundTemplate, so the arguments
		// are given in the other order.
		const QString ForbiddenTemplate = "<html>\n\t\t\t\t\t<head><title>%2</title></head>\n\t\t\t\t\t<body>\n"
				"\t\t\t\t\t\t%1\n\t\t\t\t\t</body>\n\t\t\t\t</html>\n\t\t\t\t";

		QString FileNamePart (const QString& path)
		{
			return path.mid (path.lastIndexOf ('/') + 1);
		}
	}

	RequestHandler::RequestHandler (Connection_ptr conn)
	: Conn_ { std::move (conn) }
	{
		ResponseHeaderBlock_.reserve (256);
		AddHeader ("Accept-Ranges", "bytes");
	}

	void RequestHandler::AddHeader (const QByteArray& name, const QByteArray& value)
	{
		// Remembered so that MakeResponse() does not add a second length to the one WriteFile()
		// sets.
		HasLength_ = HasLength_ || !qstricmp (name.constData (), "content-length");
		ResponseHeaderBlock_ += name;
		ResponseHeaderBlock_ += ": ";
		ResponseHeaderBlock_ += value;
		ResponseHeaderBlock_ += "\r\n";
	}

	namespace
	{
		std::string_view ToView (const QByteArray& bytes)
		{
			return { bytes.constData (), static_cast<std::size_t> (bytes.size ()) };
		}

		// The method in ASCII lower case is the given one.
		bool IsVerb (std::string_view verb, std::string_view lower)
		{
			return verb.size () == lower.size () &&
					std::equal (verb.begin (), verb.end (), lower.begin (),
							[] (char ch, char low) { return (ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch) == low; });
		}
	}

	const QUrl& RequestHandler::GetUrl ()
	{
		// Parsed at first use: a request for a file with a plain path can be answered without the
		// URL.
		if (!Url_)
			Url_ = ParseTarget (ToView (Target_));
		return *Url_;
	}

	void RequestHandler::HandleRequest (const QByteArray& head)
	{
		struct Reader : RequestHeadVisitor
		{
			RequestHandler& Handler_;
			QByteArray Verb_;

			explicit Reader (RequestHandler& handler)
			: Handler_ { handler }
			{
			}

			void RequestLine (std::string_view verb, std::string_view target) override
			{
				Verb_ = QByteArray { verb.data (), static_cast<int> (verb.size ()) };
				Handler_.Target_ = QByteArray { target.data (), static_cast<int> (target.size ()) };
			}

			void Header (std::string_view name, std::string_view value) override
			{
				if (IsHeaderName (name, "Range"))
					Handler_.Range_ = HeadText (value);
				else if (IsHeaderName (name, "Accept-Encoding"))
					Handler_.AcceptEncoding_ = HeadText (value);
				else if (IsHeaderName (name, "Accept-Language"))
					Handler_.AcceptLanguage_ = HeadText (value);
			}
		} reader { *this };

		if (!ScanRequestHead (head, reader))
		{
			// Nothing of a head that is not understood counts, the lines before the fault neither.
			AcceptEncoding_.clear ();
			AcceptLanguage_.clear ();
			Range_.clear ();
			WriteError (400, "Bad Request");
			return;
		}

		if (IsVerb (ToView (reader.Verb_), "head"))
			HandleVerb (Verb::Head);
		else if (IsVerb (ToView (reader.Verb_), "get"))
			HandleVerb (Verb::Get);
		else
		{
			// The method is the client's own text and is put into HTML, so it is escaped.
			const auto& verb = reader.Verb_.toLower ();
			WriteError (405, "Method Not Allowed",
					"Method " + QString::fromUtf8 (verb).toHtmlEscaped () +
						" not supported by this server.");
		}
	}

	void RequestHandler::HandleVerb (Verb verb)
	{
		const auto& home = Conn_->GetHome ();

		MappedPath mapped;
		try
		{
			mapped = MapTarget (ToView (Target_), home);
		}
		catch (const AccessDeniedException&)
		{
			AddHeader ("Content-Type", "text/html; charset=utf-8");
			WritePage (verb, "HTTP/1.1 403 Forbidden\r\n",
					ForbiddenTemplate
						.arg (Tr ("Access forbidden. You could return to the <a href='/'>root</a> of this server."))
						.arg (FileNamePart (GetUrl ().path (QUrl::FullyDecoded)).toHtmlEscaped ()));
			return;
		}
		const auto& path = mapped.Path_;

		// One open and one fstat: the entry is checked through the descriptor it is sent from.
		// Non-blocking, so that a FIFO cannot hold the worker.
		int fd = -1;
		// st_mode stays 0 for a hidden path, which therefore gets the same 404 page as a missing
		// one.
		struct stat st {};
		if (!mapped.Hidden_)
		{
			const auto& encoded = QFile::encodeName (path);
			fd = ::open (encoded.constData (), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
			// When open fails, stat by name still tells a file without read permission from a
			// missing one; if the call made here fails, the mode becomes 0, which counts as not
			// found.
			if (fd >= 0 ? ::fstat (fd, &st) : ::stat (encoded.constData (), &st))
				st.st_mode = 0;
		}

		// Devices, sockets and FIFOs end here as well.
		if (!S_ISDIR (st.st_mode) && !S_ISREG (st.st_mode))
		{
			if (fd >= 0)
				::close (fd);
			AddHeader ("Content-Type", "text/html; charset=utf-8");
			WritePage (verb, "HTTP/1.1 404 Not found\r\n",
					NotFoundTemplate
						.arg (FileNamePart (path).toHtmlEscaped ())
						.arg (Tr ("%1 is not found on this server")
								.arg ("<em>" + path.toHtmlEscaped () + "</em>")));
			return;
		}

		if (S_ISDIR (st.st_mode))
		{
			// The listing is read by path, so the descriptor is not needed further.
			if (fd >= 0)
				::close (fd);
			WriteDir (path, QFileInfo { path }, verb);
		}
		else
			// A file that exists but cannot be opened gets its head and no body, as before.
			WriteFile (path, fd, st.st_size, verb);
	}

	void RequestHandler::WriteError (int code, const QByteArray& reason, const QString& extra)
	{
		// The page is written as for GET whatever the method was, since here it is unknown or not
		// supported.
		WritePage (Verb::Get,
				"HTTP/1.1 " + QByteArray::number (code) + " " + reason + "\r\n",
				ErrorTemplate
					.arg (code)
					.arg (QString::fromLatin1 (reason))
					.arg (extra));
	}

	void RequestHandler::WritePage (Verb verb, const QByteArray& line, const QString& body)
	{
		ResponseLine_ = line;
		ResponseBody_ = body.toUtf8 ();
		DefaultWrite (verb);
	}

	QByteArray RequestHandler::MakeResponse (Verb verb)
	{
		const bool hasLength = HasLength_;

		// A file answer has an empty ResponseBody_ here, so it is never compressed and the length
		// set by WriteFile() stays right.
		if (verb == Verb::Get &&
				!ResponseBody_.isEmpty () &&
				AcceptsDeflate (AcceptEncoding_))
		{
			AddHeader ("Content-Encoding", "deflate");
			// qCompress() puts four bytes with the uncompressed size before the zlib stream;
			// deflate in HTTP means the zlib stream alone.
			ResponseBody_ = qCompress (ResponseBody_, 6).mid (4);
		}

		// Taken after compression, so for GET it counts the bytes that are sent.
		if (!hasLength)
			AddHeader ("Content-Length", QByteArray::number (ResponseBody_.size ()));
		// The connection ends with this answer: a keep-alive client must not send another.
		AddHeader ("Connection", "close");

		const bool withBody = verb == Verb::Get;
		QByteArray result;
		result.reserve (ResponseLine_.size () + ResponseHeaderBlock_.size () + 2 +
				(withBody ? ResponseBody_.size () : 0));
		result += ResponseLine_;
		result += ResponseHeaderBlock_;
		result += "\r\n";
		if (withBody)
			result += ResponseBody_;
		return result;
	}

	void RequestHandler::DefaultWrite (Verb verb)
	{
		FileSender::Start (Conn_, -1, { { MakeResponse (verb), {} } });
	}

	void RequestHandler::WriteDir (const QString& path, const QFileInfo& info, Verb verb)
	{
		const auto& url = GetUrl ();
		const auto& decoded = url.path (QUrl::FullyDecoded);
		// Links in the listing are relative. From /music the link a.mp3 would lead to /a.mp3, from
		// /music/ to /music/a.mp3, so a path without the final '/' is redirected.
		if (decoded.endsWith ('/'))
		{
			ResponseLine_ = "HTTP/1.1 200 OK\r\n";
			AddHeader ("Content-Type", "text/html; charset=utf-8");
			ResponseBody_ = MakeDirListing (info, path, url);
		}
		else
		{
			auto target = url;
			target.setPath (decoded + '/', QUrl::DecodedMode);
			ResponseLine_ = "HTTP/1.1 301 Moved Permanently\r\n";
			AddHeader ("Location", target.toString ().toUtf8 ());
			ResponseBody_ = MakeDirListing (info, path, target);
		}
		DefaultWrite (verb);
	}

	QByteArray RequestHandler::MakeDirListing (const QFileInfo& info, const QString& path, const QUrl& url)
	{
		// Hidden entries are left out by the filter; ".." stays in as the link to the parent.
		const auto& entries = QDir { path }.entryInfoList (QDir::AllEntries | QDir::NoDot,
				QDir::Name | QDir::DirsFirst);

		Util::MimeDetector detector;
		QHash<QString, QByteArray> icons;
		QStringList mimes;
		for (const auto& entry : entries)
		{
			const auto& mime = QString::fromUtf8 (detector (entry.filePath ()));
			// Resolve() blocks this worker until the GUI thread has made the icon, so it is asked
			// once per type and not once per entry.
			if (!icons.contains (mime))
				icons [mime] = Conn_->GetIconResolver ()->Resolve (mime, 16);
			mimes << mime;
		}

		QString page = "<html><head><title>" + info.fileName ().toHtmlEscaped () + "</title><style>";
		for (auto i = icons.begin (); i != icons.end (); ++i)
			page += "." + MimeToCssClass (i.key ()) + " {" +
					"background-image: url('" + QString::fromLatin1 (i.value ()) + "');" +
					"background-repeat: no-repeat;" +
					"padding-left: " + QString::number (20) + ";" +
					"}";
		page += "</style></head><body><h1>" +
				Tr ("Listing of %1").arg (url.toString ().toHtmlEscaped ()) + "</h1>";
		page += "<table style='width: 100%'><tr>";
		page += QString { "<th style='width: 60%'>%1</th><th style='width: 20%'>%2</th><th style='width: 20%'>%3</th>" }
				.arg (Tr ("Name"), Tr ("Size"), Tr ("Created"));

		const auto& locale = QLocale::system ();
		for (int i = 0; i < entries.size (); ++i)
		{
			const auto& entry = entries.at (i);
			// Not every file system records a birth time; the time of the last metadata change
			// stands in.
			const auto& created = entry.birthTime ().isValid () ?
					entry.birthTime () :
					entry.metadataChangeTime ();
			// The attribute is in single quotes, so a quote in the name must be encoded: it's.txt
			// becomes it%27s.txt.
			page += "<tr><td class=" + MimeToCssClass (mimes.at (i)) + "><a href='" +
					QString::fromLatin1 (QUrl::toPercentEncoding (entry.fileName (), {}, "'")) + "'>" +
					entry.fileName ().toHtmlEscaped () + "</a></td>" +
					"<td>" + Util::MakePrettySize (entry.size ()) + "</td>" +
					"<td>" + locale.toString (created, QLocale::ShortFormat) + "</td></tr>";
		}
		page += "</table></body></html>";
		return page.toUtf8 ();
	}

	void RequestHandler::WriteFile (const QString& path, int fd, qint64 size, Verb verb)
	{
		const auto& mime = Util::MimeDetector {} (path);
		const auto& ranges = ParseRanges (Range_, size);

		FileSender::Pieces_t pieces;
		qint64 length = 0;
		if (ranges.isEmpty ())
		{
			ResponseLine_ = "HTTP/1.1 200 OK\r\n";
			AddHeader ("Content-Type", mime);
			// Both ends are inclusive: a file of 1000 bytes is 0 to 999, and an empty file gives 0
			// to -1, which FileSender skips as having length 0.
			pieces.append ({ {}, { 0, size - 1 } });
			length = size;
		}
		else if (ranges.size () == 1)
		{
			// Bytes 200 to 499 of a 1000-byte file give the Content-Range bytes 200-499/1000 and a
			// length of 300.
			const auto& range = ranges.first ();
			ResponseLine_ = "HTTP/1.1 206 Partial content\r\n";
			AddHeader ("Content-Type", mime);
			AddHeader ("Content-Range", "bytes " + QByteArray::number (range.first) + "-" +
					QByteArray::number (range.second) + "/" + QByteArray::number (size));
			pieces.append ({ {}, range });
			length = range.second - range.first + 1;
		}
		else
		{
			// 32 hex digits made anew for each answer, so a match within the file's bytes is not
			// to be expected.
			const auto& boundary = QUuid::createUuid ().toByteArray (QUuid::Id128);
			ResponseLine_ = "HTTP/1.1 206 Partial content\r\n";
			AddHeader ("Content-Type", "multipart/byteranges; boundary=" + boundary);
			for (const auto& range : ranges)
			{
				const QByteArray part = "\r\n--" + boundary + "\r\n" +
						"Content-Type: " + mime + "\r\n" +
						"Content-Range: bytes " + QByteArray::number (range.first) + "-" +
							QByteArray::number (range.second) + "/" + QByteArray::number (size) + "\r\n\r\n";
				pieces.append ({ part, {} });
				pieces.append ({ {}, range });
				// The announced length has to equal what the pieces add up to: a part head of 100
				// bytes and the range 0 to 49 add 150.
				length += part.size () + range.second - range.first + 1;
			}
			const QByteArray end = "\r\n--" + boundary + "--\r\n";
			pieces.append ({ end, {} });
			length += end.size ();
		}
		AddHeader ("Content-Length", QByteArray::number (length));

		pieces.prepend ({ MakeResponse (verb), {} });
		// HEAD keeps the length of the full answer but sends only the head. FileSender is given no
		// descriptor then, so the file is closed here.
		if (verb == Verb::Head)
		{
			if (fd >= 0)
				::close (fd);
			pieces = pieces.mid (0, 1);
			fd = -1;
		}
		FileSender::Start (Conn_, fd, std::move (pieces));
	}

	QString RequestHandler::Tr (const char *source)
	{
		// Accept-Language is parsed for the first translated text only; file answers do not need
		// it.
		if (!Locales_)
			Locales_ = ParseAcceptLanguage (AcceptLanguage_);
		return Conn_->GetTrManager ()->Translate (*Locales_, "Velnor::Fennory::RequestHandler", source);
	}
}
