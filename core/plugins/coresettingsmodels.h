#pragma once

#include <QStringList>

class QAbstractItemModel;
class QObject;

namespace Velnor
{
	/** The languages of the translation files "velnor_*.qm" in dir: "System"
	 * (user data "system") first, then one row per language by name, with
	 * its locale code as user data.
	 */
	QAbstractItemModel* MakeLanguagesModel (const QString& dir);

	/** The locale code of a translation file name, or an empty text.
	 */
	QString GetTranslationLocale (const QString& fileName);

	/** "Default", then the sub-directories of the candidate directories,
	 * sorted, each name once.
	 */
	QStringList ListIconsets (const QStringList& candidates);

	/** "Default", then the widget styles the toolkit offers, with current
	 * in its own spelling (appended when it names none of them), so that
	 * the page does not replace the stored style.
	 */
	QStringList ListAppStyles (const QString& current);
}
