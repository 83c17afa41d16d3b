// Arbitrary text typed after every command of a room, a private chat with a
// participant and a contact chat, then the late answers of the host: vCards,
// times, versions, pings and last activities, half of the time after the chats
// are gone. A service message never shows the typed text as markup.
#include <cstdint>
#include <memory>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <fuzz/fuzzsupport.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <plugins/tolvek/orvelle/plugin.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimproxy.h>

using namespace Velnor;
using namespace Velnor::TestSupport;
namespace Orv = Velnor::Tolvek::Orvelle;

namespace
{
	using Context = Tolvek::IPendingLastActivityRequest::Context;

	// The host, account and chats of one input, built anew each time while the plug-in lives on.
	// Members initialise in the order they are declared: Host_ comes first because the others are
	// made through it, and the guards come after the entries they watch.
	struct World
	{
		FakeImHost Host_;
		FakeImProtocol *Proto_ = Host_.AddProtocol ("Proto", "proto");
		FakeImAccount *Acc_ = Host_.AddAccount (Proto_, "Work", "work");
		FakeImEntry *Room_ = Host_.AddEntry (Acc_, Tolvek::EntryKindRoom, "room", "room@conf");
		FakeImEntry *Bob_ = Host_.AddEntry (Acc_, Tolvek::EntryKindParticipant, "bob", "room@conf/bob", Room_);
		FakeImEntry *Alice_ = Host_.AddEntry (Acc_, Tolvek::EntryKindParticipant, "a|b", "room@conf/a|b", Room_);
		FakeImEntry *Carol_ = Host_.AddEntry (Acc_, Tolvek::EntryKindContact, "carol", "carol@host");
		FakeImEntry *Dave_ = Host_.AddEntry (Acc_, Tolvek::EntryKindContact, "dave", "dave@host");

		explicit World (Orv::Plugin& plugin)
		{
			Room_->Perms_ = { { "role", { "participant", "moderator" } }, { "affiliation", { "member", "owner" } },
					{ "roles", { "x" } } };
			for (const auto entry : { Bob_, Alice_, Carol_, Dave_ })
				entry->Resources_ = QStringList { "", "laptop" };
			// The offset is the least int, written as a subtraction because 2147483648 does not
			// fit an int.
			Dave_->ClientInfo_ ["laptop"] = { { "client_version", "1" },
					{ "client_time", QDateTime::currentDateTimeUtc () }, { "client_tzo", -2147483647 - 1 } };
			Host_.AddPlugin (&plugin);
		}

		// Bob and Carol may be gone.
		QList<QPointer<FakeImEntry>> Entries () const
		{
			return { Room_, BobGuard_, Alice_, CarolGuard_, Dave_ };
		}

		// A QPointer turns null once its entry is destroyed, while Bob_ and Carol_ would dangle;
		// after a removal, go through Entries ().
		QPointer<FakeImEntry> BobGuard_ { Bob_ };
		QPointer<FakeImEntry> CarolGuard_ { Carol_ };
	};

	// Made on the first call and kept to the end of the process. The platform must be set before
	// the application is built, and argc is static because QApplication keeps a reference to it.
	Orv::Plugin& ThePlugin ()
	{
		static int argc = 1;
		static char name [] = "orvellecommands";
		static char *argv [] = { name, nullptr };
		static const auto app = []
		{
			qputenv ("QT_QPA_PLATFORM", "offscreen");
			qInstallMessageHandler (Velnor::Fuzz::DropMessages);
			return new QApplication { argc, argv };
		} ();
		Q_UNUSED (app)

		static const auto core = FakeCoreProxy::Make ();
		static const auto plugin = []
		{
			core->GetFakeEntityManager ()->Dispatch_ = false;
			const auto plugin = new Orv::Plugin;
			plugin->Init (core);
			plugin->SecondInit ();
			return plugin;
		} ();
		return *plugin;
	}

	// The text follows the command's first name directly: "x" lengthens the name, " x" comes after
	// a space. CommandException is the only exception accepted here; another one ends the run.
	void RunAll (Orv::Plugin& plugin, Tolvek::ICLEntry *entry, const QString& text)
	{
		for (const auto& command : plugin.CommandsFor (entry))
			try
			{
				command.Handler_ (entry, command.Names_.first () + text);
			}
			catch (const Tolvek::CommandException& e)
			{
				VELNOR_FUZZ_CHECK (!e.GetError ().contains ("<script"));
			}
	}

	void AnswerAll (World& world, uint8_t seed)
	{
		// Collected before the updates below, so a request they cause gets no answer. The guards
		// skip a request that an earlier answer destroyed.
		QList<QPointer<FakeImPending>> pending = world.Acc_->Pending_;
		for (const auto& entry : world.Entries ())
			if (entry)
				pending += entry->Pending_;

		for (const auto& entry : world.Entries ())
			if (entry)
			{
				entry->UpdateMetaInfo ({ { "Nick", entry->Name_ }, { "Photo", QImage { 1, 1, QImage::Format_RGB32 } } });
				// Seeds 0 to 255 give offsets from -120000 to 129135, so both signs occur.
				entry->UpdateEntityTime ("", { { "client_time", QDateTime::currentDateTimeUtc () },
						{ "client_tzo", seed * 977 - 120000 } });
			}
		for (const auto& p : pending)
			if (p)
			{
				p->AnswerVersion ({ { "client_name", "<script>" } });
				p->AnswerPing (seed);
				p->AnswerLastActivity (seed * 40000, static_cast<Context> (seed % 4));
			}
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	auto& plugin = ThePlugin ();
	const auto text = QString::fromUtf8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
	// This byte is also the end of the text. A final 'a' (97) is odd, so Carol and Bob are
	// removed, and the activity context is 97 % 4 = 1. Empty input has no byte to read and gives
	// 0.
	const uint8_t seed = size ? data [size - 1] : 0;
	{
		World world { plugin };
		RunAll (plugin, world.Room_, text);
		RunAll (plugin, world.Bob_, text);
		RunAll (plugin, world.Carol_, text);

		if (seed % 2)
		{
			world.Host_.RemoveEntry (world.Carol_);
			world.Host_.RemoveEntry (world.Bob_);
		}
		AnswerAll (world, seed);
		// No event loop runs here, and processEvents () leaves deferred deletions alone, so
		// objects passed to deleteLater () need this explicit call.
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);

		for (const auto& call : world.Host_.GetProxy ()->Calls_)
			VELNOR_FUZZ_CHECK (!call.startsWith ("MakeLocalMessage:") || !call.contains ("<script"));
	}
	// The world is destroyed by now; deletions its end put off must not spill into the next input.
	QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	QCoreApplication::processEvents ();
	return 0;
}
