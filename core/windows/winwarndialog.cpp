/*
 * Shows a blocking warning box during construction, unless warnings are off or the stored
 * "Win32UserAgreed" property is already true.
 */
#include "windows/winwarndialog.h"
#include <QMessageBox>
#include <xsd/basesettingsmanager.h>

namespace Velnor
{
	bool WinWarnDialog::IsWindowsBuild ()
	{
#ifdef Q_OS_WIN
		return true;
#else
		return false;
#endif
	}

	WinWarnDialog::WinWarnDialog (Util::BaseSettingsManager& settings, bool warns)
	: Settings_ { settings }
	, Warns_ { warns }
	{
		// The constructor returns only once the box is closed. The object has to be created with
		// new, because run ends by scheduling its deletion.
		run ();
	}

	void WinWarnDialog::run ()
	{
		// The default of false makes a first start, with nothing stored yet, show the box.
		if (Warns_ && !Settings_.Property ("Win32UserAgreed", false).toBool ())
			Warn ();

		// Scheduled before the box, the deletion would run in the box's own loop, inside the constructor.
		deleteLater ();
	}

	void WinWarnDialog::Warn ()
	{
		QMessageBox box { QMessageBox::Warning,
				"Velnor",
				tr ("Seems like you are running Microsoft Windows.\n\n"
					"Velnor for Windows is quite experimental and unstable, some builds may use unstable "
					"versions of third-party libraries, and, moreover, Velnor is known to have more bugs and "
					"less features on Windows than on other, saner operating systems. That's because we have "
					"not so much developers running Windows, and most of the users use other OSes. Sorry for "
					"that, we hope you'll understand us.\n\n"
					"If you have read and really understood all these letters, click Cancel button in this "
					"dialog so that it won't pop up again next time you run Velnor."),
				QMessageBox::Ok | QMessageBox::Cancel };
		box.setDefaultButton (QMessageBox::NoButton);
		// Pressing Escape or closing the box counts as Cancel, so that stores the agreement too;
		// OK stores nothing and the box returns next time.
		box.setEscapeButton (QMessageBox::Cancel);
		if (box.exec () == QMessageBox::Cancel)
			Settings_.setProperty ("Win32UserAgreed", true);
	}
}
