/*
 * Carries SIGTERM and SIGINT out of the signal handler, where few calls are allowed, into the
 * event loop. HandleSignal writes the signal number as one byte to G_Pipe [0]; the notifier
 * watches G_Pipe [1], and handleReadable drains it, emitting terminationRequested once per byte.
 * The socket pair belongs to the process, not to a watcher.
 */
#include "shell/unixsignalwatcher.h"
#include <util/util/signature.h>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <QtDebug>

namespace Velnor
{
	namespace
	{
		int G_Pipe [2] = { -1, -1 };

		void HandleSignal (int signal)
		{
			// The interrupted code may be about to read errno, which write can change.
			const auto savedErrno = errno;
			const char byte = static_cast<char> (signal);
			if (write (G_Pipe [0], &byte, 1) < 0)
			{
				// Nothing can be done here; the pipe is full of pending requests anyway.
			}
			errno = savedErrno;
		}
	}

	void UnixSignalWatcher::InstallHandlers ()
	{
		if (G_Pipe [0] >= 0)
			return;

		// Non-blocking at both ends: the handler must not hang on a full buffer, and the loop in
		// handleReadable ends when a read finds nothing left.
		if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, G_Pipe))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot create the signal pipe"
					<< std::strerror (errno);
			return;
		}

		struct sigaction action {};
		action.sa_handler = &HandleSignal;
		sigemptyset (&action.sa_mask);
		// Lets interrupted system calls that support it resume instead of failing with EINTR.
		action.sa_flags = SA_RESTART;
		for (const auto sig : { SIGTERM, SIGINT })
			if (sigaction (sig, &action, nullptr))
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot install the handler for"
						<< sig
						<< std::strerror (errno);
	}

	UnixSignalWatcher::UnixSignalWatcher (QObject *parent)
	: QObject { parent }
	{
		InstallHandlers ();
		if (G_Pipe [1] < 0)
			return;

		// A signal received before now waits in the pipe: the notifier reports it at once.
		Notifier_ = new QSocketNotifier { G_Pipe [1], QSocketNotifier::Read, this };
		connect (Notifier_,
				&QSocketNotifier::activated,
				this,
				&UnixSignalWatcher::handleReadable);
	}

	UnixSignalWatcher::~UnixSignalWatcher ()
	{
		// With the watcher gone nothing reads the pipe, so both signals get their default action
		// back, which ends the process.
		struct sigaction action {};
		action.sa_handler = SIG_DFL;
		sigemptyset (&action.sa_mask);
		for (const auto sig : { SIGTERM, SIGINT })
			sigaction (sig, &action, nullptr);
	}

	void UnixSignalWatcher::handleReadable ()
	{
		char byte = 0;
		while (read (G_Pipe [1], &byte, 1) == 1)
		{
			qDebug () << VELNOR_FUNC_INFO
					<< "got signal"
					<< static_cast<int> (byte);
			emit terminationRequested (byte);
		}
	}
}
