#pragma once

#include <QList>
#include <QSslCertificate>

namespace Velnor::Gavrel
{
	/** Certificates as a sequence of records: a 32-bit big-endian length, then that
	 * many bytes of PEM text. A record may hold several certificates or none.
	 */
	QByteArray WriteCertRecords (const QList<QSslCertificate>& certs);

	/** The certificates of the records in order. A record cut short by the end of the
	 * data ends the reading; a record that is no PEM certificate contributes nothing.
	 */
	QList<QSslCertificate> ReadCertRecords (const QByteArray& data);

	/** Writes the certificates to the file of the data directory as a whole: a failed
	 * write leaves the old file as it was. Failures are logged, never thrown.
	 */
	bool Save (const QString& fileName, const QList<QSslCertificate>& certs);

	/** Appends the certificates of the file of the data directory to the list; a
	 * missing file adds nothing, and so does anything but a regular file (a FIFO, a
	 * device, a directory), with a warning.
	 */
	void Load (const QString& fileName, QList<QSslCertificate>& certs);
}
