/*
 * Opens a user's settings store after preparing its folder and checking what stands at its paths.
 * The paths are derived from the user's configuration directory, the organisation and the
 * application. A store with an unsuitable file is replaced by a substitute object, so callers get
 * a QSettings either way. Warnings already given are remembered for the whole process, under a
 * mutex.
 */
#include "settingsstorefile.h"
#include "settingsformat.h"
#include "privatedirs.h"
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QtDebug>

namespace Velnor::Util
{
	namespace
	{
		// Where QSettings keeps the user's stores.
		QString GetUserConfigDir ()
		{
			// A relative path in the variable is ignored, as an unset one is, and ".config" in the
			// home folder is used.
			auto base = qEnvironmentVariable ("XDG_CONFIG_HOME");
			if (base.isEmpty () || QDir::isRelativePath (base))
				base = QDir::homePath () + "/.config";
			return base;
		}
	}

	QStringList GetUserSettingsFiles (const QString& organization, const QString& application)
	{
		const auto& base = GetUserConfigDir ();
		// The application's own file comes first, then the one shared by the whole organisation.
		return { base + '/' + organization + '/' + application + ".conf", base + '/' + organization + ".conf" };
	}

	bool IsMissingOrRegularFile (const QString& path)
	{
		struct stat st {};
		// Any failure of stat () counts as missing, not only an absent file.
		return stat (QFile::encodeName (path).constData (), &st) || S_ISREG (st.st_mode);
	}

	namespace
	{
		bool IsUsable (const QString& path)
		{
			if (IsMissingOrRegularFile (path))
				return true;

			static QMutex mutex;
			static QSet<QString> warned;
			QMutexLocker locker { &mutex };
			if (!warned.contains (path))
			{
				warned.insert (path);
				qWarning () << "bool Velnor::Util::CanOpenSettingsStore(const QString&, const QString&)"
						<< "refusing a settings store that is not a regular file, reading it as empty"
						<< path;
			}
			return false;
		}
	}

	bool CanOpenSettingsStore (const QString& organization, const QString& application)
	{
		bool result = true;
		// IsUsable () is called before the earlier result is tested, so that each refused file
		// gets its own warning.
		for (const auto& file : GetUserSettingsFiles (organization, application))
			result = IsUsable (file) && result;
		return result;
	}

	QSettings* NewSettingsStore (const QString& organization, const QString& application)
	{
		// QSettings files a store without organisation under this name, but also marks it
		// as failed from the start, so that every later write would look like a failure.
		const auto& org = organization.isEmpty () ? QString { "Unknown Organization" } : organization;
		// QSettings would make the organisation's folder with the umask's mode.
		MakePrivateDirs (GetUserConfigDir (), org);
		if (!CanOpenSettingsStore (org, application))
			return new QSettings { QString {}, QSettings::IniFormat };
		return new QSettings { GetSettingsFormat (), QSettings::UserScope, org, application };
	}

	std::unique_ptr<QSettings> OpenSettingsStore (const QString& organization, const QString& application)
	{
		return std::unique_ptr<QSettings> { NewSettingsStore (organization, application) };
	}
}
