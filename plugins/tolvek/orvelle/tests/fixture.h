/*
 * Builds the small world the chat command tests run in: a fake host with two accounts, a room with
 * two participants, a contact and the plug-in itself. Tests type through Host_ to go the host's
 * way, or call Run to get a handler's result directly.
 */
#pragma once

// The world of the chat command tests: a fake messenger host with the plug-in.
#include <QRegularExpression>
#include <interfaces/structures.h>
#include <plugins/tolvek/orvelle/plugin.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimmessage.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimproxy.h>

namespace Velnor::TestSupport
{
	namespace Orv = Velnor::Tolvek::Orvelle;

	// A host with an account "Work" holding a room (participants "bob", "Alice"),
	// a contact and the plug-in.
	struct Fixture
	{
		// The initialisers run in the order of declaration and use earlier members: the host makes
		// the protocol, the protocol the accounts, and the room must exist before its
		// participants.
		FakeCoreProxy_ptr Core_ = FakeCoreProxy::Make ();
		FakeImHost Host_;
		FakeImProtocol *Proto_ = Host_.AddProtocol ("Proto", "proto");
		FakeImAccount *Acc_ = Host_.AddAccount (Proto_, "Work", "work");
		FakeImAccount *Home_ = Host_.AddAccount (Proto_, "Home", "home");
		FakeImEntry *Room_ = Host_.AddEntry (Acc_, Tolvek::EntryKindRoom, "room", "room@conf");
		FakeImEntry *Bob_ = Host_.AddEntry (Acc_, Tolvek::EntryKindParticipant, "bob", "room@conf/bob", Room_);
		FakeImEntry *Alice_ = Host_.AddEntry (Acc_, Tolvek::EntryKindParticipant, "Alice", "room@conf/Alice", Room_);
		FakeImEntry *Contact_ = Host_.AddEntry (Acc_, Tolvek::EntryKindContact, "carol", "carol@host");
		Orv::Plugin Plugin_;

		explicit Fixture (bool withHost = true)
		{
			Core_->GetFakeEntityManager ()->Dispatch_ = false;
			Acc_->setObjectName ("Work");
			Contact_->Resources_ = QStringList { "laptop", "phone" };
			Plugin_.Init (Core_);
			if (withHost)
				Host_.AddPlugin (&Plugin_);
			// Runs in either case, so the commands can be had without a host as well.
			Plugin_.SecondInit ();
		}

		Tolvek::StaticCommand Command (Tolvek::ICLEntry *entry, const QString& name)
		{
			for (const auto& cmd : Plugin_.CommandsFor (entry))
				if (cmd.Names_.contains (name))
					return cmd;
			return {};
		}

		Tolvek::CommandResult Run (Tolvek::ICLEntry *entry, const QString& text)
		{
			// The command word ends at the first space or line break, so "/openurl\n1" finds
			// "/openurl". The handler still gets the whole text.
			return Command (entry, text.section (QRegularExpression { "[ \n]" }, 0, 0)).Handler_ (entry, text);
		}

		QString LastShown (QObject *entry)
		{
			// With nothing shown the index is -1, for which value gives an empty string.
			return Host_.Shown (entry).value (Host_.Shown (entry).size () - 1);
		}
	};
}
