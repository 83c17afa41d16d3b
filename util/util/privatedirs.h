#pragma once

#include <QString>
#include "utilconfig.h"

namespace Velnor::Util
{
	/** Makes the folder base/subPath for the user's own files; base is an absolute path.
	 * The folders of subPath, and those of base that are missing, are made with mode 0700.
	 * A folder of subPath that exists with the mode the umask gives a new folder (as older
	 * versions made them) and lets in the group or others is tightened to 0700; one the user
	 * gave another mode keeps it, as do links, another user's folders and those of base.
	 *
	 * @return false if a missing folder could not be made; something else that stands in
	 * the way of a folder is found by whoever enters it.
	 */
	UTIL_API bool MakePrivateDirs (const QString& base, const QString& subPath);
}
