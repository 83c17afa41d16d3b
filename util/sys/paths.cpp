/*
 * Finds or creates the directories and files the program works with: per-user folders, installed
 * resources beside the executable, programs on PATH and temporary names. GetSysPathUrl builds on
 * GetSysPath, which tries the results of GetPathCandidates in order, and GetTemporaryName makes
 * its name inside GetPrivateTempDir. Failure takes two forms: the functions that return a QDir
 * throw std::runtime_error, while the lookups and the temporary names give an empty result that
 * the caller has to test.
 */
#include "paths.h"
#include <atomic>
#include <stdexcept>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtDebug>
#include <util/util/privatedirs.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	QDir GetUserDir (UserDir root, const QString& subPath)
	{
		// The folders below the base are the program's own; the base is the user's.
		QString base;
		QString own;
		switch (root)
		{
		case UserDir::Cache:
		{
			base = QStandardPaths::writableLocation (QStandardPaths::GenericCacheLocation);
			const auto& location = QStandardPaths::writableLocation (QStandardPaths::CacheLocation);
			// Without a cache location the base is cleared, so the check after the switch throws.
			if (location.isEmpty ())
			{
				base.clear ();
				break;
			}
			// With the generic location /home/u/.cache and the application's /home/u/.cache/app,
			// own becomes "app/velnor5/". A location outside the generic one becomes the base as a
			// whole.
			if (!base.isEmpty () && location.startsWith (base + '/'))
				own = location.mid (base.size () + 1);
			else
				base = location;
			if (!own.isEmpty () && !own.endsWith ('/'))
				own += '/';
			own += "velnor5/";
			break;
		}
		case UserDir::VN:
			// The user may have given the directory itself a mode of his own.
			base = QDir::home ().path () + "/.velnor";
			break;
		}

		// A root value outside the enum matches no case and ends here too, since base is still
		// empty.
		if (base.isEmpty ())
			throw std::runtime_error ("cannot get root path");

		if (!base.endsWith ('/'))
			base += '/';
		own += subPath;
		const auto& path = base + own;

		// The isDir test also catches a path that exists but is not a directory.
		if (!MakePrivateDirs (base, own) || !QFileInfo { path }.isDir ())
			throw std::runtime_error ("cannot create path " + path.toStdString ());

		return { path };
	}

	QDir CreateIfNotExists (QString subPath)
	{
		auto home = QDir::home ();
		// The folders hold the user's data: they are private to the user.
		const bool made = MakePrivateDirs (home.filePath (".velnor"), subPath);
		// Prepended only after MakePrivateDirs, which takes the base and the part below it
		// separately.
		subPath.prepend (".velnor/");

		const auto& fullPath = QDir::toNativeSeparators (home.filePath (subPath));
		if (!made)
			throw std::runtime_error (QObject::tr ("Could not create %1")
					.arg (fullPath).toLocal8Bit ().constData ());

		// A successful cd moves home itself into the directory, so it can be returned as the
		// result.
		if (!home.cd (subPath))
			throw std::runtime_error (QObject::tr ("Could not cd into %1")
					.arg (fullPath).toLocal8Bit ().constData ());

		return home;
	}

	QStringList GetPathCandidates (SysPath root, QString suffix)
	{
		if (!suffix.isEmpty () && !suffix.endsWith ('/'))
			suffix += '/';

		switch (root)
		{
		case SysPath::Share:
			return { QCoreApplication::applicationDirPath () + "/share/" + suffix };
		case SysPath::QML:
			// "themes" has become "themes/" by now, and the nested call yields <application
			// directory>/share/qml5/themes/.
			return GetPathCandidates (SysPath::Share, "qml5/" + suffix);
		}

		qWarning () << VELNOR_FUNC_INFO
				<< "unknown system path"
				<< static_cast<int> (root);
		return {};
	}

	QString GetSysPath (SysPath root, const QString& suffix, const QString& filename)
	{
		// The candidates end in "/", so the file name can be appended directly.
		for (const auto& cand : GetPathCandidates (root, suffix))
			if (QFile::exists (cand + filename))
				return cand + filename;

		qWarning () << VELNOR_FUNC_INFO
				<< "unable to find"
				<< suffix
				<< filename;
		return {};
	}

	QUrl GetSysPathUrl (SysPath root, const QString& suffix, const QString& filename)
	{
		const auto& path = GetSysPath (root, suffix, filename);
		return path.isNull () ? QUrl {} : QUrl::fromLocalFile (path);
	}

	QStringList GetSystemPaths ()
	{
		// An empty part, which a shell reads as the current directory, is dropped and so not
		// searched.
		return QString::fromUtf8 (qgetenv ("PATH")).split (':', Qt::SkipEmptyParts, Qt::CaseSensitive);
	}

	QString FindInSystemPath (const QString& name, const QStringList& dirs,
			const std::function<bool (QFileInfo)>& filter)
	{
		for (const auto& dir : dirs)
		{
			const QFileInfo fi { dir + '/' + name };
			if (!fi.exists ())
				continue;

			// A file the filter rejects does not end the search; later directories still get their
			// turn. The filter is tested first because calling an empty std::function throws.
			if (!filter || filter (fi))
				return fi.absoluteFilePath ();
		}

		return {};
	}

	namespace
	{
		// Accepts only a real directory of this user with no group or other permissions.
		bool IsPrivateDir (const QByteArray& path)
		{
			struct stat st;
			// lstat does not follow links, so a symbolic link to a directory fails the S_ISDIR
			// test below.
			if (lstat (path.constData (), &st))
				return false;
			return S_ISDIR (st.st_mode) &&
					st.st_uid == geteuid () &&
					!(st.st_mode & (S_IRWXG | S_IRWXO));
		}

		// Separates a directory that could not be made from one that exists but fails
		// IsPrivateDir, because only the first has already been logged by MakePrivateDir.
		enum class DirState
		{
			Private,
			Uncreatable,
			Foreign
		};

		DirState MakePrivateDir (const QString& path)
		{
			const auto& encoded = QFile::encodeName (path);
			// EEXIST is no failure here: the existing entry goes on to the check at the end.
			if (mkdir (encoded.constData (), S_IRWXU) && errno != EEXIST)
			{
				// Saved first, since the logging calls may change errno.
				const auto error = errno;
				qWarning () << "QString Velnor::Util::GetPrivateTempDir()"
						<< "cannot create"
						<< path
						<< std::strerror (error);
				return DirState::Uncreatable;
			}
			return IsPrivateDir (encoded) ? DirState::Private : DirState::Foreign;
		}
	}

	QString GetPrivateTempDir ()
	{
		// The name carries the same effective user id that IsPrivateDir compares with the owner,
		// for example velnor-1000.
		const auto& path = QDir::tempPath () + "/velnor-" + QString::number (geteuid ());
		const auto state = MakePrivateDir (path);
		if (state == DirState::Private)
			return path;

		if (state == DirState::Foreign)
			qWarning () << VELNOR_FUNC_INFO
					<< "refusing a temporary directory that is not private to this user:"
					<< path;

		// Anybody may take a name in the shared temporary directory first; the user's own
		// folder is out of other users' reach.
		const auto& own = QDir::homePath () + "/.velnor";
		const auto& fallback = own + "/run";
		// ~/.velnor itself need only be the user's own, closed to others' writes.
		struct stat st {};
		if (mkdir (QFile::encodeName (own).constData (), S_IRWXU) && errno != EEXIST)
			return {};
		// Looser than IsPrivateDir: mode 0755 passes here, 0775 does not.
		if (lstat (QFile::encodeName (own).constData (), &st) ||
				!S_ISDIR (st.st_mode) || st.st_uid != geteuid () || (st.st_mode & (S_IWGRP | S_IWOTH)))
			return {};
		switch (MakePrivateDir (fallback))
		{
		case DirState::Private:
		{
			// The exchange lets just one caller see false, so the notice appears once per process
			// even if threads race.
			static std::atomic_bool told { false };
			if (!told.exchange (true))
				qWarning () << VELNOR_FUNC_INFO
						<< "using"
						<< fallback
						<< "instead";
			return fallback;
		}
		case DirState::Foreign:
			qWarning () << VELNOR_FUNC_INFO
					<< "refusing a temporary directory that is not private to this user:"
					<< fallback;
			break;
		case DirState::Uncreatable:
			break;
		}
		return {};
	}

	QString GetTemporaryName (const QString& pattern)
	{
		const auto& dir = GetPrivateTempDir ();
		if (dir.isEmpty ())
			return {};

		QTemporaryFile file { dir + '/' + pattern };
		if (!file.open ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot create a temporary file for"
					<< pattern
					<< file.errorString ();
			return {};
		}

		// The full name exists only once open() has created the file. Removing the file afterwards
		// frees the name, so the caller has to create the file itself.
		const auto& name = file.fileName ();
		file.close ();
		file.remove ();
		return name;
	}
}
