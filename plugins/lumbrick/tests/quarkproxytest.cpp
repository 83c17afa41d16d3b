/*
 * Drops texts and images on the proxy directly, without any QML, and checks which filter receives
 * them, what the dialog or menu offered and which choice is stored for that kind of data. Dialogs
 * and menus block inside handle, so a test first arms an answer, then calls handle, then looks at
 * what the answer recorded. Two filter fixtures and one plain handler act as the receivers. The
 * remembered choice lives in the settings under separate keys for text and image, and tests either
 * read those keys or set them beforehand.
 */
#include <QtTest>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <interfaces/idatafilter.h>
#include <interfaces/ientityhandler.h>
#include <plugins/lumbrick/quarkproxy.h>
#include <plugins/lumbrick/xmlsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/modalanswerer.h>
#include "filterfixture.h"

using namespace Velnor;
using namespace Velnor::Lumbrick;
using Velnor::Lumbrick::Tests::FilterFixture;
using Velnor::Lumbrick::Tests::PlainHandler;
using Velnor::Lumbrick::Tests::RequestMime;

namespace
{
	/* What the variants dialog showed; the answer chosen by text, or a cancel. */
	struct DialogSeen
	{
		// Stays 0 if no input dialog came up, which is how a test notices that the user was not
		// asked.
		int Shown_ = 0;
		QString Title_;
		QString Label_;
		QStringList Items_;
		QString Preselected_;
	};

	// Arms the answer for the next modal widget, so call it before the drop. The record is held by
	// reference and must outlive the dialog; the choice is copied. A null choice, written {} by
	// the callers, cancels the dialog.
	QPointer<QTimer> AnswerDialog (DialogSeen& seen, const QString& choice)
	{
		return TestSupport::AnswerNextModal ([&seen, choice] (QWidget *modal)
				{
					const auto dialog = qobject_cast<QInputDialog*> (modal);
					// A modal of another type is closed without being counted, so the test fails
					// on Shown_ instead of hanging.
					if (!dialog)
					{
						modal->close ();
						return;
					}
					++seen.Shown_;
					seen.Title_ = dialog->windowTitle ();
					seen.Label_ = dialog->labelText ();
					seen.Items_ = dialog->comboBoxItems ();
					// Read before setTextValue below replaces it, so it is the dialog's own
					// preselection.
					seen.Preselected_ = dialog->textValue ();
					if (choice.isNull ())
						dialog->reject ();
					else
					{
						dialog->setTextValue (choice);
						dialog->accept ();
					}
				});
	}

	QImage MakeImage ()
	{
		QImage image { 2, 2, QImage::Format_RGB32 };
		image.fill (Qt::yellow);
		return image;
	}

	// Searches depth first and returns null if nothing matches. For "Web" in the menu of these
	// tests it compares "Upload", looks through that submenu in vain, then finds the entry beside
	// it. An action is compared before its submenu is entered, so a submenu's own title can match
	// too.
	QAction* FindAction (QMenu *menu, const QString& text)
	{
		for (const auto action : menu->actions ())
		{
			if (action->text () == text)
				return action;
			if (action->menu ())
				if (const auto inner = FindAction (action->menu (), text))
					return inner;
		}
		return nullptr;
	}
}

class QuarkProxyTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
	std::unique_ptr<FilterFixture> A_;
	std::unique_ptr<FilterFixture> B_;
	std::unique_ptr<PlainHandler> Plain_;
	// Declared before Quark_, which keeps a reference to it and so has to be destroyed first.
	std::unique_ptr<XmlSettingsManager> Settings_;
	std::unique_ptr<QuarkProxy> Quark_;
	// Counts dialogs nobody expected (and closes them), so a wrong dialog fails rather than hangs.
	int Unexpected_ = 0;

	// B is added before A although the tests expect A's offers first, so the expected order is not
	// simply that of adding. Tests that alter a fixture do so before calling this.
	void AddFilters ()
	{
		const auto pm = Proxy_->GetFakePluginsManager ();
		pm->AddPlugin (B_.get ());
		pm->AddPlugin (Plain_.get ());
		pm->AddPlugin (A_.get ());
	}

	QByteArray Stored (const char *key) const
	{
		// A key that was never set gives an invalid QVariant and so an empty byte array, which the
		// tests read as nothing remembered.
		return Settings_->property (key).toByteArray ();
	}

	// Works for as long as the returned timer lives. Callers keep it in a variable whose scope
	// covers just the drops that must not ask.
	std::unique_ptr<QTimer> CountUnexpected ()
	{
		return TestSupport::AnswerEveryModal ([this] (QWidget *modal)
				{
					++Unexpected_;
					modal->close ();
				});
	}
private slots:
	void init ();
	void cleanup ();

	void kinds_data ();
	void kinds ();
	void firstDropAsksAndRemembers ();
	void secondDropGoesStraight ();
	void rememberedChoiceThatIsGone ();
	void equalTextsSelectFirst ();
	void cancelledDialog ();
	void menuChoiceIsRemembered ();
	void menuClosedClearsChoice ();
	void noFilterShowsNothing ();
	void hoverTimeout ();
};

void QuarkProxyTest::init ()
{
	// One test object runs all the test functions, so the count would carry over from the one
	// before.
	Unexpected_ = 0;
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	A_ = std::make_unique<FilterFixture> ("org.Velnor.Tests.FilterA", "A filter", "Upload", QStringList { "Pastebin", "Gist" });
	B_ = std::make_unique<FilterFixture> ("org.Velnor.Tests.FilterB", "B filter", "Search", QStringList { "Web" });
	Plain_ = std::make_unique<PlainHandler> ();
	Settings_ = std::make_unique<XmlSettingsManager> ();
	// The filters are not yet known to the plug-ins manager here: a test adds them itself, or
	// leaves them out as noFilterShowsNothing does.
	Quark_ = std::make_unique<QuarkProxy> (Proxy_, *Settings_);
}

void QuarkProxyTest::cleanup ()
{
	TestSupport::FlushDeletes ();
	// Goes before the settings it refers to. Likewise Proxy_ is dropped below before the filters,
	// which its plug-ins manager knows by bare pointer.
	Quark_.reset ();
	Settings_.reset ();
	// The next test starts from an empty store.
	XmlSettingsManager {}.GetSettings ()->clear ();
	Proxy_.reset ();
	A_.reset ();
	B_.reset ();
	Plain_.reset ();
}

void QuarkProxyTest::kinds_data ()
{
	QTest::addColumn<QVariant> ("data");
	QTest::addColumn<QByteArray> ("kind");

	QTest::newRow ("image") << QVariant { MakeImage () } << QByteArray { "Image" };
	QTest::newRow ("text") << QVariant { QString { "words" } } << QByteArray { "Text" };
	// A null string is still text: the type decides the kind, not the content.
	QTest::newRow ("empty text") << QVariant { QString {} } << QByteArray { "Text" };
	// Qt can convert this string to a QColor, but that must not make it an image.
	QTest::newRow ("text naming a colour") << QVariant { QString { "red" } } << QByteArray { "Text" };
}

void QuarkProxyTest::kinds ()
{
	QFETCH (QVariant, data);
	QFETCH (QByteArray, kind);
	QCOMPARE (QuarkProxy::GetKind (data), kind);
}

void QuarkProxyTest::firstDropAsksAndRemembers ()
{
	AddFilters ();

	DialogSeen seen;
	AnswerDialog (seen, "Upload: Gist");
	Quark_->handle (QString { "dropped text" }, false);

	QCOMPARE (seen.Shown_, 1);
	// An offer reads verb, colon, variant name. Filter A gives two and B one; the plain handler
	// accepts the request but is no data filter, so it adds none.
	QCOMPARE (seen.Items_, (QStringList { "Upload: Pastebin", "Upload: Gist", "Search: Web" }));
	QCOMPARE (seen.Preselected_, QString { "Upload: Pastebin" });
	QCOMPARE (seen.Title_, QString { "Handle text" });
	QCOMPARE (seen.Label_, QString { "Select the data filter to handle the dropped text:" });

	QCOMPARE (A_->Handled_.size (), 1);
	QCOMPARE (B_->Handled_.size (), 0);
	QCOMPARE (Plain_->Handled_.size (), 0);
	const auto& entity = A_->Handled_.first ();
	QCOMPARE (entity.Payload_, QVariant { QString { "dropped text" } });
	QCOMPARE (entity.Mime_, RequestMime);
	QVERIFY (entity.Location_.isEmpty ());
	QCOMPARE (static_cast<int> (entity.Parameters_), 0);
	QCOMPARE (entity.Additional_.keys (), QStringList { "DataFilter" });
	// The chosen variant travels in the entity as its id. Gist is at index 1 of A's variants,
	// hence v1.
	QCOMPARE (entity.Additional_ ["DataFilter"].toByteArray (), QByteArray { "org.Velnor.Tests.FilterA.v1" });

	QCOMPARE (Stored ("PrevHandlerText"), QByteArray { "org.Velnor.Tests.FilterA" });
	QCOMPARE (Stored ("PrevVariantText"), QByteArray { "org.Velnor.Tests.FilterA.v1" });
	// The kind is the end of the key's name, so a choice made for text leaves the image keys
	// empty.
	QVERIFY (Stored ("PrevHandlerImage").isEmpty ());

	// Kept in the store for the next run.
	Quark_.reset ();
	Settings_.reset ();
	Settings_ = std::make_unique<XmlSettingsManager> ();
	QCOMPARE (Stored ("PrevHandlerText"), QByteArray { "org.Velnor.Tests.FilterA" });
	QCOMPARE (Stored ("PrevVariantText"), QByteArray { "org.Velnor.Tests.FilterA.v1" });
}

void QuarkProxyTest::secondDropGoesStraight ()
{
	AddFilters ();

	DialogSeen seen;
	AnswerDialog (seen, "Search: Web");
	Quark_->handle (QString { "first" }, false);
	QCOMPARE (seen.Shown_, 1);
	QCOMPARE (B_->Handled_.size (), 1);

	{
		// Lives in its own block so that it has stopped closing dialogs before the image drop
		// below, which does expect one.
		const auto guard = CountUnexpected ();
		Quark_->handle (QString { "second" }, false);
	}
	QCOMPARE (Unexpected_, 0);
	QCOMPARE (B_->Handled_.size (), 2);
	QCOMPARE (B_->Handled_.at (1).Payload_, QVariant { QString { "second" } });
	QCOMPARE (B_->Handled_.at (1).Additional_ ["DataFilter"].toByteArray (), QByteArray { "org.Velnor.Tests.FilterB.v0" });
	QCOMPARE (A_->Handled_.size (), 0);

	// Images are remembered apart: still asked.
	DialogSeen imageSeen;
	AnswerDialog (imageSeen, "Upload: Pastebin");
	Quark_->handle (MakeImage (), false);
	QCOMPARE (imageSeen.Shown_, 1);
	QCOMPARE (imageSeen.Items_.size (), 3);
	QCOMPARE (A_->Handled_.size (), 1);
	QCOMPARE (A_->Handled_.first ().Payload_.value<QImage> (), MakeImage ());
	// The image choice is stored beside the text choice, which still names filter B.
	QCOMPARE (Stored ("PrevHandlerImage"), QByteArray { "org.Velnor.Tests.FilterA" });
	QCOMPARE (Stored ("PrevVariantImage"), QByteArray { "org.Velnor.Tests.FilterA.v0" });
	QCOMPARE (Stored ("PrevHandlerText"), QByteArray { "org.Velnor.Tests.FilterB" });
}

void QuarkProxyTest::rememberedChoiceThatIsGone ()
{
	AddFilters ();
	Settings_->setProperty ("PrevHandlerText", QByteArray { "org.Velnor.Tests.FilterA" });
	// Filter A has just v0 and v1, so the stored handler exists but its variant does not. The
	// proxy must ask again rather than send an unknown id.
	Settings_->setProperty ("PrevVariantText", QByteArray { "org.Velnor.Tests.FilterA.v7" });

	DialogSeen seen;
	AnswerDialog (seen, {});
	Quark_->handle (QString { "text" }, false);
	QCOMPARE (seen.Shown_, 1);
	QCOMPARE (seen.Items_.size (), 3);
	QCOMPARE (A_->Handled_.size (), 0);
	// A cancel keeps what was there.
	QCOMPARE (Stored ("PrevVariantText"), QByteArray { "org.Velnor.Tests.FilterA.v7" });
}

void QuarkProxyTest::equalTextsSelectFirst ()
{
	// Makes B offer "Upload: Gist" as A does, so the same text stands in the list twice.
	B_->Verb_ = "Upload";
	B_->Variants_.first ().Name_ = "Gist";
	AddFilters ();

	DialogSeen seen;
	AnswerDialog (seen, "Upload: Gist");
	Quark_->handle (QString { "twice offered" }, false);

	QCOMPARE (seen.Items_, (QStringList { "Upload: Pastebin", "Upload: Gist", "Upload: Gist" }));
	// The dialog returns a text, which cannot tell the two entries apart. The first match counts:
	// index 1, which is A's v1, and not index 2, which is B's v0.
	QCOMPARE (A_->Handled_.size (), 1);
	QCOMPARE (B_->Handled_.size (), 0);
	QCOMPARE (Stored ("PrevHandlerText"), QByteArray { "org.Velnor.Tests.FilterA" });
	QCOMPARE (Stored ("PrevVariantText"), QByteArray { "org.Velnor.Tests.FilterA.v1" });
}

void QuarkProxyTest::cancelledDialog ()
{
	AddFilters ();

	DialogSeen seen;
	AnswerDialog (seen, {});
	Quark_->handle (QString { "not wanted" }, false);
	QCOMPARE (seen.Shown_, 1);
	// Summed over the three receivers, so a delivery to any of them fails the test.
	QCOMPARE (A_->Handled_.size () + B_->Handled_.size () + Plain_->Handled_.size (), 0);
	QVERIFY (Stored ("PrevHandlerText").isEmpty ());
}

void QuarkProxyTest::menuChoiceIsRemembered ()
{
	AddFilters ();

	QStringList seen;
	TestSupport::AnswerNextPopup ([&seen] (QWidget *popup)
			{
				const auto menu = qobject_cast<QMenu*> (popup);
				for (const auto action : menu->actions ())
					seen << action->text ();
				// Triggering an action from code does not close the menu, so the close that
				// follows is needed to end the menu's loop and let handle return.
				FindAction (menu, "Web")->trigger ();
				menu->close ();
			});
	Quark_->handle (QString { "for the menu" }, true);

	// A filter with several variants becomes a submenu titled with its verb, as Upload does. B has
	// a single variant, which stands at the top level under its own name, without the verb.
	QCOMPARE (seen, (QStringList { "Upload", "Web" }));
	QCOMPARE (B_->Handled_.size (), 1);
	QCOMPARE (B_->Handled_.first ().Additional_ ["DataFilter"].toByteArray (), QByteArray { "org.Velnor.Tests.FilterB.v0" });
	QCOMPARE (Stored ("PrevHandlerText"), QByteArray { "org.Velnor.Tests.FilterB" });
	QCOMPARE (Stored ("PrevVariantText"), QByteArray { "org.Velnor.Tests.FilterB.v0" });

	// The next drop without the menu takes that choice.
	const auto guard = CountUnexpected ();
	Quark_->handle (QString { "again" }, false);
	QCOMPARE (Unexpected_, 0);
	QCOMPARE (B_->Handled_.size (), 2);
}

void QuarkProxyTest::menuClosedClearsChoice ()
{
	AddFilters ();
	// Both kinds get a stored choice, so the test can see that closing the menu for a text clears
	// the text keys and leaves the image ones.
	Settings_->setProperty ("PrevHandlerText", QByteArray { "org.Velnor.Tests.FilterB" });
	Settings_->setProperty ("PrevVariantText", QByteArray { "org.Velnor.Tests.FilterB.v0" });
	Settings_->setProperty ("PrevHandlerImage", QByteArray { "org.Velnor.Tests.FilterA" });
	Settings_->setProperty ("PrevVariantImage", QByteArray { "org.Velnor.Tests.FilterA.v0" });

	bool shown = false;
	TestSupport::AnswerNextPopup ([&shown] (QWidget *popup)
			{
				shown = true;
				popup->close ();
			});
	Quark_->handle (QString { "closed" }, true);
	QVERIFY (shown);
	QCOMPARE (A_->Handled_.size () + B_->Handled_.size (), 0);
	// This differs from a cancelled dialog, which keeps the stored choice: opening the menu and
	// choosing nothing forgets it.
	QVERIFY (Stored ("PrevHandlerText").isEmpty ());
	QVERIFY (Stored ("PrevVariantText").isEmpty ());
	QCOMPARE (Stored ("PrevHandlerImage"), QByteArray { "org.Velnor.Tests.FilterA" });

	DialogSeen seen;
	AnswerDialog (seen, {});
	// With the choice cleared, a drop without the menu has to open the dialog again.
	Quark_->handle (QString { "asks again" }, false);
	QCOMPARE (seen.Shown_, 1);
}

void QuarkProxyTest::noFilterShowsNothing ()
{
	// The plain handler alone: something accepts the request, yet there is no filter to offer.
	Proxy_->GetFakePluginsManager ()->AddPlugin (Plain_.get ());

	int popups = 0;
	// Menus are caught as well as dialogs, because the last drop asks for the menu and an
	// unanswered one would block the test.
	const auto popupGuard = TestSupport::AnswerEveryPopup ([&popups] (QWidget *popup)
			{
				++popups;
				popup->close ();
			});
	{
		const auto guard = CountUnexpected ();
		Quark_->handle (QString { "nobody" }, false);
		Quark_->handle (MakeImage (), false);
		Quark_->handle (QString { "nobody" }, true);
	}
	QCOMPARE (Unexpected_, 0);
	QCOMPARE (popups, 0);
	QCOMPARE (Plain_->Handled_.size (), 0);
	QVERIFY (Stored ("PrevHandlerText").isEmpty ());
}

void QuarkProxyTest::hoverTimeout ()
{
	Settings_->setProperty ("HoverTimeout", 700);
	// Created after the first change, so that the one signal expected below belongs to the change
	// to 2500.
	QSignalSpy changed { Quark_.get (), &QuarkProxy::hoverTimeoutChanged };
	QCOMPARE (Quark_->property ("hoverTimeout").toInt (), 700);

	Settings_->setProperty ("HoverTimeout", 2500);
	QTRY_COMPARE (changed.size (), 1);
	QCOMPARE (Quark_->property ("hoverTimeout").toInt (), 2500);
}

QTEST_MAIN (QuarkProxyTest)
#include "quarkproxytest.moc"
