#pragma once

#include <QDialog>

class QLineEdit;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	/** The Add-task dialog: the user types or picks one thing for the core
	 * to handle. The last file picked is remembered in "LastWhatFolder".
	 */
	class CommonJobAdder : public QDialog
	{
		Q_OBJECT

		Util::BaseSettingsManager * const Settings_;
		QLineEdit *What_;
	public:
		/** Without a settings manager it uses the core's.
		 */
		explicit CommonJobAdder (QWidget *parent = nullptr, Util::BaseSettingsManager *settings = nullptr);

		/** The text as typed.
		 */
		QString GetString () const;
	private slots:
		void on_Browse__released ();
	};
}
