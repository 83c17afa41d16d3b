#pragma once

#include <future>
#include <memory>
#include <optional>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <boost/program_options.hpp>

class QSplashScreen;

namespace Velnor
{
	class WarmUp;
	class LocalServer;
	class UnixSignalWatcher;

	/** The application object: command line, single instance, restart, start-up
	 * password, style, language, logger and the two start-up phases.
	 */
	class Application : public QApplication
	{
		Q_OBJECT

		QStringList Arguments_;
		QString DefaultSystemStyleName_;
		QString PreviousLangName_;
		boost::program_options::variables_map VarMap_;
		bool CatchExceptions_ = true;
		QSplashScreen *Splash_ = nullptr;
		/** Since the splash last painted a message. */
		QElapsedTimer SplashPainted_;
		bool RestartMode_ = false;
		qint64 OldInstancePid_ = 0;
		QElapsedTimer SocketGone_;
		bool CoreCreated_ = false;
		UnixSignalWatcher *SignalWatcher_ = nullptr;
		std::unique_ptr<LocalServer> Server_;
		std::unique_ptr<WarmUp> FontWarmUp_;
		std::unique_ptr<WarmUp> NetworkWarmUp_;
		std::future<QImage> SplashImage_;
		std::optional<int> EarlyExitCode_;
	public:
		/** Exit codes of the program. */
		enum ExitCode
		{
			ExitPasswordOrListing = 0,
			ExitAlreadyRunning = 1,
			ExitNoUserDir = 2,
			ExitHelp = 3,
			ExitCannotListen = 4,
			ExitVersion = 5,
			ExitBadCommandLine = 6,
			ExitNotDelivered = 7
		};

		Application (int& argc, char **argv);
		~Application () override;

		/** Set when the process should end without running the event loop: main returns
		 * it, so that the process leaves through the normal path.
		 */
		std::optional<int> GetEarlyExitCode () const;

		/** The single-instance server this process listens on (once; null afterwards,
		 * or if it serves none).
		 */
		std::unique_ptr<LocalServer> TakeLocalServer ();

		const boost::program_options::variables_map& GetVarMap () const;
		QSplashScreen* GetSplashScreen () const;

		boost::program_options::variables_map ParseCommandLine (const std::vector<std::wstring>& args,
				boost::program_options::options_description& visible) const;

		/** Whether another instance answers on the local socket; the arguments are
		 * handed to it (in restart mode it is only probed).
		 */
		bool IsAlreadyRunning () const;

		/** Starts the program again and quits this process. */
		void InitiateRestart ();

		bool notify (QObject*, QEvent*) override;
	private:
		std::optional<int> Start ();
		std::optional<int> ParseOwnCommandLine ();
		std::optional<int> BecomeTheInstance ();
		std::optional<int> MakeUserDirectory ();
		void EnterRestartMode ();
		void InstallLogger ();
		/** Also every type of a value in the core's store: called before the store can be read. */
		void RegisterTypes ();
		void SetupIconPaths ();
		bool CheckStartupPassword ();
	private slots:
		void finishInit ();
		void handleQuit ();
		void handleAppStyle ();
		void handleLanguage ();
		void handleLoadProgress (const QString&);
		void checkStillRunning ();
		void handleTermination ();
	};
}
