#include "shell/application.h"
#include <util/util/signature.h>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <typeinfo>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QModelIndex>
#include <QPointF>
#include <QProcess>
#include <QQmlEngine>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/core/ishortcutproxy.h>
#include <util/qml/plotitem.h>
#include <util/qml/tooltipitem.h>
#include <util/sys/paths.h>
#include <util/util/entitymetatype.h>
#include <util/util/privatedirs.h>
#include <util/util/qtexception.h>
#include <util/util/translator.h>
#include "shell/commandline.h"
#include "core.h"
#include "shell/debugmessagehandler.h"
#include "shell/warmup.h"
#include <QSettings>
#include <xsd/settingsstore.h>
#include "shell/localserver.h"
#include "shell/localsockethandler.h"
#include "shell/singleinstancelock.h"
#include "windows/mainwindow.h"
#include "pluginmanager/pluginmanager.h"
#include "windows/rootwindowsmanager.h"
#include "shell/splashscreen.h"
#include "shell/startuppassword.h"
#include "shell/unixsignalwatcher.h"
#include "shell/xmlsettingsmanager.h"
#include "tags/tagsdictionary.h"
#include "windows/winwarndialog.h"

namespace po = boost::program_options;

namespace Velnor
{
	namespace
	{
		const char *const WebAddress = "https://velnor.morvane.org";

		// How long a restart waits for the old process once its socket is gone.
		const qint64 OldInstanceGrace = 60000;

		// Whether the process exists and has not ended (a zombie has).
		bool IsProcessRunning (qint64 pid)
		{
			if (kill (static_cast<pid_t> (pid), 0) && errno != EPERM)
				return false;

			QFile stat { QString { "/proc/%1/stat" }.arg (pid) };
			if (!stat.open (QIODevice::ReadOnly))
				return true;
			const auto& line = stat.readAll ();
			const auto paren = line.lastIndexOf (')');
			return paren < 0 || line.mid (paren + 2, 1) != "Z";
		}

		/** Asking whether an empty buffer holds an image makes Qt load every image format
		 * plug-in to look at it.
		 */
		void LoadImageFormatPlugins ()
		{
			QBuffer empty;
			QImageReader { &empty }.canRead ();
		}

		void PrintBanner ()
		{
			std::cout << "Velnor " << VELNOR_VERSION << " (" << WebAddress << ")" << std::endl;
		}
	}

	Application::Application (int& argc, char **argv)
	: QApplication { argc, argv }
	, DefaultSystemStyleName_ { style ()->objectName () }
	, SignalWatcher_ { new UnixSignalWatcher { this } }
	{
		connect (SignalWatcher_,
				&UnixSignalWatcher::terminationRequested,
				this,
				&Application::handleTermination);

		EarlyExitCode_ = Start ();
	}

	std::optional<int> Application::Start ()
	{
		qputenv ("PX_MODULE_PATH", {});

		Arguments_ = arguments ().mid (1);

		if (const auto code = ParseOwnCommandLine ())
			return code;

		if (VarMap_.count ("no-app-catch"))
			CatchExceptions_ = false;

		if (VarMap_.count ("no-resource-caching"))
			setProperty ("no-resource-caching", true);

		if (VarMap_.count ("restart"))
		{
			// Whatever abbreviation the parser took: the relaunched process must not
			// restart again.
			Arguments_ = CommandLine::WithoutOption (Arguments_, "restart");
			EnterRestartMode ();
			return {};
		}

		if (const auto code = BecomeTheInstance ())
			return code;

		// While the core is made: its first widgets lay out text, its network manager
		// needs Qt's network configurations, and the splash screen shows a picture drawn
		// from an SVG with text.
		FontWarmUp_ = std::make_unique<WarmUp> (&FillFontDatabase);
		NetworkWarmUp_ = std::make_unique<WarmUp> (&LoadNetworkConfigurations);
		SplashImage_ = std::async (std::launch::async, [] { return QImage { ":/resources/images/splash.svg" }; });

		// Before the names, which open the core's store to every reader: Qt keeps a store
		// as it first read it, and a value of a type not known then stays invalid and is
		// written so over the stored one at the next write (the tags, the shortcuts).
		RegisterTypes ();

		// The names select the settings store whose "Language" both translators read.
		setApplicationName ("Velnor");
		setApplicationVersion (VELNOR_VERSION);
		setOrganizationName ("Morvane");

		Util::InstallTranslator ({}, "qt", "qt4");

		if (const auto code = MakeUserDirectory ())
			return code;

		Util::InstallTranslator ({}, "velnor", "velnor");

		InstallLogger ();

		qDebug () << "======APPLICATION STARTUP======";
		qWarning () << "======APPLICATION STARTUP======";

		new WinWarnDialog { XmlSettingsManager::Instance () };

		if (!CheckStartupPassword ())
			return ExitPasswordOrListing;

		// Qt's own plug-ins for the style, the icons and the images load before the core
		// starts the library checks: the dynamic loader takes one library at a time, and
		// the splash screen and the main window would wait for the plug-ins' libraries.
		auto& settings = XmlSettingsManager::Instance ();
		settings.RegisterObject ("AppQStyle", this, "handleAppStyle");
		handleAppStyle ();
		SetupIconPaths ();
		setWindowIcon (QIcon { "vnicons:/resources/images/velnor.svg" });
		LoadImageFormatPlugins ();

		Core::Instance ();
		CoreCreated_ = true;

		settings.RegisterObject ("Language", this, "handleLanguage");
		PreviousLangName_ = settings.property ("Language").toString ();

		setQuitOnLastWindowClosed (false);
		connect (this,
				&QCoreApplication::aboutToQuit,
				this,
				&Application::handleQuit);

		const auto splash = new SplashScreen { QPixmap::fromImage (SplashImage_.get ()), Qt::SplashScreen };
		Splash_ = splash;
		Splash_->setUpdatesEnabled (true);
		Splash_->show ();
		Splash_->repaint ();
		SplashPainted_.start ();

		// As soon as the event loop runs: the splash is painted already.
		QTimer::singleShot (0, this, &Application::finishInit);
		return {};
	}

	std::optional<int> Application::BecomeTheInstance ()
	{
		const auto& path = GetSocketPath ();

		// Probing and listening form one step: two starters must never both find
		// nobody and then both serve.
		const SingleInstanceLock lock { path };

		if (VarMap_.count ("clrsckt") && !path.isEmpty ())
			QFile::remove (path);

		if (!VarMap_.count ("plugin"))
		{
			const auto& forwarded = CommandLine::MakeFileEntitiesAbsolute (Arguments_);
			const auto& probe = ProbeRunningInstance (&forwarded, "bool Velnor::Application::IsAlreadyRunning() const");
			switch (probe.State_)
			{
			case ProbeResult::State::NotRunning:
				break;
			case ProbeResult::State::Running:
			case ProbeResult::State::Delivered:
				return ExitAlreadyRunning;
			case ProbeResult::State::NotDelivered:
				std::cerr << "velnor-qt5: the running instance did not take the command line: "
						<< probe.Reason_.toStdString () << std::endl;
				return ExitNotDelivered;
			}
		}

		Server_ = std::make_unique<LocalServer> ();
		if (!path.isEmpty () && Server_->Listen (path))
			return {};

		if (VarMap_.count ("plugin"))
		{
			qWarning () << "Velnor::LocalSocketHandler::LocalSocketHandler()"
					<< "going on without the local socket"
					<< path;
			return {};
		}

		qWarning () << "Velnor::LocalSocketHandler::LocalSocketHandler()"
				<< "WTF? We cannot listen() on the local server but aren't running";
		std::cerr << "velnor-qt5: cannot listen on the local socket " << path.toStdString () << std::endl;
		return ExitCannotListen;
	}

	std::optional<int> Application::MakeUserDirectory ()
	{
		const auto& path = QDir::home ().filePath (".velnor");
		// A new directory is the user's alone: the logs in it record forwarded URLs.
		Util::MakePrivateDirs (path, {});

		if (!QFileInfo { path }.isDir ())
		{
			const auto& text = tr ("Could not create path %1/.velnor").arg (QDir::homePath ());
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot create the user directory"
					<< QDir::homePath ();
			QMessageBox::critical (nullptr,
					"Velnor",
					QDir::toNativeSeparators (text));
			return ExitNoUserDir;
		}
		return {};
	}

	Application::~Application ()
	{
		// Windows go while the application object is still whole.
		if (CoreCreated_)
			if (const auto rootWM = Core::Instance ().GetRootWindowsManager ())
				rootWM->DestroyWindows ();
		delete Splash_;
	}

	std::optional<int> Application::GetEarlyExitCode () const
	{
		return EarlyExitCode_;
	}

	std::unique_ptr<LocalServer> Application::TakeLocalServer ()
	{
		return std::move (Server_);
	}

	const po::variables_map& Application::GetVarMap () const
	{
		return VarMap_;
	}

	QSplashScreen* Application::GetSplashScreen () const
	{
		return Splash_;
	}

	po::variables_map Application::ParseCommandLine (const std::vector<std::wstring>& args,
			po::options_description& visible) const
	{
		return CommandLine::Parse (args, visible);
	}

	bool Application::IsAlreadyRunning () const
	{
		const SingleInstanceLock lock { GetSocketPath () };
		if (RestartMode_)
			return ProbeRunningInstance (nullptr, VELNOR_FUNC_INFO).State_ != ProbeResult::State::NotRunning;

		const auto& forwarded = CommandLine::MakeFileEntitiesAbsolute (Arguments_);
		return ProbeRunningInstance (&forwarded, VELNOR_FUNC_INFO).State_ != ProbeResult::State::NotRunning;
	}

	void Application::InitiateRestart ()
	{
		QProcess::startDetached (applicationFilePath (), Arguments_ + QStringList { "--restart" });
		quit ();
	}

	bool Application::notify (QObject *receiver, QEvent *event)
	{
		if (event->type () == QEvent::LanguageChange)
			return true;

		if (!CatchExceptions_)
			return QApplication::notify (receiver, event);

		try
		{
			return QApplication::notify (receiver, event);
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< QString::fromUtf8 (e.what ())
					<< typeid (e).name ()
					<< "for"
					<< receiver
					<< event
					<< event->type ();
		}
		catch (...)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< receiver
					<< event
					<< event->type ();
		}
		return false;
	}

	std::optional<int> Application::ParseOwnCommandLine ()
	{
		auto visible = CommandLine::MakeVisibleDescription ();
		try
		{
			VarMap_ = ParseCommandLine (CommandLine::ToWide (Arguments_), visible);
		}
		catch (const std::exception& e)
		{
			std::cerr << "velnor-qt5: invalid command line: "
					<< DebugHandler::EscapeForLog (QString::fromUtf8 (e.what ())).toStdString () << std::endl
					<< std::endl
					<< visible << std::endl;
			return ExitBadCommandLine;
		}

		if (VarMap_.count ("help"))
		{
			PrintBanner ();
			std::cout << std::endl << visible << std::endl;
			return ExitHelp;
		}

		if (VarMap_.count ("version"))
		{
			PrintBanner ();
			std::cout << " <this version does not have UNLIMITED CAT POWER :(>" << std::endl;
			return ExitVersion;
		}
		return {};
	}

	void Application::EnterRestartMode ()
	{
		RestartMode_ = true;

		const auto timer = new QTimer { this };
		connect (timer,
				&QTimer::timeout,
				this,
				&Application::checkStillRunning);
		timer->start (1000);
	}

	void Application::InstallLogger ()
	{
		const bool nolog = VarMap_.count ("nolog");
		const bool bt = VarMap_.count ("bt");
		if (nolog)
			qInstallMessageHandler (bt ? DebugHandler::ConsoleBacktraceHandler : DebugHandler::ConsoleHandler);
		else
			qInstallMessageHandler (bt ? DebugHandler::FileBacktraceHandler : DebugHandler::FileHandler);

		const auto& dir = QDir::homePath () + "/.velnor";
		DebugHandler::Rotate (dir, "debug.log");
		DebugHandler::Rotate (dir, "warning.log");
	}

	void Application::RegisterTypes ()
	{
		qRegisterMetaType<QModelIndex> ("QModelIndex");
		qRegisterMetaType<QModelIndex*> ("QModelIndexStar");
		qRegisterMetaType<Util::QtException_ptr> ("Velnor::Util::QtException_ptr");
		Util::RegisterEntityMetaType ();
		qRegisterMetaType<IHookProxy_ptr> ("Velnor::IHookProxy_ptr");
		qRegisterMetaType<QKeySequences_t> ("QKeySequences_t");
		qRegisterMetaTypeStreamOperators<QKeySequences_t> ("QKeySequences_t");
		qRegisterMetaType<QList<QPointF>> ("QList<QPointF>");
		RegisterTagsDictionaryType ();

		qmlRegisterType<Util::PlotItem> ("org.VN.common", 1, 0, "Plot");
		qmlRegisterType<Util::ToolTipItem> ("org.VN.common", 1, 0, "ToolTip");
	}

	void Application::SetupIconPaths ()
	{
		QDir::addSearchPath ("vnicons", ":/");

		const auto& iconset = XmlSettingsManager::Instance ().property ("PluginsIconset").toString ();
		if (iconset == "Default")
			return;

		for (const auto& path : Util::GetPathCandidates (Util::SysPath::Share, "global_icons/plugins/" + iconset))
			QDir::addSearchPath ("vnicons", path);
	}

	bool Application::CheckStartupPassword ()
	{
		const auto& stored = XmlSettingsManager::Instance ().property ("StartupPassword").toString ();
		if (stored.isEmpty ())
			return true;

		qDebug () << VELNOR_FUNC_INFO
				<< "asking for the start-up password";
		return AskStartupPassword (stored);
	}

	void Application::finishInit ()
	{
		handleLoadProgress (tr ("Initializing Velnor..."));

		auto& core = Core::Instance ();
		if (const auto pm = core.GetPluginManager ())
			connect (pm,
					&PluginManager::loadProgress,
					this,
					&Application::handleLoadProgress);

		const auto rootWM = core.GetRootWindowsManager ();
		rootWM->Initialize ();

		core.DelayedInit ();

		handleLoadProgress (tr ("Finalizing..."));

		const auto window = qobject_cast<MainWindow*> (rootWM->GetMainWindow (0));
		if (!window)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no main window";
			return;
		}
		window->showFirstTime ();
		Splash_->finish (window);

		qDebug () << VELNOR_FUNC_INFO
				<< "the main window is"
				<< (window->isVisible () ? "shown" : "hidden");
	}

	void Application::handleQuit ()
	{
		qDebug () << VELNOR_FUNC_INFO
				<< "quitting";

		// The core's store is written once: the windows' state and every setting changed
		// in this run go into one settings object, committed at the end. What is queued for
		// the core is written with the rest of its settings then; what other writers put
		// into the store in the meantime stays.
		auto& settings = XmlSettingsManager::Instance ();
		settings.ForgetPendingWrites ();
		const auto store = settings.GetSettings ();
		{
			// Changes of the core's settings while the plug-ins go are not queued either.
			const auto guard = settings.EnterInitMode ();
			Core::Instance ().Release (*store);
		}
		settings.WriteAllTo (*store);
		Util::CommitSettings (*store);
		Util::BaseSettingsManager::FlushAllPendingWrites ();

		qDebug () << VELNOR_FUNC_INFO
				<< "settings written";
		DebugHandler::FlushLeftOutWarnings ();
	}

	void Application::handleAppStyle ()
	{
		auto& settings = XmlSettingsManager::Instance ();
		auto name = settings.property ("AppQStyle").toString ();
		if (name == "Default")
			name = DefaultSystemStyleName_;
		if (name.isEmpty ())
		{
			name = "Plastique";
			settings.setProperty ("AppQStyle", name);
		}

		if (!setStyle (name))
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown style"
					<< name;

		qDebug () << VELNOR_FUNC_INFO
				<< "style"
				<< style ()->objectName ();
	}

	void Application::handleLanguage ()
	{
		const auto& language = XmlSettingsManager::Instance ().property ("Language").toString ();
		if (language == PreviousLangName_)
			return;

		PreviousLangName_ = language;

		if (QMessageBox::question (nullptr,
					"Velnor",
					tr ("This change requires restarting Velnor. Do you want to restart now?"),
					QMessageBox::Yes | QMessageBox::No) != QMessageBox::No)
			InitiateRestart ();
	}

	void Application::handleLoadProgress (const QString& message)
	{
		if (!Splash_)
			return;

		// Each plug-in stage brings a message: painting every one would make the start wait
		// for the splash. The text is always taken, the splash painted at most once a frame.
		const int frameMs = 16;
		const bool paint = !SplashPainted_.isValid () || SplashPainted_.elapsed () >= frameMs;
		if (!paint)
			Splash_->setUpdatesEnabled (false);
		// Repaints at once unless updates are off.
		Splash_->showMessage (message, Qt::AlignLeft | Qt::AlignBottom, QColor { "#FF3000" });
		if (paint)
			SplashPainted_.start ();
		else
			Splash_->setUpdatesEnabled (true);
	}

	void Application::handleTermination ()
	{
		// Events are processed during start-up already (the splash screen), but a quit
		// before the main event loop runs would be forgotten when it starts.
		if (thread ()->loopLevel ())
			quit ();
		else
			QTimer::singleShot (0, this, &Application::handleTermination);
	}

	void Application::checkStillRunning ()
	{
		{
			const SingleInstanceLock lock { GetSocketPath () };
			if (const auto& probe = ProbeRunningInstance (nullptr, VELNOR_FUNC_INFO);
					probe.State_ != ProbeResult::State::NotRunning)
			{
				OldInstancePid_ = probe.PeerPid_;
				return;
			}
		}

		// The old instance drops its socket early while quitting and then still writes
		// its settings and files: wait for the process itself, but not for ever.
		if (OldInstancePid_ > 0 && IsProcessRunning (OldInstancePid_))
		{
			if (!SocketGone_.isValid ())
				SocketGone_.start ();
			if (!SocketGone_.hasExpired (OldInstanceGrace))
				return;

			qWarning () << VELNOR_FUNC_INFO
					<< "the old instance is still running, starting anyway"
					<< OldInstancePid_;
		}

		QProcess::startDetached (applicationFilePath (), Arguments_);
		quit ();
	}
}

