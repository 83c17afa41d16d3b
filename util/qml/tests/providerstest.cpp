/*
 * Tests how the image providers turn an id such as "edit-copy/48" into a pixmap and how the colour
 * proxy exposes theme colours to QML. Ids go in through requestPixmap (), a recording provider
 * keeps the paths that reach GetIcon (), and icons of a single colour let one pixel tell which
 * icon came back. Colour themes are generated from one table of sections and keys, which also
 * yields the expected property names. The last test puts both behind a QML engine and reads the
 * results from a small document.
 */
#include <QtTest>
#include <QMetaProperty>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <util/qml/colorthemeproxy.h>
#include <util/qml/settableiconprovider.h>
#include <util/qml/themeimageprovider.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakecolorthememanager.h>
#include <tests/support/core/fakeiconthememanager.h>

namespace Velnor::Util
{
	namespace
	{
		// An icon whose pixmaps have the asked size and the icon's own colour.
		QIcon MakeIcon (const QColor& color)
		{
			QIcon icon;
			// QIcon scales pixmaps down but not up, so a size above 128 would come back smaller
			// than asked. The sizes used by the tests up to 64 each have a pixmap of their own.
			for (const int side : { 16, 32, 48, 64, 128 })
			{
				QPixmap px { side, side };
				px.fill (color);
				icon.addPixmap (px);
			}
			return icon;
		}

		QColor ColorOf (const QPixmap& px)
		{
			// One pixel is enough because MakeIcon () fills the whole pixmap. A null pixmap has no
			// pixel (0, 0), so pass only pixmaps that exist.
			return px.toImage ().pixelColor (0, 0);
		}

		// Records the paths asked of it.
		class RecordingProvider : public WidthIconProvider
		{
		public:
			// One entry per GetIcon () call, so a test can check both how often the icon was
			// looked up and whether the size element was taken off the path.
			QList<QStringList> Paths_;

			QIcon GetIcon (const QStringList& path) override
			{
				Paths_ << path;
				return MakeIcon (Qt::red);
			}
		};

		// The order matters: colorProperties () compares the names built from this list with the
		// proxy's properties in the order of their declaration. There are 7 + 11 + 11 + 3 = 32
		// entries.
		const QList<QPair<QString, QStringList>> ColorGroups
		{
			{ "TextView", { "TopColor", "BottomColor", "TitleTextColor", "TextColor", "Aux1TextColor", "Aux2TextColor", "Aux3TextColor" } },
			{ "TextBox", { "TopColor", "BottomColor", "BorderColor", "HighlightTopColor", "HighlightBottomColor", "HighlightBorderColor",
					"TitleTextColor", "TextColor", "Aux1TextColor", "Aux2TextColor", "Aux3TextColor" } },
			{ "ToolButton", { "TopColor", "BottomColor", "BorderColor", "SelectedTopColor", "SelectedBottomColor", "SelectedBorderColor",
					"HoveredTopColor", "HoveredBottomColor", "HoveredBorderColor", "PressedBorderColor", "TextColor" } },
			{ "Panel", { "TopColor", "BottomColor", "TextColor" } },
		};

		// A distinct colour per section and key, shifted by the theme number.
		QHash<QPair<QString, QString>, QColor> MakeTheme (int theme)
		{
			QHash<QPair<QString, QString>, QColor> result;
			// Counts on across the sections, from 0 to 31, so red ends at 31 * 7 = 217 and stays
			// within 255. Green is 50 for theme 1 and 100 for theme 2, so no colour of one theme
			// equals a colour of the other.
			int n = 0;
			for (const auto& group : ColorGroups)
				for (const auto& role : group.second)
					result [{ group.first, role }] = QColor { n++ * 7, theme * 50, 100 };
			return result;
		}
	}

	class ProvidersTest : public QObject
	{
		Q_OBJECT
	private slots:
		void sizeFromId_data ()
		{
			QTest::addColumn<QString> ("id");
			QTest::addColumn<QSize> ("requested");
			QTest::addColumn<QStringList> ("path");
			QTest::addColumn<QSize> ("size");

			QTest::newRow ("size element") << "edit-copy/48" << QSize {} << QStringList { "edit-copy" } << QSize { 48, 48 };
			QTest::newRow ("no size") << "edit-copy" << QSize {} << QStringList { "edit-copy" } << QSize { 32, 32 };
			// The side is cut off, not rounded: 16.9 gives 16.
			QTest::newRow ("fraction") << "a/b/16.9" << QSize {} << QStringList { "a", "b" } << QSize { 16, 16 };
			// A number below 1 is still taken off the path as a size element, but the side falls
			// back to 32.
			QTest::newRow ("zero") << "a/0" << QSize {} << QStringList { "a" } << QSize { 32, 32 };
			QTest::newRow ("negative") << "a/-5" << QSize {} << QStringList { "a" } << QSize { 32, 32 };
			// Empty parts are skipped before the last element is looked at, so the trailing slash
			// does not hide the 64.
			QTest::newRow ("empty parts") << "//a//b/64/" << QSize {} << QStringList { "a", "b" } << QSize { 64, 64 };
			// A requested width above 0 wins, and the id is then not searched for a size: "48"
			// stays in the path as part of the name.
			QTest::newRow ("requested") << "a/48" << QSize { 16, 16 } << QStringList { "a", "48" } << QSize { 16, 16 };
			// Only the width decides whether a request counts, so the height of 0 is passed on to
			// the icon and the pixmap is null.
			QTest::newRow ("requested width only") << "a" << QSize { 64, 0 } << QStringList { "a" } << QSize { 64, 0 };
			// A width of 0 means no request, even with a height given, so the size comes from the
			// id.
			QTest::newRow ("requested height only") << "a/48" << QSize { 0, 64 } << QStringList { "a" } << QSize { 48, 48 };
			// Numbers out of int's range must not reach the conversion.
			QTest::newRow ("huge") << "a/1e300" << QSize {} << QStringList { "a" } << QSize { 32, 32 };
			// "inf" and "nan" parse as doubles, so they are removed like other numbers before the
			// range check turns them into the default side.
			QTest::newRow ("infinite") << "a/inf" << QSize {} << QStringList { "a" } << QSize { 32, 32 };
			QTest::newRow ("nan") << "a/nan" << QSize {} << QStringList { "a" } << QSize { 32, 32 };
			// Taking the size off leaves an empty path here, and GetIcon () is still called with
			// it.
			QTest::newRow ("only a size") << "48" << QSize {} << QStringList {} << QSize { 48, 48 };
		}

		void sizeFromId ()
		{
			QFETCH (QString, id);
			QFETCH (QSize, requested);
			QFETCH (QStringList, path);
			QFETCH (QSize, size);

			RecordingProvider provider;
			QSize outSize;
			const auto& px = provider.requestPixmap (id, &outSize, requested);
			// Has to come before the second request at the end, which records another path.
			QCOMPARE (provider.Paths_, QList<QStringList> { path });
			// The expected size comes from an equal icon instead of the size column, because for
			// 64x0 the icon reports a size of its own.
			QCOMPARE (outSize, MakeIcon (Qt::red).actualSize (size));
			if (size.height () > 0)
				QCOMPARE (px.size (), size);
			else
				QVERIFY (px.isNull ());

			// Without an out-size the pixmap is the same.
			QCOMPARE (provider.requestPixmap (id, nullptr, requested).size (), px.size ());
		}

		void emptyIdGivesNullPixmap ()
		{
			RecordingProvider provider;
			// "//" splits into no parts at all, so the request ends before a size is taken or an
			// icon is looked up.
			QVERIFY (provider.requestPixmap ("//", nullptr, {}).isNull ());
			QVERIFY (provider.Paths_.isEmpty ());
		}

		void settableIcons ()
		{
			SettableIconProvider provider;
			provider.SetIcon ({ "a", "b" }, MakeIcon (Qt::green));
			QCOMPARE (ColorOf (provider.requestPixmap ("a/b", nullptr, {})), QColor { Qt::green });
			QCOMPARE (provider.requestPixmap ("a/b/16", nullptr, {}).size (), QSize (16, 16));
			// The whole path is the key: neither its beginning nor the same elements in another
			// order find the icon.
			QVERIFY (provider.requestPixmap ("a", nullptr, {}).isNull ());
			QVERIFY (provider.requestPixmap ("b/a", nullptr, {}).isNull ());

			// Setting an icon for a known path replaces the earlier one.
			provider.SetIcon ({ "a", "b" }, MakeIcon (Qt::blue));
			QCOMPARE (ColorOf (provider.requestPixmap ("a/b", nullptr, {})), QColor { Qt::blue });

			provider.ClearIcon ({ "a", "b" });
			QVERIFY (provider.GetIcon ({ "a", "b" }).isNull ());
		}

		void themeIconsByFirstElement ()
		{
			TestSupport::FakeIconThemeManager icons;
			icons.Icons_ ["edit-copy"] = MakeIcon (Qt::cyan);
			const auto proxy = TestSupport::FakeCoreProxy::Make ();
			proxy->IconThemeManager_ = &icons;

			ThemeImageProvider provider { proxy };
			// 48 is taken off as the size; of the remaining "edit-copy" and "extra" only the first
			// names the icon.
			const auto& px = provider.requestPixmap ("edit-copy/extra/48", nullptr, {});
			QCOMPARE (px.size (), QSize (48, 48));
			QCOMPARE (ColorOf (px), QColor { Qt::cyan });
			// An empty path must be harmless: the manager is asked for an empty name, the second
			// entry compared below.
			provider.GetIcon ({});
			QCOMPARE (icons.Asked_, (QStringList { "edit-copy", QString {} }));
		}

		void colorProperties ()
		{
			TestSupport::FakeColorThemeManager colors;
			colors.SetTheme (MakeTheme (1));
			ColorThemeProxy proxy { &colors, nullptr };

			const auto mo = proxy.metaObject ();
			QStringList names;
			// Starting at propertyOffset () leaves out what QObject declares, such as objectName.
			for (int i = mo->propertyOffset (); i < mo->propertyCount (); ++i)
			{
				const auto& prop = mo->property (i);
				names << prop.name ();
				QVERIFY (!prop.isWritable ());
				// The shared signal is what makes QML bindings to any of the colours re-evaluate
				// after a theme change.
				QCOMPARE (prop.notifySignal ().name (), QByteArray { "colorsChanged" });
			}

			QStringList expected;
			for (const auto& group : ColorGroups)
				for (const auto& role : group.second)
					expected << "color_" + group.first + "_" + role;
			QCOMPARE (names, expected);
			QCOMPARE (names.size (), 32);

			// Created after theme 1 was set, so only the switch to theme 2 is counted.
			QSignalSpy spy { &proxy, &ColorThemeProxy::colorsChanged };
			for (int theme : { 1, 2 })
			{
				if (theme == 2)
				{
					colors.SetTheme (MakeTheme (2));
					QCOMPARE (spy.count (), 1);
				}

				const auto& values = MakeTheme (theme);
				for (const auto& group : ColorGroups)
					for (const auto& role : group.second)
					{
						// The reference keeps the temporary byte array alive for the property ()
						// call, which takes a plain char pointer.
						const auto& name = ("color_" + group.first + "_" + role).toLatin1 ();
						QCOMPARE (proxy.property (name.constData ()).value<QColor> (), values.value ({ group.first, role }));
					}
			}

			// Nothing is cached: every read asks the manager.
			const auto reads = colors.Reads_;
			proxy.property ("color_Panel_TextColor");
			proxy.property ("color_Panel_TextColor");
			QCOMPARE (colors.Reads_, reads + 2);
		}

		void setAlpha ()
		{
			TestSupport::FakeColorThemeManager colors;
			ColorThemeProxy proxy { &colors, nullptr };
			const auto& color = proxy.setAlpha (QColor { 10, 20, 30 }, 0.5);
			QCOMPARE (color.red (), 10);
			QCOMPARE (color.blue (), 30);
			// Half of 255 is 127.5, and it reads back as 128.
			QCOMPARE (color.alpha (), 128);
		}

		// The proxy and the provider from a QML document, as a view installs them.
		void fromQml ()
		{
			TestSupport::FakeColorThemeManager colors;
			colors.SetTheme (MakeTheme (1));
			TestSupport::FakeIconThemeManager icons;
			icons.Icons_ ["edit-copy"] = MakeIcon (Qt::magenta);
			const auto proxy = TestSupport::FakeCoreProxy::Make ();
			proxy->IconThemeManager_ = &icons;
			proxy->ColorThemeManager_ = &colors;

			// Declared after the fakes so that it is destroyed before them: it owns the colour
			// proxy as its child and the image provider, and both refer to the fakes.
			QQmlEngine engine;
			engine.rootContext ()->setContextProperty ("colorProxy", new ColorThemeProxy { &colors, &engine });
			engine.addImageProvider ("ThemeIcons", new ThemeImageProvider { proxy });

			QQmlComponent component { &engine };
			component.setData (
					"import QtQuick 2.5\n"
					"Item {\n"
					"\tproperty color topColor: colorProxy.color_TextView_TopColor\n"
					"\tproperty color faded: colorProxy.setAlpha (colorProxy.color_Panel_TextColor, 0.25)\n"
					"\tproperty alias iconWidth: icon.implicitWidth\n"
					"\tproperty alias iconStatus: icon.status\n"
					"\tImage { id: icon; source: \"image://ThemeIcons/edit-copy/48\" }\n"
					"}\n", {});
			// Destroyed before the component and the engine, which its bindings still need.
			std::unique_ptr<QObject> root { component.create () };
			QVERIFY2 (root, qPrintable (component.errorString ()));
			// Status 1 is Image.Ready. The macro runs the event loop while it waits, so the image
			// may also load later than create ().
			QTRY_COMPARE (root->property ("iconStatus").toInt (), 1);
			QCOMPARE (root->property ("iconWidth").toDouble (), 48.0);

			auto theme = MakeTheme (1);
			QCOMPARE (root->property ("topColor").value<QColor> (), theme.value ({ "TextView", "TopColor" }));
			// 0.25 * 255 is 63.75, which reads back as 64.
			QCOMPARE (root->property ("faded").value<QColor> ().alpha (), 64);

			// The document is not reloaded: the change signal alone has to update the binding. The
			// first colour goes from (0, 50, 100) to (0, 100, 100).
			colors.SetTheme (MakeTheme (2));
			theme = MakeTheme (2);
			QCOMPARE (root->property ("topColor").value<QColor> (), theme.value ({ "TextView", "TopColor" }));
		}
	};
}

QTEST_MAIN (Velnor::Util::ProvidersTest)
#include "providerstest.moc"
