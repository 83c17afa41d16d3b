/*
 * Opens or creates the lock file, checks that it is a regular file of the effective user and then
 * blocks in flock until the lock is free. A failure is logged and leaves Fd_ at -1, an empty path
 * does so silently, and callers learn the outcome from IsLocked. Closing the descriptor gives the
 * lock up.
 */
#include "shell/singleinstancelock.h"
#include <util/util/signature.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QtDebug>

namespace Velnor
{
	SingleInstanceLock::SingleInstanceLock (const QString& socketPath)
	{
		if (socketPath.isEmpty ())
			return;

		const auto& path = QFile::encodeName (socketPath + ".lock");
		Fd_ = open (path.constData (), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
		if (Fd_ < 0)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot open the start-up lock"
					<< path
					<< std::strerror (errno);
			return;
		}

		struct stat st {};
		// Checked through the descriptor, not the path, so the file examined is the one that gets
		// locked.
		if (fstat (Fd_, &st) || !S_ISREG (st.st_mode) || st.st_uid != geteuid ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the start-up lock is not a file of this user"
					<< path;
			Unlock ();
			return;
		}

		// A signal handler that runs during the wait can end it with EINTR; the wait then starts
		// again.
		while (flock (Fd_, LOCK_EX))
			if (errno != EINTR)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot take the start-up lock"
						<< path
						<< std::strerror (errno);
				Unlock ();
				return;
			}
	}

	SingleInstanceLock::~SingleInstanceLock ()
	{
		Unlock ();
	}

	bool SingleInstanceLock::IsLocked () const
	{
		return Fd_ >= 0;
	}

	void SingleInstanceLock::Unlock ()
	{
		if (Fd_ >= 0)
			close (Fd_);
		// Makes a second call, such as the destructor's after an explicit Unlock, do nothing
		// instead of closing a descriptor number that may be in use again.
		Fd_ = -1;
	}
}
