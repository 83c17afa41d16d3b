/*
 * Implements both ends of the single-instance socket. A second start uses ProbeRunningInstance,
 * which connects, sends its serialized arguments and waits for one answer byte, all with plain
 * system calls and a deadline. In the running instance LocalSocketHandler gathers the bytes of
 * each connection in a Connection, tries to parse them whenever more arrive, answers through
 * Finish and turns the arguments into entities in DoLine. Buffered_ is the sum of the Data_ sizes
 * of the connections in Reading_, so the two must change together.
 */
#include "shell/localsockethandler.h"
#include <chrono>
#include <cstring>
#include <poll.h>
#include <util/util/signature.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>
#include <QtDebug>
#include <util/sys/paths.h>
#include <util/xpc/util.h>
#include "shell/application.h"
#include "shell/commandline.h"
#include "shell/forwardedmessage.h"

namespace po = boost::program_options;

namespace Velnor
{
	QString GetSocketName ()
	{
		QString user = "unknown";
		// Without a passwd entry, or with an empty login name, the socket name ends in "unknown".
		if (const auto entry = getpwuid (getuid ()); entry && entry->pw_name && *entry->pw_name)
			user = QString::fromLatin1 (entry->pw_name);
		return "Velnor_local_socket_" + user;
	}

	namespace
	{
		// Only the user may place files in it: then nobody else can put a socket there.
		bool IsOwnDirectory (const QString& path)
		{
			// lstat does not follow a symbolic link, so a link to a directory fails the S_ISDIR
			// test.
			struct stat st {};
			return !lstat (QFile::encodeName (path).constData (), &st) &&
					S_ISDIR (st.st_mode) &&
					st.st_uid == geteuid () &&
					!(st.st_mode & (S_IWGRP | S_IWOTH));
		}
	}

	QString GetSocketPath ()
	{
		auto dir = qEnvironmentVariable ("XDG_RUNTIME_DIR");
		if (!dir.isEmpty () && !IsOwnDirectory (dir))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "ignoring a runtime directory that is not the user's own:"
					<< dir;
			// Clearing the rejected path sends it through the same fallback as an unset variable.
			dir.clear ();
		}
		if (dir.isEmpty ())
			dir = Util::GetPrivateTempDir ();
		if (dir.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no private directory for the local socket";
			return {};
		}
		return dir + '/' + GetSocketName ();
	}

	namespace
	{
		using Clock = std::chrono::steady_clock;

		constexpr int ProbeTimeoutMs = 30000;

		// The result is never negative, because poll would take a negative timeout as a wait
		// without end.
		int RemainingMs (Clock::time_point deadline)
		{
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now ()).count ();
			return left > 0 ? static_cast<int> (left) : 0;
		}

		// Waits for the events until the deadline. The remaining time is computed anew after each
		// signal, so interruptions do not lengthen the wait. True may also mean an error or a
		// hang-up, which the caller learns from its next send or recv.
		bool WaitFor (int fd, short events, Clock::time_point deadline)
		{
			for (;;)
			{
				pollfd pfd { fd, events, 0 };
				const auto rc = poll (&pfd, 1, RemainingMs (deadline));
				if (rc > 0)
					return true;
				if (rc == 0 || errno != EINTR)
					return false;
			}
		}

		// Closes the descriptor on each way out of ProbeRunningInstance once the connection is
		// made.
		class FdCloser
		{
			const int Fd_;
		public:
			explicit FdCloser (int fd)
			: Fd_ { fd }
			{
			}

			~FdCloser ()
			{
				close (Fd_);
			}

			FdCloser (const FdCloser&) = delete;
			FdCloser& operator= (const FdCloser&) = delete;
		};

		// Connects without blocking for ever: a listening instance whose backlog is full
		// refuses non-blocking connects for a moment, so they are retried.
		int Connect (const QByteArray& path, Clock::time_point deadline, int& error)
		{
			sockaddr_un address {};
			address.sun_family = AF_UNIX;
			if (static_cast<size_t> (path.size ()) >= sizeof (address.sun_path))
			{
				// No system call has failed here, so the error is set by hand for the caller's
				// switch.
				error = ENAMETOOLONG;
				return -1;
			}
			std::memcpy (address.sun_path, path.constData (), path.size ());

			for (;;)
			{
				const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
				if (fd < 0)
				{
					error = errno;
					return -1;
				}
				if (!connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)))
					return fd;

				// The error is saved before close can overwrite errno.
				error = errno;
				close (fd);
				// Only a full backlog is worth another try. Each try takes a new socket after 10
				// ms, and past the deadline EAGAIN is reported like other errors.
				if (error != EAGAIN || !RemainingMs (deadline))
					return -1;
				usleep (10000);
			}
		}

		bool WriteAll (int fd, const QByteArray& data, Clock::time_point deadline)
		{
			qint64 written = 0;
			while (written < data.size ())
			{
				// MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise
				// SIGPIPE would by default end the process. send may take just a part, so the loop
				// goes on from the bytes written so far.
				const auto rc = send (fd, data.constData () + written, data.size () - written, MSG_NOSIGNAL);
				if (rc > 0)
				{
					written += rc;
					continue;
				}
				if (rc < 0 && errno == EINTR)
					continue;
				if (rc < 0 && errno == EAGAIN && WaitFor (fd, POLLOUT, deadline))
					continue;
				return false;
			}
			return true;
		}

		// The one byte the running instance answers with, or 0 if it closed without one.
		char ReadAnswer (int fd, Clock::time_point deadline)
		{
			while (WaitFor (fd, POLLIN, deadline))
			{
				char answer = 0;
				// A result of 0 means the peer closed the connection, which ends the loop and
				// gives 0.
				const auto rc = recv (fd, &answer, 1, 0);
				if (rc == 1)
					return answer;
				if (rc < 0 && (errno == EINTR || errno == EAGAIN))
					continue;
				break;
			}
			return 0;
		}
	}

	ProbeResult ProbeRunningInstance (const QStringList *arguments, const char *caller)
	{
		using State = ProbeResult::State;

		const auto& path = GetSocketPath ();
		if (path.isEmpty ())
			return { State::NotRunning };

		const auto& encoded = QFile::encodeName (path);
		// One deadline covers connecting, sending and waiting for the answer, so the three
		// together share the 30 seconds.
		const auto deadline = Clock::now () + std::chrono::milliseconds { ProbeTimeoutMs };

		int error = 0;
		const int fd = Connect (encoded, deadline, error);
		if (fd < 0)
			switch (error)
			{
			case ECONNREFUSED:
				// Nobody listens: a socket left behind by an instance that ended.
				unlink (encoded.constData ());
				return { State::NotRunning };
			case ENOENT:
				return { State::NotRunning };
			default:
				qWarning () << caller
						<< "socket error"
						<< std::strerror (error);
				if (arguments)
					return { State::NotDelivered, QString::fromLocal8Bit (std::strerror (error)) };
				return { State::Running };
			}

		const FdCloser closer { fd };

		ProbeResult result { State::Running };
		// PeerPid_ stays 0 if the kernel does not give the credentials.
		ucred cred {};
		socklen_t length = sizeof (cred);
		if (!getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &cred, &length))
			result.PeerPid_ = cred.pid;

		if (!arguments)
			return result;

		const bool written = WriteAll (fd, ForwardedMessage::Serialize (*arguments), deadline);
		// A refusal may have been sent while the rest of the message could not leave.
		const auto answer = ReadAnswer (fd, written ? deadline : Clock::now () + std::chrono::seconds { 1 });
		if (answer == static_cast<char> (ForwardedMessage::Answer::Taken))
		{
			result.State_ = State::Delivered;
			return result;
		}

		result.State_ = State::NotDelivered;
		// A byte from the peer explains most, so it comes first, even after a failed send. Without
		// one, the text depends on whether the whole message went out.
		result.Reason_ = answer ?
				ForwardedMessage::DescribeAnswer (answer) :
				written ?
					QString { "the running instance closed the connection without an answer" } :
					QString { "the command line could not be sent to the running instance" };
		return result;
	}

	namespace
	{
		// The kernel supplies the credentials, so the peer cannot state them itself. A failed
		// query counts as another user.
		bool IsPeerOfThisUser (const QLocalSocket& socket)
		{
			ucred cred {};
			socklen_t length = sizeof (cred);
			return !getsockopt (socket.socketDescriptor (), SOL_SOCKET, SO_PEERCRED, &cred, &length) &&
					cred.uid == geteuid ();
		}
	}

	// The bytes of one forwarded command line, read as they arrive.
	struct LocalSocketHandler::Connection
	{
		// Owned by the server, not by this struct. Finish schedules its deletion, so it must not
		// be used once Done_ is set.
		QLocalSocket *Socket_;
		quint64 Serial_;
		// Holds what has arrived so far and is emptied by Finish; its size is part of Buffered_.
		QByteArray Data_ {};
		// Set once, by Finish. The socket's signals and the timer share this struct and may still
		// fire afterwards; Consume and Finish then return at once.
		bool Done_ = false;
	};

	LocalSocketHandler::LocalSocketHandler (std::unique_ptr<LocalServer> server)
	: Server_ { std::move (server) }
	{
		if (!Server_)
		{
			Server_ = std::make_unique<LocalServer> ();
			const auto& path = GetSocketPath ();
			if (path.isEmpty () || !Server_->Listen (path))
				qWarning () << VELNOR_FUNC_INFO
						<< "going on without listening on the local socket"
						<< path;
		}

		// This connection must exist before StartAccepting, since clients may already be waiting
		// and newConnection is emitted just once for each.
		connect (Server_.get (),
				&LocalServer::newConnection,
				this,
				&LocalSocketHandler::handleNewLocalServerConnection);
		Server_->StartAccepting ();
	}

	LocalSocketHandler::~LocalSocketHandler ()
	{
		// Connections still open go with the server, and closing them must not reach
		// this half-destroyed handler.
		for (const auto socket : Server_->findChildren<QLocalSocket*> ())
			disconnect (socket, nullptr, this, nullptr);
	}

	bool LocalSocketHandler::IsListening () const
	{
		return Server_->IsListening ();
	}

	void LocalSocketHandler::DoLine (const po::variables_map& map)
	{
		if (!map.count ("entity"))
			return;

		// The flags add up: "handle" without "automatic" gives FromEnvironment, UserAction,
		// HandleOnly and DontAsk together.
		TaskParameters params = FromEnvironment;
		params |= map.count ("automatic") ? DontAsk : UserAction;
		if (map.count ("handle"))
			params |= HandleOnly | DontAsk;
		if (map.count ("download"))
			params |= DownloadOnly | DontAsk;

		const auto& type = map.count ("type") ?
				QString::fromStdString (map ["type"].as<std::string> ()) :
				QString {};

		QMap<QString, QVariant> additional;
		if (map.count ("additional"))
			for (const auto& value : map ["additional"].as<std::vector<std::string>> ())
			{
				// Only entries with exactly two non-empty parts count: "key:value" is stored,
				// while "key" and "a:b:c" are skipped. A repeated key keeps its last value.
				const auto& parts = QString::fromStdString (value).split (':', Qt::SkipEmptyParts);
				if (parts.size () == 2)
					additional [parts.at (0)] = parts.at (1);
			}

		for (const auto& wide : map ["entity"].as<std::vector<std::wstring>> ())
		{
			const auto& text = QString::fromStdWString (wide);

			// A known type decides alone. With no type or another one, the file test comes before
			// the URL test, because a bare name such as notes.txt also parses as a valid relative
			// URL. Text that is not a valid URL either is passed on as a string.
			QVariant payload;
			if (type == "url")
				payload = QUrl { text, QUrl::TolerantMode };
			else if (type == "url_encoded")
				payload = QUrl::fromEncoded (text.toUtf8 (), QUrl::TolerantMode);
			else if (type == "file")
				payload = QUrl::fromLocalFile (text);
			else if (QFile::exists (text))
				payload = QUrl::fromLocalFile (text);
			else if (const auto& url = QUrl::fromEncoded (text.toUtf8 (), QUrl::TolerantMode); url.isValid ())
				payload = url;
			else
				payload = text;

			auto entity = Util::MakeEntity (payload, {}, params, {});
			entity.Additional_ = additional;

			qDebug () << VELNOR_FUNC_INFO
					<< payload
					<< additional;

			emit gotEntity (entity);
		}
	}

	namespace
	{
		// The connection is read by the members below, which log as the slot.
		const char *const ReceiverContext = "void Velnor::LocalSocketHandler::handleNewLocalServerConnection()";
	}

	void LocalSocketHandler::HandleMessage (const std::shared_ptr<Connection>& state, const QStringList& arguments)
	{
		boost::program_options::variables_map map;
		// Errors in the command line arrive as exceptions. They are caught here because this runs
		// from a socket signal, and an exception must not pass through Qt's event loop.
		try
		{
			auto visible = CommandLine::MakeVisibleDescription ();
			map = CommandLine::Parse (CommandLine::ToWide (arguments), visible);
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot parse the forwarded command line"
					<< QString::fromUtf8 (e.what ())
					<< arguments;
			Finish (state, ForwardedMessage::Answer::Rejected);
			return;
		}

		// The sender is answered before the entities are handled, which may take long.
		Finish (state, ForwardedMessage::Answer::Taken);
		qDebug () << ReceiverContext
				<< arguments;
		// The connection is finished by now, so from here on only the parsed map is used.
		DoLine (map);

		// A second start with nothing to open wants the program it cannot see.
		if (!map.count ("entity") && !map.count ("minimized"))
			emit showWindowRequested ();
	}

	void LocalSocketHandler::handleNewLocalServerConnection (QLocalSocket *socket)
	{
		// Checked before a byte is read; such a peer gets no answer and never enters Reading_.
		if (!IsPeerOfThisUser (*socket))
		{
			qWarning () << ReceiverContext
					<< "dropping a connection of another user";
			socket->abort ();
			socket->deleteLater ();
			return;
		}

		// The lambdas below hold copies of this pointer, so the state outlives its removal from
		// Reading_.
		const auto state = std::make_shared<Connection> (Connection { socket, NextSerial_++ });
		Reading_.push_back (state);

		connect (socket,
				&QLocalSocket::readyRead,
				this,
				[this, state] { Consume (state, false); });
		// The peer may close right after its last bytes, so they are still read here before the
		// connection is given up.
		connect (socket,
				&QLocalSocket::disconnected,
				this,
				[this, state] { Consume (state, true); });

		// The two seconds run from the accept and are not extended by new data. With the socket as
		// context, the timer's call is dropped once the socket is destroyed.
		QTimer::singleShot (2000, socket,
				[this, state]
				{
					// What has arrived but not been announced yet still counts.
					Consume (state, false);
					if (state->Done_)
						return;
					if (state->Data_.isEmpty ())
						qWarning () << ReceiverContext
								<< "no data read from the socket";
					else
						qWarning () << ReceiverContext
								<< "incomplete message from the socket, dropping it"
								<< state->Data_.size ();
					Finish (state, ForwardedMessage::Answer::TooSlow);
				});

		// Bytes or a hang-up from before the connects above would not be signalled again, so both
		// are checked by hand. If the first call finishes the connection, the second one does
		// nothing.
		if (socket->bytesAvailable ())
			Consume (state, false);
		if (socket->state () != QLocalSocket::ConnectedState)
			Consume (state, true);
	}

	// Takes in what has arrived and decides whether the message is whole. With final set no more
	// bytes will come, so an incomplete message is refused instead of kept.
	void LocalSocketHandler::Consume (const std::shared_ptr<Connection>& state, bool final)
	{
		using ForwardedMessage::Answer;

		if (state->Done_)
			return;

		const auto& chunk = state->Socket_->readAll ();
		state->Data_ += chunk;
		Buffered_ += chunk.size ();
		if (state->Data_.isEmpty ())
		{
			// A probe that only checks whether we are alive.
			if (final)
				Finish (state, Answer::Taken);
			return;
		}

		// Read builds new strings from the bytes, so the arguments remain valid when Finish
		// empties Data_.
		const auto& result = ForwardedMessage::Read (state->Data_);
		switch (result.Status_)
		{
		case ForwardedMessage::ReadStatus::Incomplete:
			if (!final)
			{
				// Only incomplete messages stay in memory, so the cap is checked here alone. It
				// may end this very connection.
				EnforceBufferCap ();
				return;
			}
			qWarning () << ReceiverContext
					<< "incomplete message from the socket, dropping it"
					<< state->Data_.size ();
			Finish (state, Answer::Invalid);
			return;
		case ForwardedMessage::ReadStatus::Invalid:
			qWarning () << ReceiverContext
					<< "invalid message from the socket, dropping it"
					<< state->Data_.size ();
			// Read reports both cases as Invalid, so the size tells them apart: 1048577 bytes give
			// TooLarge.
			Finish (state, state->Data_.size () > ForwardedMessage::MaxSize ? Answer::TooLarge : Answer::Invalid);
			return;
		case ForwardedMessage::ReadStatus::Complete:
			break;
		}

		if (result.Trailing_)
			qWarning () << ReceiverContext
					<< "ignoring bytes after the forwarded command line"
					<< result.Trailing_;
		HandleMessage (state, result.Arguments_);
	}

	// Ends a connection: gives back its buffered bytes, sends the answer if the peer is still
	// there, and disposes of the socket. Later calls for the same connection do nothing.
	void LocalSocketHandler::Finish (const std::shared_ptr<Connection>& state, ForwardedMessage::Answer answer)
	{
		if (state->Done_)
			return;
		// Set before the socket is touched, because closing it can emit disconnected at once and
		// lead back into Consume.
		state->Done_ = true;

		// The size has to be subtracted before Data_ is emptied, or Buffered_ would never go down.
		Buffered_ -= state->Data_.size ();
		state->Data_ = QByteArray {};
		Reading_.remove (state);

		const auto socket = state->Socket_;
		const char byte = static_cast<char> (answer);
		if (socket->state () == QLocalSocket::ConnectedState)
		{
			socket->write (&byte, 1);
			// abort discards unsent data, so the answer byte is pushed out first.
			socket->flush ();
		}
		socket->abort ();
		// Finish may be running inside a signal of this socket, so the deletion waits for the
		// event loop.
		socket->deleteLater ();
	}

	// Drops the newest connections until the total fits, so the older ones can complete. Five
	// messages of 900000 bytes make 4500000, over the 4194304 allowed; dropping one leaves
	// 3600000.
	void LocalSocketHandler::EnforceBufferCap ()
	{
		while (Buffered_ > MaxBuffered && !Reading_.empty ())
		{
			// A copy of the pointer, since Finish removes the list's own one.
			const auto newest = Reading_.back ();
			qWarning () << ReceiverContext
					<< "too many bytes of incomplete messages held, dropping the newest connection"
					<< Buffered_;
			Finish (newest, ForwardedMessage::Answer::Busy);
		}
	}

	// Sends the process's own parsed command line through DoLine, as with forwarded ones, but
	// without an answer or showWindowRequested.
	void LocalSocketHandler::pullCommandLine ()
	{
		if (const auto app = qobject_cast<const Application*> (QCoreApplication::instance ()))
			DoLine (app->GetVarMap ());
	}
}
