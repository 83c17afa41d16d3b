/*
 * Runs a private D-Bus session bus and gnome-keyring-daemon as child processes and waits until the
 * keyring can be used. Start chains three steps and stops at the first that fails: StartBus fills
 * Address_, StartKeyring passes that address to the daemon, and WaitUnlocked polls the daemon over
 * the same bus. A failing step leaves its reason in Error_. The destructor also copes with a Start
 * that stopped halfway.
 */
#include "secretservice.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace Velnor::TestSupport
{
	namespace
	{
		// Generous: the machine may be loaded.
		constexpr int StartTimeout = 60000;

		const QString ConnectionName { "velnor-test-secret-service" };
		const QString SecretsName { "org.freedesktop.secrets" };
		const QString SecretsPath { "/org/freedesktop/secrets" };
	}

	SecretService::SecretService () = default;

	SecretService::~SecretService ()
	{
		// The connection name is process-wide, and connectToBus returns an existing connection of
		// that name. Dropping it lets a later object connect to its own bus.
		QDBusConnection::disconnectFromBus (ConnectionName);
		Stop (Keyring_);
		if (Bus_ && Bus_->state () != QProcess::NotRunning)
		{
			// Ends the shell's read, so that it kills the bus and waits for it. A terminate would
			// reach the shell alone, not the dbus-daemon it put in the background.
			Bus_->closeWriteChannel ();
			if (!Bus_->waitForFinished (StartTimeout))
				Stop (Bus_);
		}
	}

	bool SecretService::Start (const QString& password)
	{
		return StartBus () && StartKeyring (password) && WaitUnlocked ();
	}

	QString SecretService::GetAddress () const
	{
		return Address_;
	}

	QString SecretService::GetKeyringsDir ()
	{
		return QStandardPaths::writableLocation (QStandardPaths::GenericDataLocation) + "/keyrings";
	}

	QString SecretService::GetError () const
	{
		return Error_;
	}

	bool SecretService::StartBus ()
	{
		const auto& runtime = QStandardPaths::writableLocation (QStandardPaths::RuntimeLocation);
		Bus_ = std::make_unique<QProcess> ();
		// Keeps the daemon's warnings out of the standard output, whose first line is taken as the
		// address.
		Bus_->setProcessChannelMode (QProcess::SeparateChannels);
		// The shell ends the bus once its standard input closes, also when the test
		// itself dies; gnome-keyring-daemon then ends with the bus.
		Bus_->start ("sh",
				{ "-c", "dbus-daemon --session --nofork --nopidfile --print-address=1 --address=\"$0\" & "
						"bus=$!; read -r _; kill $bus; wait $bus",
					"unix:path=" + runtime + "/velnor-test-bus" });
		if (!Bus_->waitForStarted (StartTimeout))
		{
			Error_ = "dbus-daemon did not start: " + Bus_->errorString ();
			return false;
		}

		// The address may arrive in pieces, so output is gathered up to the first newline. The
		// wait is at least 1 ms and never negative, which would mean no time limit.
		QByteArray out;
		const QDeadlineTimer deadline { StartTimeout };
		while (!out.contains ('\n') && !deadline.hasExpired () && Bus_->state () == QProcess::Running)
			if (Bus_->waitForReadyRead (static_cast<int> (std::max<qint64> (deadline.remainingTime (), 1))))
				out += Bus_->readAllStandardOutput ();
		if (!out.contains ('\n'))
		{
			Error_ = "dbus-daemon gave no address: " + QString::fromLocal8Bit (Bus_->readAllStandardError ());
			return false;
		}
		Address_ = QString::fromUtf8 (out.left (out.indexOf ('\n')).trimmed ());
		return true;
	}

	bool SecretService::StartKeyring (const QString& password)
	{
		auto env = QProcessEnvironment::systemEnvironment ();
		env.insert ("DBUS_SESSION_BUS_ADDRESS", Address_);

		Keyring_ = std::make_unique<QProcess> ();
		Keyring_->setProcessEnvironment (env);
		Keyring_->start ("gnome-keyring-daemon", { "--foreground", "--unlock", "--components=secrets" });
		if (!Keyring_->waitForStarted (StartTimeout))
		{
			Error_ = "gnome-keyring-daemon did not start: " + Keyring_->errorString ();
			return false;
		}
		// The password is read from the standard input up to its end.
		Keyring_->write (password.toUtf8 ());
		if (!Keyring_->waitForBytesWritten (StartTimeout))
		{
			Error_ = "gnome-keyring-daemon did not take the password: " + Keyring_->errorString ();
			return false;
		}
		Keyring_->closeWriteChannel ();
		return true;
	}

	bool SecretService::WaitUnlocked ()
	{
		auto bus = QDBusConnection::connectToBus (Address_, ConnectionName);
		if (!bus.isConnected ())
		{
			Error_ = "cannot connect to the test bus: " + bus.lastError ().message ();
			return false;
		}

		const QDeadlineTimer deadline { StartTimeout };
		while (!deadline.hasExpired ())
		{
			// Fails at once when the daemon has died, rather than after the full timeout.
			if (Keyring_->state () != QProcess::Running)
			{
				Error_ = "gnome-keyring-daemon ended: " + QString::fromLocal8Bit (Keyring_->readAllStandardError ());
				return false;
			}

			// A call to a name without an owner could make the bus try to activate a service, so
			// the owner is checked first.
			if (bus.interface ()->isServiceRegistered (SecretsName))
			{
				QDBusInterface service { SecretsName, SecretsPath, "org.freedesktop.Secret.Service", bus };
				// ReadAlias answers "/" while no collection has the alias; polling then goes on.
				const QDBusReply<QDBusObjectPath> alias = service.call ("ReadAlias", QString { "default" });
				if (alias.isValid () && alias.value ().path () != "/")
				{
					QDBusInterface collection { SecretsName, alias.value ().path (),
							"org.freedesktop.Secret.Collection", bus };
					// An unreadable property gives an invalid variant, whose toBool () is false
					// and would pass for unlocked without the isValid () check.
					const auto& locked = collection.property ("Locked");
					if (locked.isValid () && !locked.toBool ())
						return true;
				}
			}
			QThread::msleep (20);
		}

		Error_ = "the default collection did not come up unlocked: " +
				QString::fromLocal8Bit (Keyring_->readAllStandardError ());
		return false;
	}

	// Asks the process to end and kills it if it has not done so in time, so a call can take up to
	// two timeouts, 120 s. A null or already ended process is left alone.
	void SecretService::Stop (std::unique_ptr<QProcess>& process)
	{
		if (!process || process->state () == QProcess::NotRunning)
			return;
		process->terminate ();
		if (!process->waitForFinished (StartTimeout))
		{
			process->kill ();
			process->waitForFinished (StartTimeout);
		}
	}
}
