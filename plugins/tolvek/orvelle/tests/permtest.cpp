/*
 * Runs the chat commands /setperm, /listperms, /kick and /ban against a fake room and checks the
 * replies shown, the permission calls the room records and, for /kick and /ban, the handler's
 * result. Each test builds its own Fixture, sets up the room's permissions first, then types a
 * command, since the reply depends on that state. The table-driven tests pair a _data slot with
 * the slot of the same name, which runs once per row. Recorded calls read as target, class, value
 * and reason joined by colons.
 */
#include <QtTest>
#include "fixture.h"

using namespace Velnor;
using namespace Velnor::TestSupport;

using Perms_t = QMap<QByteArray, QList<QByteArray>>;
// Lets the map travel through QTest::addColumn and QFETCH, which store values in QVariant. The
// alias is needed because the commas in the full template type would split the macro's arguments.
Q_DECLARE_METATYPE (Perms_t)

namespace
{
	// No class here is a prefix of the other, nor is any value, so short forms such as "ro" and
	// "mod" are unambiguous in the rows that use this map.
	const Perms_t RoomPerms
	{
		{ "role", { "participant", "moderator" } },
		{ "affiliation", { "member", "owner" } }
	};

	QStringList PermCalls (FakeImEntry *room)
	{
		// The pattern has no colon, so it keeps both SetPerm and SetPermById entries and drops
		// other recorded calls.
		return room->Calls_.filter (QRegularExpression { "^SetPerm" });
	}
}

class OrvellePermTest : public QObject
{
	Q_OBJECT
private slots:
	void setPerm_data ()
	{
		QTest::addColumn<QString> ("chat");
		QTest::addColumn<Perms_t> ("perms");
		QTest::addColumn<bool> ("mayChange");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("shown");
		QTest::addColumn<QStringList> ("calls");
		const QStringList none;
		const QString syntax = "* Invalid syntax. Type <code>/help /setperm</code> for more information.";
		// "mod" is a prefix of both keys, so it can't be resolved.
		const Perms_t twoMods { { "moderator", { "yes" } }, { "moderators", { "all" } } };

		QTest::newRow ("class offered twice") << "room" << twoMods << true << "/setperm mod yes nick bob"
				<< QStringList { "* Unknown or ambiguous permission class <code>mod</code>, available classes are: "
						"<ul><li>moderator</li><li>moderators</li></ul>" } << none;
		QTest::newRow ("class offered once") << "room" << Perms_t { { "moderator", { "yes" } } } << true
				<< "/setperm mod yes nick bob"
				<< QStringList { "* Expanded requested permission class to <code>moderator</code> (Moderator)" }
				<< QStringList { "SetPerm:bob:moderator:yes:" };
		// An exact match gets no preference: "role" equals one class but also begins "roles", so
		// it counts as ambiguous.
		QTest::newRow ("class equal to one, prefix of another") << "room"
				<< Perms_t { { "role", { "x" } }, { "roles", { "x" } } } << true << "/setperm role x nick bob"
				<< QStringList { "* Unknown or ambiguous permission class <code>role</code>, available classes are: "
						"<ul><li>role</li><li>roles</li></ul>" } << none;
		QTest::newRow ("exact names") << "room" << RoomPerms << true << "/setperm role moderator nick bob"
				<< none << QStringList { "SetPerm:bob:role:moderator:" };
		// Modes are matched case-sensitively.
		QTest::newRow ("mode Nick") << "room" << RoomPerms << true << "/setperm role moderator Nick bob"
				<< QStringList { "* Unknown mode <em>Nick</em>. Type <code>/help /setperm</code> for more information." } << none;
		// The two spaces enclose an empty class. They are not merged, otherwise "moderator" would
		// be taken as the class.
		QTest::newRow ("empty class") << "room" << RoomPerms << true << "/setperm  moderator nick bob"
				<< QStringList { syntax } << none;
		QTest::newRow ("empty value") << "room" << RoomPerms << true << "/setperm role  nick bob"
				<< QStringList { syntax } << none;
		QTest::newRow ("empty target") << "room" << RoomPerms << true << "/setperm role moderator nick"
				<< QStringList { syntax } << none;
		// The newline ends the target and starts the reason, so a reason doesn't make up for a
		// missing target.
		QTest::newRow ("empty target, reason") << "room" << RoomPerms << true << "/setperm role moderator nick \nwhy"
				<< QStringList { syntax } << none;
		// The refusal quotes the class and value as typed, "ro" and "mod", next to their display
		// names, and comes after both expansion messages.
		QTest::newRow ("refused") << "room" << RoomPerms << false << "/setperm ro mod nick bob"
				<< QStringList { "* Expanded requested permission class to <code>role</code> (Role)",
						"* Expanded requested permission value to <code>moderator</code> (Moderator)",
						"* Cannot change <em>bob</em>'s role of class <code>ro</code> (<em>Role</em>) to "
						"<code>mod</code> (<em>Moderator</em>)." } << none;
		// The room refuses changes here, yet the call still goes through: id mode doesn't stop at
		// the check that blocks nick mode in the row "refused".
		QTest::newRow ("id mode passes the target") << "room" << RoomPerms << false << "/setperm role moderator id bob"
				<< none << QStringList { "SetPermById:bob:role:moderator:" };
		// The target runs to the end of the first line, so it may contain spaces.
		QTest::newRow ("id mode, other target") << "room" << RoomPerms << true << "/setperm affiliation owner id a@b c\nok"
				<< none << QStringList { "SetPermById:a@b c:affiliation:owner:ok" };
		// Only the first newline splits target from reason; later newlines and double spaces stay
		// in the reason.
		QTest::newRow ("reason over lines") << "room" << RoomPerms << true
				<< "/setperm role participant nick Alice\nfirst line\nsecond  line"
				<< none << QStringList { "SetPerm:Alice:role:participant:first line\nsecond  line" };
		// Typed in bob's private chat, the command still acts on the room, with Alice as the
		// target.
		QTest::newRow ("private chat") << "bob" << RoomPerms << true << "/setperm role moderator nick Alice"
				<< none << QStringList { "SetPerm:Alice:role:moderator:" };
		// The class is resolved and announced before the value is looked at, so the first message
		// stays even though no call follows.
		QTest::newRow ("expansion shown before a failing value") << "room" << RoomPerms << true
				<< "/setperm ro <zz> nick bob"
				<< QStringList { "* Expanded requested permission class to <code>role</code> (Role)",
						"* Unknown or ambiguous permission value <code>&lt;zz&gt;</code>, available values are: "
						"<ul><li>participant</li><li>moderator</li></ul>" } << none;
		QTest::newRow ("ambiguous value") << "room" << Perms_t { { "role", { "mod", "moderator" } } } << true
				<< "/setperm role mo nick bob"
				<< QStringList { "* Unknown or ambiguous permission value <code>mo</code>, available values are: "
						"<ul><li>mod</li><li>moderator</li></ul>" } << none;
		QTest::newRow ("unknown participant") << "room" << RoomPerms << true << "/setperm role moderator nick <zed>"
				<< QStringList { "* Unknown participant <em>&lt;zed&gt;</em>." } << none;
		// "<" is a prefix of "<b>" and of "<i>". Names, typed text and display names must all come
		// out HTML-escaped.
		QTest::newRow ("escaped names") << "room" << Perms_t { { "<b>", { "<i>" } } } << false << "/setperm < < nick bob"
				<< QStringList { "* Expanded requested permission class to <code>&lt;b&gt;</code> (&lt;script&gt;)",
						"* Expanded requested permission value to <code>&lt;i&gt;</code> (&lt;i&gt;)",
						"* Cannot change <em>bob</em>'s role of class <code>&lt;</code> (<em>&lt;script&gt;</em>) to "
						"<code>&lt;</code> (<em>&lt;i&gt;</em>)." } << none;
		QTest::newRow ("utf-8 names") << "room" << Perms_t { { "rôle", { "modérateur" } } } << true << "/setperm rô mod nick bob"
				<< QStringList { "* Expanded requested permission class to <code>rôle</code> (rôle)",
						"* Expanded requested permission value to <code>modérateur</code> (modérateur)" }
				<< QStringList { "SetPerm:bob:rôle:modérateur:" };
	}

	void setPerm ()
	{
		QFETCH (QString, chat);
		QFETCH (Perms_t, perms);
		QFETCH (bool, mayChange);
		QFETCH (QString, text);
		QFETCH (QStringList, shown);
		QFETCH (QStringList, calls);
		Fixture f;
		f.Room_->Perms_ = perms;
		f.Room_->MayChangePerm_ = mayChange;
		// Classes and values with no entry here are shown under their own name, as "<i>" is in the
		// row "escaped names".
		f.Room_->PermNames_ = { { "role", "Role" }, { "moderator", "Moderator" }, { "<b>", "<script>" } };
		const auto entry = chat == "bob" ? f.Bob_ : f.Room_;
		f.Host_.Type (entry, text);
		QCOMPARE (f.Host_.Shown (entry), shown);
		// Calls are read from the room even when the text was typed in bob's chat.
		QCOMPARE (PermCalls (f.Room_), calls);
		QVERIFY (f.Acc_->Sent_.isEmpty ());
	}

	void setPermWithoutPermissions ()
	{
		Fixture f;
		f.Room_->SetInterfaceEnabled<Tolvek::IMUCPerms> (false);
		f.Room_->Name_ = "<script>r</script>";
		f.Proto_->Name_ = "<P>";
		f.Host_.Type (f.Room_, "/setperm role moderator nick bob");
		// With no arguments this would be a syntax error, so the reply shows that support is
		// checked first. It names bob, not the room.
		f.Host_.Type (f.Bob_, "/setperm");
		f.Host_.Type (f.Room_, "/listperms");
		const QString room = "* <em>&lt;script&gt;r&lt;/script&gt;</em> (or its protocol &lt;P&gt;) does not support permissions.";
		// The extra parentheses keep the comma inside the braces from splitting the macro's
		// arguments.
		QCOMPARE (f.Host_.Shown (f.Room_), (QStringList { room, room }));
		QCOMPARE (f.Host_.Shown (f.Bob_),
				QStringList { "* <em>bob</em> (or its protocol &lt;P&gt;) does not support permissions." });
		QCOMPARE (PermCalls (f.Room_), QStringList {});
	}

	void listPerms ()
	{
		Fixture f;
		// Classes are listed in the map's byte order, so "<x>" and "Zeta" precede "affiliation",
		// while values keep their list order. A class without values still yields one empty item.
		f.Room_->Perms_ = { { "role", { "visitor", "moderator" } }, { "affiliation", { "owner", "member" } },
				{ "<x>", { "<y>" } }, { "Zeta", {} } };
		f.Room_->PermNames_ = { { "role", "Role" }, { "<y>", "<script>alert(1)</script>" } };
		f.Host_.Type (f.Room_, "/listperms");
		// Text after the command is ignored, and a participant's chat shows the room's list.
		f.Host_.Type (f.Alice_, "/listperms anything");
		const QString list = "* Available role classes and their values:<ul>"
				"<li>Permission class <code>&lt;x&gt;</code> (&lt;x&gt;):<ul>"
					"<li><code>&lt;y&gt;</code> (&lt;script&gt;alert(1)&lt;/script&gt;)</li></ul></li>"
				"<li>Permission class <code>Zeta</code> (Zeta):<ul><li></li></ul></li>"
				"<li>Permission class <code>affiliation</code> (affiliation):<ul>"
					"<li><code>owner</code> (owner)</li><li><code>member</code> (member)</li></ul></li>"
				"<li>Permission class <code>role</code> (Role):<ul>"
					"<li><code>visitor</code> (visitor)</li><li><code>moderator</code> (moderator)</li></ul></li></ul>";
		QCOMPARE (f.Host_.Shown (f.Room_), QStringList { list });
		QCOMPARE (f.Host_.Shown (f.Alice_), QStringList { list });

		// Not offered in a contact chat; asked all the same.
		f.Contact_->Name_ = "<script>c</script>";
		f.Host_.OpenChat (f.Contact_);
		QCOMPARE (std::get<bool> (f.Command (f.Room_, "/listperms").Handler_ (f.Contact_, "/listperms")), true);
		QCOMPARE (f.Host_.Shown (f.Contact_),
				QStringList { "* <em>&lt;script&gt;c&lt;/script&gt;</em> is not related to a multiuser chat room." });
	}

	void kickAndBan_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("calls");
		// Nick "a|b", reason "c".
		QTest::newRow ("last bar splits") << "/kick a|b|c" << QStringList { "SetPerm:a|b:role:none:c" };
		// A bar at the very start doesn't split, so the whole text is the nick.
		QTest::newRow ("bar first") << "/kick |a" << QStringList { "SetPerm:|a:role:none:" };
		// The nick becomes "a " with its space, which matches nobody.
		QTest::newRow ("spaces kept around the bar") << "/kick a | c" << QStringList {};
		QTest::newRow ("trimmed") << "/kick  a  " << QStringList { "SetPerm:a:role:none:" };
		// The space after the bar survives, the one at the end doesn't.
		QTest::newRow ("reason untrimmed") << "/ban a| go away " << QStringList { "SetPerm:a:affiliation:outcast: go away" };
		QTest::newRow ("unknown nick") << "/ban nobody" << QStringList {};
		QTest::newRow ("no nick") << "/kick" << QStringList {};
	}

	void kickAndBan ()
	{
		QFETCH (QString, text);
		QFETCH (QStringList, calls);
		Fixture f;
		for (const auto& nick : { "a|b", "|a", "a" })
			f.Host_.AddEntry (f.Acc_, Tolvek::EntryKindParticipant, nick, QString { "room@conf/" } + nick, f.Room_);
		// True also for an unknown or missing nick: the command counts as handled, silently.
		QCOMPARE (std::get<bool> (f.Run (f.Room_, text)), true);
		QCOMPARE (PermCalls (f.Room_), calls);
		QCOMPARE (f.Host_.Shown (f.Room_), QStringList {});
	}

	void kickAndBanOutsideRooms ()
	{
		Fixture f;
		for (const auto& text : { "/kick bob", "/ban bob" })
		{
			QCOMPARE (std::get<bool> (f.Command (f.Room_, "/kick").Handler_ (f.Contact_, text)), false);
			// Unlike /setperm, these two decline in a participant's private chat.
			QCOMPARE (std::get<bool> (f.Command (f.Room_, "/ban").Handler_ (f.Bob_, text)), false);
			QCOMPARE (std::get<bool> (f.Command (f.Room_, "/kick").Handler_ (nullptr, text)), false);
		}

		f.Room_->SetInterfaceEnabled<Tolvek::IMUCPerms> (false);
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/kick bob")), false);
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/ban bob")), false);
		f.Room_->SetInterfaceEnabled<Tolvek::IMUCPerms> (true);

		// An empty pair means handled without a call, whereas a missing interface gives false. The
		// interface has to be back on to tell the two apart.
		f.Room_->KickPerm_ = {};
		f.Room_->BanPerm_ = {};
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/kick bob")), true);
		QCOMPARE (std::get<bool> (f.Run (f.Room_, "/ban bob")), true);
		// Calls pile up in the one fixture, so this also covers the declined commands above.
		QCOMPARE (PermCalls (f.Room_), QStringList {});
		QCOMPARE (f.Host_.Shown (f.Room_), QStringList {});
		QCOMPARE (f.Host_.Shown (f.Contact_), QStringList {});

		// Half a pair is applied as it is.
		f.Room_->KickPerm_ = { "role", "" };
		f.Run (f.Room_, "/kick bob");
		QCOMPARE (PermCalls (f.Room_), QStringList { "SetPerm:bob:role::" });
	}
};

QTEST_MAIN (OrvellePermTest)
#include "permtest.moc"
