/*
 * Turns the asynchronous jobs of QtKeychain into blocking calls. Each operation sets up a job on
 * its own stack for Service_ and hands it to Run, which waits for the end and maps the error to a
 * Result. Read then adds the secret.
 */
#include "keychaincredentialstore.h"
#include <QEventLoop>
#include <QtDebug>
#include <qt5keychain/keychain.h>

namespace Velnor::Util
{
	namespace
	{
		ICredentialStore::Result Run (QKeychain::Job& job, const QString& key)
		{
			// The job lives on the caller's stack, so it must not delete itself.
			job.setAutoDelete (false);
			job.setInsecureFallback (false);
			job.setKey (key);

			QEventLoop loop;
			// Queued, so that a finish signalled inside start() still ends the loop: a direct
			// quit() before exec() would be lost.
			QObject::connect (&job,
					&QKeychain::Job::finished,
					&loop,
					&QEventLoop::quit,
					Qt::QueuedConnection);
			job.start ();
			// Other events of this thread are handled while waiting, so callers can be re-entered.
			loop.exec ();

			switch (job.error ())
			{
			case QKeychain::NoError:
				return {};
			case QKeychain::EntryNotFound:
				return { ICredentialStore::Status::NotFound, {}, job.errorString () };
			default:
				qWarning () << "credential store failed for"
						<< key
						<< job.error ()
						<< job.errorString ();
				return { ICredentialStore::Status::Unavailable, {}, job.errorString () };
			}
		}
	}

	KeychainCredentialStore::KeychainCredentialStore (QString service)
	: Service_ { std::move (service) }
	{
	}

	ICredentialStore::Result KeychainCredentialStore::Read (const QString& key)
	{
		QKeychain::ReadPasswordJob job { Service_ };
		auto result = Run (job, key);
		if (result.IsOk ())
			result.Secret_ = job.textData ();
		return result;
	}

	ICredentialStore::Result KeychainCredentialStore::Write (const QString& key, const QString& secret)
	{
		QKeychain::WritePasswordJob job { Service_ };
		job.setTextData (secret);
		return Run (job, key);
	}

	ICredentialStore::Result KeychainCredentialStore::Remove (const QString& key)
	{
		QKeychain::DeletePasswordJob job { Service_ };
		return Run (job, key);
	}
}
