#pragma once

#include <QString>
#include "utilconfig.h"

namespace Velnor::Util
{
	/** Makes the folder base/subPath for the user's own files; base is an absolute path.
	 * The folders of subPath, and those of base that are missing, are made with mode 0700.
	 * A folder of subPath that exists with permissions for the group or others (as older
	 * versions made them) loses them, unless it is a link or not the user's; the folders of
	 * base are left as they are.
	 *
	 * @return false if a missing folder could not be made; something else that stands in
	 * the way of a folder is found by whoever enters it.
	 */
	UTIL_API bool MakePrivateDirs (const QString& base, const QString& subPath);
}
