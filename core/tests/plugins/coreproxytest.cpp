/*
 * Exercises the proxy object through which plug-ins reach the core: ids, shared managers, search
 * categories, settings buttons, themes and tags. Proxies are cheap locals here, while the state
 * behind them sits in the Core and XmlSettingsManager singletons and carries over from one test
 * function to the next. The order of the functions therefore matters: categories are read once
 * before plug-ins are registered, and afterRelease comes last because it shuts the core down.
 */
#include <QtTest>
#include <QAction>
#include <QCryptographicHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPushButton>
#include <core.h>
#include <entities/entitymanager.h>
#include <plugins/coreinstanceobject.h>
#include <network/networkaccessmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/core/fakehostplugin.h>
#include <tests/support/modalanswerer.h>
#include <plugins/coreproxy.h>
#include <pluginmanager/pluginmanager.h>
#include <interfaces/ifinder.h>
#include <interfaces/core/icolorthememanager.h>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/core/itagsmanager.h>
#include <tags/tagsmanager.h>
#include <themes/colorthemeengine.h>
#include <themes/iconthemeengine.h>

using namespace Velnor;

namespace
{
	// A fake plug-in that reports whatever categories the test last stored in it, so the list can
	// be filled after construction but before the plug-ins are registered.
	class Finder : public TestSupport::FakeHostPlugin
				 , public IFinder
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IFinder)
	public:
		QStringList Categories_;

		using TestSupport::FakeHostPlugin::FakeHostPlugin;

		QStringList GetCategories () const override
		{
			return Categories_;
		}
	};
}

class CoreProxyTest : public QObject
{
	Q_OBJECT

	Finder First_ { "org.Velnor.Test.A" };
	Finder Second_ { "org.Velnor.Test.B" };
private slots:
	void cleanupTestCase ()
	{
		Core::Instance ().Release ();
	}

	// Ids are counted per proxy, and a freed id is not handed out again right away: after 1 is
	// freed the next is 2, while a new proxy starts at 1 again.
	void ids ()
	{
		CoreProxy proxy;
		QCOMPARE (proxy.GetID (), 1);
		proxy.FreeID (1);
		QCOMPARE (proxy.GetID (), 2);
		QCOMPARE (CoreProxy {}.GetID (), 1);
	}

	// Every proxy hands out the core's one entity manager.
	void sharedEntityManagerAndCast ()
	{
		CoreProxy one;
		CoreProxy two;
		QVERIFY (one.GetEntityManager ());
		QCOMPARE (one.GetEntityManager (), two.GetEntityManager ());
		QCOMPARE (one.GetEntityManager (), static_cast<IEntityManager*> (Core::Instance ().GetEntityManager ()));
		QCOMPARE (qobject_cast<ICoreProxy*> (&one), static_cast<ICoreProxy*> (&one));
		// An invalid index maps to an invalid index.
		QVERIFY (!one.MapToSource ({}).isValid ());
		QCOMPARE (one.GetVersion (), QString { VELNOR_VERSION });
		QCOMPARE (one.GetPluginsManager (), Core::Instance ().GetPluginManager ());
		QVERIFY (!one.IsShuttingDown ());
	}

	void searchCategories ()
	{
		// Must come before AddStaticPlugins, while no plug-in offers a category.
		QVERIFY (CoreProxy {}.GetSearchCategories ().isEmpty ());

		First_.Categories_ = QStringList { "b", "a" };
		Second_.Categories_ = QStringList { "a", "c" };
		const auto pm = Core::Instance ().GetPluginManager ();
		pm->AddStaticPlugins ({ &First_, &Second_ });
		pm->Init (false);
		// The lists are merged, sorted and stripped of duplicates: "b", "a" and "a", "c" give "a",
		// "b", "c".
		QCOMPARE (CoreProxy {}.GetSearchCategories (), (QStringList { "a", "b", "c" }));
	}

	void settingsButtons ()
	{
		const auto nam = Core::Instance ().GetNetworkAccessManager ();
		const QUrl url { "http://example.org/" };
		nam->cookieJar ()->setCookiesFromUrl ({ QNetworkCookie { "a", "b" } }, url);
		const auto dialog = Core::Instance ().GetCoreInstanceObject ()->GetSettingsDialog ();

		// Arms a click on the next modal dialog. It has to be called before the signal is emitted,
		// because the emit does not return until the message box has closed.
		const auto answer = [] (QMessageBox::StandardButton button)
		{
			TestSupport::AnswerNextModal ([button] (QWidget *modal)
					{
						qobject_cast<QMessageBox*> (modal)->button (button)->click ();
					});
		};

		// Declining must leave the cookie in the jar; the same button answered with Yes then
		// empties it.
		answer (QMessageBox::No);
		emit dialog->pushButtonClicked ("ClearCookies");
		QCOMPARE (nam->cookieJar ()->cookiesForUrl (url).size (), 1);
		answer (QMessageBox::Yes);
		emit dialog->pushButtonClicked ("ClearCookies");
		QCOMPARE (nam->cookieJar ()->cookiesForUrl (url).size (), 0);

		auto& xsm = XmlSettingsManager::Instance ();
		// A marker value, so that a cancelled dialog can be seen to leave the property alone.
		xsm.setProperty ("StartupPassword", "unchanged");
		answer (QMessageBox::Cancel);
		emit dialog->pushButtonClicked ("SetStartupPassword");
		QCOMPARE (xsm.property ("StartupPassword").toString (), QString { "unchanged" });

		// Answers two dialogs in a row: the message box, then the text input. The second answer is
		// armed inside the first, right after the click; the input dialog can't appear until this
		// callback has returned, so it is armed in time.
		const auto enter = [] (const QString& text)
		{
			TestSupport::AnswerNextModal ([text] (QWidget *modal)
					{
						qobject_cast<QMessageBox*> (modal)->button (QMessageBox::Ok)->click ();
						TestSupport::AnswerNextModal ([text] (QWidget *input)
								{
									const auto inputDialog = qobject_cast<QInputDialog*> (input);
									inputDialog->setTextValue (text);
									inputDialog->accept ();
								});
					});
		};
		enter ("secret");
		emit dialog->pushButtonClicked ("SetStartupPassword");
		// What gets stored is the SHA-1 digest as lowercase hex, not the text that was typed.
		QCOMPARE (xsm.property ("StartupPassword").toString (),
				QString::fromLatin1 (QCryptographicHash::hash ("secret", QCryptographicHash::Sha1).toHex ()));
		// Accepting the input with no text clears the property instead of storing a digest.
		enter ({});
		emit dialog->pushButtonClicked ("SetStartupPassword");
		QCOMPARE (xsm.property ("StartupPassword").toString (), QString {});
	}

	void themesAndTags ()
	{
		CoreProxy proxy;
		auto& core = Core::Instance ();
		QVERIFY (proxy.GetIconThemeManager ());
		QCOMPARE (proxy.GetIconThemeManager (), static_cast<IIconThemeManager*> (core.GetIconThemeEngine ()));
		QVERIFY (proxy.GetColorThemeManager ());
		QCOMPARE (proxy.GetColorThemeManager (), static_cast<IColorThemeManager*> (core.GetColorThemeEngine ()));
		QCOMPARE (proxy.GetColorThemeManager ()->GetQObject (), core.GetColorThemeEngine ());
		QVERIFY (proxy.GetTagsManager ());
		QCOMPARE (proxy.GetTagsManager (), static_cast<ITagsManager*> (core.GetTagsManager ()));
		QVERIFY (proxy.GetTagsManager ()->GetAllTags ().contains ("untagged"));

		// The proxy gives an action its icon from the current set.
		const auto& dir = QDir::homePath () + "/.velnor/icons/proxytest";
		// Builds a minimal icon set on disk: one 16x16 directory with a single red image. The
		// directory name must equal the IconSet value, and the file name the action's ActionIcon
		// property, or the lookup finds nothing.
		QVERIFY (QDir {}.mkpath (dir + "/16x16/actions"));
		QFile index { dir + "/index.theme" };
		QVERIFY (index.open (QIODevice::WriteOnly));
		index.write ("[Icon Theme]\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\n");
		index.close ();
		QImage image { 16, 16, QImage::Format_ARGB32 };
		image.fill (Qt::red);
		QVERIFY (image.save (dir + "/16x16/actions/red.png"));
		XmlSettingsManager::Instance ().setProperty ("IconSet", "proxytest");

		QAction action { "action" };
		action.setProperty ("ActionIcon", "red");
		proxy.UpdateIconset (&action);
		// Pixel (8, 8) lies in the middle of the 16x16 image, so red there shows that the icon
		// came from this set.
		QCOMPARE (action.icon ().pixmap (16).toImage ().pixelColor (8, 8), QColor { Qt::red });
	}

	// A proxy that outlives the core reports the shutdown and returns null managers and an empty
	// category list. The proxy is made before Release on purpose, and cleanupTestCase then calls
	// Release a second time.
	void afterRelease ()
	{
		CoreProxy proxy;
		Core::Instance ().Release ();
		QVERIFY (proxy.IsShuttingDown ());
		QVERIFY (!proxy.GetPluginsManager ());
		QVERIFY (!proxy.GetNetworkAccessManager ());
		QVERIFY (proxy.GetSearchCategories ().isEmpty ());
	}
};

QTEST_MAIN (CoreProxyTest)
#include "coreproxytest.moc"
