/*
 * Pins down constants and layouts of the messenger interfaces by comparing them with literals
 * written out here. Each private slot is a test that Qt Test finds through the meta-object and
 * runs on its own; they share no state, so their order doesn't matter. A deliberate change to an
 * interface has to be made in the matching literal too.
 */
#include <QtTest>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iaccountqueries.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/ientryqueries.h>
#include <interfaces/tolvek/iextselfinfoaccount.h>
#include <interfaces/tolvek/imessage.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/imucperms.h>
#include <interfaces/tolvek/imucprotocol.h>
#include <interfaces/tolvek/iprotocol.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <interfaces/tolvek/iproxyobject.h>

using namespace Velnor::Tolvek;

namespace
{
	// Q_DECLARE_INTERFACE ties an identifier to the pointer type, hence T*. A type without that
	// declaration gives a null string, which becomes an empty array and fails the comparison.
	template<typename T>
	QByteArray Iid ()
	{
		return qobject_interface_iid<T*> ();
	}
}

/** What sub-plug-ins and the host rely on: identifiers, the order of a
 * command result's alternatives, the exception's text.
 */
class InterfacesTest : public QObject
{
	Q_OBJECT
private slots:
	void identifiers ()
	{
		// The interfaces are split between two prefixes, so a new row has to use the one its
		// declaration uses.
		const QByteArray velnor { "org.Velnor.Tolvek." };
		const QByteArray morvane { "org.Morvane.Velnor.Tolvek." };
		const QList<QPair<QByteArray, QByteArray>> expected {
			{ Iid<IProxyObject> (), velnor + "IProxyObject/1.0" },
			{ Iid<IMessage> (), velnor + "IMessage/1.0" },
			{ Iid<IProvideCommands> (), velnor + "IProvideCommands/1.0" },
			{ Iid<IHavePings> (), velnor + "IHavePings/1.0" },
			{ Iid<IPendingPing> (), velnor + "IPendingPing/1.0" },
			{ Iid<IHaveQueriableVersion> (), velnor + "IHaveQueriableVersion/1.0" },
			{ Iid<ISupportLastActivity> (), velnor + "ISupportLastActivity/1.0" },
			{ Iid<IPendingLastActivityRequest> (), velnor + "IPendingLastActivityRequest/1.0" },
			{ Iid<ISupportNonRoster> (), velnor + "ISupportNonRoster/1.0" },
			{ Iid<ICLEntry> (), morvane + "ICLEntry/1.0" },
			{ Iid<IAccount> (), morvane + "IAccount/1.0" },
			{ Iid<IProtocol> (), morvane + "IProtocol/1.0" },
			{ Iid<IExtSelfInfoAccount> (), morvane + "IExtSelfInfoAccount/1.0" },
			{ Iid<IMUCEntry> (), morvane + "IMUCEntry/1.0" },
			{ Iid<IMUCPerms> (), morvane + "IMUCPerms/1.0" },
			{ Iid<IMUCProtocol> (), morvane + "IMUCProtocol/1.0" },
			{ Iid<IMUCJoinWidget> (), morvane + "IMUCJoinWidget/1.0" },
			{ Iid<IMetaInfoEntry> (), morvane + "IMetaInfoEntry/1.0" },
			{ Iid<IHaveEntityTime> (), morvane + "IHaveEntityTime/1.0" },
			{ Iid<IHaveDirectedStatus> (), morvane + "IHaveDirectedStatus/1.0" },
			{ Iid<IHaveServiceDiscovery> (), morvane + "IHaveServiceDiscovery/1.0" },
			{ Iid<ISDSession> (), morvane + "ISDSession/1.0" },
		};
		// QCOMPARE returns from the test at the first mismatch, so later pairs go unchecked until
		// that one passes.
		for (const auto& pair : expected)
			QCOMPARE (pair.first, pair.second);
	}

	void commandResultIndices ()
	{
		const CommandResult done { false };
		const CommandResult shown { StringCommandResult { true, "shown" } };
		const CommandResult replaced { TextReplacementResult { "sent" } };
		// The expected values are std::size_t because QCOMPARE wants both sides to have the same
		// type, and index () returns that.
		QCOMPARE (done.index (), std::size_t { 0 });
		QCOMPARE (shown.index (), std::size_t { 1 });
		QCOMPARE (replaced.index (), std::size_t { 2 });
	}

	void commandException ()
	{
		// The accented letter takes two bytes in UTF-8, so what () passes only if it encodes the
		// text that way; plain ASCII would not tell the encodings apart.
		const CommandException e { QString::fromUtf8 ("Cannot find <em>caf\u00e9</em>."), false };
		QCOMPARE (QByteArray { e.what () }, QString::fromUtf8 ("Cannot find <em>caf\u00e9</em>.").toUtf8 ());
		QCOMPARE (e.GetError (), QString::fromUtf8 ("Cannot find <em>caf\u00e9</em>."));
		QCOMPARE (e.GetFlag (), false);
		// The opposite flag is checked as well, so a getter that returned a constant would fail.
		QCOMPARE (CommandException ("x", true).GetFlag (), true);
	}

	void enumerationValues ()
	{
		// The casts allow scoped enumerations to be compared with plain numbers; inserting an
		// enumerator before one of these shifts its value and fails the test.
		QCOMPARE (static_cast<int> (EntryKindRoom), 1);
		QCOMPARE (static_cast<int> (EntryKindParticipant), 2);
		QCOMPARE (static_cast<int> (IMessage::Direction::In), 0);
		QCOMPARE (static_cast<int> (IMessage::Type::ChatMessage), 0);
		QCOMPARE (static_cast<int> (IMessage::Type::ServiceMessage), 4);
		QCOMPARE (static_cast<int> (SChat), 5);
		QCOMPARE (static_cast<int> (IPendingLastActivityRequest::Context::Uptime), 2);
	}
};

QTEST_GUILESS_MAIN (InterfacesTest)
#include "interfacestest.moc"
