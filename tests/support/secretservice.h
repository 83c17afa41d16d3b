#pragma once

#include <memory>
#include <QProcess>
#include <QString>

namespace Velnor::TestSupport
{
	/** A real Secret Service for one test: a D-Bus session bus of its own with
	 * gnome-keyring-daemon on it, its login keyring unlocked with a test password.
	 *
	 * The keyring lives in $XDG_DATA_HOME/keyrings, the bus socket in
	 * $XDG_RUNTIME_DIR; both daemons end with the object, or with the test process.
	 */
	class SecretService
	{
		std::unique_ptr<QProcess> Bus_;
		std::unique_ptr<QProcess> Keyring_;
		QString Address_;
		QString Error_;
	public:
		SecretService ();
		~SecretService ();

		SecretService (const SecretService&) = delete;
		SecretService& operator= (const SecretService&) = delete;

		/** Starts both daemons and waits until the default collection is unlocked.
		 *
		 * On failure GetError () tells why.
		 */
		bool Start (const QString& password);

		/** The bus address, for DBUS_SESSION_BUS_ADDRESS. */
		QString GetAddress () const;

		/** The directory of the keyring files. */
		static QString GetKeyringsDir ();

		QString GetError () const;
	private:
		bool StartBus ();
		bool StartKeyring (const QString& password);
		bool WaitUnlocked ();
		void Stop (std::unique_ptr<QProcess>& process);
	};
}
