#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace Velnor::Tribbet
{
	using RawHeaders_t = QList<QPair<QByteArray, QByteArray>>;

	/** The file name as browsers put it into a form's quoted filename: '"' as %22,
	 * CR as %0D and LF as %0A, and '\\' as %5C, which a parser that unescapes quoted
	 * strings would take for an escape; everything else as it is (UTF-8).
	 */
	QByteArray EscapeFormFilename (const QString& filename);

	/** The raw headers of the form part that carries a file: its Content-Disposition
	 * (name "file" and the escaped file name) and its Content-Type.
	 */
	RawHeaders_t MakeFilePartHeaders (const QString& filename, const QByteArray& mime);

	/** The public address of an uploaded file from the file host's Location answer:
	 * the text without its last 8 characters (empty for 8 or fewer), parsed tolerantly.
	 */
	QUrl GetUploadedFileUrl (const QByteArray& location);
}
