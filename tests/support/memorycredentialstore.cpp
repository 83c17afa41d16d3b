/*
 * Keeps secrets in a hash and answers reads, writes and removals with a status. Each of these
 * operations first runs the wait, then checks availability, and only then touches the hash, so a
 * change made while the nested loop runs still decides the outcome.
 */
#include "memorycredentialstore.h"
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtDebug>

namespace Velnor::TestSupport
{
	namespace
	{
		const Util::ICredentialStore::Result Unavailable { Util::ICredentialStore::Status::Unavailable, {}, "store not available" };
	}

	void MemoryCredentialStore::SetAvailable (bool available)
	{
		Available_ = available;
	}

	void MemoryCredentialStore::SetWaitUntil (std::function<bool ()> condition)
	{
		WaitUntil_ = std::move (condition);
	}

	namespace
	{
		void Wait (const std::function<bool ()>& condition)
		{
			if (!condition)
				return;

			// A copy: the condition may be replaced while the loop runs.
			const auto until = condition;
			// The limit is 60000 ms; once it has passed, the loop ends and the calling operation
			// goes on with no more than a warning.
			const QDeadlineTimer deadline { 60000 };
			QEventLoop loop;
			QTimer poll;
			QObject::connect (&poll,
					&QTimer::timeout,
					&loop,
					[&]
					{
						if (until () || deadline.hasExpired ())
							loop.quit ();
					});
			// The condition is looked at only when the timer fires, so even one that already holds
			// costs a turn of about 5 ms in the loop.
			poll.start (5);
			loop.exec ();
			if (!until ())
				qWarning () << "MemoryCredentialStore: the wait's condition did not come true";
		}
	}

	const QHash<QString, QString>& MemoryCredentialStore::GetSecrets () const
	{
		return Secrets_;
	}

	Util::ICredentialStore::Result MemoryCredentialStore::Read (const QString& key)
	{
		Wait (WaitUntil_);
		if (!Available_)
			return Unavailable;
		const auto pos = Secrets_.constFind (key);
		if (pos == Secrets_.constEnd ())
			return { Status::NotFound, {}, "no such entry" };
		return { Status::Ok, *pos, {} };
	}

	Util::ICredentialStore::Result MemoryCredentialStore::Write (const QString& key, const QString& secret)
	{
		Wait (WaitUntil_);
		if (!Available_)
			return Unavailable;
		Secrets_ [key] = secret;
		return {};
	}

	Util::ICredentialStore::Result MemoryCredentialStore::Remove (const QString& key)
	{
		Wait (WaitUntil_);
		if (!Available_)
			return Unavailable;
		// QHash::remove returns the number of entries removed, so 0 means the key was absent.
		if (!Secrets_.remove (key))
			return { Status::NotFound, {}, "no such entry" };
		return {};
	}
}
