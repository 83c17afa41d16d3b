/*
 * Builds the headers for the file part of an upload form and turns the host's answer into the
 * file's address.
 */
#include "formupload.h"

namespace Velnor::Tribbet
{
	QByteArray EscapeFormFilename (const QString& filename)
	{
		QByteArray result;
		// Going byte by byte is enough: in UTF-8 the bytes of a non-ASCII character never equal an
		// ASCII one. For example, a"b.txt becomes a%22b.txt.
		for (const char ch : filename.toUtf8 ())
			switch (ch)
			{
			case '"':
				result += "%22";
				break;
			case '\\':
				result += "%5C";
				break;
			case '\r':
				result += "%0D";
				break;
			case '\n':
				result += "%0A";
				break;
			default:
				result += ch;
				break;
			}
		return result;
	}

	RawHeaders_t MakeFilePartHeaders (const QString& filename, const QByteArray& mime)
	{
		// The detector's answer is a plain type; a line break would still end the header.
		auto type = mime;
		type.replace ('\r', ' ').replace ('\n', ' ');
		return
		{
			{ "Content-Disposition", "form-data; name=\"file\"; filename=\"" + EscapeFormFilename (filename) + '"' },
			{ "Content-Type", type }
		};
	}

	QUrl GetUploadedFileUrl (const QByteArray& location)
	{
		auto text = QString::fromUtf8 (location);
		text.chop (8);
		return QUrl { text, QUrl::TolerantMode };
	}
}
