#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace Velnor::TestSupport
{
	/** The file's bytes, empty if it cannot be read. */
	inline QByteArray ReadFile (const QString& path)
	{
		QFile file { path };
		return file.open (QIODevice::ReadOnly) ? file.readAll () : QByteArray {};
	}

	/** Replaces the file's bytes; whether all of them were written. */
	inline bool WriteFile (const QString& path, const QByteArray& data)
	{
		QFile file { path };
		return file.open (QIODevice::WriteOnly) && file.write (data) == data.size ();
	}
}
