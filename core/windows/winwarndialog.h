#pragma once

#include <QObject>

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	/** The one-time warning of the Windows build, until the user acknowledges it
	 * with Cancel ("Win32UserAgreed"). Elsewhere it shows nothing and stores nothing.
	 *
	 * It runs at once and deletes itself from the event loop.
	 */
	class WinWarnDialog : public QObject
	{
		Q_OBJECT

		Util::BaseSettingsManager& Settings_;
		const bool Warns_;
	public:
		/** Whether this build is the Windows one. */
		static bool IsWindowsBuild ();

		/** warns tells whether to warn at all: the Windows build does. */
		explicit WinWarnDialog (Util::BaseSettingsManager& settings, bool warns = IsWindowsBuild ());
	private:
		void Warn ();
	private slots:
		void run ();
	};
}
