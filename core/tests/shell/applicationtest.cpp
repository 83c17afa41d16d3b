/*
 * Runs its checks against one real Velnor::Application, which main builds with its own arguments
 * and shuts down through the event loop afterwards. The test slots share that application, its
 * splash screen and the XmlSettingsManager instance, and QtTest runs them in the order of
 * declaration, so a setting changed by one slot is seen by those after it. They cover the start-up
 * state, type registration, event handling in the application, reactions to changed settings and
 * the bars painted on the splash screen.
 */
#include <stdexcept>
#include <QtTest>
#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSplashScreen>
#include <QStyle>
#include <QWidget>
#include <interfaces/core/ishortcutproxy.h>
#include <util/qml/plotitem.h>
#include <shell/application.h>
#include <core.h>
#include <shell/loadprogressreporter.h>
#include <windows/rootwindowsmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <util/qml/tooltipitem.h>

namespace Velnor
{
	namespace
	{
		// Counts the change events that really reach a widget, to tell those the application
		// swallows from those it delivers.
		class ChangeCounter : public QWidget
		{
		public:
			int LanguageChanges_ = 0;
			int FontChanges_ = 0;
		protected:
			void changeEvent (QEvent *event) override
			{
				if (event->type () == QEvent::LanguageChange)
					++LanguageChanges_;
				else if (event->type () == QEvent::FontChange)
					++FontChanges_;
				QWidget::changeEvent (event);
			}
		};

		class Thrower : public QObject
		{
		public:
			bool event (QEvent *event) override
			{
				if (event->type () == QEvent::User)
					throw std::runtime_error { "thrown from a handler" };
				return QObject::event (event);
			}
		};

		// Answers question boxes with No for a while; counts them.
		struct BoxAnswerer
		{
			int Boxes_ = 0;
			// Up to a minute: the box may be slow to come on a loaded machine.
			int TriesLeft_ = 2400;
		};

		// Polls for a modal message box with a 25 ms timer that arms itself again, so 2400 tries
		// make 60 seconds. The box runs its own event loop, in which timers still fire, so the
		// click comes while the code that opened the box is waiting. The lambda shares ownership
		// of the state, which may therefore outlive the caller.
		void Arm (const std::shared_ptr<BoxAnswerer>& state)
		{
			QTimer::singleShot (25, [state]
					{
						// A timer may still be pending when the caller sets the tries to 0;
						// leaving here keeps it from answering a box of a later test.
						if (state->TriesLeft_ <= 0)
							return;
						if (const auto box = qobject_cast<QMessageBox*> (QApplication::activeModalWidget ()))
						{
							++state->Boxes_;
							box->button (QMessageBox::No)->click ();
						}
						if (--state->TriesLeft_ > 0)
							Arm (state);
					});
		}

		// The answerer must be armed before the property is set, because a question blocks that
		// call until it is answered. With no question the call simply returns and the count stays
		// 0.
		int CountLanguageQuestions (const QString& language)
		{
			const auto answerer = std::make_shared<BoxAnswerer> ();
			Arm (answerer);
			// The question is asked inside the change, so it has been answered once this returns.
			XmlSettingsManager::Instance ().setProperty ("Language", language);
			answerer->TriesLeft_ = 0;
			return answerer->Boxes_;
		}
	}

	class ApplicationTest : public QObject
	{
		Q_OBJECT
	private slots:
		void startsWithMinimizedWindow ()
		{
			const auto app = qobject_cast<Application*> (qApp);
			QVERIFY (app);
			QVERIFY (app->GetVarMap ().count ("minimized"));
			QVERIFY (app->GetSplashScreen ());
			QCOMPARE (app->applicationName (), QString { "Velnor" });
			QCOMPARE (app->organizationName (), QString { "Morvane" });

			const auto rootWM = Core::Instance ().GetRootWindowsManager ();
			// Start-up goes on in the event loop, so these two conditions are polled while events
			// are processed instead of being checked once.
			QTRY_VERIFY (rootWM->GetWindowsCount () == 1);
			QTRY_VERIFY (!app->GetSplashScreen ()->isVisible ());
			QVERIFY (!rootWM->GetMainWindow (0)->isVisible ());
		}

		void typesCrossQueuedConnections_data ()
		{
			QTest::addColumn<QByteArray> ("name");
			// Queued connections look argument types up by name, so a type spelled in two ways,
			// such as Entity with and without its namespace, needs both names registered.
			for (const auto name : { "QModelIndex", "QModelIndexStar", "Velnor::Util::QtException_ptr", "Velnor::Entity", "Entity",
					"Velnor::IHookProxy_ptr", "QKeySequences_t", "QList<QPointF>" })
				QTest::newRow (name) << QByteArray { name };
		}

		void typesCrossQueuedConnections ()
		{
			QFETCH (QByteArray, name);
			QVERIFY (QMetaType::type (name) != QMetaType::UnknownType);
		}

		void plotTypeRegistered ()
		{
			QQmlEngine engine;
			QQmlComponent component { &engine };
			component.setData ("import org.VN.common 1.0\nPlot { width: 10; height: 10 }", {});
			QVERIFY2 (component.isReady (), qPrintable (component.errorString ()));
			// The caller owns what create returns. Being declared last, the object is destroyed
			// before its component and engine.
			std::unique_ptr<QObject> object { component.create () };
			QVERIFY (qobject_cast<Util::PlotItem*> (object.get ()));
		}

		void toolTipTypeRegistered ()
		{
			QQmlEngine engine;
			QQmlComponent component { &engine };
			component.setData ("import org.VN.common 1.0\nToolTip { text: \"tip\" }\n", {});
			std::unique_ptr<QObject> item { component.create () };
			QVERIFY2 (item, qPrintable (component.errorString ()));
			QVERIFY (qobject_cast<Util::ToolTipItem*> (item.get ()));
			QCOMPARE (item->property ("text").toString (), QString { "tip" });
		}

		void keySequencesGoToSettings ()
		{
			// A QVariant can stream a custom type only if the meta-type system knows its stream
			// operators, so the round trip checks their registration.
			const QKeySequences_t sequences { QKeySequence { "Ctrl+K" }, QKeySequence { "Alt+F4" } };
			QByteArray data;
			{
				QDataStream out { &data, QIODevice::WriteOnly };
				out << QVariant::fromValue (sequences);
				QCOMPARE (out.status (), QDataStream::Ok);
			}
			QDataStream in { data };
			QVariant read;
			in >> read;
			QCOMPARE (read.value<QKeySequences_t> (), sequences);
		}

		void iconSearchPaths ()
		{
			// A fresh store has no "PluginsIconset", which is not "Default".
			const auto& paths = QDir::searchPaths ("vnicons");
			// Also keeps the loop below from passing with nothing to check.
			QVERIFY (paths.size () >= 2);
			QCOMPARE (paths.first (), QString { ":/" });
			for (const auto& path : paths.mid (1))
				QVERIFY2 (path.endsWith ("/share/global_icons/plugins/"), qPrintable (path));
		}

		void languageChangeNeverArrives ()
		{
			ChangeCounter widget;
			QEvent language { QEvent::LanguageChange };
			// True means the event was reported as handled, although the widget's counter stays at
			// 0. The font event is the control: it must get through.
			QVERIFY (QCoreApplication::sendEvent (&widget, &language));
			QEvent font { QEvent::FontChange };
			QCoreApplication::sendEvent (&widget, &font);
			QCOMPARE (widget.LanguageChanges_, 0);
			QCOMPARE (widget.FontChanges_, 1);
		}

		void exceptionsAreLoggedAndDropped ()
		{
			Thrower thrower;
			QEvent event { QEvent::User };
			// The optional spaces before the asterisks allow for compilers that print the function
			// signature differently.
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression { R"(^virtual bool Velnor::Application::notify\(QObject ?\*, QEvent ?\*\) "thrown from a handler" .*runtime_error.* for )" });
			QVERIFY (!QCoreApplication::sendEvent (&thrower, &event));
		}

		void styleFollowsSetting_data ()
		{
			QTest::addColumn<QString> ("setting");
			QTest::addColumn<QString> ("style");
			QTest::addColumn<QString> ("stored");
			// Columns are the value written, the style in use afterwards and the value then
			// stored. Both bad values end in plastique, but only the empty one is overwritten in
			// the settings.
			QTest::newRow ("named") << "Windows" << "windows" << "Windows";
			QTest::newRow ("default") << "Default" << "fusion" << "Default";
			QTest::newRow ("empty") << "" << "plastique" << "Plastique";
			QTest::newRow ("unknown") << "NoSuchStyle" << "plastique" << "NoSuchStyle";
		}

		void styleFollowsSetting ()
		{
			QFETCH (QString, setting);
			QFETCH (QString, style);
			QFETCH (QString, stored);

			auto& settings = XmlSettingsManager::Instance ();
			// Announced for this row alone, since the other rows would fail waiting for a warning
			// that never comes.
			if (setting == "NoSuchStyle")
				QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown style" });
			settings.setProperty ("AppQStyle", setting);
			QCOMPARE (qApp->style ()->objectName (), style);
			QCOMPARE (settings.property ("AppQStyle").toString (), stored);
		}

		void languageChangeAsksOnce ()
		{
			const auto& current = XmlSettingsManager::Instance ().property ("Language").toString ();
			// Each call depends on the value left by the one before: writing the current language
			// asks nothing, and the second "de_DE" is silent even though the first was answered
			// with No. The stored language must not be "de_DE" at the start.
			QCOMPARE (CountLanguageQuestions (current), 0);
			QCOMPARE (CountLanguageQuestions ("de_DE"), 1);
			QCOMPARE (CountLanguageQuestions ("de_DE"), 0);
			QCOMPARE (CountLanguageQuestions ("fr_FR"), 1);

			// "No" keeps the program running.
			QTest::qWait (50);
			QVERIFY (!QCoreApplication::closingDown ());
		}

		void progressGoesToTheSplash ()
		{
			const auto splash = qobject_cast<Application*> (qApp)->GetSplashScreen ();
			// The image is a resource of the program only; the bars need a size.
			splash->resize (500, 300);

			// One bar per process, one under the other from the top.
			const int barHeight = static_cast<int> (splash->fontMetrics ().height () * 1.3);
			// Cuts out the strip of one bar. With a font height of 15 the bar height is 19.5 cut
			// to 19, so slots 0, 1 and 2 start at 10, 29 and 48.
			const auto slot = [barHeight] (const QImage& image, int index)
			{
				return image.copy (0, 10 + index * barHeight, image.width (), barHeight);
			};
			// Taken before the new processes exist, as the baseline for finding their bars.
			const auto& empty = splash->grab ().toImage ();

			LoadProgressReporter reporter;
			auto first = reporter.InitiateProcess ("Cache", 0, 10);
			const auto second = reporter.InitiateProcess ("Plugins", 0, 4);
			first->ReportValue (3);
			second->Increment ();
			const auto& both = splash->grab ().toImage ();
			// The start-up's own bars may be there already: the new ones follow them.
			int cache = 0;
			// The first strip that differs from the baseline is the Cache bar. If start-up left
			// one bar in slot 0, cache becomes 1 and plugins 2.
			while (cache < 8 && slot (both, cache) == slot (empty, cache))
				++cache;
			QVERIFY (cache < 8);
			const int plugins = cache + 1;
			QVERIFY (slot (both, plugins) != slot (empty, plugins));
			QVERIFY (slot (both, cache) != slot (both, plugins));

			// A released process leaves the splash screen: the other bar moves up
			// and nothing is painted where it was.
			first.reset ();
			const auto& one = splash->grab ().toImage ();
			// Comparing strips from different heights works only while the background behind them
			// is the same.
			QCOMPARE (slot (one, cache), slot (both, plugins));
			QCOMPARE (slot (one, plugins), slot (empty, plugins));
		}
	};
}

// QTEST_MAIN would create a plain QApplication, so the application is built by hand. It gets the
// fixed arguments, while the real command line goes to QtTest.
int main (int argc, char **argv)
{
	static char nolog [] = "--nolog";
	static char minimized [] = "--minimized";
	// Ends in a null pointer like a real argv, which count leaves out. Both are declared before
	// app because QApplication needs them valid for its whole lifetime.
	std::vector<char*> args { argv [0], nolog, minimized, nullptr };
	int count = 3;
	Velnor::Application app { count, args.data () };

	Velnor::ApplicationTest test;
	const auto result = QTest::qExec (&test, argc, argv);

	// The normal quit path: aboutToQuit releases the core and writes the settings.
	QTimer::singleShot (0, &app, &QCoreApplication::quit);
	// The quit is queued beforehand because it has no effect until an event loop is running.
	app.exec ();
	return result;
}

#include "applicationtest.moc"
