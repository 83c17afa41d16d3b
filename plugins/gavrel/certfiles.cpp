/*
 * Converts certificate lists to and from length-prefixed PEM records and keeps them in files of
 * the data directory. Save () encodes with WriteCertRecords () and replaces the file in one step;
 * Load () checks the path, reads the whole file and decodes it with ReadCertRecords ().
 */
#include "certfiles.h"
#include <stdexcept>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtDebug>
#include <QtEndian>
#include <util/sys/paths.h>
#include <util/util/settingsstorefile.h>
#include <util/util/signature.h>

namespace Velnor::Gavrel
{
	namespace
	{
		const QString DataDir = "gavrel";
		// QDataStream writes this length for a null byte array, with no bytes after it.
		const quint32 NullLength = 0xFFFFFFFF;
	}

	QByteArray WriteCertRecords (const QList<QSslCertificate>& certs)
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		// QDataStream itself puts the 32-bit big-endian length before each byte array.
		for (const auto& cert : certs)
			out << cert.toPem ();
		return result;
	}

	QList<QSslCertificate> ReadCertRecords (const QByteArray& data)
	{
		QList<QSslCertificate> result;
		int pos = 0;
		while (data.size () - pos >= 4)
		{
			const auto length = qFromBigEndian<quint32> (data.constData () + pos);
			pos += 4;
			// Tested before the size check, which would take the marker for a record cut short and
			// end the reading.
			if (length == NullLength)
				continue;
			// With 8 bytes left, a length of 10 stops here. Past this check the length fits an
			// int, so the casts below lose nothing.
			if (length > static_cast<quint32> (data.size () - pos))
				break;

			result += QSslCertificate::fromData (data.mid (pos, static_cast<int> (length)), QSsl::Pem);
			pos += static_cast<int> (length);
		}
		return result;
	}

	bool Save (const QString& fileName, const QList<QSslCertificate>& certs)
	{
		QString path;
		try
		{
			path = Util::CreateIfNotExists (DataDir).absoluteFilePath (fileName);
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot get the data directory for"
					<< fileName
					<< e.what ();
			return false;
		}

		QSaveFile file { path };
		if (!file.open (QIODevice::WriteOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot open file"
					<< path
					<< file.errorString ();
			return false;
		}

		// Qt's commit () renames the file even when flushing its buffer failed: the flush
		// is checked on its own.
		const auto& data = WriteCertRecords (certs);
		if (file.write (data) != data.size () || !file.flush () || !file.commit ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot write file"
					<< path
					<< file.errorString ()
					<< "; the old file is kept";
			file.cancelWriting ();
			return false;
		}
		return true;
	}

	void Load (const QString& fileName, QList<QSslCertificate>& certs)
	{
		// Unlike in Save (), an exception from here reaches the caller.
		const auto& path = Util::CreateIfNotExists (DataDir).absoluteFilePath (fileName);
		// Opening a FIFO would block until a writer comes.
		if (!Util::IsMissingOrRegularFile (path))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "refusing what is not a regular file, reading it as empty:"
					<< path;
			return;
		}

		QFile file { path };
		// A missing file is a normal case and returns without a warning.
		if (!file.exists ())
			return;

		if (!file.open (QIODevice::ReadOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot open file"
					<< path
					<< file.errorString ();
			return;
		}

		certs += ReadCertRecords (file.readAll ());
	}
}
