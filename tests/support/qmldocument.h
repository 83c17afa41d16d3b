#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace Velnor::TestSupport
{
	/** Copies the built QML document (a path under share/qml5/ of the build's bin) to
	 * share/qml5/<document> beside the running program, where Util::GetSysPath looks,
	 * and gives the copy's path, or an empty string. A copy that is already there with
	 * the same content is kept, and a new one appears whole, so that tests running at
	 * once may share it.
	 */
	inline QString InstallQmlDocument (const QString& document)
	{
		const auto& target = QCoreApplication::applicationDirPath () + "/share/qml5/" + document;
		QFile built { qEnvironmentVariable ("VELNOR_BINARY_DIR") + "/bin/share/qml5/" + document };
		if (!built.open (QIODevice::ReadOnly))
			return {};
		const auto& content = built.readAll ();

		QFile existing { target };
		if (existing.open (QIODevice::ReadOnly) && existing.readAll () == content)
			return target;

		QDir {}.mkpath (QFileInfo { target }.absolutePath ());
		QSaveFile copy { target };
		if (!copy.open (QIODevice::WriteOnly) || copy.write (content) != content.size () || !copy.commit ())
			return {};
		return target;
	}
}
