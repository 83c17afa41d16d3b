/*
 * Tests the plug-in's commands against fake accounts, entries and messages, without loading
 * modules. Most tests make a fresh Fixture, type or run a command, and then compare what the fakes
 * recorded: messages shown, messages sent, calls made on entries and links handed on. Data-driven
 * tests get a new Fixture for each row, so rows don't affect one another. A few tests call the
 * parsers, ResolveEntry or Subst directly, where the chat would hide the detail being checked. The
 * rejoin tests need a running event loop and real waiting, since the join comes with a delay.
 */
#include <memory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <interfaces/structures.h>
#include <plugins/tolvek/orvelle/commonutil.h>
#include <plugins/tolvek/orvelle/descparser.h>
#include <plugins/tolvek/orvelle/presencecommands.h>
#include <plugins/tolvek/orvelle/plugin.h>
#include <plugins/tolvek/orvelle/presenceparser.h>
#include <plugins/tolvek/orvelle/roomcommands.h>
#include <plugins/tolvek/orvelle/substcommand.h>
#include <plugins/tolvek/orvelle/urlgrammar.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimmessage.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include "fixture.h"

using namespace Velnor;
using namespace Velnor::TestSupport;
namespace
{
	QStringList FirstNames (const Tolvek::StaticCommands_t& cmds)
	{
		QStringList result;
		for (const auto& cmd : cmds)
			result << cmd.Names_.first ();
		return result;
	}

	QString WriteFile (QTemporaryDir& dir, const QByteArray& text)
	{
		// The file is closed, and so flushed, when the function returns; the path stays valid as
		// long as the caller's directory object lives.
		const auto path = dir.filePath ("descriptions.xml");
		QFile file { path };
		file.open (QIODevice::WriteOnly);
		file.write (text);
		return path;
	}
}

class OrvelleTest : public QObject
{
	Q_OBJECT
private slots:
	void identity ()
	{
		Orv::Plugin plugin;
		QCOMPARE (plugin.GetUniqueID (), QByteArray { "org.Velnor.Tolvek.Orvelle" });
		QCOMPARE (plugin.GetName (), QString { "Tolvek Orvelle" });
		QCOMPARE (plugin.GetPluginClasses (), QSet<QByteArray> { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" });
		QVERIFY (qobject_cast<Tolvek::IProvideCommands*> (&plugin));
		// Interface casts look a plug-in up by these ID strings, so an interface left out of the
		// plug-in's declaration would show here.
		QVERIFY (plugin.qt_metacast ("org.Velnor.Tolvek.IProvideCommands/1.0"));
		QVERIFY (plugin.qt_metacast ("org.Morvane.Velnor.IPlugin2/1.0"));
		QVERIFY (plugin.qt_metacast ("org.Morvane.Velnor.IInfo/1.0"));
	}

	void commandsFor_data ()
	{
		QTest::addColumn<int> ("kind");
		QTest::addColumn<QStringList> ("names");
		// The lists are compared in order, so moving a command within a list fails the test as
		// much as dropping it.
		QTest::newRow ("room") << 1 << QStringList { "/names", "/urls", "/openurl", "/fetchurl", "/vcard", "/version",
				"/time", "/disco", "/invite", "/nick", "/subject", "/join", "/leave", "/rejoin", "/ping", "/last",
				"/listperms", "/setperm", "/kick", "/ban", "/pm", "/whois", "/subst", "/presence", "/chatpresence" };
		QTest::newRow ("participant") << 2 << QStringList { "/urls", "/openurl", "/fetchurl", "/vcard", "/version",
				"/time", "/disco", "/join", "/ping", "/last", "/invite", "/listperms", "/setperm", "/whois",
				"/subst", "/presence", "/chatpresence" };
		const QStringList contact { "/urls", "/openurl", "/fetchurl", "/vcard", "/version", "/time", "/disco",
				"/join", "/ping", "/last", "/invite", "/subst", "/presence", "/chatpresence" };
		QTest::newRow ("contact") << 0 << contact;
		// A kind the other rows don't cover must get the contact's commands.
		QTest::newRow ("other kind") << 7 << contact;
	}

	void commandsFor ()
	{
		QFETCH (int, kind);
		QFETCH (QStringList, names);
		Fixture f;
		const auto entry = f.Host_.AddEntry (f.Acc_, kind, "e", "e@host");
		const auto first = f.Plugin_.CommandsFor (entry);
		QCOMPARE (FirstNames (first), names);

		auto second = f.Plugin_.CommandsFor (entry);
		QCOMPARE (FirstNames (second), names);
		// Changes a returned command and asks again: the plug-in must hand out copies, so that a
		// caller cannot alter what the next one gets.
		second [0].Description_ = "changed";
		QVERIFY (f.Plugin_.CommandsFor (entry) [0].Description_ != "changed");

		for (const auto& cmd : first)
		{
			// Two commands have a second name; for the others a single name is expected, so a new
			// alias has to be entered here.
			if (cmd.Names_.first () == "/subject")
				QCOMPARE (cmd.Names_, (QStringList { "/subject", "/topic" }));
			else if (cmd.Names_.first () == "/leave")
				QCOMPARE (cmd.Names_, (QStringList { "/leave", "/part" }));
			else
				QCOMPARE (cmd.Names_.size (), 1);
		}
	}

	void descriptions ()
	{
		Fixture f;
		QCOMPARE (f.Command (f.Room_, "/names").Description_,
				QString { "Shows the nick names of multiuser chat room participants." });
		QVERIFY (f.Command (f.Room_, "/names").Help_.isEmpty ());
		// /presence and /chatpresence have no entry in the descriptions file. That accounts for
		// the numbers below: 25 commands in a room, 23 of them described.
		QVERIFY (f.Command (f.Room_, "/presence").Description_.isEmpty ());
		QVERIFY (f.Command (f.Room_, "/chatpresence").Help_.isEmpty ());
		QCOMPARE (f.Command (f.Room_, "/subject").Description_,
				QString { "Changes the subject in the current multiuser chat room." });
		QVERIFY (f.Command (f.Room_, "/subject").Help_.startsWith ("Usage: @/subject@ _The new room subject._\n\n"));
		QVERIFY (f.Command (f.Room_, "/setperm").Help_.startsWith (
				"Usage: @/setperm@ _permclass_ _perm_ <@nick@|@id@> <_nick_|_id_>\n_[reason]_"));

		// Counts the entries in the file itself as well, so that an entry whose name matches no
		// room command is noticed: the two counts would then differ.
		QFile file { Orv::DescParser::DefaultPath };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QCOMPARE (file.readAll ().count ("<command "), 23);

		int described = 0;
		for (const auto& cmd : f.Plugin_.CommandsFor (f.Room_))
			described += !cmd.Description_.isEmpty ();
		QCOMPARE (described, 23);
	}

	void descriptionsWarnings ()
	{
		// A message announced this way must also arrive, or QtTest fails the test. Building the
		// fixture is therefore the whole check, and both lines have to come before it.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no description for.*/presence" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no description for.*/chatpresence" });
		Fixture f;
	}

	void badDescriptions_data ()
	{
		QTest::addColumn<QByteArray> ("xml");
		QTest::addColumn<QString> ("warning");
		QTest::addColumn<QString> ("namesDesc");
		// An empty text means that no file is written at all, so this row tests a path that does
		// not exist.
		QTest::newRow ("missing") << QByteArray {} << "unable to open descriptions file" << QString {};
		QTest::newRow ("malformed") << QByteArray { "<descs><command name=\"/names\">" }
				<< "cannot parse descriptions file" << QString {};
		// Of two entries with the same name the later one counts.
		QTest::newRow ("duplicate") << QByteArray { "<descs><command name=\"/names\"><desc>one</desc></command>"
				"<command name=\"/names\"><desc>two</desc></command></descs>" } << QString {} << "two";
		// Help without a description is kept, and an entry without a name is passed over without
		// spoiling the rest.
		QTest::newRow ("no desc, no name") << QByteArray { "<descs><command name=\"/names\"><help>h</help></command>"
				"<command><desc>nameless</desc></command></descs>" } << QString {} << QString {};
	}

	void badDescriptions ()
	{
		QFETCH (QByteArray, xml);
		QFETCH (QString, warning);
		QFETCH (QString, namesDesc);
		QTemporaryDir dir;
		const auto path = xml.isEmpty () ? dir.filePath ("none.xml") : WriteFile (dir, xml);

		// The constructor has already loaded the default descriptions. The second SecondInit below
		// loads the row's file in their place.
		Fixture f { false };
		f.Plugin_.SetDescriptionsPath (path);
		if (!warning.isEmpty ())
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { warning });
		f.Plugin_.SecondInit ();
		const auto names = f.Command (f.Room_, "/names");
		QCOMPARE (names.Description_, namesDesc);
		// /urls is in none of the test files, so an empty description shows that nothing from the
		// first load is left.
		QCOMPARE (f.Command (f.Room_, "/urls").Description_, QString {});
		if (QTest::currentDataTag () == QByteArray { "no desc, no name" })
			QCOMPARE (names.Help_, QString { "h" });
	}

	void presence_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<int> ("workState");
		QTest::addColumn<QString> ("workText");
		QTest::addColumn<int> ("homeState");
		QTest::addColumn<QString> ("homeText");
		QTest::addColumn<QString> ("error");
		// Both accounts start online with the message "here".
		QTest::newRow ("alone") << "/presence" << 1 << "here" << 1 << "here" << "Unable to parse `<em>/presence</em>`.";
		// The first line names the account and the state belongs on the second; with one line
		// there is nothing to set, and both accounts stay as they were.
		QTest::newRow ("star one line") << "/presence *" << 1 << "here" << 1 << "here" << "Unable to parse `<em>/presence *</em>`.";
		QTest::newRow ("away one line") << "/presence away" << 1 << "here" << 1 << "here" << "Unable to parse `<em>/presence away</em>`.";
		// The star addresses both accounts, and what follows the state word becomes the message.
		QTest::newRow ("all dnd busy") << "/presence *\ndnd busy" << 4 << "busy" << 4 << "busy" << QString {};
		// An empty account name means the account of the chat, here Work. No message is given, so
		// the old one stays.
		QTest::newRow ("current away") << "/presence \naway" << 2 << "here" << 1 << "here" << QString {};
		// Clearing empties the message and leaves the state alone.
		QTest::newRow ("clear") << "/presence Home\nclear" << 1 << "here" << 1 << "" << QString {};
		// The word is read as a state, giving 0 with the message kept, and not as message text
		// like the capitalised "Away" in the next row.
		QTest::newRow ("office") << "/presence Home\noffice" << 1 << "here" << 0 << "here" << QString {};
		// State words are case-sensitive: "Away" becomes the message and the state stays 1.
		QTest::newRow ("capital Away") << "/presence Home\nAway" << 1 << "here" << 1 << "Away" << QString {};
		QTest::newRow ("unknown account") << "/presence Nowhere\naway" << 1 << "here" << 1 << "here"
				<< "Unable to find account <em>Nowhere</em>.";
		QTest::newRow ("escaped account") << "/presence <b>x</b>\naway" << 1 << "here" << 1 << "here"
				<< "Unable to find account <em>&lt;b&gt;x&lt;/b&gt;</em>.";
		// A custom status brings both its state and its text, so the message "here" is replaced.
		QTest::newRow ("custom") << "/presence Home\nMeeting" << 1 << "here" << 4 << "in a meeting" << QString {};
		QTest::newRow ("custom gone") << "/presence Home\nGone" << 1 << "here" << 1 << "here"
				<< "Cannot find custom status <em>Gone</em>.";
		// The built-in state wins over the custom status of that name: the custom one would have
		// set the text "custom", but "here" is expected.
		QTest::newRow ("custom named after a state") << "/presence Home\nawayish" << 1 << "here" << 2 << "here" << QString {};
	}

	void presence ()
	{
		QFETCH (QString, text);
		QFETCH (int, workState);
		QFETCH (QString, workText);
		QFETCH (int, homeState);
		QFETCH (QString, homeText);
		QFETCH (QString, error);
		Fixture f;
		// Set before the command is run, because the names known to the proxy decide whether a
		// word is a custom status or message text.
		f.Host_.GetProxy ()->CustomStatuses_ = { { "Meeting", Tolvek::SDND, "in a meeting" },
				{ "awayish", Tolvek::SXA, "custom" } };
		f.Acc_->Status_ = f.Home_->Status_ = { Tolvek::SOnline, "here" };
		// "Gone" was listed when the text was parsed, and is no longer known after.
		if (text.endsWith ("Gone"))
			f.Host_.GetProxy ()->CustomStatuses_ << Tolvek::CustomStatus { "Gone", Tolvek::SAway, "" };

		QString thrown;
		try
		{
			if (text.endsWith ("Gone"))
			{
				// Parsing and looking up are run by hand here, since Run gives no chance to remove
				// the status between the two.
				auto proxy = f.Host_.GetProxy ();
				const auto request = Orv::ParsePresence (text, "/presence", proxy->CustomStatusNames (), false);
				proxy->CustomStatuses_.removeLast ();
				Orv::StatusVisitor (proxy, request.Status_);
			}
			else
				QCOMPARE (std::get<bool> (f.Run (f.Room_, text)), true);
		}
		catch (const Tolvek::CommandException& e)
		{
			thrown = e.GetError ();
		}
		// With no exception, thrown is still empty, so rows without an error also prove that
		// nothing was thrown.
		QCOMPARE (thrown, error);
		QCOMPARE (static_cast<int> (f.Acc_->Status_.State_), workState);
		QCOMPARE (f.Acc_->Status_.StatusText_, workText);
		QCOMPARE (static_cast<int> (f.Home_->Status_.State_), homeState);
		QCOMPARE (f.Home_->Status_.StatusText_, homeText);
	}

	void chatPresence_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("sent");
		QTest::addColumn<QString> ("error");
		// The expected strings hold state, message and resource. The contact has two resources, so
		// one command sends two statuses. "chat" is taken as the state and the rest as the
		// message.
		QTest::newRow ("chat with me") << "/chatpresence chat with me"
				<< QStringList { "5:with me:laptop", "5:with me:phone" } << QString {};
		// Without a state word the account's present state, 1, is sent with the whole text as
		// message.
		QTest::newRow ("sentence") << "/chatpresence I am here"
				<< QStringList { "1:I am here:laptop", "1:I am here:phone" } << QString {};
		// Just one blank separates the command from its argument. The second makes the text "
		// away", which is no state word and goes out as a message.
		QTest::newRow ("two blanks") << "/chatpresence  away"
				<< QStringList { "1: away:laptop", "1: away:phone" } << QString {};
		QTest::newRow ("alone") << "/chatpresence" << QStringList {} << "Unable to parse `<em>/chatpresence</em>`.";
	}

	void chatPresence ()
	{
		QFETCH (QString, text);
		QFETCH (QStringList, sent);
		QFETCH (QString, error);
		Fixture f;
		f.Acc_->Status_ = { Tolvek::SOnline, "here" };
		QStringList got;
		QString thrown;
		try
		{
			f.Run (f.Contact_, text);
		}
		catch (const Tolvek::CommandException& e)
		{
			thrown = e.GetError ();
		}
		QCOMPARE (thrown, error);
		// The fake records other calls as well; these are filtered out and the prefix is cut off
		// before comparing.
		for (const auto& call : f.Contact_->Calls_)
			if (call.startsWith ("SendDirectedStatus:"))
				got << call.mid (QString { "SendDirectedStatus:" }.size ());
		QCOMPARE (got, sent);
	}

	void chatPresenceNoResourcesNoSupport ()
	{
		Fixture f;
		// Having no resource to send to is no error: the command succeeds and sends nothing.
		f.Contact_->Resources_.clear ();
		QCOMPARE (std::get<bool> (f.Run (f.Contact_, "/chatpresence away")), true);
		QVERIFY (!f.Contact_->Calls_.join (",").contains ("SendDirectedStatus"));

		f.Contact_->SetInterfaceEnabled<Tolvek::IHaveDirectedStatus> (false);
		f.Contact_->Name_ = "<i>c</i>";
		try
		{
			// The command alone would be a parse error, as in the rows above. Getting the other
			// message shows that support is checked before the text is parsed.
			f.Run (f.Contact_, "/chatpresence");
			QFAIL ("no exception");
		}
		catch (const Tolvek::CommandException& e)
		{
			QCOMPARE (e.GetError (), QString { "&lt;i&gt;c&lt;/i&gt; doesn't support directed presence." });
		}
	}

	void links_data ()
	{
		QTest::addColumn<int> ("count");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("opened");
		QTest::addColumn<QString> ("message");
		const auto l = [] (std::initializer_list<int> ns)
		{
			QStringList r;
			for (auto n : ns)
				r << QString { "http://l%1.example/" }.arg (n);
			return r;
		};
		const auto parse = [] (const QString& t) { return "Unable to parse `<em>" + t + "</em>`."; };
		// Without an argument the last link is opened. It is 3 although link 1 came once more
		// after it: a repeated link keeps its first place in the list.
		QTest::newRow ("none") << 3 << "/openurl" << l ({ 3 }) << QString {};
		QTest::newRow ("-1") << 3 << "/openurl -1" << l ({ 3 }) << QString {};
		QTest::newRow ("1") << 3 << "/openurl 1" << l ({ 1 }) << QString {};
		QTest::newRow ("0") << 3 << "/openurl 0" << l ({}) << "Indexes cannot be equal to zero.";
		QTest::newRow ("0:") << 3 << "/openurl 0:" << l ({}) << "Indexes cannot be equal to zero.";
		QTest::newRow ("3:1") << 3 << "/openurl 3:1" << l ({}) << "Begin index should not be greater than end index.";
		QTest::newRow ("1:99") << 3 << "/openurl 1:99" << l ({}) << "End index is out of bounds of the URLs list.";
		// Negative indexes count from the end, so with three links -2 is the second and the open
		// range runs from there to the third.
		QTest::newRow ("-2:") << 3 << "/openurl -2:" << l ({ 2, 3 }) << QString {};
		QTest::newRow (":") << 3 << "/openurl :" << l ({ 1, 2, 3 }) << QString {};
		QTest::newRow (":2") << 3 << "/openurl :2" << l ({ 1, 2 }) << QString {};
		QTest::newRow ("*") << 3 << "/openurl *" << l ({ 1, 2, 3 }) << QString {};
		// The two ends are treated differently: a range wholly before the first link is empty and
		// opens nothing, while an index past the last link is an error, as in the next row.
		QTest::newRow ("-10:-9") << 3 << "/openurl -10:-9" << l ({}) << QString {};
		QTest::newRow ("5") << 3 << "/openurl 5" << l ({}) << "End index is out of bounds of the URLs list.";
		QTest::newRow ("-5") << 3 << "/openurl -5" << l ({}) << QString {};
		// The smallest int has no positive counterpart, so negating it would overflow; the range
		// must simply start at the first link.
		QTest::newRow ("int min") << 3 << "/openurl -2147483648:" << l ({ 1, 2, 3 }) << QString {};
		QTest::newRow ("1 2") << 3 << "/openurl 1 2" << l ({}) << parse ("/openurl 1 2");
		QTest::newRow ("rx") << 5 << "/openurl rx l[24]" << l ({ 2, 4 }) << QString {};
		// The range is applied first and the expression to what is left. The rest of the text
		// belongs to the expression, blanks and bars included.
		QTest::newRow ("range rx") << 5 << "/openurl 1:5 rx l[25]|no such" << l ({ 2, 5 }) << QString {};
		QTest::newRow ("rx alone") << 3 << "/openurl rx" << l ({}) << parse ("/openurl rx");
		// Message 4 is set as the oldest unread one, so links 4 and 5 count, and then link 1 from
		// the later message, this time in its later place.
		QTest::newRow ("last unread") << 5 << "/openurl last" << l ({ 4, 5, 1 }) << QString {};
		// With no unread message recorded, "last" covers the whole chat.
		QTest::newRow ("last none unread") << 3 << "/openurl last" << l ({ 1, 2, 3 }) << QString {};
		// The line break ends the command's own line, and the 1 after it is not taken as an index;
		// the last link is opened as if nothing followed.
		QTest::newRow ("newline") << 3 << "/openurl\n1" << l ({ 3 }) << QString {};
		QTest::newRow ("fetch") << 3 << "/fetchurl 2" << l ({ 2 }) << QString {};
		QTest::newRow ("escaped error") << 3 << "/openurl <b>" << l ({}) << "Unable to parse `<em>/openurl &lt;b&gt;</em>`.";
	}

	void links ()
	{
		QFETCH (int, count);
		QFETCH (QString, text);
		QFETCH (QStringList, opened);
		QFETCH (QString, message);
		Fixture f;
		// Each link in its own message, the first once more later, a file link
		// and a service message that is no chat.
		QList<FakeImMessage*> msgs;
		for (int i = 1; i <= count; ++i)
			msgs << f.Host_.Receive (f.Contact_, QString { "see http://l%1.example/ now" }.arg (i));
		f.Host_.Receive (f.Contact_, "again http://l1.example/");
		// Index 3 is the fourth message, so a row with this name needs a count of at least 4.
		if (QTest::currentDataTag () == QByteArray { "last unread" })
			f.Host_.GetProxy ()->OldestUnread_ [f.Contact_] = msgs.at (3);

		const auto result = f.Run (f.Contact_, text);
		// The result is either a bool or a text. Asking for the wrong one throws, so a text where
		// success was expected fails the test too.
		if (message.isEmpty ())
			QCOMPARE (std::get<bool> (result), true);
		else
			QCOMPARE (std::get<Tolvek::StringCommandResult> (result).Text_, message);

		QStringList got;
		// The two commands must hand links on with different parameters; they share the bit 0x8
		// and differ in the other.
		const auto flags = text.startsWith ("/fetchurl") ? 0x408 : 0x208;
		for (const auto& call : f.Core_->GetFakeEntityManager ()->HandleCalls_)
		{
			got << call.Entity_.Payload_.toUrl ().toString ();
			QCOMPARE (static_cast<int> (call.Entity_.Parameters_), flags);
			QVERIFY (call.Entity_.Location_.isEmpty ());
			QVERIFY (call.Entity_.Mime_.isEmpty ());
			QCOMPARE (call.Desired_, nullptr);
		}
		QCOMPARE (got, opened);
	}

	void listUrls ()
	{
		Fixture f;
		QCOMPARE (std::get<Tolvek::StringCommandResult> (f.Run (f.Contact_, "/urls")).Text_,
				QString { "Sorry, no links found, chat more!" });
		// The same link three times makes one item in the list, and the ampersand in it is escaped
		// for the HTML answer.
		for (int i = 0; i < 3; ++i)
			f.Host_.Receive (f.Contact_, "http://a.example/?x=1&y=2");
		f.Host_.Receive (f.Contact_, "http://b.example/");
		QCOMPARE (std::get<Tolvek::StringCommandResult> (f.Run (f.Contact_, "/urls")).Text_,
				QString { "Found links:<ol><li>http://a.example/?x=1&amp;y=2</li><li>http://b.example/</li></ol>" });
	}

	void fileLinkSkipped ()
	{
		Fixture f;
		f.Host_.Receive (f.Contact_, "file:///etc/passwd");
		// The link is found, or index 1 would be out of bounds, but it is not handed to the entity
		// manager; a warning is logged and the command still succeeds.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "not handing on" });
		QCOMPARE (std::get<bool> (f.Run (f.Contact_, "/openurl 1")), true);
		QVERIFY (f.Core_->GetFakeEntityManager ()->HandleCalls_.isEmpty ());
	}

	void urlGrammarRejectsOverflow ()
	{
		// A number too large for an index must be refused as a parse error, not wrapped round to
		// some other index.
		QVERIFY_EXCEPTION_THROWN (Orv::UrlGrammar ("99999999999"), Orv::ParseError);
		QVERIFY (std::holds_alternative<Orv::JustLast> (Orv::UrlGrammar ("")));
	}

	void names ()
	{
		Fixture f;
		// Markup in a nick must come out as text. It is sorted in its escaped form, so its "&"
		// puts it before the letters.
		f.Host_.AddEntry (f.Acc_, Tolvek::EntryKindParticipant, "<img src=x onerror=alert(1)>", "room@conf/x", f.Room_);
		f.Host_.Type (f.Room_, "/names");
		QCOMPARE (f.LastShown (f.Room_), QString { "* MUC's participants: <ul><li>&lt;img src=x onerror=alert(1)&gt;"
				"</li><li>Alice</li><li>bob</li></ul>" });

		Fixture empty;
		// Participants without a name are left out. The empty list is still shown, with one empty
		// item.
		empty.Bob_->Name_.clear ();
		empty.Alice_->Name_.clear ();
		empty.Host_.Type (empty.Room_, "/names");
		QCOMPARE (empty.LastShown (empty.Room_), QString { "* MUC's participants: <ul><li></li></ul>" });

		Fixture nonEntry;
		// A plain QObject among the participants is passed over with a warning, and the others are
		// still listed.
		QObject stranger;
		nonEntry.Room_->OtherParticipants_ << &stranger;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "doesn't implement ICLEntry" });
		nonEntry.Host_.Type (nonEntry.Room_, "/names");
		QCOMPARE (nonEntry.LastShown (nonEntry.Room_), QString { "* MUC's participants: <ul><li>Alice</li><li>bob</li></ul>" });
	}

	void nickAndSubject ()
	{
		Fixture f;
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/nick")), false);
		// One of the two blanks separates, the other is the nick, which is set as it is.
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/nick  ")), true);
		QCOMPARE (f.Room_->Calls_.last (), QString { "SetOwnNick: " });

		f.Room_->Subject_ = "<b>x</b>";
		// Blanks alone ask for the subject instead of setting it, and the answer is escaped.
		f.Host_.Type (f.Room_, "/subject   ");
		QCOMPARE (f.LastShown (f.Room_), QString { "* &lt;b&gt;x&lt;/b&gt;" });
		// The second name leads to the same handler, and a line break within the subject is kept.
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/topic new\nsubject")), true);
		QCOMPARE (f.Room_->Subject_, QString { "new\nsubject" });
	}

	void join ()
	{
		Fixture f;
		try
		{
			f.Run (f.Contact_, "/join room");
			QFAIL ("no exception");
		}
		catch (const Tolvek::CommandException& e)
		{
			QCOMPARE (e.GetError (), QString { "Cannot guess MUC connection parameters." });
		}
		// The command has to give up before a widget is made when no join data could be guessed.
		QVERIFY (f.Proto_->JoinWidgets_.isEmpty ());

		f.Proto_->GuessedJoinData_ = { { "room", "r@conf" } };
		f.Proto_->MakesJoinWidgets_ = false;
		QVERIFY_EXCEPTION_THROWN (f.Run (f.Contact_, "/join room"), Tolvek::CommandException);

		f.Proto_->MakesJoinWidgets_ = true;
		QCOMPARE (std::get<bool> (f.Run (f.Contact_, "/join room")), true);
		QCOMPARE (f.Proto_->JoinWidgets_.size (), 1);
		// The record of the widget is still there but null: the command has destroyed the widget
		// by the time it returns.
		QVERIFY (!f.Proto_->JoinWidgets_.first ());
		QVERIFY (f.Proto_->Calls_.contains ("JoinWith:Work"));

		// Join data can still be guessed at this point, so the message shows that the protocol's
		// support for rooms is looked at first.
		f.Proto_->SetInterfaceEnabled<Tolvek::IMUCProtocol> (false);
		f.Acc_->Name_ = "<b>";
		try
		{
			f.Run (f.Contact_, "/join room");
			QFAIL ("no exception");
		}
		catch (const Tolvek::CommandException& e)
		{
			QCOMPARE (e.GetError (), QString { "The account &lt;b&gt; does not support MUCs." });
		}
	}

	void rejoin ()
	{
		Fixture f;
		f.Room_->JoinData_ = { { "room", "before" } };
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/rejoin bye")), true);
		QVERIFY (f.Room_->Calls_.contains ("LeaveRoom:bye"));
		// Changed after the command, so that the join below shows which data was used; it must be
		// the earlier one.
		f.Room_->JoinData_ = { { "room", "after" } };

		// Another entry leaves: the room is still there.
		f.Acc_->DropEntry (f.Contact_);
		// Lets pending events run, so that a watcher wrongly set to delete itself after the
		// contact's removal would be gone before the room leaves.
		QTest::qWait (0);
		f.Acc_->DropEntry (f.Room_);
		// Emits the signal a second time before the event loop can delete the watcher. Its done
		// flag must keep this from starting another rejoin.
		emit f.Acc_->removedCLItems ({ f.Room_ });
		QTRY_VERIFY_WITH_TIMEOUT (f.Proto_->Calls_.contains ("JoinWith:Work"), 10000);
		QCOMPARE (f.Proto_->Calls_.filter ("ApplyJoinData").size (), 1);
		QVERIFY (f.Proto_->Calls_.filter ("ApplyJoinData").first ().contains ("before"));
		QVERIFY (!f.Proto_->JoinWidgets_.first ());
		QCOMPARE (f.Room_->findChildren<QObject*> ("OrvelleRejoinWatcher").size (), 0);
		// Wait long enough for a second, wrong join to show up.
		QTest::qWait (1500);
		QCOMPARE (f.Proto_->Calls_.filter ("JoinWith").size (), 1);
	}

	void rejoinNotAfterLaterLeave ()
	{
		Fixture f;
		f.Run (f.Room_, "/rejoin");
		// A removal signal while the room is still listed must leave the watcher waiting; it is
		// the /leave after it that has to cancel the rejoin.
		emit f.Acc_->removedCLItems ({});
		f.Run (f.Room_, "/leave");
		f.Acc_->DropEntry (f.Room_);
		// Longer than the delay RejoinLater sets, so a join that should not happen would have
		// happened by now.
		QTest::qWait (1500);
		QVERIFY (!f.Proto_->Calls_.contains ("MakeJoinWidget"));
	}

	void rejoinAccountGone ()
	{
		auto f = std::make_unique<Fixture> ();
		f->Run (f->Room_, "/rejoin");
		// Starts the delayed rejoin, so the account can be deleted below while the join is still
		// waiting.
		f->Acc_->DropEntry (f->Room_);
		const QPointer<FakeImProtocol> proto { f->Proto_ };
		// Takes the room out of its parent's ownership, so that it outlives the account and is
		// freed by the test, once.
		f->Room_->setParent (nullptr);
		std::unique_ptr<QObject> room { f->Room_ };
		delete f->Acc_;
		QTest::qWait (1500);
		QVERIFY (!proto->Calls_.contains ("MakeJoinWidget"));
	}

	void invite ()
	{
		Fixture f;
		const auto other = f.Host_.AddEntry (f.Acc_, Tolvek::EntryKindRoom, "other", "other@conf");
		// The typed name resolves to the contact, and the room is given that contact's ID, not the
		// name.
		f.Host_.Type (f.Room_, "/invite carol come in");
		QCOMPARE (f.Room_->Calls_.last (), QString { "InviteToRoom:carol@host:come in" });
		QCOMPARE (f.LastShown (f.Room_), QString { "* Invited carol@host to room." });
		// A participant's nick is not looked up.
		f.Host_.Type (f.Room_, "/invite <nobody>");
		QCOMPARE (f.LastShown (f.Room_), QString { "* Invited &lt;nobody&gt; to room." });

		// From a contact's chat the roles are swapped: the ID names the room, and the contact is
		// the one invited.
		f.Host_.Type (f.Contact_, "/invite other@conf hi");
		QCOMPARE (other->Calls_.last (), QString { "InviteToRoom:carol@host:hi" });
		QCOMPARE (f.LastShown (f.Contact_), QString { "* Invited carol to other." });
		f.Host_.Type (f.Contact_, "/invite nowhere");
		QCOMPARE (f.LastShown (f.Contact_), QString { "* Unable to resolve multiuser chat for nowhere." });
		f.Host_.Type (f.Contact_, "/invite carol");
		QCOMPARE (f.LastShown (f.Contact_), QString { "* carol is not a multiuser chat." });
	}

	void pm ()
	{
		Fixture f;
		f.Bob_->Resources_ = QStringList { "res" };
		f.Host_.Type (f.Room_, "/pm bob");
		QCOMPARE (f.Acc_->Sent_.value (0), QString {});
		// The text check above would also pass with nothing sent, since value gives an empty
		// string then. The size shows that an empty message really went out.
		QCOMPARE (f.Acc_->Sent_.size (), 1);
		f.Host_.Type (f.Room_, "/pm bob\nline one\nline two");
		QCOMPARE (f.Acc_->Sent_.value (1), QString { "line one\nline two" });
		f.Host_.Type (f.Room_, "/pm <x>\nhi");
		QCOMPARE (f.LastShown (f.Room_), QString { "* Unable to find participant <em>&lt;x&gt;</em>." });
	}

	void whois ()
	{
		Fixture f;
		f.Room_->RealIds_ [f.Bob_] = "bob@real";
		f.Host_.Type (f.Room_, "/whois bob");
		QCOMPARE (f.LastShown (f.Room_), QString { "* <em>bob</em>'s real ID: <em>bob@real</em>." });
		f.Host_.Type (f.Room_, "/whois Alice");
		QCOMPARE (f.LastShown (f.Room_), QString { "* Unable to get real ID of <em>Alice</em>." });
		// In a room there is no participant to fall back on, so a missing nick is reported as not
		// found; in bob's own chat, below, it means bob.
		f.Host_.Type (f.Room_, "/whois");
		QCOMPARE (f.LastShown (f.Room_), QString { "* Unable to find participant <em></em>." });
		f.Host_.Type (f.Bob_, "/whois");
		QCOMPARE (f.LastShown (f.Bob_), QString { "* <em>bob</em>'s real ID: <em>bob@real</em>." });

		// A participant with no parent room must not crash the command: the real ID is unknown,
		// and a typed nick finds nobody.
		const auto orphan = f.Host_.AddEntry (f.Acc_, Tolvek::EntryKindParticipant, "lone", "x/lone");
		f.Host_.Type (orphan, "/whois");
		QCOMPARE (f.LastShown (orphan), QString { "* Unable to get real ID of <em>lone</em>." });
		f.Host_.Type (orphan, "/whois bob");
		QCOMPARE (f.LastShown (orphan), QString { "* Unable to find participant <em>bob</em>." });
	}

	void resolveEntry ()
	{
		Fixture f;
		const auto twin = f.Host_.AddEntry (f.Acc_, Tolvek::EntryKindContact, "carol", "carol2@host");
		// Two contacts share the name; the entry passed last is preferred if it matches, otherwise
		// the first one in the account is taken.
		QCOMPARE (Orv::ResolveEntry ("carol", {}, f.Acc_, twin), twin);
		QCOMPARE (Orv::ResolveEntry ("carol", {}, f.Acc_, f.Room_), f.Contact_);
		// Would give the room if it were asked. The account's own entries come first, and the
		// lookup by ID is not called when one of them matches.
		f.Acc_->NonRoster_ ["carol"] = f.Room_;
		QCOMPARE (Orv::ResolveEntry ("carol", {}, f.Acc_, f.Room_), f.Contact_);
		QVERIFY (!f.Acc_->Calls_.join (",").contains ("EntryForId"));
		f.Acc_->NonRoster_ ["far@away"] = f.Room_;
		QCOMPARE (Orv::ResolveEntry ("far@away", {}, f.Acc_, nullptr), f.Room_);
		// The name is mapped to Alice on purpose, to show that the participants passed in go
		// before the account's entry called "bob".
		QCOMPARE (Orv::ResolveEntry ("bob", { { "bob", f.Alice_ } }, f.Acc_, nullptr), f.Alice_);
	}

	void subst_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("result");
		QTest::addColumn<QString> ("error");

		const QString none;
		const auto empty = "nothing to replace";
		const auto tooLong = QString { "more than the %1 a message may have" }.arg (Orv::MaxSubstLength);
		QTest::newRow ("one line") << "/subst cat dog my cat and your cat" << "my dog and your dog" << none;
		QTest::newRow ("case") << "/subst Cat dog my cat" << "my cat" << none;
		// A single line break still means the form separated by blanks; the break is part of the
		// message.
		QTest::newRow ("one break") << "/subst cat dog my cat\nand cat" << "my dog\nand dog" << none;
		// Two breaks switch to lines: the first line is the command, "first" the pattern, "second"
		// the replacement, and the message is empty.
		QTest::newRow ("lines") << "/subst cat dog\nfirst\nsecond" << "" << none;
		QTest::newRow ("separate lines") << "/subst\na cat\na dog\nI saw a cat\ntoday" << "I saw a dog\ntoday" << none;

		// An empty pattern matches between every two characters.
		QTest::newRow ("alone") << "/subst" << none << empty;
		QTest::newRow ("two spaces") << "/subst  dog my cat" << none << empty;
		QTest::newRow ("empty pattern line") << "/subst\n\na dog\nI saw a cat" << none << empty;
		// Must be refused for its empty pattern before any counting, which would not end with a
		// pattern of no length.
		QTest::newRow ("empty pattern, 2,000 by 2.2 M")
				<< "/subst  " + QString (2200000, 'x') + ' ' + QString (2000, 'm') << none << empty;

		// The result's length is known before it is made.
		const auto sized = [] (int occurrences)
		{
			// Each "a" becomes 16 characters: 65536 of them give exactly the limit of 1048576, and
			// one more gives 1048592.
			return "/subst a " + QString (16, 'b') + ' ' + QString (occurrences, 'a');
		};
		const auto limit = static_cast<int> (Orv::MaxSubstLength);
		QTest::newRow ("at the limit") << sized (limit / 16) << QString (limit, 'b') << none;
		QTest::newRow ("past the limit") << sized (limit / 16 + 1) << none << tooLong;
		// The result would have 10,000,000,000 characters, more than an int holds, so this also
		// checks that the length is computed in 64 bits.
		QTest::newRow ("100,000 by 100,000")
				<< "/subst a " + QString (100000, 'b') + ' ' + QString (100000, 'a') << none << tooLong;
		// The limit applies to the result, not to the message typed: 1048578 characters shrink to
		// 524289 and pass.
		QTest::newRow ("a long message shrinks")
				<< "/subst aa b " + QString (limit + 2, 'a') << QString (limit / 2 + 1, 'b') << none;
	}

	void subst ()
	{
		QFETCH (QString, text);
		QFETCH (QString, result);
		QFETCH (QString, error);

		QString got;
		try
		{
			// Subst uses neither the proxy nor the entry, so null will do for both.
			got = Orv::Subst (nullptr, nullptr, text);
		}
		catch (const Tolvek::CommandException& e)
		{
			// The emptiness check is needed because every string contains the empty one; without
			// it an unexpected exception would pass.
			QVERIFY2 (!error.isEmpty () && e.GetError ().contains (error), qPrintable (e.GetError ()));
			QVERIFY (!e.GetFlag ());
			return;
		}
		// Reached when nothing was thrown, so a row that expects an error fails here.
		QVERIFY2 (error.isEmpty (), "not refused");
		QCOMPARE (got, result);
	}

	void substSendsThroughHost ()
	{
		Fixture f;
		f.Host_.Type (f.Contact_, "/subst cat dog my cat");
		QCOMPARE (f.Acc_->Sent_, QStringList { "my dog" });
	}

	// A refused substitution is told in the chat, and nothing is sent.
	void substRefusedInChat ()
	{
		Fixture f;
		f.Host_.Type (f.Contact_, "/subst  dog my cat");
		QCOMPARE (f.Acc_->Sent_, QStringList {});
		QVERIFY2 (f.LastShown (f.Contact_).contains ("nothing to replace"), qPrintable (f.LastShown (f.Contact_)));
	}

	void noHostProxy ()
	{
		Fixture f { false };
		QObject notAProxy;
		// The object handed over is no proxy, so the handlers have to manage without one.
		f.Plugin_.initPlugin (&notAProxy);
		for (const auto entry : { static_cast<Tolvek::ICLEntry*> (f.Room_), static_cast<Tolvek::ICLEntry*> (f.Bob_),
				static_cast<Tolvek::ICLEntry*> (f.Contact_) })
			for (const auto& cmd : f.Plugin_.CommandsFor (entry))
				try
				{
					// The results are not looked at. A CommandException is an acceptable answer; a
					// crash or another exception fails the test.
					cmd.Handler_ (entry, cmd.Names_.first () + " x");
				}
				catch (const Tolvek::CommandException&)
				{
				}
	}
};

QTEST_MAIN (OrvelleTest)
#include "orvelletest.moc"
