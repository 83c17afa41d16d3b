#pragma once

#include <optional>
#include <string_view>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Velnor::Fennory
{
	/** The request line and header lines of one request head.
	 */
	struct RequestHead
	{
		/** The method in ASCII lower case. */
		QByteArray Verb_;
		QUrl Url_;
		/** Header values by name as received; a repeated header replaces the earlier one. */
		QMap<QString, QString> Headers_;
	};

	/** Takes the parts of a request head as they are found; the views are valid during the call. */
	class RequestHeadVisitor
	{
	public:
		virtual ~RequestHeadVisitor ();

		/** The method as received and the target of the request line. */
		virtual void RequestLine (std::string_view verb, std::string_view target) = 0;
		/** The name of a header line as received and its value without surrounding space. */
		virtual void Header (std::string_view name, std::string_view value) = 0;
	};

	/** Walks the lines of a request head up to its empty line: every '\r' is dropped, lines
	 * end at '\n', are trimmed and skipped when empty; the request line's method and target
	 * are its first two words between single spaces.
	 *
	 * @return false for a head that is empty, has a request line without target or a header
	 * line without name; the visitor may have been given parts of it by then.
	 */
	bool ScanRequestHead (const QByteArray& head, RequestHeadVisitor& visitor);

	/** The text of a header name or value (UTF-8 up to the first NUL byte). */
	QString HeadText (std::string_view bytes);

	/** Whether a header name is the given one, compared as HeadText. */
	bool IsHeaderName (std::string_view name, std::string_view wanted);

	/** The URL of a request target. */
	QUrl ParseTarget (std::string_view target);

	/** Parses the bytes of a request head up to its empty line.
	 *
	 * @return nothing for a head that is empty, has a request line without target or a
	 * header line without name.
	 */
	std::optional<RequestHead> ParseRequestHead (const QByteArray& head);

	/** Inclusive byte positions of one range of a file. */
	using Range_t = QPair<qint64, qint64>;
	using RangeList_t = QList<Range_t>;

	/** The ranges of a Range header value for a file of the given size.
	 *
	 * Every range lies inside the file; invalid and unsatisfiable parts are dropped.
	 * Overlapping and adjacent ranges are merged and sorted. An empty list means the
	 * whole file: nothing satisfiable was asked, the ranges cover the whole file or
	 * more than MaxRanges ranges were left after merging.
	 */
	RangeList_t ParseRanges (const QString& header, qint64 size);

	constexpr int MaxRanges = 32;

	/** The locales of an Accept-Language value in the order given, "en" last. */
	QStringList ParseAcceptLanguage (const QString& header);

	/** The CSS class name of a MIME type in a listing. */
	QString MimeToCssClass (QString mime);

	/** Whether "deflate" is one of the listed content codings. */
	bool AcceptsDeflate (const QString& acceptEncoding);
}
