#pragma once

#include <functional>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>
#include "sysconfig.h"

namespace Velnor::Util
{
	/** Per-user roots of the product.
	 */
	enum class UserDir
	{
		/** "velnor5/" inside Qt's per-application cache location.
		 */
		Cache,

		/** ".velnor" in the home directory.
		 */
		VN
	};

	/** Installation roots: "share" beside the executable and its "qml5".
	 */
	enum class SysPath
	{
		QML,
		Share
	};

	/** Returns the per-user directory root/subPath, creating it if missing.
	 *
	 * The sub-path is appended as given (no separator is inserted).
	 *
	 * @throws std::runtime_error if the root is unknown or the path cannot be created.
	 */
	UTIL_SYS_API QDir GetUserDir (UserDir root, const QString& subPath);

	/** Returns a QDir positioned in ~/.velnor/subPath, creating it if missing; the
	 * folders it creates have mode 0700.
	 *
	 * @throws std::runtime_error if the directory cannot be created or entered.
	 */
	UTIL_SYS_API QDir CreateIfNotExists (QString subPath);

	/** Candidate directories (each ending in "/") for the given installation root.
	 */
	UTIL_SYS_API QStringList GetPathCandidates (SysPath root, QString suffix);

	/** The first existing candidate of root/suffix joined with the file name, or a null
	 * string (after a warning) if there is none.
	 */
	UTIL_SYS_API QString GetSysPath (SysPath root, const QString& suffix, const QString& filename);

	/** QUrl::fromLocalFile of GetSysPath(); empty if nothing is found.
	 */
	UTIL_SYS_API QUrl GetSysPathUrl (SysPath root, const QString& suffix, const QString& filename);

	/** The directories of the PATH environment variable, in order, empty parts dropped.
	 */
	UTIL_SYS_API QStringList GetSystemPaths ();

	/** The absolute path of the first existing dir/name (in the order of dirs) that the
	 * filter accepts (an empty filter accepts everything), or a null string.
	 */
	UTIL_SYS_API QString FindInSystemPath (const QString& name, const QStringList& dirs,
			const std::function<bool (QFileInfo)>& filter = {});

	/** Returns a unique file name that does not exist on return.
	 *
	 * The name lies in the user's private (mode 0700) directory below the system temporary
	 * directory, so other users can neither pre-create nor replace it. Six "X" characters
	 * in the pattern are replaced by the unique part. An empty string is returned if no
	 * name could be made.
	 */
	UTIL_SYS_API QString GetTemporaryName (const QString& pattern);

	/** The private per-user directory GetTemporaryName() makes its names in (created with
	 * mode 0700 if missing): <tmp>/velnor-<uid>, or, when that cannot be made or is not
	 * private to the user (another user may have taken the name), ~/.velnor/run. A null
	 * string if neither can be made safely.
	 */
	UTIL_SYS_API QString GetPrivateTempDir ();
}
