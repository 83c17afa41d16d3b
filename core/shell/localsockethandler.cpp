#include "shell/localsockethandler.h"
#include <util/util/signature.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QLocalServer>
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
		if (const auto entry = getpwuid (getuid ()); entry && entry->pw_name && *entry->pw_name)
			user = QString::fromLatin1 (entry->pw_name);
		return "Velnor_local_socket_" + user;
	}

	namespace
	{
		// Only the user may place files in it: then nobody else can put a socket there.
		bool IsOwnDirectory (const QString& path)
		{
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
		bool GetPeerCredentials (const QLocalSocket& socket, ucred& cred)
		{
			socklen_t length = sizeof (cred);
			return !getsockopt (socket.socketDescriptor (), SOL_SOCKET, SO_PEERCRED, &cred, &length);
		}

		// Writes everything; a single wait only sees the first part leave for a large message.
		bool WriteAll (QLocalSocket& socket, const QByteArray& data)
		{
			socket.write (data);
			while (socket.bytesToWrite ())
				if (!socket.waitForBytesWritten (30000))
					return socket.error () == QLocalSocket::UnknownSocketError;
			return true;
		}
	}

	bool ProbeRunningInstance (const QStringList *arguments, const char *caller, qint64 *peerPid)
	{
		if (peerPid)
			*peerPid = 0;

		const auto& path = GetSocketPath ();
		if (path.isEmpty ())
			return false;

		QLocalSocket socket;
		socket.connectToServer (path);
		if (socket.waitForConnected (30000) ||
				socket.state () == QLocalSocket::ConnectedState)
		{
			if (ucred cred {}; peerPid && GetPeerCredentials (socket, cred))
				*peerPid = cred.pid;

			if (!arguments || WriteAll (socket, ForwardedMessage::Serialize (*arguments)))
			{
				socket.disconnectFromServer ();
				return true;
			}

			QLocalServer::removeServer (path);
			return false;
		}

		switch (socket.error ())
		{
		case QLocalSocket::ConnectionRefusedError:
		case QLocalSocket::ServerNotFoundError:
			QLocalServer::removeServer (path);
			return false;
		default:
			qWarning () << caller
					<< "socket error"
					<< socket.error ();
			return true;
		}
	}

	namespace
	{
		bool IsPeerOfThisUser (const QLocalSocket& socket)
		{
			ucred cred {};
			return GetPeerCredentials (socket, cred) && cred.uid == geteuid ();
		}

		const Application* GetApplication ()
		{
			return qobject_cast<const Application*> (QCoreApplication::instance ());
		}

		// The bytes of one forwarded command line, read as they arrive.
		struct Connection
		{
			QByteArray Data_;
			bool Done_ = false;
		};
	}

	LocalSocketHandler::LocalSocketHandler ()
	: Server_ { std::make_unique<QLocalServer> () }
	{
		const auto app = GetApplication ();

		// No socket options: with them Qt binds elsewhere and renames the socket into
		// place, taking it over from a running instance instead of failing. The
		// directory is private to the user already.
		const auto& path = GetSocketPath ();
		if (path.isEmpty () || !Server_->listen (path))
		{
			const bool running = app ?
					app->IsAlreadyRunning () :
					ProbeRunningInstance (nullptr, VELNOR_FUNC_INFO);
			if (!running)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "WTF? We cannot listen() on the local server but aren't running";
				std::exit (Application::ExitCannotListen);
			}
			if (!app || !app->GetVarMap ().count ("plugin"))
				std::exit (Application::ExitAlreadyRunning);
		}

		connect (Server_.get (),
				&QLocalServer::newConnection,
				this,
				&LocalSocketHandler::handleNewLocalServerConnection);
	}

	LocalSocketHandler::~LocalSocketHandler ()
	{
		// Connections still open go with the server, and closing them must not reach
		// this half-destroyed handler.
		for (const auto socket : Server_->findChildren<QLocalSocket*> ())
			disconnect (socket, nullptr, this, nullptr);
	}

	void LocalSocketHandler::DoLine (const po::variables_map& map)
	{
		if (!map.count ("entity"))
			return;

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
				const auto& parts = QString::fromStdString (value).split (':', Qt::SkipEmptyParts);
				if (parts.size () == 2)
					additional [parts.at (0)] = parts.at (1);
			}

		for (const auto& wide : map ["entity"].as<std::vector<std::wstring>> ())
		{
			const auto& text = QString::fromStdWString (wide);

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

	void LocalSocketHandler::HandleMessage (const QStringList& arguments)
	{
		try
		{
			auto visible = CommandLine::MakeVisibleDescription ();
			DoLine (CommandLine::Parse (CommandLine::ToWide (arguments), visible));
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot parse the forwarded command line"
					<< e.what ()
					<< arguments;
		}
	}

	void LocalSocketHandler::handleNewLocalServerConnection ()
	{
		// The connection is read by the closures below, which log as this slot.
		static const char *const context = VELNOR_FUNC_INFO;

		while (const auto socket = Server_->nextPendingConnection ())
		{
			if (!IsPeerOfThisUser (*socket))
			{
				qWarning () << context
						<< "dropping a connection of another user";
				socket->abort ();
				socket->deleteLater ();
				continue;
			}

			const auto state = std::make_shared<Connection> ();
			const auto finish = [socket, state]
			{
				state->Done_ = true;
				socket->abort ();
				socket->deleteLater ();
			};

			// Reads what has arrived; final is set once the peer has closed.
			const auto consume = [this, socket, state, finish] (bool final)
			{
				if (state->Done_)
					return;

				state->Data_ += socket->readAll ();
				if (state->Data_.isEmpty ())
				{
					// A probe that only checks whether we are alive.
					if (final)
						finish ();
					return;
				}

				const auto& result = ForwardedMessage::Read (state->Data_);
				switch (result.Status_)
				{
				case ForwardedMessage::ReadStatus::Incomplete:
					if (!final)
						return;
					qWarning () << context
							<< "incomplete message from the socket, dropping it"
							<< state->Data_.size ();
					break;
				case ForwardedMessage::ReadStatus::Invalid:
					qWarning () << context
							<< "invalid message from the socket, dropping it"
							<< state->Data_.size ();
					break;
				case ForwardedMessage::ReadStatus::Complete:
					finish ();
					qDebug () << context
							<< result.Arguments_;
					HandleMessage (result.Arguments_);
					return;
				}
				finish ();
			};

			connect (socket,
					&QLocalSocket::readyRead,
					this,
					[consume] { consume (false); });
			connect (socket,
					&QLocalSocket::disconnected,
					this,
					[consume] { consume (true); });

			QTimer::singleShot (2000, socket,
					[state, finish, consume]
					{
						// What has arrived but not been announced yet still counts.
						consume (false);
						if (state->Done_)
							return;
						if (state->Data_.isEmpty ())
							qWarning () << context
									<< "no data read from the socket";
						else
							qWarning () << context
									<< "incomplete message from the socket, dropping it"
									<< state->Data_.size ();
						finish ();
					});

			if (socket->bytesAvailable ())
				consume (false);
			if (socket->state () != QLocalSocket::ConnectedState)
				consume (true);
		}
	}

	void LocalSocketHandler::pullCommandLine ()
	{
		if (const auto app = GetApplication ())
			DoLine (app->GetVarMap ());
	}
}
