/*
 * Keeps icons in a hash by exact path: setting replaces an earlier icon, an unknown path gives a
 * null QIcon.
 */
#include "settableiconprovider.h"

namespace Velnor::Util
{
	void SettableIconProvider::SetIcon (const QStringList& path, const QIcon& icon)
	{
		IconsByPath_ [path] = icon;
	}

	void SettableIconProvider::ClearIcon (const QStringList& path)
	{
		IconsByPath_.remove (path);
	}

	QIcon SettableIconProvider::GetIcon (const QStringList& path)
	{
		return IconsByPath_.value (path);
	}
}
