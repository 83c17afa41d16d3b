#pragma once

#include <QFont>
#include <QHash>
#include <QWebSettings>
#include <QWidget>
#include "utilxsdconfig.h"

class IWkFontsSettable;

namespace Velnor::Util
{
	class BaseSettingsManager;
	class FontChooserWidget;

	/** The six web font families of a settings page, bound to six settings.
	 *
	 * Changes stay pending until accept (); registered views get every
	 * applied font.
	 */
	class UTIL_XSD_API WkFontsWidget : public QWidget
	{
		Q_OBJECT

		BaseSettingsManager * const Settings_;
		QHash<QWebSettings::FontFamily, FontChooserWidget*> ChooserByFamily_;
		QHash<QWebSettings::FontFamily, QByteArray> SettingByFamily_;
		QHash<QWebSettings::FontFamily, QFont> PendingFonts_;
		QList<IWkFontsSettable*> Views_;
	public:
		explicit WkFontsWidget (BaseSettingsManager *settings, QWidget *parent = nullptr);

		/** Registers the view and gives it the fonts the choosers show.
		 */
		void RegisterSettable (IWkFontsSettable *view);

		/** Shows the stored fonts.
		 */
		void ResetFontChoosers ();
	private slots:
		void on_ChangeAll__released ();
	public slots:
		void accept ();
		void reject ();
	signals:
		void fontChanged (QWebSettings::FontFamily family, const QFont& font);
	};
}

Q_DECLARE_METATYPE (QWebSettings::FontFamily)
