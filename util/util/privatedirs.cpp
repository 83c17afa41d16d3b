/*
 * Builds a folder path one component at a time from the root down, giving each new folder
 * owner-only access. The base is walked only when it is not a directory yet; the components of the
 * sub-path are then made in turn, and one that already exists is checked and perhaps narrowed. The
 * first folder that cannot be made ends the walk.
 */
#include "privatedirs.h"
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace Velnor::Util
{
	namespace
	{
		bool MakeDir (const QString& path)
		{
			return !::mkdir (QFile::encodeName (path).constData (), S_IRWXU) || errno == EEXIST;
		}

		// Read without setting it: umask () would change it for every thread for a moment.
		mode_t GetUmask ()
		{
			QFile status { "/proc/self/status" };
			if (status.open (QIODevice::ReadOnly))
				for (const auto& line : status.readAll ().split ('\n'))
					if (line.startsWith ("Umask:"))
						return static_cast<mode_t> (line.mid (6).trimmed ().toUInt (nullptr, 8));
			return 022;
		}

		// With a umask of 022 a new folder gets 0777 & ~022 = 0755, so a folder at 0755 becomes
		// 0700 while one at 0750 is left alone.
		void Tighten (const QString& path)
		{
			const auto& encoded = QFile::encodeName (path);
			struct stat st {};
			if (::lstat (encoded.constData (), &st) ||
					!S_ISDIR (st.st_mode) ||
					st.st_uid != ::geteuid () ||
					!(st.st_mode & (S_IRWXG | S_IRWXO)))
				return;
			// Made as any new folder is: by an older version, not given its mode by the user.
			if ((st.st_mode & ACCESSPERMS) != (ACCESSPERMS & ~GetUmask ()))
				return;
			::chmod (encoded.constData (), st.st_mode & S_IRWXU);
		}
	}

	bool MakePrivateDirs (const QString& base, const QString& subPath)
	{
		QString path;
		if (!QFileInfo { base }.isDir ())
			for (const auto& part : QDir::cleanPath (base).split ('/', Qt::SkipEmptyParts))
			{
				path += '/' + part;
				if (!MakeDir (path))
					return false;
			}
		path = QDir::cleanPath (base);

		for (const auto& part : subPath.split ('/', Qt::SkipEmptyParts))
		{
			path += '/' + part;
			if (::mkdir (QFile::encodeName (path).constData (), S_IRWXU))
			{
				if (errno != EEXIST)
					return false;
				Tighten (path);
			}
		}
		return true;
	}
}
