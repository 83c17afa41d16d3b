#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWebSettings>

namespace Velnor::Util
{
	/** One web font family: its setting, its form label, chooser and mass-change box.
	 */
	struct FontFamilyInfo
	{
		QWebSettings::FontFamily Family_;
		QByteArray Setting_;
		QString Label_;
		QString ChooserName_;
		QString BoxText_;
	};

	/** The six families, in form order.
	 */
	const QList<FontFamilyInfo>& GetFontFamilies ();
}
